/*
 * Paints pictures from noise, distance fields and stroke lettering, with fixed seeds written into
 * the calls. The painter functions in the unnamed namespace each return an Image or a Surface and
 * keep no state between calls. designTextures runs the texture painters, derives normal maps from
 * some of their height layers and pairs each result with a file name and an alpha flag;
 * bakeTextures then writes that list below a data folder. The setup dialog's picture takes its own
 * path: dialogBitmap paints it and writeDialogBitmap prints it as a C++ array. Where a colour map
 * and a normal map belong together, both come from one height layer or one painter call, so their
 * details line up.
 */
#include "textures/Textures.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "common/DataPaths.h"
#include "demo/SharedLists.h"
#include "common/Lettering.h"
#include "common/Noise.h"
#include "common/StrokeFont.h"

namespace selvara::bake {

namespace {
constexpr float Pi = 3.14159265f;

Colour rgb(float r, float g, float b, float a = 1.0f) { return {r, g, b, a}; }
Colour grey(float v) { return {v, v, v, 1.0f}; }

// A single-channel layer kept in the red channel of an Image (heights, masks).
Image layer(int size, const std::function<float(float, float)>& f) {
    Image out(size, size);
    out.fill([&](float u, float v) { return grey(f(u, v)); });
    return out;
}

// Sixteen equal pixels are enough for a flat colour, since no position in it matters.
Image solid(Colour c) { return Image(4, 4, c); }

// Anti-aliased random line segments, wrapping at the borders: scratches and streaks.
void scratch(Image& mask, uint32_t seed, int count, float minLength, float maxLength, float width, float strength,
             float angleBias = -1.0f) {
    // The generator is consumed in a fixed order per segment: x, y, angle, length, strength.
    // Adding, removing or reordering a draw changes every later segment of the same seed.
    Random random(seed);
    int size = mask.width();
    for (int i = 0; i < count; ++i) {
        float x = random.unit() * size, y = random.unit() * size;
        // A negative bias means no preferred direction, and half a turn then covers every slope a
        // line can have. A bias of zero or more keeps the segments within 0.25 radians of it, so
        // 0.2 gives -0.05 to 0.45.
        float angle = angleBias >= 0.0f ? angleBias + random.range(-0.25f, 0.25f) : random.unit() * Pi;
        float length = random.range(minLength, maxLength) * size;
        float s = strength * random.range(0.4f, 1.0f);
        // Two samples per pixel of length leave no gaps between the stamped dots. A segment too
        // short for one step gives zero here, and the loop that divides by steps is then never
        // entered.
        int steps = static_cast<int>(length * 2.0f);
        for (int k = 0; k < steps; ++k) {
            float t = static_cast<float>(k) / steps;
            float px = x + std::cos(angle) * length * t, py = y + std::sin(angle) * length * t;
            // The half sine is zero at the start and one in the middle, so a scratch tapers at
            // both ends instead of stopping bluntly.
            float fade = std::sin(t * Pi);
            for (int oy = -1; oy <= 1; ++oy)
                for (int ox = -1; ox <= 1; ++ox) {
                    // The 3 by 3 block holds every pixel centre closer than 1.5 pixels to the
                    // sample. Widths here must stay below that, or the line would be cut off at
                    // the block's border. floor, unlike a plain cast, also rounds correctly for
                    // negative positions.
                    int qx = static_cast<int>(std::floor(px)) + ox, qy = static_cast<int>(std::floor(py)) + oy;
                    float d = std::hypot(qx + 0.5f - px, qy + 0.5f - py);
                    // Coverage falls linearly to zero at a distance of width pixels: with width
                    // 0.8, a pixel centre 0.3 away gets 0.5 before strength and fade are applied.
                    float c = clamp01(width - d) * s * fade;
                    Colour& p = const_cast<Colour&>(mask.wrapped(qx, qy));
                    // Taking the maximum rather than adding keeps overlapping samples and crossing
                    // scratches from building up past their own strength. It also means the mask
                    // has to start at zero.
                    p.r = std::max(p.r, c);
                }
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Metal panels with seams, rivets and scratches: "metal2" diffuse, specular and normals.
struct Surface {
    // Three layers of one material, equal in size and painted in the same pass. The height is only
    // an intermediate result: designTextures turns it into a normal map and does not list it as a
    // picture.
    Image diffuse, specular, height;
};

// Works out seam, rivet, dirt and scratch values once per pixel and feeds them into all three
// layers, so a rivet is raised, bright and shiny in the same place. The scratch mask must be
// complete before the pixel loop reads it.
Surface metalPanels() {
    const int size = 512;
    Image scratches(size, size, grey(0.0f));
    scratch(scratches, 11, 150, 0.02f, 0.10f, 0.8f, 1.0f);
    Surface s{Image(size, size), Image(size, size), Image(size, size)};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            // Two large plates above, four narrow ones below, so the wall does not look stamped.
            bool lower = v > 0.5f;
            float across = lower ? 4.0f : 2.0f;
            float pu = u * across, pv = v * 2.0f;
            // Numbers the plates 0 and 1 above and 4 to 7 below. The number only seeds the plate's
            // tint further down, so it has to differ between plates but need not be consecutive.
            int panel = lower ? 4 + static_cast<int>(pu) : static_cast<int>(pu);
            float width = size / across, height = size / 2.0f;
            // Position inside the plate in pixels, so that seam and rivet sizes stay the same on
            // wide and narrow plates. At u = 0.3 in the lower half, pu is 1.2 and the plate is 128
            // pixels wide, which gives pxU = 25.6.
            float pxU = (pu - std::floor(pu)) * width, pxV = (pv - std::floor(pv)) * height;
            float toSide = std::min(pxU, width - pxU), toEnd = std::min(pxV, height - pxV);
            float edge = std::min(toSide, toEnd);
            // Zero in the gap between plates and one on the plate itself. The later terms use it
            // to lower, darken and dull the joint.
            float seam = smoothstep(1.5f, 4.5f, edge);
            // Rivets 10 pixels inside each seam, every 26 pixels along it.
            float rivet = 0.0f, rivetLight = 0.0f;
            // The first pass tests the rivet rows along the left and right edges, the second those
            // along the top and bottom. The higher result wins where both apply.
            for (int side = 0; side < 2; ++side) {
                float off = side ? toEnd : toSide, along = side ? pxU : pxV;
                // Signed distance to the nearest multiple of 26, between -13 and 13. For along =
                // 30 it is fmod(43, 26) - 13 = 4, meaning 4 pixels past the rivet at 26.
                float dAlong = std::fmod(along + 13.0f, 26.0f) - 13.0f;
                float dx = dAlong, dy = off - 10.0f;
                float d = std::hypot(dx, dy);
                // The edge test drops the rivets whose centre falls on or near a crossing seam.
                // The one at along = 0 reaches only 4.5 pixels into the plate, so the limit of 5
                // removes it entirely instead of leaving half a rivet in the joint.
                if (d < 4.5f && edge > 5.0f) {
                    // Height of a half sphere of radius 4.5 pixels, scaled to one at its centre.
                    // The distance test above keeps the root's argument positive.
                    float h = std::sqrt(1.0f - (d / 4.5f) * (d / 4.5f));
                    if (h > rivet) {
                        rivet = h;
                        rivetLight = h * h;
                    }
                }
            }
            float bumps = fbm(u * 16, v * 16, 16, 4, 21) * 0.5f + 0.5f;
            // Despite the name, high values mean clean metal: dirt colour and rust runs use 1 -
            // grime, while the specular layer grows with grime itself.
            float grime = clamp01(fbm(u * 4, v * 4, 4, 5, 22) * 0.8f + 0.45f);
            float wear = smoothstep(0.45f, 0.75f, fbm(u * 3, v * 3, 3, 4, 25) * 0.5f + 0.5f);
            float brushed = fbm(u * 4, v * 96, 4, 3, 26) * 0.5f + 0.5f;
            // Worn areas show the scratches at full strength, the others at a quarter of it.
            float sc = scratches.at(x, y).r * (0.25f + 0.75f * wear);
            float tint = 0.85f + 0.3f * hashUnit(panel, 0, 23);
            // The positive weights add up to 0.94, which leaves room below one. Scratches are
            // subtracted because they cut into the metal.
            float h = 0.55f * seam + 0.35f * rivet + 0.04f * bumps - 0.05f * sc;
            s.height.at(x, y) = grey(h);
            Colour base = rgb(0.27f, 0.29f, 0.32f) * (tint * (0.9f + 0.2f * brushed));
            base = lerp(base, rgb(0.12f, 0.11f, 0.10f), (1.0f - grime) * 0.8f);
            // Rust gathers in the seams and runs down from the rivets.
            float runs = smoothstep(0.6f, 0.9f, fbm(u * 24, v * 3, 24, 3, 27) * 0.5f + 0.5f);
            // Three sources add up: the joints, streaks in dirty areas, and loose patches. The sum
            // can exceed one, so it is clamped before it is used as a blend factor.
            float rust = (1.0f - seam) * 0.7f + runs * (1.0f - grime) * 0.8f +
                         smoothstep(0.6f, 0.9f, fbm(u * 8, v * 8, 8, 4, 24) * 0.5f + 0.5f) * 0.4f;
            base = lerp(base, rgb(0.28f, 0.14f, 0.06f), clamp01(rust) * 0.6f);
            base = lerp(base, rgb(0.55f, 0.57f, 0.60f), sc * 0.5f);
            // Painted after dirt, rust and scratches so that rivet heads cover them, keeping a
            // tenth of what lies beneath. The squared height gathers the highlight at the top of
            // the head.
            base = lerp(base, rgb(0.2f, 0.21f, 0.23f) + grey(0.35f * rivetLight), rivet > 0.0f ? 0.9f : 0.0f);
            s.diffuse.at(x, y) = base * (0.45f + 0.55f * seam);
            s.specular.at(x, y) = grey(clamp01((0.2f + 0.35f * grime + 0.4f * sc + 0.4f * rivet - 0.2f * rust) * seam));
        }
    return s;
}

// Industrial floor plates with a raised tread pattern and corner bolts.
Surface floorPlates() {
    const int size = 512;
    Surface s{Image(size, size), Image(size, size), Image(size, size)};
    // High values mean polished by use: they brighten the treads in both colour and specular,
    // while low values bring in the dirt colour.
    Image wear = layer(size, [](float u, float v) { return clamp01(fbm(u * 6, v * 6, 6, 5, 31) * 0.9f + 0.5f); });
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            float pu = u * 2.0f, pv = v * 2.0f;
            float fu = pu - std::floor(pu), fv = pv - std::floor(pv);
            // Distance to the nearest plate edge in pixels. Two plates per side of a 512 pixel
            // image make each 256 wide, so this factor must change together with the image size or
            // the plate count.
            float ex = std::min(fu, 1.0f - fu) * 256.0f, ey = std::min(fv, 1.0f - fv) * 256.0f;
            float edge = std::min(ex, ey);
            float seam = smoothstep(1.0f, 3.5f, edge);
            // Keeps the tread off the outer 10 pixels of each plate and fades it in over the next
            // 4, which leaves a bare frame for the bolts.
            float border = smoothstep(10.0f, 14.0f, edge);
            // Tread: elongated diamonds in a herringbone, 16 per plate side.
            float tu = fu * 16.0f, tv = fv * 16.0f;
            int cx = static_cast<int>(tu), cy = static_cast<int>(tv);
            float lx = tu - cx - 0.5f, ly = tv - cy - 0.5f;
            // Neighbouring cells alternate like a chessboard, and the sign flips the diagonal
            // along which the tread lies.
            float dir = ((cx + cy) & 1) ? 1.0f : -1.0f;
            float a = (lx + dir * ly) * 0.7071f, b = (lx - dir * ly) * 0.7071f;
            // Positive inside an ellipse with half axes 0.42 and 0.11 of a cell. At 16 pixels per
            // cell that is about 13 by 3.5 pixels. The root on the next line turns the parabola
            // into a rounded back.
            float tread = clamp01(1.0f - std::pow(std::fabs(a) / 0.42f, 2.0f) - std::pow(std::fabs(b) / 0.11f, 2.0f));
            tread = std::sqrt(tread) * border;
            // Bolts in the plate corners.
            float bx = std::min(fu, 1.0f - fu) * 256.0f - 7.0f, by = std::min(fv, 1.0f - fv) * 256.0f - 7.0f;
            float bd = std::hypot(bx, by);
            float bolt = bd < 4.0f ? std::sqrt(1.0f - (bd / 4.0f) * (bd / 4.0f)) : 0.0f;
            float w = wear.at(x, y).r;
            float noise = fbm(u * 32, v * 32, 32, 3, 32) * 0.5f + 0.5f;
            // The weights sum to 0.98, so the height cannot pass one even where everything peaks.
            s.height.at(x, y) = grey(0.4f * seam + 0.25f * tread + 0.3f * bolt + 0.03f * noise);
            Colour base = lerp(rgb(0.17f, 0.18f, 0.19f), rgb(0.30f, 0.31f, 0.32f), noise);
            base = lerp(base, rgb(0.10f, 0.08f, 0.07f), (1.0f - w) * 0.7f);
            base = lerp(base, rgb(0.55f, 0.56f, 0.57f), tread * w * 0.6f + bolt * 0.3f);
            base = lerp(base, rgb(0.22f, 0.11f, 0.05f), (1.0f - seam) * 0.6f);
            s.diffuse.at(x, y) = base * (0.4f + 0.6f * seam);
            s.specular.at(x, y) = grey(clamp01(0.15f + 0.6f * tread * w + 0.3f * bolt) * seam);
        }
    return s;
}

Image brick() {
    const int size = 512;
    Image out(size, size);
    out.fill([](float u, float v) {
        float rows = 16.0f, perRow = 8.0f;
        float row = std::floor(v * rows);
        // Every other row moves by half a brick. The even number of rows keeps this alternation
        // intact where the image repeats vertically.
        float shifted = u * perRow + (static_cast<int>(row) % 2 ? 0.5f : 0.0f);
        float col = std::floor(shifted);
        float fu = shifted - col, fv = v * rows - row;
        // The modulo gives both halves of a brick cut by the image border the same number, and
        // with it the same colour. In an odd row, u = 0.97 gives shifted = 8.26 and column 8,
        // which becomes 0, the column found at u = 0.03.
        int brickId = static_cast<int>(col) % 8 + 8 * static_cast<int>(row);
        float chip = fbm(u * 24, v * 24, 24, 3, 41) * 0.035f;
        // Both distances are brought to pixels first, 64 by 32 per brick, so the joint is equally
        // wide on all sides. Dividing by 32 makes the unit one brick height, and the noise then
        // frays the edge.
        float edge = std::min(std::min(fu, 1.0f - fu) * 64.0f, std::min(fv, 1.0f - fv) * 32.0f) / 32.0f + chip;
        // The limits of 0.05 and 0.09 brick heights put the change from mortar to brick about 1.6
        // to 2.9 pixels from the edge, before fraying.
        float mortar = smoothstep(0.05f, 0.09f, edge);
        float tone = hashUnit(brickId, 1, 42);
        Colour brickColour = lerp(rgb(0.20f, 0.08f, 0.06f), rgb(0.36f, 0.16f, 0.10f), tone);
        // About one brick in five is pulled towards a dark, burnt tone. The separate hash
        // arguments keep this choice independent of the tone above.
        brickColour = lerp(brickColour, rgb(0.13f, 0.12f, 0.13f), hashUnit(brickId, 2, 43) > 0.8f ? 0.6f : 0.0f);
        float grain = fbm(u * 48, v * 48, 48, 3, 44) * 0.5f + 0.5f;
        float soot = clamp01(fbm(u * 3, v * 3, 3, 4, 45) * 0.8f + 0.5f);
        Colour c = brickColour * (0.75f + 0.45f * grain);
        c = lerp(rgb(0.16f, 0.15f, 0.14f) * (0.8f + 0.3f * grain), c, mortar);
        return c * (0.55f + 0.45f * soot);
    });
    return out;
}

Image mossyWall() {
    const int size = 512;
    Image out(size, size);
    // Moss and short grass over weathered ground, the rock beneath showing through in patches: on the
    // terrain it repeats dozens of times, so nothing in it may read as a regular joint or tile.
    out.fill([](float u, float v) {
        // The rock's fissures follow warped cells, faint and broken, so no edge runs straight.
        const float warpU = fbm(u * 6, v * 6, 6, 4, 56) * 0.09f, warpV = fbm(u * 6 + 3.1f, v * 6, 6, 4, 57) * 0.09f;
        Cellular cell = cellular((u + warpU) * 8, (v + warpV) * 8, 8, 51);
        // The nearest and second nearest cell points are equally far away on a cell border, so f2
        // - f1 is zero there and grows inwards. The result is therefore zero in a fissure and one
        // on open rock.
        float crack = smoothstep(0.02f, 0.14f, cell.f2 - cell.f1);
        float stone = fbm(u * 16, v * 16, 16, 5, 52) * 0.5f + 0.5f;
        // The fissures add up to 0.12 to the noise before the threshold, so moss takes hold in
        // them first and spreads from there.
        float moss = smoothstep(0.3f, 0.62f, fbm(u * 5, v * 5, 5, 6, 53) * 0.5f + 0.5f + (1.0f - crack) * 0.12f);
        float fleck = fbm(u * 64, v * 64, 64, 2, 54) * 0.5f + 0.5f;
        float blade = fbm(u * 128, v * 128, 128, 2, 58) * 0.5f + 0.5f;  // short grass
        Colour rock = lerp(rgb(0.22f, 0.22f, 0.20f), rgb(0.40f, 0.39f, 0.35f), stone) * (0.95f + 0.1f * hashUnit(cell.id, 0, 55));
        Colour green = lerp(rgb(0.10f, 0.16f, 0.05f), rgb(0.27f, 0.35f, 0.11f), fleck * 0.6f + blade * 0.4f);
        Colour c = lerp(rock, green, moss);
        // Only bare fissures are darkened: where moss is one, the factor returns to one and the
        // growth hides the crack.
        return c * (0.8f + 0.2f * (crack + (1.0f - crack) * moss));
    });
    return out;
}

Image agedCopper() {
    const int size = 512;
    Image out(size, size);
    out.fill([](float u, float v) {
        float metal = fbm(u * 12, v * 12, 12, 5, 61) * 0.5f + 0.5f;
        float patina = smoothstep(0.5f, 0.7f, fbm(u * 4, v * 4, 4, 6, 62) * 0.5f + 0.5f);
        float streak = fbm(u * 40, v * 2, 40, 3, 63) * 0.5f + 0.5f;  // vertical run-off
        // The same noise drives the shading of brass and verdigris, so the surface grain runs on
        // unbroken under the patina.
        Colour brass = lerp(rgb(0.42f, 0.26f, 0.10f), rgb(0.78f, 0.55f, 0.26f), metal);
        brass = lerp(brass, rgb(0.30f, 0.15f, 0.08f), smoothstep(0.55f, 0.9f, streak) * 0.6f);
        Colour verdigris = lerp(rgb(0.18f, 0.40f, 0.34f), rgb(0.38f, 0.60f, 0.52f), metal);
        // Stops at 85 percent so that some brass still shows through the thickest patina.
        return lerp(brass, verdigris, patina * 0.85f);
    });
    return out;
}

Image mud() {
    Image out(512, 512);
    out.fill([](float u, float v) {
        float n = fbm(u * 8, v * 8, 8, 6, 71) * 0.5f + 0.5f;
        Cellular pebble = cellular(u * 40, v * 40, 40, 72);
        // The hash keeps roughly four cells in ten, which scatters the pebbles instead of filling
        // every cell with one.
        float stone = (1.0f - smoothstep(0.15f, 0.35f, pebble.f1)) * (hashUnit(pebble.id, 0, 73) > 0.6f ? 1.0f : 0.0f);
        float wet = smoothstep(0.55f, 0.7f, fbm(u * 3, v * 3, 3, 4, 74) * 0.5f + 0.5f);
        Colour c = lerp(rgb(0.16f, 0.11f, 0.07f), rgb(0.34f, 0.25f, 0.16f), n);
        c = lerp(c, rgb(0.40f, 0.37f, 0.33f) * (0.7f + 0.5f * hashUnit(pebble.id, 1, 75)), stone * 0.8f);
        // Wet patches are applied last, so mud and pebbles darken together by up to 35 percent.
        return c * (1.0f - wet * 0.35f);
    });
    return out;
}

Image snow() {
    Image out(512, 512);
    out.fill([](float u, float v) {
        float n = fbm(u * 6, v * 6, 6, 6, 81) * 0.5f + 0.5f;
        float drift = ridged(u * 4, v * 4, 4, 4, 82);
        // Turns the coordinates back into pixel numbers, so a sparkle is a single pixel; the 512
        // must match the image size. The threshold lets through about 4 pixels in 1000, or roughly
        // 1000 in the whole image.
        float sparkle = hashUnit(static_cast<int>(u * 512), static_cast<int>(v * 512), 83) > 0.996f ? 0.25f : 0.0f;
        Colour c = lerp(rgb(0.70f, 0.76f, 0.86f), rgb(0.95f, 0.97f, 1.0f), n * 0.6f + drift * 0.4f);
        return c + grey(sparkle);
    });
    return out;
}

Image stone() {
    Image out(512, 512);
    out.fill([](float u, float v) {
        float warp = fbm(u * 4, v * 4, 4, 3, 91) * 0.08f;
        // A whole number of bands, 12, makes the sine meet itself at the top and bottom borders.
        // The warp bends the bands so they do not run level.
        float strata = std::sin((v + warp) * 2.0f * Pi * 12.0f) * 0.5f + 0.5f;
        float n = fbm(u * 16, v * 16, 16, 5, 92) * 0.5f + 0.5f;
        Cellular cracks = cellular(u * 4 + warp * 4, v * 4, 4, 93);
        // Only some cell borders open into cracks, so the rock does not read as paving.
        float open = smoothstep(0.55f, 0.7f, fbm(u * 6, v * 6, 6, 3, 95) * 0.5f + 0.5f);
        // One means intact rock. Where open is zero the cell border has no effect at all; where it
        // is one the full crack shows, and the last line darkens it to 35 percent.
        float crack = 1.0f - (1.0f - smoothstep(0.0f, 0.025f, cracks.f2 - cracks.f1)) * open;
        float facets = ridged(u * 8, v * 8, 8, 4, 96);
        Colour c = lerp(rgb(0.22f, 0.21f, 0.20f), rgb(0.52f, 0.50f, 0.47f), n * 0.5f + strata * 0.25f + facets * 0.25f);
        c = lerp(c, rgb(0.33f, 0.27f, 0.22f), smoothstep(0.6f, 0.8f, fbm(u * 5, v * 5, 5, 4, 94) * 0.5f + 0.5f) * 0.5f);
        return c * (0.35f + 0.65f * crack);
    });
    return out;
}

Image terrainDetailHeight() {
    // Grit, creases and a few half-buried pebbles: ground, not cobbles. The pebble cells are warped
    // and weak, so the bump map they make never lines up into a pattern of paving stones.
    return layer(512, [](float u, float v) {
        const float warpU = fbm(u * 8, v * 8, 8, 3, 104) * 0.05f, warpV = fbm(u * 8 + 5.3f, v * 8, 8, 3, 105) * 0.05f;
        Cellular c = cellular((u + warpU) * 24, (v + warpV) * 24, 24, 101);
        float grit = fbm(u * 32, v * 32, 32, 4, 102) * 0.5f + 0.5f;
        float crease = ridged(u * 12, v * 12, 12, 4, 103);
        float pebble = hashUnit(c.id, 0, 106) > 0.7f ? 1.0f - smoothstep(0.2f, 0.45f, c.f1) : 0.0f;
        // Centred on 0.5, so grit and creases move the ground both up and down, while pebbles only
        // add, by at most 0.12.
        return clamp01(0.5f + 0.45f * (grit - 0.5f) - 0.18f * (crease - 0.5f) + 0.12f * pebble);
    });
}

Image metalDetailHeight() {
    const int size = 512;
    // An all-zero layer is the required start, because scratch only ever raises the red channel.
    Image h = layer(size, [](float u, float v) { return 0.0f; });
    scratch(h, 111, 700, 0.01f, 0.08f, 0.8f, 1.0f);
    // A second set of fewer, longer and fainter scratches leans one way, like marks from repeated
    // handling, over the short ones that run in all directions.
    scratch(h, 112, 120, 0.05f, 0.25f, 0.6f, 0.6f, 0.2f);
    return h;
}

// Takes the mask from metalDetailHeight instead of drawing its own, so the dark lines here fall on
// the same pixels as the relief in the normal map derived from that mask.
Image metalDetail(const Image& scratches) {
    Image out(scratches.width(), scratches.height());
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            float u = (x + 0.5f) / out.width(), v = (y + 0.5f) / out.height();
            float grime = clamp01(fbm(u * 6, v * 6, 6, 6, 113) * 0.9f + 0.55f);
            float speck = fbm(u * 64, v * 64, 64, 2, 114) * 0.5f + 0.5f;
            // The positive terms reach exactly one on clean metal. A full scratch then takes off
            // 0.35.
            float value = 0.62f + 0.3f * grime + 0.08f * speck - 0.35f * scratches.at(x, y).r;
            out.at(x, y) = grey(clamp01(value)) * 1.0f;
            // Lifts blue by 3 percent for a slightly cool metal. It has to follow the grey
            // assignment, which sets all channels.
            out.at(x, y).b = clamp01(value * 1.03f);
        }
    return out;
}

Image metalDetail2() {
    Image out(512, 512);
    out.fill([](float u, float v) {
        float brushed = fbm(u * 2, v * 128, 2, 3, 121) * 0.5f + 0.5f;
        Cellular spot = cellular(u * 10, v * 10, 10, 122);
        float ragged = fbm(u * 40, v * 40, 40, 3, 125) * 0.15f;
        // About a quarter of the cells carry a stain, and the noise added to the distance gives it
        // a ragged outline.
        float stain = (1.0f - smoothstep(0.05f, 0.5f, spot.f1 + ragged)) * (hashUnit(spot.id, 0, 123) > 0.75f ? 0.6f : 0.0f);
        float grime = clamp01(fbm(u * 4, v * 4, 4, 5, 124) * 0.8f + 0.6f);
        return grey(clamp01(0.7f + 0.15f * brushed + 0.15f * grime - 0.3f * stain));
    });
    return out;
}

// One paint splat filling the sprite it is drawn on: a ragged blob with drops thrown out along rays,
// all inside the soft disc the splat program multiplies it with.
Image splats() {
    const int size = 512;
    Image out(size, size, grey(0.0f));
    const float cx = size * 0.5f, cy = size * 0.5f, radius = size * 0.2f;
    // The drops are all drawn before the pixel loop, so their layout depends only on this seed and
    // the order of the draws.
    Random random(131);
    struct Drop { float x, y, r; };
    std::vector<Drop> drops;
    for (int i = 0; i < 17; ++i) {
        float a = random.unit() * 2 * Pi, reach = radius * random.range(1.15f, 2.0f);
        int n = 2 + static_cast<int>(random.unit() * 4);
        for (int k = 0; k < n; ++k) {
            // Each further drop on a ray lies farther out, up to a cap of 0.46 of the image size.
            // With the longest reach of about 205 pixels, the first three fall at 164, 221 and,
            // instead of 279, 235.5. Later drops are also smaller, so even a capped one ends
            // before the image border.
            float t = std::min(reach * (0.8f + 0.28f * k), size * 0.46f);
            drops.push_back({cx + std::cos(a) * t, cy + std::sin(a) * t, radius * random.range(0.05f, 0.16f) / (1 + k * 0.5f)});
        }
    }
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            float angle = std::atan2(dy, dx);
            // Sampling the noise on a circle, by cosine and sine, gives the same value at -Pi and
            // Pi, so the outline closes without a jump. The high power of the sine adds 14 narrow
            // spikes around the blob.
            float wobble = 1.0f + 0.22f * gradientNoise(std::cos(angle) * 3, std::sin(angle) * 3, 0, 132) +
                           0.2f * std::pow(std::fabs(std::sin(angle * 7.0f)), 10.0f);
            float d = std::hypot(dx, dy) / (radius * wobble);
            // Converts the relative distance back to pixels and spreads the blob's edge over about
            // 2 pixels.
            float value = clamp01((1.0f - d) * radius * 0.5f);
            // The maximum merges drops with the blob and with each other without brightening the
            // overlaps. The added 0.5 centres a one pixel soft edge on the drop's radius.
            for (const Drop& drop : drops) value = std::max(value, clamp01(drop.r - std::hypot(x + 0.5f - drop.x, y + 0.5f - drop.y) + 0.5f));
            float inner = 0.85f + 0.15f * (fbm(x / 32.0f, y / 32.0f, 0, 3, 133) * 0.5f + 0.5f);
            out.blend(x, y, grey(inner), value);
        }
    return out;
}

Image radialSprite(int size, float softness, Colour tint) {
    Image out(size, size);
    out.fill([&](float u, float v) {
        float d = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
        // A bell curve shifted and rescaled to be exactly one at the centre and zero at d = 1.
        // With softness 4 it is about 0.36 halfway out. Softness must be above zero, since zero
        // would divide by zero here.
        float a = clamp01(std::exp(-d * d * softness) - std::exp(-softness)) / (1.0f - std::exp(-softness));
        a *= 1.0f - smoothstep(0.9f, 1.0f, d);
        Colour c = tint;
        c.a = a;
        return c;
    });
    return out;
}

// The colour is white everywhere and only alpha carries the shape, so filtering at the rim cannot
// mix in a dark fringe.
Image softDisc() {
    Image out(64, 64);
    out.fill([](float u, float v) {
        float d = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
        return rgb(1, 1, 1, 1.0f - smoothstep(0.6f, 1.0f, d));
    });
    return out;
}

Image noiseChannels() {
    Image out(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            float u = (x + 0.5f) / 256, v = (y + 0.5f) / 256;
            // The four channels are unrelated signals, each with its own seed. Alpha is data here
            // too, which is why designTextures lists this picture with its alpha flag set.
            out.at(x, y) = {hashUnit(x, y, 141),                              // film grain: white noise
                            fbm(u * 8, v * 8, 8, 5, 142) * 0.5f + 0.5f,        // distortion: smooth fractal
                            valueNoise(u * 32, v * 32, 32, 143),              // medium value noise
                            fbm(u * 4, v * 4, 4, 6, 144) * 0.5f + 0.5f};       // slow gradients
        }
    return out;
}

Image seamlessNoise() {
    Image out(512, 512);
    out.fill([](float u, float v) { return grey(clamp01(fbm(u * 4, v * 4, 4, 7, 151) * 0.6f + 0.5f)); });
    return out;
}

// Cool shadows, neutral mid-tones, warm highlights, with a gentle S-curve.
Image colourGrade() {
    // A 16 by 16 by 16 colour table laid out flat: 16 tiles side by side, one per blue level, with
    // red running across a tile and green up it.
    Image out(256, 16);
    for (int g = 0; g < 16; ++g)
        for (int b = 0; b < 16; ++b)
            for (int r = 0; r < 16; ++r) {
                float cr = r / 15.0f, cg = g / 15.0f, cb = b / 15.0f;
                float l = cr * 0.299f + cg * 0.587f + cb * 0.114f;
                float curve = l * l * (3.0f - 2.0f * l);
                // The S-curve is measured on the luminance and the same offset goes to all three
                // channels, which changes contrast without bending the hue much. At l = 0.25 the
                // curve gives about 0.156, so each channel drops by about 0.056.
                float lift = curve - l;
                // The two ranges do not meet: between luminance 0.5 and 0.55 no tint applies, and
                // a mid grey of 0.5 passes through unchanged.
                float shadow = 1.0f - smoothstep(0.0f, 0.5f, l), highlight = smoothstep(0.55f, 1.0f, l);
                Colour c{cr + lift * 0.6f, cg + lift * 0.6f, cb + lift * 0.6f, 1.0f};
                c = c + Colour{-0.04f * shadow, 0.01f * shadow, 0.06f * shadow, 1.0f};
                c = c + Colour{0.07f * highlight, 0.035f * highlight, -0.05f * highlight, 1.0f};
                // Green is flipped so that its highest level lies in the top row. The entry for r
                // = 15, g = 0, b = 2 lands at x = 47, y = 15. Clamping matters because tints push
                // extremes out of range: black would get a red of -0.04.
                out.at(b * 16 + r, 15 - g) = {clamp01(c.r), clamp01(c.g), clamp01(c.b), 1.0f};
            }
    return out;
}

Image nightClouds() {
    const int size = 1024;
    Image out(size, size);
    out.fill([](float u, float v) {
        // The dome maps its zenith to the centre; the horizon lies on the rim.
        float wx = fbm(u * 3, v * 3, 3, 4, 161) * 0.35f, wy = fbm(u * 3 + 5.2f, v * 3 + 1.3f, 3, 4, 162) * 0.35f;
        float cloud = fbm((u + wx) * 4, (v + wy) * 4, 4, 7, 163) * 0.5f + 0.5f;
        float density = smoothstep(0.42f, 0.75f, cloud);
        // Rises and falls again around 0.55, so it selects the thin margin of a cloud and leaves
        // both its dense core and the open sky alone.
        float edgeLight = smoothstep(0.42f, 0.55f, cloud) * (1.0f - smoothstep(0.55f, 0.8f, cloud));
        float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
        Colour sky = lerp(rgb(0.012f, 0.018f, 0.05f), rgb(0.05f, 0.07f, 0.14f), smoothstep(0.2f, 1.0f, r));
        // A moon glow off the zenith lights the cloud rims nearest to it.
        float moon = std::exp(-std::pow(std::hypot(u - 0.68f, v - 0.36f) * 7.0f, 2.0f));
        int sx = static_cast<int>(u * 1024), sy = static_cast<int>(v * 1024);
        // The 1024 must equal the image size so that each star is one pixel. About 1 pixel in 400
        // passes, and a second hash gives it its brightness. The next line hides stars behind
        // dense cloud.
        float star = hashUnit(sx, sy, 164) > 0.9975f ? hashUnit(sx, sy, 165) : 0.0f;
        Colour c = sky + grey(star * (1.0f - density)) + rgb(0.25f, 0.28f, 0.35f) * moon;
        Colour cloudColour = lerp(rgb(0.04f, 0.05f, 0.08f), rgb(0.16f, 0.19f, 0.27f), cloud);
        c = lerp(c, cloudColour, density * 0.9f);
        c = c + rgb(0.35f, 0.40f, 0.50f) * (edgeLight * (0.15f + moon * 1.5f));
        return c;
    });
    return out;
}

Image fontAtlas() {
    const int size = 512, cell = 64;
    Image out(size, size, rgb(0, 0, 0, 0));
    const char* chars = strokeFontCharacters();
    for (int i = 0; chars[i]; ++i) {
        // Glyph space uses 8 pixels per unit, with the origin 2 units from the cell's left and 1
        // unit above its bottom. For the first cell ox is 16 and the baseline 56, so a cell spans
        // -2 to 6 across and -1 to 7 up. Whoever draws from the atlas has to use the same margins.
        float ox = (i % FontCellsPerRow) * cell + 2 * 8.0f, baseline = (i / FontCellsPerRow + 1) * cell - 1 * 8.0f;
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x) {
                int px = (i % FontCellsPerRow) * cell + x, py = (i / FontCellsPerRow) * cell + y;
                // Image rows run downwards but glyph coordinates upwards, hence the reversed
                // subtraction.
                float gx = (px + 0.5f - ox) / 8.0f, gy = (baseline - (py + 0.5f)) / 8.0f;
                float d = glyphDistance(chars[i], gx, gy);
                // Strokes are 0.45 units to either side of the centre line. Multiplying by the 8
                // pixels per unit makes the soft edge one pixel wide.
                float core = clamp01((0.45f - d) * 8.0f + 0.5f);
                // The glow is forced to zero at 1.9 units, just inside the 2 unit left margin, so
                // a stroke at the origin does not spill into the cell on its left.
                float glow = std::exp(-d * 2.2f) * 0.55f * (1.0f - smoothstep(1.2f, 1.9f, d));
                float a = std::max(core, glow);
                Colour c = lerp(rgb(0.55f, 0.75f, 1.0f), rgb(1, 1, 1), core);
                c.a = a;
                out.at(px, py) = c;
            }
    }
    return out;
}

// Flat-distance to the border of a hexagon with corners on the x axis, circumradius 1.
float hexInset(float x, float y) {
    // Folding into one quadrant leaves only two edges to test. The result is positive inside, zero
    // on the border and negative outside: the centre gives 0.866, the corner (1, 0) gives 0 and
    // (0, 1) gives about -0.134.
    x = std::fabs(x);
    y = std::fabs(y);
    float inradius = 0.8660254f;
    return inradius - std::max(y, x * 0.8660254f + y * 0.5f);
}

Image hexTile(bool variant, bool glow) {
    const int size = 512;
    Image out(size, size);
    out.fill([&](float u, float v) {
        // Maps the image to -1 to 1 with y upwards. The hexagon touches the left and right
        // borders, while strips above and below it stay outside.
        float x = u * 2.0f - 1.0f, y = 1.0f - v * 2.0f;
        float inset = hexInset(x, y);
        float n = fbm(u * 16, v * 16, 16, 4, variant ? 171 : 172) * 0.5f + 0.5f;
        float rim = smoothstep(0.0f, 0.02f, inset) * (1.0f - smoothstep(0.07f, 0.09f, inset));
        float groove = 1.0f - smoothstep(0.0f, 0.012f, std::fabs(inset - 0.14f));
        // Scaling the input by 2.2 yields a smaller hexagon with circumradius about 0.45.
        // Distances come back enlarged by the same factor, so the limits used with inner are 2.2
        // times finer than they look.
        float inner = hexInset(x * 2.2f, y * 2.2f);
        float core = smoothstep(0.0f, 0.02f, inner);
        float angle = std::atan2(y, x);
        // Radial channels in the inner field, six or twelve of them.
        float spokes = 1.0f - smoothstep(0.02f, 0.05f, std::fabs(std::sin(angle * (variant ? 6.0f : 3.0f))) * std::hypot(x, y));
        spokes *= (inset > 0.16f && inner < 0.0f) ? 1.0f : 0.0f;
        // The glow map reuses the geometry computed above, so its lines match the grooves and
        // channels of the coloured tile with the same variant.
        if (glow) {
            float line = groove * 1.0f + (1.0f - smoothstep(0.0f, 0.02f, std::fabs(inner))) * 0.9f + spokes * 0.5f;
            float centre = core * (0.35f + 0.25f * n);
            return grey(clamp01(line + centre));
        }
        Colour metal = variant ? lerp(rgb(0.20f, 0.15f, 0.09f), rgb(0.42f, 0.31f, 0.17f), n)
                               : lerp(rgb(0.13f, 0.15f, 0.18f), rgb(0.30f, 0.33f, 0.38f), n);
        Colour c = metal * (0.75f + 0.5f * rim);
        c = lerp(c, rgb(0.03f, 0.03f, 0.04f), groove * 0.8f + spokes * 0.5f);
        c = lerp(c, variant ? rgb(0.55f, 0.42f, 0.2f) : rgb(0.45f, 0.55f, 0.65f), core * 0.35f);
        if (inset < 0.0f) c = c * 0.3f;
        return c;
    });
    return out;
}

Image gradientRamp() {
    Image out(256, 4);
    out.fill([](float u, float) {
        // The ramp runs from black through deep blue and light blue to white. The first two blends
        // overlap slightly between 0.3 and 0.35, so the change has no flat spot.
        Colour c = lerp(rgb(0, 0, 0), rgb(0.05f, 0.12f, 0.45f), smoothstep(0.0f, 0.35f, u));
        c = lerp(c, rgb(0.25f, 0.65f, 1.0f), smoothstep(0.3f, 0.7f, u));
        return lerp(c, rgb(1.0f, 1.0f, 1.0f), smoothstep(0.7f, 1.0f, u));
    });
    return out;
}

Image robotPanels() {
    const int size = 512;
    Image out(size, size);
    out.fill([](float u, float v) {
        // Panels by splitting the square recursively, deterministic per cell.
        float x0 = 0, y0 = 0, x1 = 1, y1 = 1;
        // Numbers the panels like nodes of a binary tree: the first half becomes 2 * id, the
        // second 2 * id + 1. Going second, then first leads 1, 3, 6. After four splits the number
        // lies between 16 and 31, one for each of the 16 panels.
        uint32_t id = 1;
        for (int depth = 0; depth < 4; ++depth) {
            // Direction and position of a cut depend only on the id and depth, never on the pixel,
            // so all pixels of a panel agree on its borders.
            bool vertical = hashUnit(id, depth, 181) > 0.5f;
            // Cuts fall between 30 and 70 percent, which prevents extremely thin slivers at any
            // one split.
            float split = 0.3f + 0.4f * hashUnit(id, depth, 182);
            if (vertical) {
                float s = x0 + (x1 - x0) * split;
                if (u < s) { x1 = s; id = id * 2; } else { x0 = s; id = id * 2 + 1; }
            } else {
                float s = y0 + (y1 - y0) * split;
                if (v < s) { y1 = s; id = id * 2; } else { y0 = s; id = id * 2 + 1; }
            }
        }
        float edge = std::min(std::min(u - x0, x1 - u), std::min(v - y0, y1 - v)) * 512.0f;
        float line = smoothstep(1.0f, 3.0f, edge);
        // Drawn from the final panel number, so a whole panel gets one style: hazard stripes above
        // 0.82, vents above 0.65, a rust-coloured tint below 0.12 and plain metal in between.
        float kind = hashUnit(id, 9, 183);
        float n = fbm(u * 12, v * 12, 12, 4, 184) * 0.5f + 0.5f;
        Colour c = lerp(rgb(0.22f, 0.24f, 0.27f), rgb(0.38f, 0.40f, 0.43f), n);
        if (kind > 0.82f) {
            float stripe = std::fmod((u + v) * 24.0f, 1.0f) < 0.5f ? 1.0f : 0.0f;  // hazard stripes
            c = lerp(rgb(0.06f, 0.06f, 0.06f), rgb(0.85f, 0.55f, 0.08f), stripe) * (0.7f + 0.3f * n);
        } else if (kind > 0.65f) {
            // Slots are counted from the panel's own top, 4 pixels out of every 10, and stay 8
            // pixels clear of its edges.
            float slot = std::fmod((v - y0) * 512.0f, 10.0f) < 4.0f && edge > 8.0f ? 1.0f : 0.0f;  // vents
            c = lerp(c, rgb(0.02f, 0.02f, 0.03f), slot);
        } else if (kind < 0.12f) {
            c = lerp(c, rgb(0.55f, 0.30f, 0.08f), 0.6f);
        }
        float rivet = 0.0f;
        if (edge > 4.0f && edge < 9.0f) rivet = std::fmod((u + v) * 512.0f, 20.0f) < 3.0f ? 0.5f : 0.0f;
        return (c + grey(rivet * 0.3f)) * (0.3f + 0.7f * line);
    });
    return out;
}

Image titleBlocks() {
    const int cell = 128;
    Image out(cell * TitleCells, cell);
    out.fill([](float u, float v) {
        float fu = u * TitleCells - std::floor(u * TitleCells);
        float edge = std::min(std::min(fu, 1.0f - fu), std::min(v, 1.0f - v)) * cell;
        float bevel = smoothstep(2.0f, 8.0f, edge);
        float n = fbm(u * 32, v * 4, 32, 4, 191) * 0.5f + 0.5f;
        Colour c = lerp(rgb(0.05f, 0.06f, 0.10f), rgb(0.12f, 0.13f, 0.18f), n);
        return c * (0.5f + 0.5f * bevel) + grey((1.0f - bevel) * 0.12f);
    });
    LetteringStyle style;
    style.unit = 14.0f;
    style.halfWidth = 0.55f;
    style.glowRadius = 1.6f;
    style.glow = rgb(0.9f, 0.55f, 0.15f);
    style.glowStrength = 0.35f;
    style.colour = titleGold;
    const char* title = "SELVARA";
    // The loop count must equal the length of the title, and the image needs at least as many
    // cells. Each letter is centred in its own cell, at x = 64, 192 and so on.
    for (int i = 0; i < 7; ++i)
        drawLetteringCentred(out, std::string(1, title[i]), (i + 0.5f) * cell, cell * 0.5f + 3 * style.unit, style);
    // Resets alpha after all drawing, whatever value the colour arithmetic and the lettering left
    // there.
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) out.at(x, y).a = 1.0f;
    return out;
}

// The virus light: a lattice of glowing cells with dark struts. Each face carries its own pattern of
// lit cells; the lattice lines meet the face borders so neighbouring faces join.
Image virusLightFace(int face) {
    const int size = 256, cells = 8;
    Image out(size, size);
    out.fill([&](float u, float v) {
        int cx = static_cast<int>(u * cells), cy = static_cast<int>(v * cells);
        float fu = u * cells - cx - 0.5f, fv = v * cells - cy - 0.5f;
        float box = std::max(std::fabs(fu), std::fabs(fv));
        // Distance from a square reaching 0.25 from the cell centre. It is zero inside that square
        // and measured radially at its corners, which gives the glowing cell its rounded corners.
        float round = std::hypot(std::max(std::fabs(fu) - 0.25f, 0.0f), std::max(std::fabs(fv) - 0.25f, 0.0f));
        float inside = 1.0f - smoothstep(0.12f, 0.17f, round);
        // Offsetting by 16 per face keeps the hash inputs apart, since a face has only 8 columns:
        // face 0 uses 0 to 7, face 1 uses 16 to 23.
        float lit = hashUnit(cx + 16 * face, cy, 201);
        // About 45 percent of the cells glow brightly, 30 percent dimly and the rest almost not at
        // all. A lit value of 0.8 gives a level of 0.95.
        float level = lit > 0.55f ? 0.75f + 0.25f * lit : (lit > 0.25f ? 0.18f : 0.05f);
        float hot = std::exp(-box * box * 10.0f);
        // Peaks on cell borders. A whole number of cells per face puts half a strut on the face's
        // own border, and the neighbouring face supplies the other half.
        float strut = smoothstep(0.47f, 0.5f, box);
        float value = inside * level * (0.55f + 0.45f * hot) + strut * 0.12f;
        return rgb(value * 0.8f, value * 0.9f, value * 1.0f);
    });
    return out;
}

Image loadingArtwork() {
    const int width = 1280, height = 800;
    Image out(width, height);
    out.fill([](float u, float v) {
        // The factor 1.6 is the image's width divided by its height, so circles and hexagons are
        // not stretched.
        float x = (u - 0.5f) * 1.6f, y = v - 0.5f;
        float r = std::hypot(x, y);
        Colour c = lerp(rgb(0.05f, 0.08f, 0.16f), rgb(0.005f, 0.008f, 0.02f), smoothstep(0.0f, 0.9f, r));
        // A faint hexagon lattice behind the title.
        float hx = x * 14.0f, hy = y * 14.0f;
        // Rows of hexagons lie 1.5 units apart and their centres 1.732 units apart, with odd rows
        // moved by half of that. Rounding finds the nearest row, then the nearest centre in it.
        // Rows above the middle are negative, and the test of the lowest bit still recognises odd
        // ones.
        float row = std::floor(hy / 1.5f + 0.5f);
        float qx = hx - (static_cast<int>(row) & 1 ? 0.866f : 0.0f);
        qx = qx - 1.732f * std::floor(qx / 1.732f + 0.5f);
        float qy = hy - row * 1.5f;
        float inset = 0.866f - std::max(std::fabs(qx), std::fabs(qx) * 0.5f + std::fabs(qy) * 0.866f);
        // Using the absolute distance draws the line on both sides of an edge, which also covers
        // points that the rounding assigned to the adjoining hexagon. The second factor fades the
        // lattice out away from the middle.
        float line = (1.0f - smoothstep(0.0f, 0.05f, std::fabs(inset))) * (1.0f - smoothstep(0.15f, 0.7f, r));
        c = c + rgb(0.10f, 0.16f, 0.28f) * line * 0.6f;
        float grain = fbm(u * 64, v * 40, 0, 2, 211) * 0.012f;
        return c + grey(grain);
    });
    LetteringStyle title;
    title.unit = 22.0f;
    title.halfWidth = 0.42f;
    title.glowRadius = 2.5f;
    title.glow = rgb(0.95f, 0.55f, 0.15f);
    title.glowStrength = 0.45f;
    title.colour = titleGold;
    drawLetteringCentred(out, "SELVARA", width * 0.5f, height * 0.5f + 3 * title.unit, title);
    LetteringStyle sub;
    sub.unit = 4.0f;
    sub.halfWidth = 0.45f;
    sub.colour = [](float, float) { return rgb(0.55f, 0.65f, 0.8f); };
    // Positions below the middle are given in units of the title's size: the title at 3, the rule
    // at 4.5 and this line at 6, or y = 466, 499 and 532. Changing the title's unit moves all
    // three together.
    drawLetteringCentred(out, "A NIGHT OF MACHINES AND LIGHT", width * 0.5f, height * 0.5f + 6 * title.unit, sub);
    // A thin rule under the title.
    for (int x = width / 2 - 260; x < width / 2 + 260; ++x) {
        // Strongest at the centre and zero at the left end, 260 pixels out, so the rule has no
        // hard ends.
        float fade = 1.0f - std::fabs(x - width / 2.0f) / 260.0f;
        out.blend(x, static_cast<int>(height * 0.5f + 4.5f * title.unit), rgb(0.9f, 0.7f, 0.35f), fade * 0.8f);
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.at(x, y).a = 1.0f;
    return out;
}
}  // namespace

// Builds the whole set in memory and touches no file. Names already include the texture folder,
// relative to the data directory that bakeTextures prepends.
std::vector<NamedImage> designTextures() {
    std::vector<NamedImage> list;
    // The alpha flag defaults to off; it is set for the pictures whose fourth channel carries a
    // shape or data. The image is taken by value, so a caller can pass a layer here and still use
    // it afterwards.
    auto add = [&](const char* name, Image image, bool alpha = false) {
        list.push_back({belowDataFolder(TextureFolder) + name, std::move(image), alpha});
    };
    add("black.png", solid(rgb(0, 0, 0)));
    add("white.png", solid(rgb(1, 1, 1)));
    add("blue.png", solid(rgb(0.16f, 0.35f, 0.80f)));
    add("orange.png", solid(rgb(0.95f, 0.52f, 0.10f)));
    add("dark_gray.png", solid(rgb(0.19f, 0.19f, 0.21f)));
    add("noise.png", noiseChannels(), true);
    add("perlin_noise_seamless.jpg", seamlessNoise());
    add("pointlight.png", radialSprite(128, 4.0f, rgb(1.0f, 0.97f, 0.92f)), true);
    add("color_map5.png", colourGrade());
    add("brick03.jpg", brick());
    Surface floor = floorPlates();
    add("floor-diff.jpg", floor.diffuse);
    add("floor-dot3.jpg", normalMapFromHeight(floor.height, 6.0f));
    add("floor-spec.jpg", floor.specular);
    add("owall-diff.jpg", mossyWall());
    Surface metal = metalPanels();
    add("metal2-diff.jpg", metal.diffuse);
    add("metal2-spec.jpg", metal.specular);
    add("metal2-dot3.jpg", normalMapFromHeight(metal.height, 6.0f));
    // Painted once and used twice, for the colour layer and for the normal map, so both show the
    // same scratches.
    Image detailHeight = metalDetailHeight();
    add("metal-detail.jpg", metalDetail(detailHeight));
    add("metal-detail2.jpg", metalDetail2());
    add("metal-detail-dot3.jpg", normalMapFromHeight(detailHeight, 2.5f));
    add("splatting.jpg", splats());
    add("circle2.png", softDisc(), true);
    add("1375-diffuse.jpg", agedCopper());
    add("mud.jpg", mud());
    add("snow.jpg", snow());
    add("stone.jpg", stone());
    Image detail = terrainDetailHeight();
    add("terrain_detail.jpg", detail);
    add("terrain_detail-dot3.jpg", normalMapFromHeight(detail, 4.0f));
    add("clouds.jpg", nightClouds());
    add("vec_text.png", fontAtlas(), true);
    add("hexagon.jpg", hexTile(false, false));
    add("hexagon2.jpg", hexTile(true, false));
    add("gradient.png", gradientRamp());
    add("robot_silhuette.jpg", robotPanels());
    add("pselvara1.png", titleBlocks());
    add("hexagon-lum.jpg", hexTile(false, true));
    // The face number picks both the file name and the light pattern, so the order of
    // CubeFaceFiles decides which pattern ends up on which face.
    for (int face = 0; face < int(CubeFaceFiles.size()); ++face) add(CubeFaceFiles[size_t(face)], virusLightFace(face));
    list.push_back({belowDataFolder(LoadingImage), loadingArtwork(), false});
    return list;
}

bool bakeTextures(const std::string& dataDir) {
    // The list is complete before the first file is written. The first failed write ends the run
    // with false and leaves the files written before it in place.
    for (const NamedImage& picture : designTextures())
        if (!writeImage(dataDir + "/" + picture.name, picture.image, picture.alpha)) return false;
    return true;
}

Image dialogBitmap() {
    const int width = 256, height = 142;
    Image out(width, height);
    out.fill([](float u, float v) {
        // The factor 1.8 approximates the ratio of 256 to 142, which keeps the glow round. Its
        // centre lies slightly above the middle.
        float r = std::hypot((u - 0.5f) * 1.8f, v - 0.45f);
        return lerp(rgb(0.08f, 0.13f, 0.30f), rgb(0.02f, 0.03f, 0.09f), smoothstep(0.0f, 0.9f, r));
    });
    LetteringStyle title;
    title.unit = 5.0f;
    title.halfWidth = 0.5f;
    title.glowRadius = 1.6f;
    title.glow = rgb(0.9f, 0.55f, 0.15f);
    title.glowStrength = 0.35f;
    title.colour = titleGold;
    drawLetteringCentred(out, "SELVARA", width * 0.5f, 82.0f, title);
    // Runs from x = 48 to 207, fading from full strength at 128 to zero at 48.
    for (int x = 48; x < 208; ++x) out.blend(x, 92, rgb(0.85f, 0.65f, 0.3f), 1.0f - std::fabs(x - 128.0f) / 80.0f);
    return out;
}

bool writeDialogBitmap(const std::string& path) {
    Image image = dialogBitmap();
    std::ofstream file(path);
    // The sizes are printed as fixed text, so they have to be changed together with width and
    // height in dialogBitmap, or the array will not match the numbers printed after it.
    file << "// Generated by selvara-bake: the setup dialog's title picture, RGB rows top to bottom.\n"
            "static const int DialogBitmapWidth = 256;\nstatic const int DialogBitmapHeight = 142;\n"
            "static const unsigned char DialogBitmapRgb[256*142*3] = {\n";
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const Colour& c = image.at(x, y);
            // The cast to int makes the stream print a number; a byte type would come out as a
            // character. The comma left after the last value is allowed in an initialiser list.
            file << static_cast<int>(toByte(c.r)) << ',' << static_cast<int>(toByte(c.g)) << ','
                 << static_cast<int>(toByte(c.b)) << ',';
        }
        file << '\n';
    }
    file << "};\n";
    // Stream errors are sticky: if opening failed, the output statements above did nothing, and
    // this single test still reports it.
    if (!file) {
        std::fprintf(stderr, "selvara-bake: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace selvara::bake
