#pragma once
// Offscreen pictures for the effects' GL tests: a framebuffer of its own size drawn through a Device,
// a simple lit program over the generated-vertex layout, and PNG output under pictures/effects/ of
// the working directory (the build directory under ctest), for looking at what the effects make.
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/gpu/Device.h"
#include "engine/gpu/Framebuffer.h"
#include "engine/gpu/Program.h"
#include "engine/gpu/Shader.h"
#include "engine/gpu/Texture.h"
#include "engine/core/Matrix4.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

namespace selvara::test {

// Writes RGBA rows given bottom row first (as GL reads them). False when the file cannot be written.
inline bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = height - 1; y >= 0; --y)
        png_write_row(png, const_cast<png_bytep>(rgba.data() + size_t(y) * size_t(width) * 4));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return true;
}

inline greyfern::Ref<greyfern::Program> makeProgram(const char* vertex, const char* fragment) {
    using namespace greyfern;
    Ref<Program> program(new Program);
    program->vertexShader = new Shader(ShaderStage::Vertex);
    program->vertexShader->source = vertex;
    program->fragmentShader = new Shader(ShaderStage::Fragment);
    program->fragmentShader->source = fragment;
    if (!program->link()) return {};
    return program;
}

// Lit by a light over the viewer's left shoulder; the texture coordinate draws a faint grid.
inline greyfern::Ref<greyfern::Program> makeShadedProgram() {
    return makeProgram(R"(#version 330 core
in vec3 POSITION;
in vec3 NORMAL;
in vec2 TEXCOORD;
uniform mat4 ModelViewProjectionMatrix;
uniform mat3 NormalMatrix;
out vec3 normal;
out vec2 uv;
void main() {
    normal = NormalMatrix * NORMAL;
    uv = TEXCOORD;
    gl_Position = ModelViewProjectionMatrix * vec4(POSITION, 1.0);
})",
                       R"(#version 330 core
in vec3 normal;
in vec2 uv;
out vec4 colour;
void main() {
    vec3 n = normalize(normal);
    float light = 0.15 + 0.85 * max(dot(n, normalize(vec3(-0.4, 0.6, 0.7))), 0.0);
    vec2 cell = abs(fract(uv * vec2(8.0, 8.0)) - 0.5);
    float line = step(0.44, max(cell.x, cell.y));
    vec3 base = mix(vec3(0.85, 0.55, 0.25), vec3(0.25, 0.1, 0.05), line * 0.6);
    colour = vec4(base * light, 1.0);
})");
}

// Colours a ribbon by its texture coordinate: v in alternating bands, the edges (u near 0 or 1) dark.
inline greyfern::Ref<greyfern::Program> makeRibbonProgram() {
    return makeProgram(R"(#version 330 core
in vec3 POSITION;
in vec2 TEXCOORD;
uniform mat4 ModelViewProjectionMatrix;
out vec2 uv;
void main() {
    uv = TEXCOORD;
    gl_Position = ModelViewProjectionMatrix * vec4(POSITION, 1.0);
})",
                       R"(#version 330 core
in vec2 uv;
out vec4 colour;
void main() {
    float band = step(0.5, fract(uv.y));
    float edge = smoothstep(0.0, 0.15, min(uv.x, 1.0 - uv.x));
    vec3 base = mix(vec3(0.2, 0.6, 1.0), vec3(1.0, 0.8, 0.2), band);
    colour = vec4(base * (0.3 + 0.7 * edge), 1.0);
})");
}

// A colour and depth-stencil target of its own size.
class OffscreenTarget {
public:
    OffscreenTarget(int width, int height) : width(width), height(height) {
        using namespace greyfern;
        colour = new Texture2D;
        colour->create(width, height, TextureFormat::RGBA8);
        depth = new Texture2D;
        depth->create(width, height, TextureFormat::Depth24Stencil8);
        framebuffer = new Framebuffer;
        framebuffer->attach(0, Ref<Texture>(colour));
        framebuffer->attach(Framebuffer::DepthStencilSlot, Ref<Texture>(depth));
        framebuffer->width = width;
        framebuffer->height = height;
        built = framebuffer->build();
    }

    // Binds through the device and clears to the colour given.
    void begin(greyfern::Device& device, float r, float g, float b, float a = 1.0f) {
        device.bindFramebuffer(framebuffer);
        const float clearColour[4] = {r, g, b, a};
        glClearBufferfv(GL_COLOR, 0, clearColour);
        glClearBufferfi(GL_DEPTH_STENCIL, 0, 1.0f, 0);
    }

    std::vector<uint8_t> read() const {
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer->name);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return pixels;
    }

    int width, height;
    bool built = false;
    greyfern::Ref<greyfern::Texture2D> colour, depth;
    greyfern::Ref<greyfern::Framebuffer> framebuffer;
};

// World to view for an eye looking at a target, y up unless told otherwise.
inline greyfern::Matrix4 lookAt(const greyfern::Vector3& eye, const greyfern::Vector3& target,
                                const greyfern::Vector3& up = {0, 1, 0}) {
    using greyfern::Vector3;
    Vector3 back = (eye - target).normalized();
    Vector3 right = up.cross(back).normalized();
    Vector3 trueUp = back.cross(right);
    greyfern::Matrix4 m;
    const Vector3 rows[3] = {right, trueUp, back};
    for (int r = 0; r < 3; ++r) {
        m(r, 0) = rows[r].x;
        m(r, 1) = rows[r].y;
        m(r, 2) = rows[r].z;
        m(r, 3) = -rows[r].dot(eye);
    }
    return m;
}

inline greyfern::Matrix4 orthographic(float halfWidth, float halfHeight, float nearPlane, float farPlane) {
    greyfern::Matrix4 m;
    m(0, 0) = 1.0f / halfWidth;
    m(1, 1) = 1.0f / halfHeight;
    m(2, 2) = -2.0f / (farPlane - nearPlane);
    m(2, 3) = -(farPlane + nearPlane) / (farPlane - nearPlane);
    return m;
}

// Pixels that differ from the background colour.
inline int coveredPixels(const std::vector<uint8_t>& rgba, uint8_t r, uint8_t g, uint8_t b) {
    int covered = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        if (rgba[i] != r || rgba[i + 1] != g || rgba[i + 2] != b) ++covered;
    return covered;
}

}  // namespace selvara::test
