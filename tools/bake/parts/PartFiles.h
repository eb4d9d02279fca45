#pragma once
// Writing a part's two files where the part table says the show reads them. A data file is the
// composite's settings block followed by the part's envelopes in the order of its layout: a part's
// writer fills an array indexed by the layout's envelope names and hands it over whole, so the
// writer and the part that reads the file cannot disagree on the order.
#include <span>
#include <string>

#include "data/DataFileWriter.h"
#include "demo/PartTable.h"
#include "demo/parts/PartDataLayout.h"
#include "scenes/Curve.h"
#include "scenes/LwsWriter.h"

namespace selvara::bake {

// The settings block, then one record per envelope; as many envelopes as the layout has (asserts).
// Whatever the layout reads after the envelopes (its float groups) the caller appends.
DataFileWriter partDataFile(const PartDataLayout& layout, const CompositeSettings& settings,
                            std::span<const Curve> envelopes);

// Each false (after a message on stderr) when the file cannot be written.
bool savePartScene(const LwsWriter& scene, const std::string& dataDir, PartId part);
bool savePartData(const DataFileWriter& data, const std::string& dataDir, PartId part);

}  // namespace selvara::bake
