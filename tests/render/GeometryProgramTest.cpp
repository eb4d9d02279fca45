// The normal-mapped geometry program "deferred/geometry_dot3" from data/shaders, drawn into a small
// G-buffer of its two attachment formats: what it stores for a known surface frame and normal-map
// texel. Every vertex of the quad carries the same normal and tangent, so each pixel sees them
// exactly; the matrices are the identity, so view space is the quad's own space.
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "demo/SharedResources.h"
#include "engine/gpu/GL.h"
#include "engine/gpu/Program.h"
#include "engine/gpu/Texture.h"
#include "support/GlTest.h"

using namespace greyfern;

namespace {

// Side of both attachments in pixels. The centre read back is pixel (4, 4), whose middle lies on
// the diagonal shared by the quad's two triangles; either may cover it, since both carry the same
// normal and tangent.
constexpr int32_t Size = 8;

struct Vec3 {
    float x, y, z;
};

struct SurfaceCase {
    const char* name;
    Vec3 normal;
    // The tangent need not be unit length or at right angles to the normal; some cases break both
    // on purpose.
    std::array<float, 4> tangent;  // xyz and the bitangent's handedness in w
    std::array<uint8_t, 3> bump;   // the normal map's texel
    bool clockwise;                // drawn with its back to the viewer
    Vec3 expected;                 // unit view-space normal in "normal_depth"
};

// Sixteen equal opaque texels fill the 4 x 4 image, so the colour read is the same at every
// texture coordinate.
Ref<Texture2D> flatTexture(std::array<uint8_t, 3> rgb) {
    std::vector<uint8_t> pixels;
    for (int32_t i = 0; i < 16; ++i) pixels.insert(pixels.end(), {rgb[0], rgb[1], rgb[2], 255});
    Ref<Texture2D> texture(new Texture2D);
    texture->create(4, 4, TextureFormat::RGBA8);
    texture->bind();
    texture->upload(pixels.data());
    SamplerState state = texture->sampler;
    // Only one level is uploaded, so the minifying filter must not ask for mipmaps.
    state.minFilter = TextureFilter::Linear;
    texture->applySamplerState(state);
    texture->unbind();
    return texture;
}

// Holds the GL objects that every draw shares. SetUp builds the program and the framebuffer, draw
// renders one case and reads it back, and TearDown unbinds everything before deleting it.
class GeometryProgramTest : public selvara::test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        program = selvara::buildProgram("data/shaders/", "deferred/geometry_dot3", false);
        ASSERT_TRUE(program) << "deferred/geometry_dot3 did not build";
        white = flatTexture({255, 255, 255});
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glGenTextures(2, targets);
        // The order matches the attachment numbers: albedo in 0, normal and depth in 1. The float
        // format keeps negative components, which an RGBA8 target would clamp to 0.
        const GLenum formats[2] = {GL_RGBA8, GL_RGBA32F};
        for (int32_t i = 0; i < 2; ++i) {
            glBindTexture(GL_TEXTURE_2D, targets[i]);
            // The null pointer allocates storage without filling it; draw clears both targets
            // before each use.
            glTexImage2D(GL_TEXTURE_2D, 0, GLint(formats[i]), Size, Size, 0, GL_RGBA, GL_FLOAT, nullptr);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GLenum(GL_COLOR_ATTACHMENT0 + i), GL_TEXTURE_2D, targets[i], 0);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        const GLenum buffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
        // A new framebuffer object writes to attachment 0 alone, so without this call the second
        // output would be dropped.
        glDrawBuffers(2, buffers);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        glGenVertexArrays(1, &vertexArray);
        glGenBuffers(1, &vertexBuffer);
    }

    // Also runs when an assertion in SetUp stopped it early. Names not yet generated are still 0,
    // which the glDelete calls ignore.
    void TearDown() override {
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glUseProgram(0);
        for (int32_t unit = 0; unit < 4; ++unit) {
            glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        // Leaves unit 0 active, as in a fresh context, because later texture binds go to whichever
        // unit is active.
        glActiveTexture(GL_TEXTURE0);
        glDeleteBuffers(1, &vertexBuffer);
        glDeleteVertexArrays(1, &vertexArray);
        glDeleteTextures(2, targets);
        glDeleteFramebuffers(1, &framebuffer);
        white.reset();
        GlTest::TearDown();
    }

    // The program must be in use already, as glUniform1i writes to the current program. The
    // texture goes to the unit the program reports for that sampler.
    void bindMap(const char* sampler, const Ref<Texture2D>& texture) {
        const SamplerInfo* info = program->findSampler(sampler);
        ASSERT_NE(info, nullptr) << sampler;
        glActiveTexture(GLenum(GL_TEXTURE0 + info->unit));
        glBindTexture(GL_TEXTURE_2D, texture->name);
        glUniform1i(glGetUniformLocation(program->name, sampler), info->unit);
    }

    void setIdentity(const char* uniform, int32_t n) {
        const GLint location = glGetUniformLocation(program->name, uniform);
        // The location is -1 when the linked program has no such active uniform, so a renamed or
        // unused matrix fails here.
        ASSERT_GE(location, 0) << uniform;
        std::vector<float> identity(size_t(n * n), 0.0f);
        // Steps along the diagonal: for n = 3 the ones land at 0, 4 and 8. Any n other than 4 is
        // uploaded as a 3 x 3 matrix.
        for (int32_t i = 0; i < n; ++i) identity[size_t(i * n + i)] = 1.0f;
        if (n == 4) glUniformMatrix4fv(location, 1, GL_FALSE, identity.data());
        else glUniformMatrix3fv(location, 1, GL_FALSE, identity.data());
    }

    // The offset counts floats within a 12-float vertex: TANGENT at 6 starts at byte 24 of a
    // 48-byte stride. The vertex array and the vertex buffer must both be bound first, since the
    // call records the buffer bound at that moment.
    void attribute(const char* name, int32_t components, int32_t offset) {
        const GLint location = glGetAttribLocation(program->name, name);
        ASSERT_GE(location, 0) << name;
        glEnableVertexAttribArray(GLuint(location));
        glVertexAttribPointer(GLuint(location), components, GL_FLOAT, GL_FALSE, 12 * sizeof(float),
                              reinterpret_cast<const void*>(uintptr_t(offset) * sizeof(float)));
    }

    // Draws the case's quad over the whole target; the centre pixel of each attachment.
    void draw(const SurfaceCase& c, const Ref<Texture2D>& diffuse, const Ref<Texture2D>& detail, uint8_t* albedo,
              float* normalDepth) {
        // Made first: making a texture binds it to the active unit.
        const Ref<Texture2D> bump = flatTexture(c.bump);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, Size, Size);
        glDisable(GL_DEPTH_TEST);
        // With culling on, the clockwise case could be discarded instead of reaching the shader as
        // a back face.
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        // A pixel the quad missed would keep normal z -1 and depth 1, which no case expects, so a
        // failed draw can't pass for a result.
        const float clearNormal[4] = {0, 0, -1, 1}, clearAlbedo[4] = {0, 0, 0, 0};
        glClearBufferfv(GL_COLOR, 0, clearAlbedo);
        glClearBufferfv(GL_COLOR, 1, clearNormal);
        glUseProgram(program->name);
        setIdentity("ModelViewMatrix", 4);
        setIdentity("ModelViewProjectionMatrix", 4);
        setIdentity("NormalMatrix", 3);
        bindMap("diffuse", diffuse);
        bindMap("specular", white);
        bindMap("bump", bump);
        bindMap("detail", detail);

        // position, normal, tangent, texture coordinate: counter-clockwise unless the case says not.
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        // The second row swaps the last two corners of each triangle, which reverses the winding
        // but covers the same area.
        const int32_t order[2][6] = {{0, 1, 2, 0, 2, 3}, {0, 2, 1, 0, 3, 2}};
        std::vector<float> vertices;
        for (int32_t i : order[c.clockwise ? 1 : 0]) {
            const float x = corners[i][0], y = corners[i][1];
            // Corners are repeated rather than indexed: 6 vertices of 12 floats, 72 in all.
            // Positions -1 to 1 become texture coordinates 0 to 1.
            vertices.insert(vertices.end(), {x, y, 0.0f, c.normal.x, c.normal.y, c.normal.z, c.tangent[0], c.tangent[1],
                                             c.tangent[2], c.tangent[3], x * 0.5f + 0.5f, y * 0.5f + 0.5f});
        }
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STREAM_DRAW);
        attribute("POSITION", 3, 0);
        attribute("NORMAL", 3, 3);
        attribute("TANGENT", 4, 6);
        attribute("TEXCOORD", 2, 10);
        glDrawArrays(GL_TRIANGLES, 0, 6);

        // glReadPixels takes one attachment at a time, so the read buffer is switched between the
        // two reads and then put back.
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glReadPixels(Size / 2, Size / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, albedo);
        glReadBuffer(GL_COLOR_ATTACHMENT1);
        glReadPixels(Size / 2, Size / 2, 1, 1, GL_RGBA, GL_FLOAT, normalDepth);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    }

    Ref<Program> program;
    Ref<Texture2D> white;
    // Must start at 0 so that TearDown can run after a partial SetUp.
    GLuint framebuffer = 0, targets[2] = {0, 0}, vertexArray = 0, vertexBuffer = 0;
};

// Texel 128 is 0.0039 off the map's zero, so a tilt along one axis leans the others by that much.
constexpr float Tolerance = 0.012f;

TEST_F(GeometryProgramTest, StoresTheUnitNormalOfTheMapInTheSurfaceFrame) {
    // Texels decode as 2t/255 - 1: 255 gives 1, 128 gives 0.0039 and 218 gives 0.71. The bitangent
    // is normal x tangent times w, so normal z with tangent x gives +y, or -y when w is -1. The
    // long tangent (3, 0, 3) loses its part along the normal, leaving (3, 0, 0), hence +x.
    const SurfaceCase cases[] = {
        {"a flat map keeps the surface normal, made unit", {0, 0, 3}, {1, 0, 0, 1}, {128, 128, 255}, false, {0, 0, 1}},
        {"the map's +x leans along the tangent", {0, 0, 1}, {1, 0, 0, 1}, {255, 128, 128}, false, {1, 0, 0}},
        {"the map's +y leans along the bitangent", {0, 0, 1}, {1, 0, 0, 1}, {128, 255, 128}, false, {0, 1, 0}},
        {"a mirrored texture space turns the bitangent round", {0, 0, 1}, {1, 0, 0, -1}, {128, 255, 128}, false,
         {0, -1, 0}},
        {"a long tangent that leaves the surface is laid back on it", {0, 0, 2}, {3, 0, 3, 1}, {255, 128, 128}, false,
         {1, 0, 0}},
        {"a tangent along the normal gives no frame: the surface normal", {0, 0, 1}, {0, 0, 2, 1}, {255, 128, 128},
         false, {0, 0, 1}},
        {"halfway between tangent and normal", {0, 0, 1}, {0, 1, 0, 1}, {218, 128, 218}, false,
         {0, 0.7071f, 0.7071f}},
        {"the back of a surface stores the normal facing the other way", {0, 0, 1}, {1, 0, 0, 1}, {255, 128, 128},
         true, {-1, 0, 0}},
    };
    for (const SurfaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t albedo[4] = {};
        float stored[4] = {};
        draw(c, white, white, albedo, stored);
        EXPECT_NEAR(stored[0], c.expected.x, Tolerance);
        EXPECT_NEAR(stored[1], c.expected.y, Tolerance);
        EXPECT_NEAR(stored[2], c.expected.z, Tolerance);
        // Tighter than the component checks, to prove the result was normalised: the raw decoded
        // texel (1, 0.0039, 0.0039) has length 1.000015 and would already fail.
        EXPECT_NEAR(std::sqrt(stored[0] * stored[0] + stored[1] * stored[1] + stored[2] * stored[2]), 1.0f, 1e-5f);
        EXPECT_FLOAT_EQ(stored[3], 0.5f);  // window depth of z = 0
    }
}

TEST_F(GeometryProgramTest, AWhiteDetailMapLeavesTheAlbedoAndAGreyOneDarkensItByAQuarter) {
    const SurfaceCase flat{"flat", {0, 0, 1}, {1, 0, 0, 1}, {128, 128, 255}, false, {0, 0, 1}};
    // Three different channel values, so swapped channels would show.
    const Ref<Texture2D> diffuse = flatTexture({200, 100, 40});
    uint8_t albedo[4] = {};
    float stored[4] = {};
    draw(flat, diffuse, white, albedo, stored);
    // Exact equality holds because multiplying by white changes nothing and an 8-bit value
    // survives the trip through an RGBA8 target.
    EXPECT_EQ(albedo[0], 200);
    EXPECT_EQ(albedo[1], 100);
    EXPECT_EQ(albedo[2], 40);
    EXPECT_EQ(albedo[3], 255);  // the white specular map at full strength
    // The temporary grey texture lives until the call returns. draw clears the targets first, so
    // nothing of the white result carries over.
    draw(flat, diffuse, flatTexture({128, 128, 128}), albedo, stored);
    // Three quarters of 200, 100 and 40. One step of slack is allowed because 128 is not exactly
    // half of 255.
    EXPECT_NEAR(albedo[0], 150, 1);
    EXPECT_NEAR(albedo[1], 75, 1);
    EXPECT_NEAR(albedo[2], 30, 1);
}

}  // namespace
