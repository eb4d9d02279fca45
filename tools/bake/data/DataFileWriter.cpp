/*
 * Builds a binary file in memory, byte by byte, and writes it to disk in one go. The settings and
 * envelope writers both go through the integer and float writers, which fix the byte order
 * whatever the host uses. Data is only ever appended, so the order of calls is the layout of the
 * file.
 */
#include "data/DataFileWriter.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace selvara::bake {

void DataFileWriter::writeInt(int32_t value) {
    // Shifting the unsigned form keeps negative values well defined. The low byte goes first: 259
    // becomes 03 01 00 00.
    auto bits = uint32_t(value);
    for (int i = 0; i < 4; ++i) content.push_back(char((bits >> (8 * i)) & 0xff));
}

void DataFileWriter::writeFloat(float value) {
    int32_t bits;
    std::memcpy(&bits, &value, 4);
    writeInt(bits);
}

// Exactly four characters, without a terminator.
void DataFileWriter::writeTag(const char* tag) { content.append(tag, 4); }

void DataFileWriter::writeSettings(const CompositeSettings& s) {
    writeInt(0);
    writeFloat(s.lutFade);
    for (float v : s.distortParams) writeFloat(v);
    for (float v : s.dofParams) writeFloat(v);
    for (float v : s.gammaParams) writeFloat(v);
    writeFloat(s.noiseSpeed);
    writeFloat(s.time);
    writeFloat(s.noiseAmount);
    // One byte per flag: they fill offsets 60 to 66, so the pass counts start at 67, unaligned.
    for (bool on : s.enabled) content.push_back(on ? 1 : 0);
    for (int32_t n : s.passes) writeInt(n);

    writeTag("BLUR");
    writeTag("GLOW");
    for (float v : s.glowColor) writeFloat(v);
    writeTag("LSTK");
    for (float v : s.streakColor) writeFloat(v);
    for (float v : s.streakDirection1) writeFloat(v);
    for (float v : s.streakDirection2) writeFloat(v);
    for (float v : s.streakWeights1) writeFloat(v);
    for (float v : s.streakWeights2) writeFloat(v);
    writeTag("SSAO");
    for (float v : s.ambientOcclusion) writeFloat(v);
    writeTag("MOTB");
    writeTag("RADB");
    for (float v : s.radialColor) writeFloat(v);
    for (float v : s.radialOrigin) writeFloat(v);
    for (float v : s.radialParams) writeFloat(v);
}

void DataFileWriter::writeEnvelope(const Curve& curve, int32_t tag) {
    writeInt(0);
    writeInt(curve.preBehavior);
    writeInt(curve.postBehavior);
    writeInt(tag);
    // The reader needs the count to find the next record: three keys make 20 + 3 × 40 = 140 bytes.
    writeInt(int32_t(curve.keys.size()));
    for (const CurveKey& k : curve.keys) {
        writeFloat(k.value);
        writeFloat(float(k.beat));
        writeInt(k.shape);
        writeFloat(k.tension);
        writeFloat(k.continuity);
        writeFloat(k.bias);
        for (float p : k.params) writeFloat(p);
    }
}

bool DataFileWriter::save(const std::string& path) const {
    // Binary mode stops Windows from expanding bytes that equal a line feed.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file || !file.write(content.data(), std::streamsize(content.size()))) {
        std::fprintf(stderr, "selvara-bake: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace selvara::bake
