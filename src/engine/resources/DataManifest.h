#pragma once
// The list of every file of the data folder as the content tool made it: path, size and SHA-256, one
// file a line, closed by a line with the SHA-256 of the lines above it so that damage to the list
// itself shows. The content tool writes it last, after the hand-written files are copied in and
// everything else is baked; `selvara --check` compares the folder with it. The show itself never
// reads it. Plain file access only (no GL), so the content tool builds this file too.
#include <cstdint>
#include <string>
#include <vector>

namespace greyfern::DataManifest {

// Below the data folder.
inline constexpr const char* FileName = "manifest.txt";

struct Entry {
    // Relative to the data folder's parent: "data/textures/brick03.jpg".
    std::string path;
    uint64_t size = 0;
    // 64 lower-case hexadecimal digits.
    std::string sha256;
};

// SHA-256 of a file's bytes as 64 lower-case hex digits; empty when it cannot be read.
std::string fileSha256(const std::string& path);

// Writes <dataFolder>/manifest.txt listing every regular file below dataFolder but the list itself,
// in path order. False (with a line on stderr) when a file cannot be read or the list written.
bool write(const std::string& dataFolder);

// Compares the data folder below parent ("" for the working directory) with its manifest: one line
// for each missing, changed or unexpected file ("data/x.jpg: differs from the file the content tool
// made"), or for a missing or damaged manifest. Empty when the folder is as the content tool left it.
std::vector<std::string> check(const std::string& parent);

}  // namespace greyfern::DataManifest
