// Feeds arbitrary bytes to the reader of a part's data file: the composite's settings block, then
// the envelope records and float groups of one part's layout (the first byte picks which). Whatever
// was read is then evaluated the way a part uses it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "demo/parts/PartDataLayout.h"
#include "demo/parts/PartDataReader.h"
#include "render/BlitEngine.h"
#include "support/PartDataFiles.h"

using namespace selvara;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const PartDataLayout layouts[] = {IntroData::Layout,    ChurchbellsData::Layout, SpikeRoomData::Layout,
                                             AllIsBlackData::Layout, LightShowData::Layout, HexTerrainData::Layout,
                                             HexagonsData::Layout};
    const PartDataLayout& layout = layouts[data[0] % (sizeof layouts / sizeof layouts[0])];
    std::istringstream in(std::string(reinterpret_cast<const char*>(data + 1), size - 1));

    BlitEngine composite;
    test::addStandInEngines(composite);
    PartDataReader reader;
    const bool read = reader.read(in, layout, composite);
    if (read && (reader.envelopes.size() != size_t(layout.envelopeCount) ||
                 reader.floats.size() != size_t(layout.floatGroups) * 4))
        std::abort();
    if (!read && reader.problem.empty()) std::abort();
    for (const auto& envelope : reader.envelopes)
        for (float t : {-1e9f, -3.5f, 0.0f, 0.5f, 2.25f, 1e9f}) (void)envelope->evaluate(t);
    return 0;
}
