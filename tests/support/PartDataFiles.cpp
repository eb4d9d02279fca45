/*
 * Builds fragments of binary part data as strings, using the little-endian writers and the
 * composite's own write method. Callers can join the fragments into a stream; embedded zero bytes
 * survive because the strings carry their length.
 */
#include "support/PartDataFiles.h"

#include <sstream>

#include "render/BlurEngine.h"
#include "render/GlowEngine.h"
#include "render/LightStreaksEngine.h"
#include "render/LittleEndian.h"
#include "render/MotionBlurEngine.h"
#include "render/RadialBlurEngine.h"
#include "render/SSAOEngine.h"

using namespace greyfern;

namespace selvara::test {

// Each engine is constructed with a null argument and put in the slot for its record kind,
// replacing any engine already there.
void addStandInEngines(BlitEngine& composite) {
    composite.engines[BlitEngine::DepthOfFieldBlurRecord].engine = Ref<MultiPassEngine>(new BlurEngine(nullptr));
    composite.engines[BlitEngine::GlowRecord].engine = Ref<MultiPassEngine>(new GlowEngine(nullptr));
    composite.engines[BlitEngine::LightStreaksRecord].engine = Ref<MultiPassEngine>(new LightStreaksEngine(nullptr));
    composite.engines[BlitEngine::AmbientOcclusionRecord].engine = Ref<MultiPassEngine>(new SSAOEngine(nullptr));
    composite.engines[BlitEngine::MotionBlurRecord].engine = Ref<MultiPassEngine>(new MotionBlurEngine(nullptr));
    composite.engines[BlitEngine::RadialBlurRecord].engine = Ref<MultiPassEngine>(new RadialBlurEngine(nullptr));
}

std::string settingsBlock(float gamma) {
    BlitEngine composite;
    // The engines are put in place before write runs, so the block is written from a composite
    // that has them.
    addStandInEngines(composite);
    composite.gammaParams[0] = gamma;
    std::ostringstream out;
    composite.write(out);
    return out.str();
}

std::string envelopeRecord(std::initializer_list<EnvelopeKey> keys) {
    std::ostringstream out;
    // Five 32-bit words open the record, ending with the key count that tells a reader how many
    // keys follow.
    for (int32_t word : {0, EnvelopeBehavior::Constant, EnvelopeBehavior::Constant, 0, int32_t(keys.size())})
        writeInt32(out, word);
    for (const EnvelopeKey& key : keys) {
        // Value goes before time. A key takes ten four-byte fields, so a record with two keys is
        // 20 + 2 * 40 = 100 bytes.
        writeFloat(out, key.value);
        writeFloat(out, key.time);
        writeInt32(out, key.shape);
        writeFloat(out, key.tension);
        writeFloat(out, key.continuity);
        writeFloat(out, key.bias);
        writeFloats(out, key.params, 4);
    }
    return out.str();
}

std::string floatGroup(float x, float y, float z, float w) {
    std::ostringstream out;
    // The braced list keeps the order x, y, z, w, giving 16 bytes.
    for (float value : {x, y, z, w}) writeFloat(out, value);
    return out.str();
}

}  // namespace selvara::test
