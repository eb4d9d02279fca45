#pragma once
// The layout of each part's data file after its composite settings block: the envelope records in
// file order, then groups of four little-endian floats. The part that reads a file and the content
// tool that writes it both index envelopes by these names, so the order is written down once.
#include <cstdint>

namespace selvara {

// The composite's depth-of-field blur iterations: every data file asks for them and every part sets
// them again after reading its file.
inline constexpr int32_t PartBlurPasses = 2;

struct PartDataLayout {
    int32_t envelopeCount;
    // Indices of the two envelopes every part has; -1 where a part has none.
    int32_t cameraSwitch;
    int32_t gamma;
    // Groups of four floats after the last envelope.
    int32_t floatGroups;
};

namespace IntroData {
enum Envelope : int32_t { Morph, Splat, SplatRadius, ParticleIntensity, CameraSwitch, Gamma, Extrude, Gradient, Count };
inline constexpr PartDataLayout Layout{Count, CameraSwitch, Gamma, 0};
}  // namespace IntroData

namespace ChurchbellsData {
enum Envelope : int32_t { Ring0, Ring1, Ring2, CameraSwitch, Gamma, Spike, Count };
inline constexpr PartDataLayout Layout{Count, CameraSwitch, Gamma, 0};
}  // namespace ChurchbellsData

namespace SpikeRoomData {
enum Envelope : int32_t {
    CameraSwitch,
    Gamma,
    Vortex0,
    Vortex1,
    Vortex2,
    Vortex3,
    Extrude0,
    Extrude1,
    VirusSwitch,
    FigureSwitch,
    BoxScale,
    PostFade,
    Count
};
inline constexpr PartDataLayout Layout{Count, CameraSwitch, Gamma, 0};
}  // namespace SpikeRoomData

// The float groups of the terrain parts, in file order.
namespace TerrainParams {
enum Group : int32_t { Grass, Dirt, Rock, Snow, MapStrength, Count };
}  // namespace TerrainParams

namespace AllIsBlackData {
enum Envelope : int32_t { CameraSwitch, Gamma, LutFade, Count };
inline constexpr PartDataLayout Layout{Count, CameraSwitch, Gamma, TerrainParams::Count};
}  // namespace AllIsBlackData

namespace LightShowData {
enum Envelope : int32_t { CameraSwitch, Gamma, TimeOffset, TimeScale, Count };
inline constexpr PartDataLayout Layout{Count, CameraSwitch, Gamma, TerrainParams::Count};
}  // namespace LightShowData

namespace HexTerrainData {
enum Envelope : int32_t { CameraSwitch, Gamma, Count };
inline constexpr PartDataLayout Layout{Count, CameraSwitch, Gamma, TerrainParams::Count};
}  // namespace HexTerrainData

namespace HexagonsData {
enum Envelope : int32_t { CameraSwitch, Gamma, Count };
inline constexpr PartDataLayout Layout{Count, CameraSwitch, Gamma, 0};
}  // namespace HexagonsData

}  // namespace selvara
