/*
 * Turns a LightWave text scene into a flat list of items and later builds cameras, lights and
 * object nodes from it. load passes each line to readLine: a line that starts an item appends it,
 * and the property lines after it fill the last item. Envelope blocks come from the same
 * LineReader, so reading one uses up further lines. The create methods leave the items unchanged,
 * while createLights also uses the textures set by setTextures, which has to be called before it.
 */
#include "engine/animation/LightwaveSceneLoader.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "engine/animation/Controllers.h"
#include "engine/animation/LineReader.h"
#include "engine/core/Assert.h"
#include "engine/scene/Light.h"
#include "engine/scene/Model.h"

namespace greyfern {

namespace {

constexpr float DegreesToRadians = 0.017453292f;
constexpr float RadiansToDegrees = 57.29578f;
constexpr float Significant = 0.00001f;

bool significant(const Vector3& v) {
    return std::fabs(v.x) > Significant || std::fabs(v.y) > Significant || std::fabs(v.z) > Significant;
}

// The width 255 matches LineReader::MaxLineLength and leaves room for the terminator, so the two
// must change together. A name ends at whitespace: "LightName Key Left" gives "Key".
std::string secondWord(const char* line) {
    char word[LineReader::MaxLineLength + 1] = "";
    std::sscanf(line, "%*s %255s", word);
    return word;
}

// The low 16 bits of a hexadecimal item id are the item's index; the high bits name its class.
void readItemIndex(const char* line, int32_t& index) {
    unsigned int id = 0;
    // For "ParentItem 10000003" the mask leaves 3. A line without a number leaves index as it was.
    if (std::sscanf(line, "%*s %X", &id) == 1) index = static_cast<int32_t>(id & 0xFFFFu);
}

// "LoadObjectLayer 2 Objects/robot.lwo" names the item "robot.lwo:2".
std::string layerName(const std::string& line, int32_t layer) {
    size_t cut = line.rfind('/');
    if (cut == std::string::npos) cut = line.rfind(' ');
    std::string file = cut == std::string::npos ? line : line.substr(cut + 1);
    return file + ":" + std::to_string(layer);
}

}  // namespace

LightwaveSceneLoader::LightwaveSceneLoader(float tempo) : beatsPerMinute(tempo) {}

LightwaveSceneLoader::~LightwaveSceneLoader() = default;

bool LightwaveSceneLoader::load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    return load(file);
}

bool LightwaveSceneLoader::load(std::istream& in) {
    LineReader lines(in);
    if (!lines.next() || lines.current().compare(0, 4, "LWSC") != 0) {
        clear();
        return false;
    }
    accepting = false;
    truncated = false;
    while (lines.next()) {
        if (!readLine(lines)) break;
    }
    // The loop ends the same way for a finished file and a broken one, so these flags tell them
    // apart. Emptying the list makes the create methods refuse a half-read scene.
    if (lines.failed() || truncated) {
        clear();
        return false;
    }
    return true;
}

// Replaces the envelope the item held. At 120 beats per minute a key at 3 seconds lands on beat 6.
// truncated is set along with the false result because load only sees its loop end.
bool LightwaveSceneLoader::readEnvelope(LineReader& lines, Ref<Envelope>& envelope) {
    envelope = new Envelope();
    // A block that does not start where expected leaves an empty envelope, which evaluates to 0.
    if (Envelope::readText(lines, *envelope, beatsPerMinute) != EnvelopeText::Truncated) return true;
    truncated = true;
    return false;
}

// Keywords are searched for anywhere in the line and the first match wins, so the order of the
// tests matters. Property lines before the first item are ignored, unknown lines are skipped, and
// false means only a truncated envelope.
bool LightwaveSceneLoader::readLine(LineReader& lines) {
    // Points into the reader's buffer, so it must not be used once readEnvelope has read on; each
    // branch parses its line first.
    const char* line = lines.c_str();
    SceneItem* item = items.empty() ? nullptr : &items.back();
    // push_back may move the items, so item must not be used after this call; the new one is
    // items.back().
    auto addItem = [&](int32_t kind, std::string name) {
        SceneItem added;
        added.kind = kind;
        added.name = std::move(name);
        items.push_back(std::move(added));
        accepting = true;
    };

    if (lines.contains("AddNullObject ")) {
        addItem(SceneItemKind::NullObject, secondWord(line));
    } else if (lines.contains("AddLight")) {
        addItem(SceneItemKind::Light, "Light");
    } else if (lines.contains("LightName")) {
        if (item) item->name = secondWord(line);
    } else if (lines.contains("LightColor")) {
        if (item) std::sscanf(line, "%*s %f %f %f", &item->lightColor.x, &item->lightColor.y, &item->lightColor.z);
    } else if (lines.contains("LightIntensity (envelope)")) {
        // Has to be tested before plain LightIntensity, which this line also contains; that branch
        // would find no number and leave the block unread.
        if (item) return readEnvelope(lines, item->intensityEnvelope);
    } else if (lines.contains("LightIntensity")) {
        if (item) std::sscanf(line, "%*s %f", &item->lightIntensity);
    } else if (lines.contains("LightType")) {
        if (item) std::sscanf(line, "%*s %d", &item->lightType);
    } else if (lines.contains("LightFalloffType")) {
        if (item) std::sscanf(line, "%*s %d", &item->falloffType);
    } else if (lines.contains("LightRange")) {
        if (item) std::sscanf(line, "%*s %f", &item->lightRange);
    } else if (lines.contains("LightConeAngle")) {
        float degrees = 0.0f;
        if (item && std::sscanf(line, "%*s %f", &degrees) == 1) item->coneAngle = degrees * DegreesToRadians;
    } else if (lines.contains("LightEdgeAngle")) {
        float degrees = 0.0f;
        if (item && std::sscanf(line, "%*s %f", &degrees) == 1) item->edgeAngle = degrees * DegreesToRadians;
    } else if (lines.contains("AddBone ")) {
        // A bone is not an item: its channels and pivot must not land on the object before it.
        accepting = false;
    } else if (lines.contains("AddCamera")) {
        addItem(SceneItemKind::Camera, "Camera");
    } else if (lines.contains("ObjectDissolve (envelope)")) {
        if (item) return readEnvelope(lines, item->dissolve);
    } else if (lines.contains("LoadObjectLayer ")) {
        // Stays 0 when no number can be read, and objectRangeFits refuses layers below 1.
        int32_t layer = 0;
        std::sscanf(line, "%*s %d", &layer);
        addItem(SceneItemKind::ObjectLayer, layerName(lines.current(), layer));
        items.back().layer = layer;
    } else if (lines.contains("NumChannels ")) {
        if (accepting && item) std::sscanf(line, "%*s %d", &item->channelCount);
    } else if (lines.contains("Channel ")) {
        int32_t channel = -1;
        if (accepting && item && std::sscanf(line, "%*s %d", &channel) == 1 && channel >= 0 && channel < 9) {
            if (!readEnvelope(lines, item->channels[channel])) return false;
            // A single key does not count as animation; setupTransform still takes its value at
            // time 0. Channel 4 with three keys, for example, marks the rotation as animated.
            if (item->channels[channel]->keyCount() >= 2) {
                if (channel < 3) item->positionAnimated = true;
                else if (channel < 6) item->rotationAnimated = true;
                else item->scaleAnimated = true;
            }
        }
    } else if (lines.contains("TargetItem")) {
        if (item) readItemIndex(line, item->targetIndex);
    } else if (lines.contains("ParentItem")) {
        if (item) readItemIndex(line, item->parentIndex);
    } else if (lines.contains("PivotPosition ")) {
        if (accepting && item) std::sscanf(line, "%*s %f %f %f", &item->pivot.x, &item->pivot.y, &item->pivot.z);
    }
    return true;
}

void LightwaveSceneLoader::setTextures(const Ref<Texture>& projector, const Ref<Texture>& cube) {
    projectorTexture = projector;
    cubeTexture = cube;
}

// The field of view and clip planes come from the caller, not the scene. A scene that has items
// but no camera still returns true.
bool LightwaveSceneLoader::createCameras(const Ref<Node>& root, std::vector<Ref<Camera>>& cameras, float fov,
                                         float nearPlane, float farPlane) {
    GF_ASSERT(root);
    if (items.empty()) return false;
    for (const SceneItem& item : items) {
        if (item.kind != SceneItemKind::Camera) continue;
        Ref<Camera> camera(new Camera(fov, nearPlane, farPlane));
        camera->name = item.name;
        camera->addController(Ref<Controller>(new CameraController(item.channels)));
        cameras.push_back(camera);
        insertSibling(root, camera, true);
    }
    return true;
}

bool LightwaveSceneLoader::createLights(const Ref<Node>& root, std::span<const int32_t> typeMap) {
    GF_ASSERT(root);
    if (items.empty()) return false;
    for (const SceneItem& item : items) {
        if (item.kind != SceneItemKind::Light) continue;
        int32_t type = item.lightType;
        // With the map {1, 2}, type 0 becomes a point light, type 1 a spot light, and type 2 is
        // skipped. Without a map the file's number is used directly.
        if (!typeMap.empty()) {
            if (type < 0 || static_cast<size_t>(type) >= typeMap.size()) continue;
            type = typeMap[static_cast<size_t>(type)];
        }
        const Vector3& c = item.lightColor;
        float i = item.lightIntensity;
        float r = item.lightRange;
        Ref<Light> light;
        // Each kind scales the range its own way: r = 10 gives a spot light 20, a projective light
        // 15, and a linear light 10 and 5. Projective lights take the cone angle in both degrees
        // and radians.
        switch (type) {
            case 0: light = new DirectionalLight(c, i); break;
            case 1: light = new PointLight(c, i, r); break;
            case 2: light = new SpotLight(c, i, 2.0f * r, item.coneAngle, item.edgeAngle); break;
            case 3: light = new LinearLight(c, i, r, r / 2.0f); break;
            case 5:
                light = new ProjectiveLight(c, i, 1.5f * r, item.coneAngle * RadiansToDegrees, item.coneAngle,
                                            item.edgeAngle, projectorTexture);
                break;
            case 6:
                light = new ProjectiveLight(c, i, 1.5f * r, item.coneAngle * RadiansToDegrees, item.coneAngle,
                                            item.edgeAngle, cubeTexture);
                break;
            // Continues the item loop, so a number without a case, such as 4 or a mapped -1, makes
            // no light.
            default: continue;
        }
        light->name = item.name;
        setupTransform(item, *light);
        // Must follow setupTransform, which assigns mode afresh and may set this bit.
        light->transform.mode &= ~TransformMode::Scale;
        if (item.intensityEnvelope)
            light->addController(Ref<Controller>(new LightIntensityController(item.intensityEnvelope)));
        insertSibling(root, light, true);
    }
    return true;
}

// Checks the layers and parents that createObjects later uses as indices without testing them
// again. One camera or light in the range refuses all of it.
bool LightwaveSceneLoader::objectRangeFits(const Ref<Mesh>& mesh, int32_t firstItem, int32_t endItem) const {
    if (!mesh || firstItem < 0 || firstItem >= endItem || static_cast<size_t>(endItem) > items.size()) return false;
    for (int32_t index = firstItem; index < endItem; ++index) {
        const SceneItem& item = items[static_cast<size_t>(index)];
        if (item.kind == SceneItemKind::ObjectLayer) {
            if (item.layer < 1 || item.layer > mesh->rangeCount()) return false;
            if (!isDrawableRange(mesh->ranges[static_cast<size_t>(item.layer - 1)])) return false;
        } else if (item.kind != SceneItemKind::NullObject) {
            return false;
        }
        // Parents lie in the range; following them must end at a top-level item within the nesting
        // limit, which also rules out an item that is its own ancestor.
        int32_t depth = 0;
        for (int32_t parent = item.parentIndex; parent != -1;
             parent = items[static_cast<size_t>(parent)].parentIndex) {
            // The range test runs before the loop step reads items[parent], so a bad index is
            // never followed. A chain of 256 parents passes; an item that is its own parent
            // reaches depth 257 and fails.
            if (parent < firstItem || parent >= endItem || ++depth > MaxNesting) return false;
        }
    }
    return true;
}

bool LightwaveSceneLoader::createObjects(const Ref<Node>& root, const Ref<Mesh>& mesh, int32_t firstItem,
                                         int32_t endItem, uint32_t mask, NodeOp* nodeOp) {
    GF_ASSERT(root);
    if (items.empty() || !objectRangeFits(mesh, firstItem, endItem)) return false;
    // Holds the nodes in item order: with firstItem 4, item 6 is nodes[2]. Linking waits for a
    // second pass because a parent may come after its child in the list.
    std::vector<Ref<Node>> nodes;
    nodes.reserve(static_cast<size_t>(endItem - firstItem));
    for (int32_t index = firstItem; index < endItem; ++index) {
        const SceneItem& item = items[static_cast<size_t>(index)];
        Ref<Node> node;
        if (item.kind == SceneItemKind::NullObject)
            node = new Group();
        else
            node = new SubModel(mesh->ranges[static_cast<size_t>(item.layer - 1)]);
        node->name = item.name;
        node->mask = mask;
        if (item.dissolve) node->addController(Ref<Controller>(new ObjectDissolveController(item.dissolve)));
        setupTransform(item, *node);
        // The Ref is passed by reference, so the op may put another node in its place; what it
        // leaves is stored and linked.
        if (nodeOp) nodeOp->apply(node, item);
        nodes.push_back(node);
    }
    for (int32_t index = firstItem; index < endItem; ++index) {
        const SceneItem& item = items[static_cast<size_t>(index)];
        const Ref<Node>& node = nodes[static_cast<size_t>(index - firstItem)];
        if (item.parentIndex == -1)
            addChild(root, node);
        else
            addChild(nodes[static_cast<size_t>(item.parentIndex - firstItem)], node);
    }
    return true;
}

void LightwaveSceneLoader::clear() { items.clear(); }

void LightwaveSceneLoader::setupTransform(const SceneItem& item, Node& node) {
    Transform& t = node.transform;
    // missing applies only where the item has no envelope at all for the channel.
    auto atZero = [&](int channel, float missing) {
        return item.channels[channel] ? item.channels[channel]->evaluate(0.0f) : missing;
    };
    t.mode = 0;
    t.pivot = item.pivot;
    if (significant(t.pivot)) t.mode |= TransformMode::Pivot;
    t.position = {atZero(0, 0.0f), atZero(1, 0.0f), atZero(2, 0.0f)};
    if (significant(t.position)) t.mode |= TransformMode::Position;
    // Angles change sign here: a heading of 0.5 gives a first component of -0.5.
    t.rotation = {-atZero(3, 0.0f), -atZero(4, 0.0f), -atZero(5, 0.0f)};
    if (significant(t.rotation)) t.mode |= TransformMode::Rotation;
    t.scale = {atZero(6, 1.0f), atZero(7, 1.0f), atZero(8, 1.0f)};
    if (significant(t.scale - Vector3(1.0f, 1.0f, 1.0f))) t.mode |= TransformMode::Scale;

    // An animated group gets its bit even when its time-0 value is insignificant, since the value
    // can change later. Position and rotation animated together share one controller instead of
    // getting two.
    if (item.positionAnimated && item.rotationAnimated) {
        t.mode |= TransformMode::Position | TransformMode::Rotation;
        node.addController(Ref<Controller>(new PositionRotationController(item.channels)));
    } else if (item.positionAnimated) {
        t.mode |= TransformMode::Position;
        node.addController(Ref<Controller>(new PositionController(item.channels)));
    } else if (item.rotationAnimated) {
        t.mode |= TransformMode::Rotation;
        node.addController(Ref<Controller>(new RotationController(item.channels)));
    }
    if (item.scaleAnimated) {
        t.mode |= TransformMode::Scale;
        node.addController(Ref<Controller>(new ScaleController(item.channels)));
    }
}

}  // namespace greyfern
