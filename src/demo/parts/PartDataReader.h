#pragma once
// Reads a part's data file: the composite's settings block, then the envelope records and float groups
// of the part's layout. A file that ends before its last record fails (everything read up to there
// stays in the composite); a file longer than the part reads is fine.
#include <istream>
#include <string>
#include <vector>

#include "demo/parts/PartDataLayout.h"
#include "engine/animation/Envelope.h"
#include "engine/core/Ref.h"
#include "render/BlitEngine.h"

namespace selvara {

class PartDataReader {
public:
    // False, with `problem` saying why, when the stream ends before the layout's last record.
    bool read(std::istream& in, const PartDataLayout& layout, BlitEngine& composite);

    std::vector<greyfern::Ref<greyfern::Envelope>> envelopes;
    // floatGroups × 4 floats.
    std::vector<float> floats;
    std::string problem;
};

}  // namespace selvara
