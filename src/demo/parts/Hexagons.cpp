#include "demo/parts/Hexagons.h"

#include <cmath>
#include <fstream>

#include "demo/parts/PartHelpers.h"
#include "demo/parts/PartRandom.h"
#include "engine/animation/LightwaveSceneLoader.h"
#include "engine/gpu/GL.h"
#include "engine/resources/Registry.h"
#include "engine/scene/Model.h"
#include "engine/scene/StateNodes.h"
#include "render/Uniforms.h"

using namespace greyfern;

namespace selvara {

namespace {

constexpr float Pi = 3.1415927f;
constexpr float CameraRange[4] = {1.0f, 256.0f, 255.0f, -256.0f};
// The instanced prisms are a third as wide as the mesh along x.
constexpr float PrismScaleX = 0.33333334f;

int32_t uniformLocation(const Program& program, std::string_view name, std::string_view arrayName = {}) {
    if (const UniformInfo* info = program.findUniform(name)) return info->location;
    if (!arrayName.empty())
        if (const UniformInfo* info = program.findUniform(arrayName)) return info->location;
    return -1;
}

void setPosition(ParticleRecord& record, float x, float y, float z) {
    record.values[0] = x;
    record.values[1] = y;
    record.values[2] = z;
}

}  // namespace

Hexagons::Hexagons()
    : hexagonFile(partDataPath("data/hexagons.hex")),
      sceneFile(partDataPath("data/scenes/hexagons.lws")),
      dataFile(partDataPath("data/Hexagons.dat")) {}

Hexagons::~Hexagons() = default;

Ref<TextureBuffer> Hexagons::readHexagonData(const std::string& path, uint32_t minimumCount) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    unsigned char countBytes[4];
    if (!in.read(reinterpret_cast<char*>(countBytes), 4)) return nullptr;
    const uint32_t count = uint32_t(countBytes[0]) | uint32_t(countBytes[1]) << 8 | uint32_t(countBytes[2]) << 16 |
                           uint32_t(countBytes[3]) << 24;
    if (count == 0 || count < minimumCount) return nullptr;

    // The count is checked against what the file really holds before any storage is made for it.
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    in.seekg(4, std::ios::beg);
    const uint64_t bytes = uint64_t(count) * HexagonRecordSize;
    if (end < 4 || uint64_t(end - 4) < bytes || !in) return nullptr;

    Ref<VertexBuffer> storage(new VertexBuffer);
    storage->kind = BufferKind::Texture;
    storage->stride = HexagonRecordSize;
    storage->addAttribute(AttributeSemantic::Position, 0, 4);
    if (!storage->create()) return nullptr;
    storage->bind();
    storage->setData(size_t(bytes), nullptr, BufferUsage::StaticDraw);
    auto* out = static_cast<char*>(storage->map());
    bool complete = out != nullptr;
    // Records are little-endian float32, the byte order of every machine the show runs on.
    for (uint32_t i = 0; complete && i < count; ++i)
        complete = bool(in.read(out + size_t(i) * HexagonRecordSize, HexagonRecordSize));
    if (out) storage->unmap();
    storage->unbind();
    if (!complete) return nullptr;

    Ref<TextureBuffer> texture(new TextureBuffer);
    if (!texture->create(storage)) return nullptr;
    return texture;
}

void Hexagons::fillParticles(std::span<ParticleRecord> particles) {
    PartRandom random(1);
    for (size_t i = 0; i < particles.size(); ++i) {
        ParticleRecord& record = particles[i];
        for (float& value : record.values) value = 0.0f;
        const float u1 = random.uniform();
        const float u2 = random.uniform();
        const float u3 = random.uniform();
        const float u4 = random.uniform();
        const float u5 = random.uniform();
        float size = 0.2f * u4 + 0.3f;
        if (i < size_t(LowSpeckEnd)) {
            setPosition(record, 32.0f * u1, u2 + 1.0f, 32.0f * u3);
            record.values[11] = 0.5f * random.gaussian(1.0f) + 0.5f;
        } else if (i < size_t(HighSpeckEnd)) {
            setPosition(record, 32.0f * u1, 4.0f + 2.0f * u2, 32.0f * u3);
            record.values[11] = 0.2f + 0.2f * random.uniform();
        } else {
            float x = u1, y = std::fabs(u2), z = u3;
            const float length = std::sqrt(x * x + y * y + z * z);
            // Three draws all zero cannot be normalised; such a speck stays on the top of the dome.
            if (length > 0.0f) {
                x /= length;
                y /= length;
                z /= length;
            } else {
                y = 1.0f;
            }
            setPosition(record, 256.0f * x, 64.0f * y, 256.0f * z);
            size *= 2.0f;
            record.values[11] = 0.2f + 0.2f * random.uniform();
        }
        record.values[9] = size;
        record.values[10] = Pi * u5;
    }
}

Ref<Scene> Hexagons::createScene() {
    Ref<TextureBuffer> hexagonData = readHexagonData(hexagonFile);
    if (!hexagonData) return nullptr;
    if (!TextureRegistry::contains("hexagon_data")) TextureRegistry::add("hexagon_data", hexagonData);

    Ref<LightwaveSceneLoader> reader(new LightwaveSceneLoader(140.0f));
    if (!reader->load(sceneFile)) return nullptr;

    composite = createComposite("color_map5.png");
    if (!composite) return nullptr;

    {
        std::ifstream in(dataFile, std::ios::binary);
        if (!in) return nullptr;
        composite->read(in);
        composite->passes[BlitEngine::Blur] = 2;
        for (int32_t i = 0; i < 4; ++i) composite->cameraRange[i] = CameraRange[i];
        cameraSwitch = readEnvelope(in);
        gammaEnvelope = readEnvelope(in);
    }

    particleSystem = new ParticleSystem;
    if (!particleSystem->create(ParticleCount)) return nullptr;
    fillParticles(particleSystem->particles);
    particleSystem->upload();
    particleProgram = ProgramRegistry::get("hexagons/particle");
    hexagonProgram = ProgramRegistry::get("hexagons/hexagons");
    const Ref<Mesh>& mesh = MeshRegistry::get("hexagon-1.rmsh");
    if (!particleProgram || !hexagonProgram || !mesh || mesh->ranges.empty()) return nullptr;
    particleVertexArray = createVertexArray(particleProgram, particleSystem->buffer, nullptr);
    particleSamplers =
        buildSamplerSet(particleProgram, {{"pointlight.png", "particle"}, {"normal_depth", "normal_depth"}});
    particleViewport = uniformLocation(*particleProgram, "viewport");
    particleProjCoeffs = uniformLocation(*particleProgram, "projCoeffs", "projCoeffs[0]");

    Ref<Node> root(new Group);
    root->mask = 0xffffffffu;
    cameras.clear();
    cameras.reserve(4);
    if (!reader->createCameras(root, cameras, 45.0f, 1.0f, 256.0f) || cameras.empty()) return nullptr;
    currentCamera = cameras.front();

    reader->setTextures(TextureRegistry::get("cubemaps/viruslight_c04.png"), TextureRegistry::get("cubemaps/viruslight"));
    if (!reader->createLights(root)) return nullptr;

    Ref<Node> programNode(new ProgramNode(hexagonProgram));
    interpose(root, programNode);
    Ref<Node> samplerNode(new SamplerSetNode(buildSamplerSet(
        hexagonProgram,
        {{"hexagon.jpg", "diffuse"}, {"hexagon-lum.jpg", "lightmap"}, {"hexagon_data", "hexagon_data"}})));
    interpose(programNode, samplerNode);
    Ref<Node> model(new VAOModel(createVertexArray(hexagonProgram, mesh->vertexBuffer, mesh->indexBuffer)));
    interpose(samplerNode, model);
    Ref<Node> prisms(new InstancedSubModel(mesh->ranges.front(), HexagonCount));
    prisms->transform.mode = TransformMode::Scale;
    prisms->transform.scale = Vector3(PrismScaleX, 1.0f, 1.0f);
    interpose(model, prisms);

    reader->clear();
    Ref<Scene> result(new Scene);
    result->root = root;
    return result;
}

void Hexagons::update(float beat, float frameTime) {
    DeferredScene::update(beat, frameTime);
    currentCamera = selectCamera(beat);
}

void Hexagons::render(Device& device, float beat, float frameTime) {
    // The G-buffer pass draws the prisms with this value; the program keeps it until the next frame.
    device.bindProgram(hexagonProgram);
    setUniform(*hexagonProgram, "time", hexagonTime(beat));

    camera = currentCamera;
    clearColour[0] = clearColour[1] = clearColour[2] = 0.0f;
    clearColour[3] = 1.0f;
    DeferredScene::render(device, beat, frameTime);

    for (int32_t i = 0; i < 4; ++i) composite->cameraRange[i] = CameraRange[i];
    composite->gammaParams[0] = gammaEnvelope->evaluate(beat);
    composite->time = beat;
    composite->render(device);
}

void Hexagons::renderAfterLights(Device& device, const Matrix4& view, float beat) {
    device.bindProgram(particleProgram);
    device.setMatrix(StandardMatrix::ModelView, view);
    if (particleViewport >= 0) glUniform2f(particleViewport, invViewport[0], invViewport[1]);
    if (particleProjCoeffs >= 0) glUniform1fv(particleProjCoeffs, 5, projCoeffs);
    setUniform(*particleProgram, "XAxis", 1.0f, 0.0f, 0.0f);
    setUniform(*particleProgram, "YAxis", 0.0f, 1.0f, 0.0f);
    setUniform(*particleProgram, "time", particleTime(beat));
    device.bindSamplerSet(particleSamplers);
    device.bindVertexArray(particleVertexArray);
    glDrawArrays(GL_POINTS, 0, ParticleCount);
    device.bindVertexArray(nullptr);
}

}  // namespace selvara
