/*
 * Composes three lines of text per frame and draws them over the finished picture. draw measures
 * the frame rate, fills the lines and passes them to setText, which compares them with shown and,
 * on a difference, redraws pixels and refreshes the texture. load has to succeed before the first
 * draw, because it creates the buffer and texture that setText writes to.
 */
#include "demo/RehearsalOverlay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "demo/PartTable.h"
#include "demo/Rehearsal.h"
#include "demo/SharedLists.h"
#include "demo/SharedResources.h"
#include "engine/gpu/Device.h"
#include "render/BitmapFont.h"
#include "render/UnitQuad.h"
#include "render/Uniforms.h"

namespace selvara {

using namespace greyfern;

namespace {
constexpr int32_t Margin = 2;
constexpr int32_t LineHeight = BitmapFont::GlyphHeight + 2;
// A multiple of four bytes a row, as the upload expects.
constexpr int32_t PictureWidth = (RehearsalOverlay::Columns * BitmapFont::Advance + 2 * Margin + 3) / 4 * 4;
// The last line needs no gap below it, hence the - 2: three glyph heights, two gaps of 2 and two
// margins of 2.
constexpr int32_t PictureHeight = RehearsalOverlay::Lines * LineHeight + 2 * Margin - 2;
constexpr TextColour Ink{235, 235, 225};
constexpr TextColour Good{140, 235, 140};
constexpr TextColour Bad{255, 120, 100};
}  // namespace

bool RehearsalOverlay::load() {
    program = buildProgram(ShaderFolder, "overlay/text", false);
    if (!program) return false;
    quad = createUnitQuad();
    picture = new Texture2D;
    if (!picture->create(PictureWidth, PictureHeight, TextureFormat::RGB8)) return false;
    picture->bind();
    SamplerState state = picture->sampler;
    state.magFilter = state.minFilter = TextureFilter::Nearest;
    state.wrapS = state.wrapT = TextureWrap::ClampToEdge;
    picture->applySamplerState(state);
    // Black pixels match the initially empty shown, so setText may skip blank text from the start.
    pixels.assign(size_t(PictureWidth) * PictureHeight * 3, 0);
    picture->upload(pixels.data());
    picture->unbind();
    return true;
}

void RehearsalOverlay::setText(const char (&lines)[Lines][Columns + 1], bool failed) {
    // The flag counts as a difference too, since it changes the colour of the result lines even
    // when their text stays the same.
    bool same = failed == shownFailed;
    for (int32_t i = 0; i < Lines; ++i) same = same && std::strcmp(lines[i], shown[i]) == 0;
    if (same) return;
    std::memcpy(shown, lines, sizeof shown);
    shownFailed = failed;
    std::fill(pixels.begin(), pixels.end(), uint8_t(0));
    for (int32_t i = 0; i < Lines; ++i)
        BitmapFont::draw(pixels, PictureWidth, PictureHeight, Margin, Margin + i * LineHeight, shown[i], 1,
                         i == 0 ? Ink : failed ? Bad : Good);
    picture->bind();
    picture->upload(pixels.data());
    picture->unbind();
}

void RehearsalOverlay::draw(Device& device, int32_t windowWidth, int32_t windowHeight, float beat, double now,
                            const std::string& result, bool failed, double resultAge) {
    if (!program || windowWidth <= 0 || windowHeight <= 0) return;
    ++frames;
    // A negative rateStart means no frame has been timed yet. The rate reads 0.0 until the first
    // half second is over; later, 30 frames in 0.5 s give 60.
    if (rateStart < 0.0) rateStart = now;
    if (now - rateStart >= 0.5) {
        rate = frames / (now - rateStart);
        frames = 0;
        rateStart = now;
    }
    // Each texel a square of whole pixels, larger on larger windows.
    const int32_t scale = std::max(1, std::min(windowWidth / 640 + 1, windowHeight / 400 + 1));
    const int32_t part = partAt(beat);
    // Zeroed so that lines left unfilled compare as empty strings.
    char lines[Lines][Columns + 1] = {};
    std::snprintf(lines[0], sizeof lines[0], "beat %.2f  %s  %.1f fps", static_cast<double>(beat),
                  part >= 0 ? PartTable[size_t(part)].name : "-", rate);
    // The result runs on over the lines below as far as the window is wide.
    const size_t fit = size_t(std::clamp((windowWidth / scale - 2 * Margin) / BitmapFont::Advance, 1, Columns));
    if (!result.empty() && resultAge < ResultSeconds)
        for (size_t i = 1, at = 0; i < size_t(Lines) && at < result.size(); ++i, at += fit)
            std::snprintf(lines[i], sizeof lines[i], "%.*s", int(std::min(fit, result.size() - at)), result.c_str() + at);
    setText(lines, failed);

    // Clip space is 2 units across, so a picture covering a quarter of the window's width gets
    // 0.5.
    const float width = 2.0f * float(PictureWidth * scale) / float(windowWidth);
    const float height = 2.0f * float(PictureHeight * scale) / float(windowHeight);
    device.resetState();
    device.bindFramebuffer(nullptr);
    BlendState blend;
    blend.enabled = true;
    blend.bufferBlendMask = 1;
    blend.srcColor = blend.srcAlpha = BlendFactor::SrcAlpha;
    blend.dstColor = blend.dstAlpha = BlendFactor::OneMinusSrcAlpha;
    device.applyBlendState(blend);
    RasterizerState rasterizer;
    rasterizer.cullEnabled = false;
    device.applyRasterizerState(rasterizer);
    device.bindProgram(program);
    device.bindVertexBuffer(quad);
    device.bindTexture("text", picture);
    // The rectangle starts at its lower left corner: a height of 0.25 puts that at y 0.75, and the
    // top edge meets the window's at 1.
    setUniform(*program, "rect", -1.0f, 1.0f - height, width, height);
    drawUnitQuad();
    device.resetState();
}

}  // namespace selvara
