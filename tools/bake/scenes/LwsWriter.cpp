/*
 * Collects nulls, object layers, lights and cameras in one list and prints them as a LightWave
 * scene text. The add functions return an item's index in that list, which the setters take to
 * fill in motion, parent, pivot, dissolve and aim notes. Nothing is formatted until text() walks
 * the list in order; save() writes that string to disk. Curves stay in beats until then and become
 * seconds in envelopeBlock(). readAimNotes() reads the notes back out of such a text.
 */
#include "scenes/LwsWriter.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "timing/TimingSheet.h"

namespace selvara::bake {

namespace {

std::string number(double value) {
    char buffer[40];
    // Nine significant digits are enough to bring any float back exactly.
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    return buffer;
}

// A channel that was never set rests at 0 for position and rotation but at 1 for scale, since a
// scale of 0 would collapse the object.
Curve restValue(int32_t channel) { return Curve::constant(channel >= Channel::ScaleX ? 1.0f : 0.0f); }

}  // namespace

int32_t LwsWriter::addNullObject(const std::string& name) {
    Item item;
    item.kind = Kind::Null;
    item.name = name;
    items.push_back(item);
    return itemCount() - 1;
}

int32_t LwsWriter::addObjectLayer(const std::string& objectPath, int32_t layer) {
    Item item;
    item.kind = Kind::Layer;
    item.name = objectPath;
    item.layer = layer;
    items.push_back(item);
    return itemCount() - 1;
}

int32_t LwsWriter::addLight(const LwsLight& light) {
    Item item;
    item.kind = Kind::Light;
    item.light = light;
    items.push_back(item);
    return itemCount() - 1;
}

int32_t LwsWriter::addCamera() {
    Item item;
    item.kind = Kind::Camera;
    items.push_back(item);
    return itemCount() - 1;
}

// Replaces any earlier curve on the channel. The item index is checked by at(), which throws when
// it is out of range; the channel is used as a plain array index, and text() numbers channels from
// 0 to 8.
void LwsWriter::setChannel(int32_t item, int32_t channel, const Curve& curve) {
    items.at(size_t(item)).channels[channel] = curve;
    items.at(size_t(item)).channelSet[channel] = true;
}

void LwsWriter::place(int32_t item, float x, float y, float z, float heading, float pitch, float bank) {
    const float values[6] = {x, y, z, heading, pitch, bank};
    // Overwrites all six motion channels with constants and leaves scale alone, so animated
    // channels have to be set after this call.
    for (int32_t c = 0; c < 6; ++c) setChannel(item, c, Curve::constant(values[c]));
}

void LwsWriter::setParent(int32_t item, int32_t parent) { items.at(size_t(item)).parent = parent; }

void LwsWriter::setPivot(int32_t item, float x, float y, float z) {
    Item& target = items.at(size_t(item));
    // The flag, not the values, decides whether text() writes a pivot, so a pivot of (0, 0, 0) set
    // here is still written.
    target.hasPivot = true;
    target.pivot[0] = x, target.pivot[1] = y, target.pivot[2] = z;
}

void LwsWriter::setDissolve(int32_t item, const Curve& curve) { items.at(size_t(item)).dissolve = curve; }

void LwsWriter::noteAim(int32_t item, double beat, const greyfern::Vector3& target) {
    Item& noted = items.at(size_t(item));
    // A point light shines in all directions, so it has no aim to record.
    if (noted.kind == Kind::Light && noted.light.type == LwsLightType::Point) return;
    noted.aims.push_back({item, beat, target});
}

std::vector<AimNote> LwsWriter::readAimNotes(std::istream& in) {
    // The lines that start an item, as text() writes them and the reader counts them.
    static const char* const itemStarts[] = {"AddNullObject ", "LoadObjectLayer ", "AddLight", "AddCamera"};
    std::vector<AimNote> notes;
    int32_t item = -1;
    std::string line;
    while (std::getline(in, line)) {
        // rfind with position 0 only tests whether the line begins with the text. The count must
        // follow the start lines in text(): a new kind of item missing from the list above would
        // shift the index of every note after it.
        for (const char* start : itemStarts)
            if (line.rfind(start, 0) == 0) ++item;
        AimNote note;
        // All four numbers must be read for a line to count, and a note before the first item is
        // ignored.
        if (item >= 0 && std::sscanf(line.c_str(), "AimedAt %lf %f %f %f", &note.beat, &note.target.x,
                                     &note.target.y, &note.target.z) == 4) {
            // The file line holds no item index, so it comes from the number of items started so
            // far.
            note.item = item;
            notes.push_back(note);
        }
    }
    return notes;
}

std::string LwsWriter::envelopeBlock(const Curve& curve, const std::string& indent) {
    std::string out = indent + "{ Envelope\n";
    out += indent + "  " + std::to_string(curve.keys.size()) + "\n";
    for (const CurveKey& k : curve.keys) {
        // The value comes before the time, and the beat is turned into seconds through the timing
        // sheet.
        out += indent + "  Key " + number(k.value) + " " + number(timing::secondsAt(k.beat)) + " " +
               std::to_string(k.shape) + " " + number(k.tension) + " " + number(k.continuity) + " " +
               number(k.bias);
        for (float p : k.params) out += " " + number(p);
        out += "\n";
    }
    out += indent + "  Behaviors " + std::to_string(curve.preBehavior) + " " + std::to_string(curve.postBehavior) + "\n";
    out += indent + "}\n";
    return out;
}

std::string LwsWriter::text() const {
    // The last frame is the end beat in seconds times 30, with the fraction cut off.
    std::string out = "LWSC\n3\n\nFirstFrame 1\nLastFrame " + std::to_string(int(timing::secondsAt(timing::EndBeat) * 30)) +
                      "\nFramesPerSecond 30\n\n";
    for (const Item& item : items) {
        int32_t channelCount = 9;
        switch (item.kind) {
        case Kind::Null:
            out += "AddNullObject " + item.name + "\nShowObject 6 2\nObjectMotion\n";
            break;
        case Kind::Layer:
            out += "LoadObjectLayer " + std::to_string(item.layer) + " " + item.name + "\nShowObject 6 2\nObjectMotion\n";
            break;
        case Kind::Light:
            out += "AddLight\nLightName " + item.light.name + "\nShowLight 0 7\nLightMotion\n";
            break;
        case Kind::Camera:
            out += "AddCamera\nCameraName Camera\nShowCamera 1 2\nCameraMotion\n";
            // Cameras carry position and rotation only, so their scale channels are not written
            // even if set.
            channelCount = 6;
            break;
        }
        out += "NumChannels " + std::to_string(channelCount) + "\n";
        for (int32_t c = 0; c < channelCount; ++c) {
            out += "Channel " + std::to_string(c) + "\n";
            // Unset channels are written too, as a single resting key, so the blocks always match
            // the announced channel count.
            out += envelopeBlock(item.channelSet[c] ? item.channels[c] : restValue(c));
        }
        if (item.hasPivot)
            out += "PivotPosition " + number(item.pivot[0]) + " " + number(item.pivot[1]) + " " + number(item.pivot[2]) + "\n";
        if (item.parent >= 0) {
            char id[16];
            // The id is a 1 followed by the parent's list index as seven hex digits: parent 10
            // becomes 1000000A. A negative parent means none.
            std::snprintf(id, sizeof id, "1%07X", unsigned(item.parent));
            out += std::string("ParentItem ") + id + "\n";
        }
        // An empty curve means no dissolve was set, and the line is left out altogether.
        if (!item.dissolve.keys.empty()) out += "ObjectDissolve (envelope)\n" + envelopeBlock(item.dissolve);
        if (item.kind == Kind::Light) {
            const LwsLight& l = item.light;
            out += "LightColor " + number(l.color[0]) + " " + number(l.color[1]) + " " + number(l.color[2]) + "\n";
            // A curve with keys takes precedence; the fixed intensity is then not written at all.
            if (!l.intensityCurve.keys.empty())
                out += "LightIntensity (envelope)\n" + envelopeBlock(l.intensityCurve);
            else
                out += "LightIntensity " + number(l.intensity) + "\n";
            out += "LightType " + std::to_string(l.type) + "\n";
            out += "LightRange " + number(l.range) + "\n";
            out += "LightConeAngle " + number(l.coneAngle) + "\n";
            out += "LightEdgeAngle " + number(l.edgeAngle) + "\n";
        }
        // Notes go inside their item's block, before the next start line, because readAimNotes()
        // assigns them to the item begun last.
        for (const AimNote& aim : item.aims)
            out += "AimedAt " + number(aim.beat) + " " + number(aim.target.x) + " " + number(aim.target.y) + " " +
                   number(aim.target.z) + "\n";
        out += "\n";
    }
    return out;
}

bool LwsWriter::save(const std::string& path) const {
    // Binary mode keeps line ends as a single newline on every platform.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    std::string content = text();
    // Covers both a file that did not open and a write that failed.
    if (!file || !file.write(content.data(), std::streamsize(content.size()))) {
        std::fprintf(stderr, "selvara-bake: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// The array reference accepts only a colour of exactly three components. Intensity and its curve
// keep the defaults of LwsLight, so a caller that wants others sets them before addLight() copies
// the light into its item.
LwsLight makeLight(const char* name, int32_t type, const float (&color)[3], float range, float coneAngle,
                   float edgeAngle) {
    LwsLight light;
    light.name = name;
    light.type = type;
    std::copy(color, color + 3, light.color);
    light.range = range;
    light.coneAngle = coneAngle;
    light.edgeAngle = edgeAngle;
    return light;
}

}  // namespace selvara::bake
