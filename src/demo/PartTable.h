#pragma once
// The show's seven parts in timeline order: the beat range each owns and the scene and data files it
// reads. The show registers its parts from this table and the content tool writes the files it names,
// so a part's files and time live in one place. The ranges join up from beat 0 to the last beat.
#include <array>
#include <cstddef>
#include <cstdint>

namespace selvara {

// The show's tempo in beats per minute: every beat of this table, of the scene files and of the data
// files counts these.
inline constexpr int32_t ShowTempo = 140;

struct PartInfo {
    const char* name;
    float startBeat;
    float endBeat;
    // Paths relative to the folder of the executable.
    const char* sceneFile;
    const char* dataFile;
};

enum class PartId : int32_t { Intro, Churchbells, SpikeRoom, AllIsBlack, LightShow, HexTerrain, Hexagons };

inline constexpr int32_t PartCount = 7;

inline constexpr std::array<PartInfo, PartCount> PartTable = {{
    {"Intro", 0.0f, 128.0f, "data/scenes/intro.lws", "data/Intro.dat"},
    {"Churchbells", 128.0f, 224.0f, "data/scenes/kirkeklokker.lws", "data/Churchbells.dat"},
    {"SpikeRoom", 224.0f, 354.0f, "data/scenes/spikeroom.lws", "data/SpikeRoom.dat"},
    {"AllIsBlack", 354.0f, 434.0f, "data/scenes/allisblack.lws", "data/AllIsBlack.dat"},
    {"LightShow", 434.0f, 498.0f, "data/scenes/lightshow.lws", "data/LightShow.dat"},
    {"HexTerrain", 498.0f, 562.0f, "data/scenes/hexterrain.lws", "data/HexTerrain.dat"},
    {"Hexagons", 562.0f, 614.0f, "data/scenes/hexagons.lws", "data/Hexagons.dat"},
}};

constexpr const PartInfo& partInfo(PartId id) { return PartTable[size_t(id)]; }

// The show ends where the last part does.
inline constexpr float ShowLastBeat = PartTable.back().endBeat;

}  // namespace selvara
