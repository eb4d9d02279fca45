// Feeds arbitrary bytes to the reader of the hexagon field's placement file ("data/hexagons.hex"): a
// count, then that many four-float records. The count is checked against the bytes there before
// anything is allocated, so a huge count in a short input must fail without a huge allocation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "demo/parts/Hexagons.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<char> records;
    const bool read = selvara::Hexagons::readHexagonRecords(in, 1, records);
    // What was read is whole records, and no more than the input held after the count.
    if (read && (records.empty() || records.size() % selvara::Hexagons::HexagonRecordSize != 0 ||
                 records.size() > size - 4))
        std::abort();
    if (!read && !records.empty()) std::abort();
    return 0;
}
