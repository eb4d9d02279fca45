#pragma once
// Writes scene files in the LightWave text subset the show's scene reader understands: null objects,
// object layers, lights and cameras, each with its nine (cameras six) motion channels as text
// envelope blocks, parents, and the light settings. Items keep the order they are added in, which
// is the order the parts index them by. Curves are authored in beats and written in seconds at the
// show's tempo; the reader converts them back.
//
// A writer may also note where it aimed a light or camera (noteAim). The note travels in the file as
// an "AimedAt beat x y z" line inside the item's block, which the show's reader passes over like any
// line it does not know, so a check of the baked data can read every scene back the way the show does
// and compare the axis it gets with the point the writer meant.
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "engine/core/Vector3.h"
#include "scenes/Curve.h"

namespace selvara::bake {

// Channel numbers of an item's motion: position, heading-pitch-bank (radians), scale.
namespace Channel {
constexpr int32_t X = 0, Y = 1, Z = 2, Heading = 3, Pitch = 4, Bank = 5, ScaleX = 6, ScaleY = 7, ScaleZ = 8;
}

// Light types as the reader maps them.
namespace LwsLightType {
constexpr int32_t Directional = 0, Point = 1, Spot = 2, Linear = 3, Projector = 5, Cube = 6;
}

struct LwsLight {
    std::string name = "Light";
    int32_t type = LwsLightType::Point;
    float color[3] = {1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;
    float range = 10.0f;
    // Degrees, as stored in the file.
    float coneAngle = 30.0f;
    float edgeAngle = 5.0f;
    // Animated intensity; written only when it has keys.
    Curve intensityCurve;
};

// The colours the show's lights share: the virus light's cold blue-white and the warm gold glint.
inline constexpr float VirusLightColour[3] = {0.8f, 0.9f, 1.0f};
inline constexpr float GoldLightColour[3] = {1.0f, 0.72f, 0.38f};

// A light of the given kind and colour; range in units, cone and edge in degrees (spots and projectors).
LwsLight makeLight(const char* name, int32_t type, const float (&color)[3], float range = 10.0f,
                   float coneAngle = 30.0f, float edgeAngle = 5.0f);

// One noted aim: the item (in file order), the beat, and the point its axis should pass through.
struct AimNote {
    int32_t item = 0;
    double beat = 0.0;
    greyfern::Vector3 target;
};

class LwsWriter {
public:
    // Each returns the new item's index.
    int32_t addNullObject(const std::string& name);
    int32_t addObjectLayer(const std::string& objectPath, int32_t layer);
    int32_t addLight(const LwsLight& light);
    int32_t addCamera();

    // Replaces one motion channel of an item; channels never set are written as a single key of 0
    // (1 for scale).
    void setChannel(int32_t item, int32_t channel, const Curve& curve);
    // A fixed placement: position and heading-pitch-bank in radians.
    void place(int32_t item, float x, float y, float z, float heading = 0.0f, float pitch = 0.0f,
               float bank = 0.0f);
    void setParent(int32_t item, int32_t parent);
    // The point the item turns and scales about, in its own coordinates; its position places it.
    void setPivot(int32_t item, float x, float y, float z);
    void setDissolve(int32_t item, const Curve& curve);
    // Notes that at `beat` the item looks or shines at `target` (world coordinates). Point lights
    // shine all round and take no note; every other item keeps it.
    void noteAim(int32_t item, double beat, const greyfern::Vector3& target);

    int32_t itemCount() const { return int32_t(items.size()); }
    std::string text() const;
    // False (after a message on stderr) when the file cannot be written.
    bool save(const std::string& path) const;

    // The text envelope block of a curve, key times in seconds.
    static std::string envelopeBlock(const Curve& curve, const std::string& indent = "");
    // The aim notes of a scene file's text, each with the index of the item whose block holds it
    // (items counted as the show's reader counts them).
    static std::vector<AimNote> readAimNotes(std::istream& in);

private:
    enum class Kind { Null, Layer, Light, Camera };
    struct Item {
        Kind kind = Kind::Null;
        std::string name;
        int32_t layer = 0;
        LwsLight light;
        Curve channels[9];
        bool channelSet[9] = {};
        int32_t parent = -1;
        bool hasPivot = false;
        float pivot[3] = {0.0f, 0.0f, 0.0f};
        Curve dissolve;
        std::vector<AimNote> aims;
    };

    std::vector<Item> items;
};

}  // namespace selvara::bake
