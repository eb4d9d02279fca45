#pragma once
// The frame every part is built on. A part's createScene opens the part (scene file read at the show's
// tempo, composite from the shared back buffer, data file read in the part's layout), creates the
// root, the cameras with the part's lens and the lights, builds its own content and closes the part;
// update ends with the camera choice and render with the composite. One lens feeds both the cameras
// and the composite's camera range. The reader lives from openPart to closePart only.
#include <cstdint>
#include <span>
#include <string>

#include "demo/PartTable.h"
#include "demo/parts/PartDataLayout.h"
#include "engine/animation/Envelope.h"
#include "engine/animation/LightwaveSceneLoader.h"
#include "engine/core/Ref.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "render/BlitEngine.h"
#include "render/DeferredScene.h"
#include "render/SpritePass.h"

namespace selvara {

// Field of view in degrees and the near and far planes of a part's cameras.
struct Lens {
    float fieldOfView;
    float nearPlane;
    float farPlane;
};

inline constexpr Lens StandardLens{45.0f, 1.0f, 256.0f};
// The projector image of the scene files' type-5 lights and the cube map of their type-6 lights.
inline constexpr const char* LatticeProjectorTexture = "cubemaps/viruslight_c04.png";
inline constexpr const char* LatticeCubeTexture = "cubemaps/viruslight";

class PartScene : public DeferredScene {
public:
    // The DeferredScene update at the beat, then the camera choice.
    void update(float beat, float frameTime) override;

    greyfern::Ref<BlitEngine> composite;
    greyfern::Ref<greyfern::Camera> currentCamera;
    greyfern::Ref<greyfern::Envelope> gammaEnvelope;
    // Resolved beside the executable from the part table; a test may point them elsewhere before load.
    std::string sceneFile;
    std::string dataFile;

    const PartInfo& info;
    const PartDataLayout layout;
    const Lens lens;

protected:
    PartScene(PartId id, const PartDataLayout& layout, Lens lens = StandardLens);
    ~PartScene() override;

    // Reads the scene file, creates the composite and reads the data file; sets cameraSwitch and
    // gammaEnvelope from the layout. False when a file cannot be read (the reason is recorded).
    bool openPart();
    greyfern::LightwaveSceneLoader& sceneReader() const { return *reader; }
    // The data file's envelope at an index of the part's layout, and its float groups (4 floats each).
    const greyfern::Ref<greyfern::Envelope>& envelope(int32_t index) const;
    const float* floatGroup(int32_t group) const;

    // A root group drawn by every pass (mask all ones).
    static greyfern::Ref<greyfern::Node> createRoot();
    // The scene file's cameras with the part's lens, linked at the end of root's sibling chain; the first
    // becomes currentCamera. False when the file has none.
    bool createCameras(const greyfern::Ref<greyfern::Node>& root);
    // The scene file's lights with the lattice textures; typeMap as the reader takes it.
    bool createLights(const greyfern::Ref<greyfern::Node>& root, const char* projectorTexture = LatticeProjectorTexture,
                      std::span<const int32_t> typeMap = {});
    // Drops the reader and hands back the scene on root.
    greyfern::Ref<greyfern::Scene> closePart(const greyfern::Ref<greyfern::Node>& root);

    void chooseCamera(float beat) { currentCamera = selectCamera(beat); }
    // The composite at the beat: the lens's camera range, gamma from its envelope, time = beat.
    void renderComposite(greyfern::Device& device, float beat);
    // The lens's near and far planes as the composite's camera range.
    void setCameraRange(BlitEngine& target) const { target.setCameraRange(lens.nearPlane, lens.farPlane); }
    // What every sprite pass of the part draws with this frame: the view, the viewport and projection
    // of the deferred scene, and the given time.
    SpritePass::Frame spriteFrame(const greyfern::Matrix4& view, float time) const;

    // Records "file: what" as the reason the part does not load; false, for `return fail(...)`.
    bool fail(const std::string& file, const std::string& what);
    // A shared program or mesh the part builds on, or null with a reason naming its file (for a mesh
    // also when it has fewer drawable ranges than the part draws).
    greyfern::Ref<greyfern::Program> requireProgram(const char* name);
    greyfern::Ref<greyfern::Mesh> requireMesh(const char* name, size_t ranges = 1);

private:

    greyfern::Ref<greyfern::LightwaveSceneLoader> reader;
    std::vector<greyfern::Ref<greyfern::Envelope>> dataEnvelopes;
    std::vector<float> dataFloats;
};

}  // namespace selvara
