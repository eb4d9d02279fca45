#include "parts/HexTerrain/HexTerrainData.h"

#include <array>

#include "demo/parts/PartDataLayout.h"
#include "parts/HexTerrain/HexTerrainTiming.h"
#include "parts/TerrainMaterial.h"
#include "timing/TimingSheet.h"

namespace selvara::bake {

using namespace hexterrain;

CompositeSettings hexTerrainComposite() {
    CompositeSettings s;
    s.lutFade = 1.0f;
    s.distortParams[0] = 0.001f;
    s.distortParams[1] = 1.2f;
    // Sharp over the middle distance where the tiles, the viruses and the pin screen are.
    s.dofParams[0] = 55.0f;
    s.dofParams[1] = 45.0f;
    s.dofParams[2] = 140.0f;
    s.gammaParams[0] = 1.0f;
    s.gammaParams[1] = 1.05f;
    s.noiseSpeed = 24.0f;
    s.noiseAmount = 0.04f;
    s.enabled[Effect::Glow] = true;
    s.enabled[Effect::DepthOfField] = true;
    s.passes[Effect::Blur] = 2;
    s.passes[Effect::Glow] = 2;
    s.glowColor[0] = 0.5f, s.glowColor[1] = 0.6f, s.glowColor[2] = 0.75f, s.glowColor[3] = 0.9f;
    return s;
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
