#include "parts/HexTerrain/HexTerrainData.h"

#include <array>

#include "demo/parts/PartDataLayout.h"
#include "parts/HexTerrain/HexTerrainTiming.h"
#include "parts/PartComposite.h"
#include "parts/TerrainMaterial.h"
#include "timing/TimingSheet.h"

namespace selvara::bake {

using namespace hexterrain;

// Fully graded; sharp over the middle distance where the tiles, the viruses and the pin screen are; a
// cool glow around the wave of light, the sprites and the lattice.
CompositeSettings hexTerrainComposite() {
    return partComposite({.shimmer = {0.001f, 1.2f}, .focus = {55.0f, 45.0f, 140.0f}, .gain = 1.05f, .grain = 0.04f,
                          .glowColor = {0.5f, 0.6f, 0.75f, 0.9f}});
}

Curve hexTerrainCameraSwitch() {
    // Half way into the camera's number, so the integer part is exact.
    Curve curve;
    for (const Cut& cut : kCuts) curve.step(cut.beat, float(cut.camera) + 0.5f);
    return curve;
}

Curve hexTerrainGamma() {
    Curve curve;
    curve.key(kStart, 1.4f).ease(kStart + 2.0, 1.0f);
    for (const Cut& cut : kCuts) {
        if (cut.beat <= kStart) continue;
        const float flash = cut.beat == kPinScreen ? 2.2f : 1.5f;
        curve.key(cut.beat - 0.01, 1.0f).key(cut.beat, flash).ease(cut.beat + 2.0, 1.0f);
    }
    // The fill before the finale lifts the shadows into its first frame.
    curve.ease(kEnd - 2.0, 1.0f).ease(kEnd, 1.3f);
    return curve;
}

DataFileWriter designHexTerrainData() {
    std::array<Curve, HexTerrainData::Count> envelopes;
    envelopes[HexTerrainData::CameraSwitch] = hexTerrainCameraSwitch();
    envelopes[HexTerrainData::Gamma] = hexTerrainGamma();
    DataFileWriter file;
    file.writeSettings(hexTerrainComposite());
    for (const Curve& envelope : envelopes) file.writeEnvelope(envelope);
    writeTerrainMaterial(file, nightTerrainMaterial());
    return file;
}

bool bakeHexTerrainData(const std::string& dataDir) { return designHexTerrainData().save(dataDir + "/HexTerrain.dat"); }

}  // namespace selvara::bake
