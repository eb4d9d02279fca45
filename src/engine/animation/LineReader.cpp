#include "engine/animation/LineReader.h"

#include <cctype>

namespace greyfern {

bool LineReader::next() {
    line.clear();
    if (overlong) return false;
    int c = in.get();
    if (c == std::char_traits<char>::eof()) return false;
    while (c != std::char_traits<char>::eof() && c != '\n') {
        // One carriage return may follow a full-length line; it is removed below.
        if (line.size() > MaxLineLength || (line.size() == MaxLineLength && c != '\r')) {
            overlong = true;
            line.clear();
            return false;
        }
        line.push_back(static_cast<char>(c));
        c = in.get();
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Skip blank lines and indentation so that the next read starts at a keyword.
    while (true) {
        int p = in.peek();
        if (p == std::char_traits<char>::eof() || !std::isspace(p)) break;
        in.get();
    }
    return true;
}

}  // namespace greyfern
