/*
 * Records a folder's contents as text and later tests the folder against that record. Writing and
 * checking share one directory walk and one file hash, so both see the same set of files and the
 * same path spelling. The writer builds the whole list in memory, hashes that text and appends the
 * hash as the closing line. The checker verifies that closing hash first and trusts the entries
 * only if it matches; then it looks for listed files that are gone or changed, and last for files
 * on disk that the list lacks.
 */
#include "engine/resources/DataManifest.h"

#include <nettle/sha2.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace greyfern::DataManifest {

namespace {

namespace fs = std::filesystem;

// The checker requires this exact text at the start, so changing it makes every manifest already
// written count as damaged.
constexpr const char* Heading = "# Every file of the data folder as the content tool made it: SHA-256, size in bytes, path.";
constexpr const char* ClosingWord = "manifest";

std::string hex(const uint8_t* digest) {
    static const char digits[] = "0123456789abcdef";
    std::string text(SHA256_DIGEST_SIZE * 2, '0');
    for (size_t i = 0; i < SHA256_DIGEST_SIZE; ++i) {
        // The high half of the byte comes first: 0xAF gives 'a' (10), then 'f' (15).
        text[2 * i] = digits[digest[i] >> 4];
        text[2 * i + 1] = digits[digest[i] & 15];
    }
    return text;
}

std::string textSha256(const std::string& text) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, text.size(), reinterpret_cast<const uint8_t*>(text.data()));
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, SHA256_DIGEST_SIZE, digest);
    return hex(digest);
}

// Every regular file below folder but the manifest, as "data/..." paths (with folder's own name).
std::vector<std::string> filesBelow(const fs::path& folder) {
    std::vector<std::string> files;
    std::error_code error;
    const std::string top = folder.filename().string();
    // A folder laid out with links (a test's copy) is walked through them.
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::follow_directory_symlink, error), end;
         !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        const std::string relative = fs::relative(it->path(), folder, error).generic_string();
        // Compares the whole relative path, so only the manifest at the top is left out; a file of
        // the same name in a subfolder is listed.
        if (relative == FileName) continue;
        files.push_back(top + "/" + relative);
    }
    // Directory iteration has no specified order; sorting makes the same files give the same
    // manifest text.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

std::string fileSha256(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return {};
    sha256_ctx context;
    sha256_init(&context);
    uint8_t buffer[64 * 1024];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0) sha256_update(&context, read, buffer);
    // fread returns 0 both at the end and on an error, so only ferror tells them apart. An empty
    // file still gets a 64-digit hash.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return {};
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, SHA256_DIGEST_SIZE, digest);
    return hex(digest);
}

bool write(const std::string& dataFolder) {
    fs::path folder = fs::path(dataFolder).lexically_normal();
    // "x/data/" has an empty last component after normalising; its parent path "x/data" restores
    // the folder name that prefixes every listed path.
    if (folder.filename().empty()) folder = folder.parent_path();
    const fs::path parent = folder.has_parent_path() ? folder.parent_path() : fs::path(".");
    std::string body = std::string(Heading) + "\n";
    for (const std::string& path : filesBelow(folder)) {
        std::error_code error;
        const uint64_t size = fs::file_size(parent / path, error);
        const std::string sha = fileSha256((parent / path).string());
        if (error || sha.empty()) {
            std::fprintf(stderr, "selvara-bake: %s cannot be read for the manifest\n", path.c_str());
            return false;
        }
        body += sha + " " + std::to_string(size) + " " + path + "\n";
    }
    // Opened only after every file was hashed, so an unreadable file leaves an earlier manifest
    // untouched.
    std::ofstream out(folder / FileName, std::ios::binary | std::ios::trunc);
    out << body << ClosingWord << " " << textSha256(body) << "\n";
    // Closing flushes the buffer, so the test below also catches a write that fails only then.
    out.close();
    if (!out) {
        std::fprintf(stderr, "selvara-bake: %s cannot be written\n", (folder / FileName).string().c_str());
        return false;
    }
    return true;
}

std::vector<std::string> check(const std::string& parentFolder) {
    const fs::path parent = parentFolder.empty() ? fs::path(".") : fs::path(parentFolder);
    const std::string manifestPath = std::string("data/") + FileName;
    std::vector<std::string> problems;
    std::ifstream in(parent / manifestPath, std::ios::binary);
    if (!in) {
        problems.push_back(manifestPath + ": is missing, so the other files cannot be checked against it");
        return problems;
    }
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();
    // The closing line holds the checksum of everything before it.
    const size_t closing = text.rfind(std::string("\n") + ClosingWord + " ");
    // The newline before the closing word belongs to the hashed text, hence + 1. The checksum
    // starts 10 characters after the match: newline, the 8 letters of "manifest" and a space.
    const std::string body = closing == std::string::npos ? std::string() : text.substr(0, closing + 1);
    const std::string stated =
        closing == std::string::npos ? std::string() : text.substr(closing + 2 + std::string(ClosingWord).size());
    // The stated part must be the digits and one newline exactly, so text added after the closing
    // line is refused too.
    if (body.rfind(Heading, 0) != 0 || stated != textSha256(body) + "\n") {
        problems.push_back(manifestPath + ": is damaged (its own checksum does not match), so the other files "
                                          "cannot be checked against it");
        return problems;
    }
    std::map<std::string, Entry> listed;
    std::istringstream lines(body);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        Entry entry;
        fields >> entry.sha256 >> entry.size;
        // Drops the one space after the size; getline then takes the rest of the line, so paths
        // may contain spaces.
        fields.get();
        std::getline(fields, entry.path);
        listed[entry.path] = entry;
    }
    for (const auto& [path, entry] : listed) {
        std::error_code error;
        const fs::path file = parent / path;
        if (!fs::is_regular_file(file, error)) {
            problems.push_back(path + ": is missing");
            continue;
        }
        // The cheap size comparison comes first, and a file is hashed only when its size matches.
        // An unreadable file yields an empty hash and is reported as differing.
        if (fs::file_size(file, error) != entry.size || fileSha256(file.string()) != entry.sha256)
            problems.push_back(path + ": differs from the file the content tool made");
    }
    for (const std::string& path : filesBelow(parent / "data"))
        if (!listed.count(path)) problems.push_back(path + ": was not made by the content tool");
    return problems;
}

}  // namespace greyfern::DataManifest
