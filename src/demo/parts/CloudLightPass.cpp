#include "demo/parts/CloudLightPass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/gpu/GL.h"
#include "engine/scene/SamplerSetBuilder.h"

using namespace greyfern;

namespace selvara {

namespace {

// One texel: view-space centre and 1 / reach^2. The shader reads a single texel per light, because
// in a software renderer every fetch is a load per pixel; the colour and the core it works out.
constexpr int32_t FloatsPerLight = 4;
// 1 / reach^2 of a light that reaches no pixel: its fade is clamped to nothing anywhere but its centre.
constexpr float NoReach = std::numeric_limits<float>::max();

float fract(float x) { return x - std::floor(x); }

// How far a sphere of radius r around a point at lateral offset c and distance w in front of the eye
// reaches to either side on the plane at distance w: where the lines from the eye that touch the
// sphere cross that plane. False when a line does not cross it in front of the eye.
bool projectedSpan(float c, float w, float r, float& low, float& high) {
    float l2 = c * c + w * w;
    float t = std::sqrt(std::max(l2 - r * r, 0.0f));
    float below = w * t + c * r;
    float above = w * t - c * r;
    if (l2 <= r * r || below <= 0.0f || above <= 0.0f) return false;
    low = c - w * (c * t - w * r) / below;
    high = w * (c * t + w * r) / above - c;
    return true;
}

// A window coordinate as a whole pixel, held a pixel beyond the target's edges.
int32_t toPixel(float v, int32_t size) {
    if (!(v > -1.0f)) return -1;
    if (!(v < float(size) + 1.0f)) return size + 1;
    return int32_t(std::floor(v));
}

}  // namespace

float CloudLightPass::visibleFraction(float intensity) {
    // Both colours peak at 1 in one channel, so the brightest channel is the intensity. The light at
    // distance x * reach is peak * (1 - x^2)^2; it stays under half a step beyond
    // x = sqrt(1 - sqrt(HalfStep / peak)).
    const float peak = std::max(intensity, 0.0f) * LightShare;
    const float floorShare = HalfStep / std::max(peak, 1e-8f);
    return floorShare < 1.0f ? std::sqrt(1.0f - std::sqrt(floorShare)) : 0.0f;
}

CloudLight CloudLightPass::placeOf(const ParticleRecord& record, const Matrix4& view, float visibleFraction) {
    CloudLight light;
    const float* v = record.values;
    const float size = v[ParticleSlot::Size];
    light.centre = view.transformPoint(Vector3(v[ParticleSlot::Position], v[ParticleSlot::Position + 1],
                                               v[ParticleSlot::Position + 2]));
    light.reach = size * LightReach;
    light.coreHalfSize = size * Core;
    light.visible = light.reach * visibleFraction;
    return light;
}

CloudLight CloudLightPass::lightOf(const ParticleRecord& record, const Matrix4& view, float intensity) {
    CloudLight light = placeOf(record, view, visibleFraction(intensity));
    const float phase = record.values[ParticleSlot::Tangent + 2];
    // Every 32nd particle glints gold; the rest share the cold light with a slight drift of hue.
    const bool gold = fract(phase * 64.0f) < 0.03f;
    const float hue = fract(phase * 7.0f);
    Vector3 colour = gold ? Vector3(1.0f, 0.74f, 0.36f)
                          : Vector3(0.7f + 0.15f * hue, 0.85f + 0.07f * hue, 1.0f);
    light.colour = colour * std::max(intensity, 0.0f);
    return light;
}

bool CloudLightPass::shines(const CloudLight& light) { return light.visible > 0.0f && light.centre.z < -1e-3f; }

PixelRect CloudLightPass::coverage(const CloudLight& light, const Matrix4& projection, int32_t width,
                                   int32_t height) {
    const Vector3& c = light.centre;
    float left, right, below, above;
    if (!projectedSpan(c.x, -c.z, light.visible, left, right) || !projectedSpan(c.y, -c.z, light.visible, below, above))
        return {0, 0, width, height};
    const float core = light.coreHalfSize;
    const float xs[2] = {c.x - std::max(left, core), c.x + std::max(right, core)};
    const float ys[2] = {c.y - std::max(below, core), c.y + std::max(above, core)};
    // A pixel of margin on every side: the rectangle only bounds where the shader looks.
    const Matrix4& p = projection;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    if (p(3, 0) == 0.0f && p(3, 1) == 0.0f && p(3, 2) == -1.0f && p(3, 3) == 0.0f && p(0, 1) == 0.0f &&
        p(1, 0) == 0.0f && c.z < 0.0f) {
        // A perspective looking down -z: window x depends on x alone, y on y alone.
        const float toX = p(0, 0) / -c.z * 0.5f * float(width), toY = p(1, 1) / -c.z * 0.5f * float(height);
        const float fromX = ((p(0, 2) * c.z + p(0, 3)) / -c.z * 0.5f + 0.5f) * float(width);
        const float fromY = ((p(1, 2) * c.z + p(1, 3)) / -c.z * 0.5f + 0.5f) * float(height);
        x0 = std::min(xs[0] * toX, xs[1] * toX) + fromX, x1 = std::max(xs[0] * toX, xs[1] * toX) + fromX;
        y0 = std::min(ys[0] * toY, ys[1] * toY) + fromY, y1 = std::max(ys[0] * toY, ys[1] * toY) + fromY;
        return {toPixel(x0, width) - 1, toPixel(y0, height) - 1, toPixel(x1, width) + 2, toPixel(y1, height) + 2};
    }
    for (float x : xs)
        for (float y : ys) {
            float cw = p(3, 0) * x + p(3, 1) * y + p(3, 2) * c.z + p(3, 3);
            if (!(cw > 0.0f)) return {0, 0, width, height};
            float sx = ((p(0, 0) * x + p(0, 1) * y + p(0, 2) * c.z + p(0, 3)) / cw * 0.5f + 0.5f) * float(width);
            float sy = ((p(1, 0) * x + p(1, 1) * y + p(1, 2) * c.z + p(1, 3)) / cw * 0.5f + 0.5f) * float(height);
            x0 = std::min(x0, sx), x1 = std::max(x1, sx);
            y0 = std::min(y0, sy), y1 = std::max(y1, sy);
        }
    return {toPixel(x0, width) - 1, toPixel(y0, height) - 1, toPixel(x1, width) + 2, toPixel(y1, height) + 2};
}

void CloudLightPass::resize(int32_t targetWidth, int32_t targetHeight, int32_t lights) {
    width = targetWidth;
    height = targetHeight;
    lightCount = std::max(lights, 0);
    lightTexels.assign(size_t(lightCount + 1) * FloatsPerLight, 0.0f);
    lightTexels.back() = NoReach;
    bins.resize(targetWidth, targetHeight, lightCount, TexelsPerRun);
    for (std::vector<float>& axes : tileAxes) axes.assign(size_t(bins.tilesX) * size_t(bins.tilesY), 0.0f);
    conesAimed = false;
}

bool CloudLightPass::aimTiles(const Matrix4& p) {
    if (conesAimed && p == aimedProjection) return true;
    aimedProjection = p;
    conesAimed = p(3, 0) == 0.0f && p(3, 1) == 0.0f && p(3, 2) == -1.0f && p(3, 3) == 0.0f && p(0, 1) == 0.0f &&
                 p(1, 0) == 0.0f && p(0, 0) != 0.0f && p(1, 1) != 0.0f;
    if (!conesAimed || tileAxes[0].size() != size_t(bins.tilesX) * size_t(bins.tilesY)) return conesAimed = false;
    // The view direction through a window pixel, at unit distance in front of the eye.
    const float w = float(bins.targetWidth()), h = float(bins.targetHeight());
    auto through = [&](float px, float py) {
        float nx = px / w * 2.0f - 1.0f, ny = py / h * 2.0f - 1.0f;
        return Vector3((nx + p(0, 2)) / p(0, 0), (ny + p(1, 2)) / p(1, 1), -1.0f);
    };
    const float size = float(bins.tileSize);
    tileCosHalf = 1.0f;
    for (int32_t ty = 0; ty < bins.tilesY; ++ty)
        for (int32_t tx = 0; tx < bins.tilesX; ++tx) {
            const float x0 = float(tx) * size, y0 = float(ty) * size;
            const float x1 = std::min(x0 + size, w), y1 = std::min(y0 + size, h);
            const size_t tile = size_t(ty * bins.tilesX + tx);
            const Vector3 axis = through((x0 + x1) * 0.5f, (y0 + y1) * 0.5f).normalized();
            tileAxes[0][tile] = axis.x, tileAxes[1][tile] = axis.y, tileAxes[2][tile] = axis.z;
            for (float cx : {x0, x1})
                for (float cy : {y0, y1}) tileCosHalf = std::min(tileCosHalf, through(cx, cy).normalized().dot(axis));
        }
    tileSinHalf = std::sqrt(std::max(1.0f - tileCosHalf * tileCosHalf, 0.0f));
    return true;
}

LightCone CloudLightPass::coneOf(const CloudLight& light) const {
    LightCone cone;
    cone.centre = light.centre;
    const float distance = light.centre.length();
    // The core's square lies within the sphere through its corners.
    const float radius = std::max(light.visible, light.coreHalfSize * 1.4143f);
    if (!conesAimed || distance <= radius) return cone;
    const float sinLight = radius / distance, cosLight = std::sqrt(1.0f - sinLight * sinLight);
    // The cones meet when the angle between their axes is at most their half angles together:
    // cos(between) >= cos(light + tile), with a little room for rounding.
    cone.least = (cosLight * tileCosHalf - sinLight * tileSinHalf - 1e-4f) * distance;
    cone.everywhere = false;
    return cone;
}

bool CloudLightPass::reachesTile(const LightCone& light, int32_t tileX, int32_t tileY) const {
    const size_t tile = size_t(tileY * bins.tilesX + tileX);
    return light.everywhere ||
           light.centre.dot(Vector3(tileAxes[0][tile], tileAxes[1][tile], tileAxes[2][tile])) >= light.least;
}
bool CloudLightPass::init(const Ref<Program>& lightProgram, const Ref<Texture>& normalDepth, int32_t targetWidth,
                          int32_t targetHeight, int32_t lights) {
    if (!lightProgram || !normalDepth) return false;
    program = lightProgram;
    resize(targetWidth, targetHeight, lights);

    tileBuffer = new VertexBuffer;
    tileBuffer->create();
    tileBuffer->stride = sizeof(LightTileBins::Tile);
    tileBuffer->addAttribute(AttributeSemantic::Position, 0, 4);
    tileBuffer->addAttribute(AttributeSemantic::TexCoord, int32_t(offsetof(LightTileBins::Tile, listFirst)), 2);
    tileBuffer->setData(bins.tileCapacity() * sizeof(LightTileBins::Tile), nullptr, BufferUsage::StreamDraw);
    tileArray = createVertexArray(program, tileBuffer, nullptr);

    listBuffer = new BufferObject(BufferKind::Texture);
    listBuffer->create();
    listBuffer->setData(std::max<size_t>(bins.listCapacity(), 4) * sizeof(float), nullptr, BufferUsage::StreamDraw);
    Ref<TextureBuffer> listTexture(new TextureBuffer);
    listTexture->create(listBuffer);

    lightBuffer = new BufferObject(BufferKind::Texture);
    lightBuffer->create();
    lightBuffer->setData(lightTexels.size() * sizeof(float), lightTexels.data(), BufferUsage::StreamDraw);
    Ref<TextureBuffer> lightTexture(new TextureBuffer);
    lightTexture->create(lightBuffer);

    SamplerSetBuilder builder;
    builder.setProgram(program);
    builder.create();
    builder.add(listTexture, "light_list");
    builder.add(lightTexture, "light_data");
    builder.add(normalDepth, "normal_depth");
    samplers = builder.result();
    uniforms.resolve(*program, "intensity");
    tileSizeLocation = uniformLocation(*program, "tile_size");
    return bool(tileArray);
}

void CloudLightPass::bin(std::span<const ParticleRecord> particles, const Matrix4& view, const Matrix4& projection,
                         float intensity) {
    bins.clear();
    aimTiles(projection);
    const size_t n = std::min(particles.size(), size_t(lightCount));
    // The shader works out each light's colour; binning needs only where it reaches.
    const float fraction = visibleFraction(intensity);
    for (size_t i = 0; i < n; ++i) {
        const CloudLight light = placeOf(particles[i], view, fraction);
        float* texels = lightTexels.data() + i * FloatsPerLight;
        texels[0] = light.centre.x;
        texels[1] = light.centre.y;
        texels[2] = light.centre.z;
        texels[3] = light.reach > 0.0f ? 1.0f / (light.reach * light.reach) : NoReach;
        if (!shines(light)) continue;
        const LightCone cone = coneOf(light);
        const PixelRect rect = coverage(light, projection, width, height);
        if (cone.everywhere) {
            bins.add(int32_t(i), rect);
            continue;
        }
        // reachesTile for a row's tiles side by side: the dots are taken as centre.dot(axis) takes
        // them, in the same order, so the same tiles pass.
        const Vector3 c = cone.centre;
        const float least = cone.least;
        const float *ax = tileAxes[0].data(), *ay = tileAxes[1].data(), *az = tileAxes[2].data();
        const int32_t tilesX = bins.tilesX;
        bins.addRows(int32_t(i), rect, [=](int32_t ty, int32_t tx, int32_t count) {
            const size_t first = size_t(ty * tilesX + tx);
            const float *x = ax + first, *y = ay + first, *z = az + first;
            uint64_t reached = 0;
            int32_t k = 0;
#if defined(__SSE2__)
            // Four tiles at a time; a lane's sum and comparison are the scalar ones exactly.
            const __m128 cx = _mm_set1_ps(c.x), cy = _mm_set1_ps(c.y), cz = _mm_set1_ps(c.z);
            const __m128 bound = _mm_set1_ps(least);
            for (; k + 4 <= count; k += 4) {
                const __m128 xy = _mm_add_ps(_mm_mul_ps(cx, _mm_loadu_ps(x + k)), _mm_mul_ps(cy, _mm_loadu_ps(y + k)));
                const __m128 dot = _mm_add_ps(xy, _mm_mul_ps(cz, _mm_loadu_ps(z + k)));
                reached |= uint64_t(uint32_t(_mm_movemask_ps(_mm_cmpge_ps(dot, bound)))) << k;
            }
#endif
            for (; k < count; ++k) reached |= uint64_t(c.x * x[k] + c.y * y[k] + c.z * z[k] >= least ? 1 : 0) << k;
            return reached;
        });
    }
    bins.finish(float(lightCount));
}

void CloudLightPass::prepare(std::span<const ParticleRecord> particles, const Matrix4& view, const Matrix4& projection,
                             float intensity) {
    bin(particles, view, projection, intensity);
    lightBuffer->write(lightTexels.data(), lightTexels.size() * sizeof(float));
    listBuffer->write(bins.lists().data(), bins.lists().size_bytes());
    tileBuffer->write(bins.tiles().data(), bins.tiles().size_bytes());
}

void CloudLightPass::draw(Device& device, const SpritePass::Frame& frame) const {
    if (bins.tiles().empty()) return;
    device.bindProgram(program);
    if (uniforms.viewport >= 0 && frame.invViewport)
        glUniform2f(uniforms.viewport, frame.invViewport[0], frame.invViewport[1]);
    if (uniforms.projCoeffs >= 0 && frame.projCoeffs) glUniform1fv(uniforms.projCoeffs, 5, frame.projCoeffs);
    if (tileSizeLocation >= 0) glUniform1f(tileSizeLocation, float(bins.tileSize));
    if (uniforms.value >= 0) glUniform1f(uniforms.value, frame.value);
    device.bindSamplerSet(samplers);
    device.bindVertexArray(tileArray);
    glDrawArrays(GL_POINTS, 0, GLsizei(bins.tiles().size()));
    device.bindVertexArray(nullptr);
}

}  // namespace selvara
