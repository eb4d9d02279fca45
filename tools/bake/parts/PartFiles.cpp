/*
 * Builds a part's data file in memory and saves scene or data under the name the part table holds
 * for its id.
 */
#include "parts/PartFiles.h"

#include <cassert>

#include "common/DataPaths.h"

namespace selvara::bake {

DataFileWriter partDataFile(const PartDataLayout& layout, const CompositeSettings& settings,
                            std::span<const Curve> envelopes) {
    // The layout fixes how many envelope records come first, so another count would displace
    // whatever the caller appends.
    assert(envelopes.size() == size_t(layout.envelopeCount));
    DataFileWriter file;
    file.writeSettings(settings);
    for (const Curve& envelope : envelopes) file.writeEnvelope(envelope);
    return file;
}

bool savePartScene(const LwsWriter& scene, const std::string& dataDir, PartId part) {
    return scene.save(preparedPath(dataDir, partInfo(part).sceneFile));
}

bool savePartData(const DataFileWriter& data, const std::string& dataDir, PartId part) {
    return data.save(preparedPath(dataDir, partInfo(part).dataFile));
}

}  // namespace selvara::bake
