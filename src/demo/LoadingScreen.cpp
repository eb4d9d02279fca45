/*
 * Loads one picture with its own quad and program and draws it over the screen. load makes the
 * sampler set and vertex array last, because they are built from the linked program. When it
 * returns false some members are still null, so draw may follow only a successful load.
 */
#include "demo/LoadingScreen.h"

#include <filesystem>

#include "demo/SharedLists.h"
#include "engine/core/LoadReport.h"
#include "engine/resources/JPEGLoader.h"
#include "engine/resources/Registry.h"
#include "engine/resources/ShaderLoader.h"
#include "engine/core/Assert.h"

namespace selvara {

using namespace greyfern;

namespace {
constexpr const char* ImageName = "loading.jpg";
constexpr const char* ProgramName = "loading";

// The quad as a triangle strip over [0, 1]²; the vertex shader spreads it over the screen.
constexpr float Quad[8] = {1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f};

// Drops a registry entry when the registry offers removal.
template <class R>
void forget(const char* name) {
    // Tested at compile time: for a registry without a fitting remove, the body is empty.
    if constexpr (requires { R::remove(name); }) R::remove(name);
}
}  // namespace

LoadingScreen::~LoadingScreen() {
    program.reset();
    samplerSet.reset();
    vertexBuffer.reset();
    vertexArray.reset();
    // The registries hold references of their own, so releasing the members alone would leave the
    // picture and the program alive under their names.
    forget<TextureRegistry>(ImageName);
    forget<ProgramRegistry>(ProgramName);
}

bool LoadingScreen::load() {
    ShaderLoader shaderLoader;
    JPEGLoader imageLoader;

    vertexBuffer = new VertexBuffer();
    // Two floats of 4 bytes make one vertex, so the 8 floats of Quad are 4 vertices.
    vertexBuffer->stride = 8;
    vertexBuffer->addAttribute(AttributeSemantic::Position, 0, 2);
    vertexBuffer->create();
    vertexBuffer->setData(sizeof Quad, Quad, BufferUsage::StaticDraw);

    Ref<Texture> image = imageLoader.load(LoadingImage);
    if (!image) {
        // Checked only after loading has failed, to tell a missing file from a damaged one.
        std::error_code error;
        LoadReport::problem(LoadingImage, std::filesystem::exists(LoadingImage, error)
                                              ? "cannot be decoded as a picture (damaged or cut short)"
                                              : "is missing");
        return false;
    }
    image->bind();
    // Starting from a copy of the current state keeps the settings not named here. Clamping stops
    // linear filtering from blending opposite edges of the picture.
    SamplerState sampling = image->sampler;
    sampling.magFilter = TextureFilter::Linear;
    sampling.minFilter = TextureFilter::Linear;
    sampling.wrapS = TextureWrap::ClampToEdge;
    sampling.wrapT = TextureWrap::ClampToEdge;
    image->applySamplerState(sampling);
    image->unbind();
    TextureRegistry::add(ImageName, image);

    program = new Program();
    program->programName = ProgramName;
    // Both stages are needed: without its fragment stage the screen would link and show nothing.
    program->vertexShader = shaderLoader.load("data/loading/loading.vs", ShaderStage::Vertex);
    program->fragmentShader = shaderLoader.load("data/loading/loading.fs", ShaderStage::Fragment);
    if (!program->vertexShader || !program->fragmentShader) return false;
    if (!program->link()) {
        // A stage left with GL name 0 did not compile. When both failed, only the vertex file is
        // named.
        const bool vertexCompiled = program->vertexShader->name != 0;
        const bool fragmentCompiled = program->fragmentShader->name != 0;
        if (!vertexCompiled || !fragmentCompiled)
            LoadReport::problem(!vertexCompiled ? "data/loading/loading.vs" : "data/loading/loading.fs",
                                "does not compile");
        else
            LoadReport::problem("data/loading/loading.vs, data/loading/loading.fs", "do not link into one program");
        return false;
    }
    ProgramRegistry::add(ProgramName, program);

    samplerSet = new SamplerSet();
    // Without a "loading" sampler in the program the set stays empty and load still succeeds.
    if (const SamplerInfo* sampler = program->findSampler("loading"))
        samplerSet->add(TextureRegistry::get(ImageName), sampler->unit);

    vertexArray = createVertexArray(program, vertexBuffer, Ref<IndexBuffer>());
    return true;
}

void LoadingScreen::draw(Device& device, float level) {
    GF_ASSERT(program && samplerSet && vertexBuffer && vertexArray);
    device.bindProgram(program);
    // glUniform4f acts on the program in use, so this has to follow bindProgram.
    if (const UniformInfo* colour = program->findUniform("color")) glUniform4f(colour->location, level, level, level, 1.0f);
    device.bindSamplerSet(samplerSet);
    device.bindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // With none bound, a later index buffer binding cannot end up in this vertex array.
    device.bindVertexArray(Ref<VertexArrayObject>());
}

}  // namespace selvara
