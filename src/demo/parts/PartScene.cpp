/*
 * Loads what the parts have in common and runs their camera and composite steps each frame.
 * openPart fills the reader, the composite and the data file's envelopes and floats; createCameras
 * and createLights then work from that reader, so they must run before closePart drops it. A
 * loading step that fails records its reason and returns false, which lets a part stop there.
 */
#include "demo/parts/PartScene.h"

#include <fstream>

#include "demo/parts/PartDataReader.h"
#include "demo/parts/PartHelpers.h"
#include "engine/core/Assert.h"
#include "engine/core/LoadReport.h"
#include "engine/resources/Registry.h"

using namespace greyfern;

namespace selvara {

namespace {

// The show's tempo: key times in seconds become beats.
constexpr float SceneTempo = float(ShowTempo);

}  // namespace

PartScene::PartScene(PartId id, const PartDataLayout& layout, Lens lens)
    : sceneFile(partDataPath(partInfo(id).sceneFile)),
      dataFile(partDataPath(partInfo(id).dataFile)),
      info(partInfo(id)),
      layout(layout),
      lens(lens) {}

PartScene::~PartScene() = default;

bool PartScene::fail(const std::string& file, const std::string& what) {
    LoadReport::problem(file, what);
    return false;
}

bool PartScene::openPart() {
    reader = new LightwaveSceneLoader(SceneTempo);
    if (!reader->load(sceneFile)) return fail(sceneFile, "cannot be read as a scene");

    composite = createComposite("color_map5.png", effects());
    if (!composite) return fail("backbuffer", "the composite cannot be initialised");

    std::ifstream in(dataFile, std::ios::binary);
    if (!in) return fail(dataFile, "cannot be opened");
    PartDataReader data;
    const bool complete = data.read(in, layout, *composite);
    // Set after the read, which is handed the composite, so the pass count and camera range hold
    // whatever it stored there.
    composite->passes[BlitEngine::Blur] = PartBlurPasses;
    setCameraRange(*composite);
    // Checked before the indexing below, so an incomplete file never gets that far.
    if (!complete) return fail(dataFile, data.problem);
    dataEnvelopes = std::move(data.envelopes);
    dataFloats = std::move(data.floats);
    // A negative layout index means the part has no such envelope, and the member stays as it was.
    if (layout.cameraSwitch >= 0) cameraSwitch = dataEnvelopes[size_t(layout.cameraSwitch)];
    if (layout.gamma >= 0) gammaEnvelope = dataEnvelopes[size_t(layout.gamma)];
    return true;
}

const Ref<Envelope>& PartScene::envelope(int32_t index) const {
    GF_ASSERT(index >= 0 && size_t(index) < dataEnvelopes.size());
    return dataEnvelopes[size_t(index)];
}

const float* PartScene::floatGroup(int32_t group) const {
    GF_ASSERT(group >= 0 && size_t(group) * 4 < dataFloats.size());
    // Group 3 starts at float 12; the pointer leads into dataFloats and is good only until
    // openPart replaces them.
    return dataFloats.data() + size_t(group) * 4;
}

Ref<Node> PartScene::createRoot() {
    Ref<Node> root(new Group);
    root->mask = ~0u;
    return root;
}

bool PartScene::createCameras(const Ref<Node>& root) {
    cameras.clear();
    cameras.reserve(4);
    // The empty check guards the front() below.
    if (!reader->createCameras(root, cameras, lens.fieldOfView, lens.nearPlane, lens.farPlane) || cameras.empty())
        return fail(sceneFile, "holds no camera");
    currentCamera = cameras.front();
    return true;
}

bool PartScene::createLights(const Ref<Node>& root, const char* projectorTexture, std::span<const int32_t> typeMap) {
    reader->setTextures(TextureRegistry::get(projectorTexture), TextureRegistry::get(LatticeCubeTexture));
    if (!reader->createLights(root, typeMap)) return fail(sceneFile, "holds no light");
    return true;
}

Ref<Scene> PartScene::closePart(const Ref<Node>& root) {
    reader->clear();
    // sceneReader() dereferences this pointer, so a part must not call it from here on.
    reader = nullptr;
    Ref<Scene> result(new Scene);
    result->root = root;
    return result;
}

void PartScene::update(float beat, float frameTime) {
    DeferredScene::update(beat, frameTime);
    chooseCamera(beat);
}

SpritePass::Frame PartScene::spriteFrame(const Matrix4& view, float time) const {
    SpritePass::Frame frame;
    // Only the address is kept: the caller's matrix must outlive the frame.
    frame.view = &view;
    frame.invViewport = invViewport;
    frame.projCoeffs = projCoeffs;
    frame.time = time;
    return frame;
}

void PartScene::renderComposite(Device& device, float beat) {
    setCameraRange(*composite);
    // Without an envelope the composite keeps the gamma it already has.
    composite->gammaParams[0] = gammaEnvelope ? gammaEnvelope->evaluate(beat) : composite->gammaParams[0];
    composite->time = beat;
    composite->render(device);
}

}  // namespace selvara
