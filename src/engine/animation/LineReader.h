#pragma once
// Reads the lines of a text scene file the way the scene and envelope readers expect them: at most
// 255 characters, a trailing carriage return removed, and the whitespace that follows a newline
// (empty lines, the next line's indentation) skipped. A longer line is not split: it marks the reader
// failed, because a file with such a line is not one this engine wrote and must not be half-read.
#include <istream>
#include <string>

namespace greyfern {

class LineReader {
public:
    static constexpr size_t MaxLineLength = 255;

    explicit LineReader(std::istream& in) : in(in) { line.reserve(MaxLineLength + 1); }

    // False at the end of the input or after an overlong line; then failed() tells which.
    bool next();
    const std::string& current() const { return line; }
    const char* c_str() const { return line.c_str(); }
    bool contains(const char* word) const { return line.find(word) != std::string::npos; }
    bool failed() const { return overlong; }

private:
    std::istream& in;
    std::string line;
    bool overlong = false;
};

}  // namespace greyfern
