#pragma once
// Reads the subset of LightWave text scenes (.lws) the show needs into a list of items, then, on the
// part's request, turns items into scene-graph nodes: cameras with camera controllers, lights with
// intensity controllers, and objects (ranges of one mesh, or groups) with transform, dissolve and
// part-specific behaviour. Key times are converted from seconds to beats with the tempo as they are
// read. The file is untrusted: an overlong line or a file that ends inside an envelope fails the load,
// and a create call whose items do not fit (wrong kinds, parents or layers out of range, parent
// cycles) is refused with false before any node is made. The nodes share the items' envelopes, so
// the loader may be cleared and released once the nodes exist.
#include <cstdint>
#include <istream>
#include <span>
#include <string>
#include <vector>

#include "engine/animation/Envelope.h"
#include "engine/gpu/Mesh.h"
#include "engine/gpu/Texture.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

namespace greyfern {

class LineReader;

namespace SceneItemKind {
constexpr int32_t Camera = 0;
constexpr int32_t Light = 1;
constexpr int32_t ObjectLayer = 2;
constexpr int32_t NullObject = 3;
constexpr int32_t Unset = 4;
}  // namespace SceneItemKind

struct SceneItem {
    std::string name;
    int32_t parentIndex = -1;
    int32_t layer = -1;
    Ref<Envelope> dissolve;
    int32_t channelCount = 0;
    // Position x, y, z; heading, pitch, bank (radians); scale x, y, z.
    Ref<Envelope> channels[9];
    bool positionAnimated = false;
    bool rotationAnimated = false;
    bool scaleAnimated = false;
    Vector3 pivot;
    Vector3 lightColor;
    float lightIntensity = 0.0f;
    Ref<Envelope> intensityEnvelope;
    float lightRange = 0.0f;
    float coneAngle = 0.0f;
    float edgeAngle = 0.0f;
    int32_t lightType = 0;
    int32_t falloffType = 0;
    int32_t targetIndex = -1;
    int32_t kind = SceneItemKind::Unset;
};

class LightwaveSceneLoader : public Object {
public:
    // Deepest parent chain createObjects accepts; the traversals recurse once per level.
    static constexpr int32_t MaxNesting = 256;

    // Runs once per object node while createObjects builds it, after its transform and controllers.
    class NodeOp {
    public:
        virtual ~NodeOp() = default;
        virtual void apply(Ref<Node>& node, const SceneItem& item) {}
    };

    explicit LightwaveSceneLoader(float tempo);
    ~LightwaveSceneLoader() override;

    // False for a missing file, a first line without "LWSC", an overlong line or a file that ends
    // inside an envelope block.
    bool load(const std::string& path);
    bool load(std::istream& in);

    // Textures for projective lights of LightWave types 5 (projector) and 6 (cube).
    void setTextures(const Ref<Texture>& projector, const Ref<Texture>& cube);

    // Every camera item becomes a Camera with a camera controller, appended to cameras and linked at
    // the end of root's sibling chain. False when there are no items.
    bool createCameras(const Ref<Node>& root, std::vector<Ref<Camera>>& cameras, float fov, float nearPlane,
                       float farPlane);
    // Every light item becomes a light linked at the end of root's sibling chain. typeMap, when not
    // empty, translates LightWave light types; a type outside the map makes no light.
    bool createLights(const Ref<Node>& root, std::span<const int32_t> typeMap = {});
    // Items [firstItem, endItem) become nodes under root (or under their parents, which must lie in
    // the same range): object layers become SubModels of the mesh's range layer - 1, null objects
    // Groups. Every node gets mask, its transform and controllers, then nodeOp. False when there are
    // no items or the range does not fit.
    bool createObjects(const Ref<Node>& root, const Ref<Mesh>& mesh, int32_t firstItem, int32_t endItem,
                       uint32_t mask, NodeOp* nodeOp);
    void clear();

    // Time-0 transform from the item's channels and pivot, mode bits, and the channel controllers of
    // the animated groups.
    static void setupTransform(const SceneItem& item, Node& node);

    const std::vector<SceneItem>& sceneItems() const { return items; }
    float tempo() const { return beatsPerMinute; }

private:
    bool readLine(LineReader& lines);
    bool readEnvelope(LineReader& lines, Ref<Envelope>& envelope);
    bool objectRangeFits(const Ref<Mesh>& mesh, int32_t firstItem, int32_t endItem) const;

    std::vector<SceneItem> items;
    float beatsPerMinute;
    Ref<Texture> projectorTexture;
    Ref<Texture> cubeTexture;
    bool accepting = false;
    bool truncated = false;
};

}  // namespace greyfern
