// Lights and cameras aimed by the content tool must look and shine where their writers meant once
// the show has read them: the angles aimAt gives go through the scene writer, the show's scene
// reader and its light and camera nodes, and the axis the renderer then uses (a spot light's +z, a
// projector's -z, the third row of a directional light's rotation, a camera's -z) must pass through
// the target. The same check runs over every baked scene for each aim its writer noted.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation/LightwaveSceneLoader.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "engine/scene/Scene.h"
#include "scenes/Aim.h"
#include "scenes/LwsWriter.h"

using namespace greyfern;

namespace selvara::bake {
namespace {

constexpr float Tempo = 140.0f;
constexpr double DegreesPerRadian = 57.29577951308232;

// A scene file read the way a part reads it, with each item's node (null for items that make none).
struct ReadBack {
    Ref<LightwaveSceneLoader> loader{new LightwaveSceneLoader(Tempo)};
    Ref<Scene> scene{new Scene};
    std::vector<Ref<Node>> nodes;

    bool read(std::istream& in) {
        if (!loader->load(in)) return false;
        Ref<Node> root(new Group);
        scene->root = root;
        std::vector<Ref<Camera>> cameras;
        if (!loader->createCameras(root, cameras, 45.0f, 1.0f, 256.0f) || !loader->createLights(root)) return false;
        // Cameras come first in the chain, then the lights in item order.
        size_t camera = 0;
        Node* chain = root->nextSibling.get();
        while (chain && chain->isCamera()) chain = chain->nextSibling.get();
        for (const SceneItem& item : loader->sceneItems()) {
            Ref<Node> node;
            if (item.kind == SceneItemKind::Camera && camera < cameras.size()) {
                node = cameras[camera++];
            } else if (item.kind == SceneItemKind::Light && chain && chain->name == item.name) {
                node = chain;
                chain = chain->nextSibling.get();
            }
            nodes.push_back(node);
        }
        return true;
    }
};

// Where the node stands and the axis it looks or shines along, as the renderer takes them. False for
// a node without such an axis.
bool engineAim(const Node& node, Vector3& position, Vector3& axis) {
    if (node.isCamera()) {
        const Matrix4 placement = static_cast<const Camera&>(node).viewMatrix.inverse();
        position = placement.getTranslation();
        axis = -Vector3(placement(0, 2), placement(1, 2), placement(2, 2));
        return true;
    }
    if (!node.isLight()) return false;
    const Matrix4& world = node.transform.worldMatrix;
    position = node.transform.worldPosition;
    const Vector3 plusZ(world(0, 2), world(1, 2), world(2, 2));
    switch (static_cast<const Light&>(node).type()) {
    case LightType::Spot:
        axis = plusZ;
        return true;
    case LightType::Projective:
        axis = -plusZ;
        return true;
    case LightType::Directional:
        axis = Vector3(world(2, 0), world(2, 1), world(2, 2));
        return true;
    default:
        return false;
    }
}

double degreesBetween(const Vector3& a, const Vector3& b) {
    const double cosine = double(a.normalized().dot(b.normalized()));
    return std::acos(std::max(-1.0, std::min(1.0, cosine))) * DegreesPerRadian;
}

int32_t lightTypeOf(AimedItem kind) {
    switch (kind) {
    case AimedItem::SpotLight: return LwsLightType::Spot;
    case AimedItem::ProjectorLight: return LwsLightType::Projector;
    default: return LwsLightType::Directional;
    }
}

const char* nameOf(AimedItem kind) {
    switch (kind) {
    case AimedItem::Camera: return "camera";
    case AimedItem::SpotLight: return "spot light";
    case AimedItem::ProjectorLight: return "projector light";
    default: return "directional light";
    }
}

TEST(AimAt, EveryKindOfItemPointsItsAxisAtTheTargetAfterTheShowReadsIt) {
    const Vector3 from(3.0f, 5.0f, -2.0f);
    // Along each axis both ways, straight up and down, and obliquely into every octant's corner.
    const Vector3 directions[] = {
        {1, 0, 0},     {-1, 0, 0},       {0, 0, 1},    {0, 0, -1},      {0, 1, 0},       {0, -1, 0},
        {1, -1, 1},    {-1, -0.35f, 0.45f}, {2, 1, -3}, {-0.2f, -3, -1}, {0.05f, 0.2f, 1}, {-4, 0.5f, -0.1f},
    };
    const AimedItem kinds[] = {AimedItem::Camera, AimedItem::SpotLight, AimedItem::ProjectorLight,
                               AimedItem::DirectionalLight};
    for (AimedItem kind : kinds) {
        for (const Vector3& direction : directions) {
            SCOPED_TRACE(std::string(nameOf(kind)) + " towards (" + std::to_string(direction.x) + ", " +
                         std::to_string(direction.y) + ", " + std::to_string(direction.z) + ")");
            const Vector3 target = from + direction * 7.0f;
            const Aim aim = aimAt(kind, from, target);
            EXPECT_LT(degreesBetween(aimedAxis(kind, aim.heading, aim.pitch), direction), 0.05);

            LwsWriter writer;
            int32_t item = 0;
            if (kind == AimedItem::Camera) {
                item = writer.addCamera();
            } else {
                LwsLight light;
                light.name = "aimed";
                light.type = lightTypeOf(kind);
                item = writer.addLight(light);
            }
            writer.place(item, from.x, from.y, from.z, aim.heading, aim.pitch);

            ReadBack back;
            std::istringstream in(writer.text());
            ASSERT_TRUE(back.read(in));
            ASSERT_EQ(back.nodes.size(), 1u);
            ASSERT_TRUE(back.nodes[0]);
            back.scene->update(0.0f);
            Vector3 position, axis;
            ASSERT_TRUE(engineAim(*back.nodes[0], position, axis));
            EXPECT_LT((position - from).length(), 1e-4f);
            EXPECT_LT(degreesBetween(axis, direction), 2.0);
        }
    }
}

TEST(AimAt, NotesTravelInTheFileAndPointLightsTakeNone) {
    LwsWriter writer;
    writer.addNullObject("path");
    const int32_t camera = writer.addCamera();
    LwsLight point;
    point.type = LwsLightType::Point;
    const int32_t glint = writer.addLight(point);
    LwsLight spot;
    spot.name = "spot";
    spot.type = LwsLightType::Spot;
    const int32_t rake = writer.addLight(spot);
    writer.noteAim(camera, 12.5, Vector3(1, 2, 3));
    writer.noteAim(glint, 3.0, Vector3(0, 0, 0));
    writer.noteAim(rake, 40.0, Vector3(-1, 0, 0.25f));

    std::istringstream in(writer.text());
    const std::vector<AimNote> notes = LwsWriter::readAimNotes(in);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].item, camera);
    EXPECT_EQ(notes[0].beat, 12.5);
    EXPECT_EQ(notes[0].target.z, 3.0f);
    EXPECT_EQ(notes[1].item, rake);
    EXPECT_EQ(notes[1].target.z, 0.25f);
    // The show's reader passes over the notes: the items read back whole.
    ReadBack back;
    std::istringstream again(writer.text());
    ASSERT_TRUE(back.read(again));
    ASSERT_EQ(back.loader->sceneItems().size(), 4u);
    EXPECT_EQ(back.loader->sceneItems()[3].lightType, LwsLightType::Spot);
}

// Every scene in the data folder, whichever parts have written theirs: each noted aim must hold at
// its beat within a few degrees (moving items are noted on a key, so only the reader's rounding is
// left).
TEST(BakedScenes, EveryNotedAimHoldsWhenTheShowReadsTheScene) {
    const std::filesystem::path folder = "data/scenes";
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << "no baked scenes beside the tests";
    int32_t scenes = 0, checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".lws") continue;
        SCOPED_TRACE(entry.path().string());
        ++scenes;
        std::ifstream notesIn(entry.path(), std::ios::binary);
        const std::vector<AimNote> notes = LwsWriter::readAimNotes(notesIn);
        ReadBack back;
        std::ifstream in(entry.path(), std::ios::binary);
        ASSERT_TRUE(back.read(in));
        for (const AimNote& note : notes) {
            SCOPED_TRACE("item " + std::to_string(note.item) + " at beat " + std::to_string(note.beat));
            ASSERT_LT(size_t(note.item), back.nodes.size());
            const Ref<Node>& node = back.nodes[size_t(note.item)];
            ASSERT_TRUE(node) << "the note belongs to an item the show makes no light or camera of";
            back.scene->update(float(note.beat));
            Vector3 position, axis;
            ASSERT_TRUE(engineAim(*node, position, axis)) << "the noted item has no axis to aim";
            EXPECT_LT(degreesBetween(axis, note.target - position), 3.0) << node->name;
            ++checked;
        }
    }
    EXPECT_GT(scenes, 0);
    RecordProperty("aimsChecked", checked);
    std::printf("%d aim(s) checked in %d scene(s)\n", checked, scenes);
}

}  // namespace
}  // namespace selvara::bake
