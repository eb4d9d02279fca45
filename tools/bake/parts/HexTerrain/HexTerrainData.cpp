#include "parts/HexTerrain/HexTerrainData.h"

#include "parts/HexTerrain/HexTerrainTiming.h"
#include "parts/PartComposite.h"
#include "parts/PartFiles.h"
#include "parts/TerrainMaterial.h"

namespace selvara::bake {

using namespace hexterrain;

namespace {

// A lift of the shadows on every cut, the strongest on the pin screen's entrance, and a last lift on
// the fill into the finale.
Curve gamma() {
    Curve curve;
    curve.key(Start, 1.25f).ease(Start + 2.0, 1.0f);
    for (const CameraCut& cut : Cuts) {
        if (cut.beat <= Start) continue;
        const float flash = cut.beat == PinScreen ? 1.5f : 1.3f;
        curve.key(cut.beat - 0.01, 1.0f).key(cut.beat, flash).ease(cut.beat + 2.0, 1.0f);
    }
    curve.ease(End - 2.0, 1.0f).ease(End, 1.3f);
    return curve;
}

}  // namespace

// Fully graded; sharp over the middle distance where the tiles, the viruses and the pin screen are; a
// cool glow around the wave of light, the sprites and the lattice.
CompositeSettings hexTerrainComposite() {
    return partComposite({.shimmer = {0.001f, 1.2f}, .focus = {55.0f, 45.0f, 140.0f}, .gain = 1.0f, .grain = 0.04f,
                          .glowColor = {0.5f, 0.6f, 0.75f, 0.9f}});
}

HexTerrainEnvelopes hexTerrainEnvelopes() {
    HexTerrainEnvelopes envelopes;
    envelopes[HexTerrainData::CameraSwitch] = cameraSwitchCurve(Cuts);
    envelopes[HexTerrainData::Gamma] = gamma();
    return envelopes;
}

DataFileWriter designHexTerrainData() {
    DataFileWriter file = partDataFile(HexTerrainData::Layout, hexTerrainComposite(), hexTerrainEnvelopes());
    writeTerrainMaterial(file, nightTerrainMaterial());
    return file;
}

bool bakeHexTerrainData(const std::string& dataDir) {
    return savePartData(designHexTerrainData(), dataDir, PartId::HexTerrain);
}

}  // namespace selvara::bake
