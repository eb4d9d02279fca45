/*
 * Reads DXT1, DXT3 and DXT5 pictures from DDS files into GL textures. Opening a path leads to the
 * stream version, where parse checks the header and reads all the texel data before createTexture
 * makes any GL call, so a rejected file leaves no texture behind. Failures come back as a null
 * texture.
 */
#include "engine/resources/DDSLoader.h"

#include <bit>
#include <cstring>
#include <fstream>

#include "engine/resources/StreamReading.h"

namespace greyfern {

namespace {

constexpr uint32_t HeaderSize = 124;
constexpr uint32_t CubeMapFlag = 0x200;
// Larger than any texture GL accepts; keeps every size computation far inside 64 bits.
constexpr uint32_t MaxDimension = 1u << 16;
constexpr uint32_t MaxLevels = 32;

// Partial blocks count as whole ones: 5 texels need 2 blocks.
uint32_t blocks(uint32_t texels) { return (texels + 3) / 4; }

}  // namespace

DDSLoader::DDSLoader() : ImageLoader("dds:DDS") {}

Ref<Texture> DDSLoader::loadFromStream(std::istream& stream) {
    DdsImage image;
    if (!parse(stream, image)) return nullptr;
    return createTexture(image);
}

Ref<Texture> DDSLoader::load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return nullptr;
    return loadFromStream(file);
}

bool DDSLoader::parse(std::istream& in, DdsImage& image) {
    image = DdsImage();
    char magic[4];
    uint8_t header[HeaderSize];
    if (!readBytes(in, magic, 4) || std::memcmp(magic, "DDS ", 4) != 0) return false;
    if (!readBytes(in, header, HeaderSize) || loadU32(header) != HeaderSize) return false;
    // Header fields sit at file offsets 4 + i.
    auto field = [&](size_t fileOffset) { return loadU32(header + fileOffset - 4); };

    uint32_t blockBytes = 0;
    if (std::memcmp(&header[80], "DXT1", 4) == 0) {
        image.format = TextureFormat::DXT1;
        blockBytes = 8;
    } else if (std::memcmp(&header[80], "DXT3", 4) == 0) {
        image.format = TextureFormat::DXT3;
        blockBytes = 16;
    } else if (std::memcmp(&header[80], "DXT5", 4) == 0) {
        image.format = TextureFormat::DXT5;
        blockBytes = 16;
    } else {
        return false;
    }

    uint32_t height = field(12), width = field(16), depth = field(24);
    if (height == 0) height = 1;
    if (width == 0) width = 1;
    if (depth == 0) depth = 1;
    if (width > MaxDimension || height > MaxDimension || depth > MaxDimension) return false;
    const uint32_t mipCount = field(28);
    if (mipCount > MaxLevels) return false;
    const uint32_t levels = mipCount < 2 ? 1 : mipCount;
    const uint32_t caps2 = field(112);
    // Bits 10 to 15 name the faces present. For example, 0x0600 has the cube flag and bit 10 set,
    // giving mask 1 and one face, +X. Without the flag the mask is 0 and the file becomes a 2-D
    // texture.
    const uint32_t faceMask = (caps2 & CubeMapFlag) ? (caps2 >> 10) & 0x3F : 0;
    const uint32_t faces = faceMask ? uint32_t(std::popcount(faceMask)) : 1;

    // What the file says it holds, and what the upload of every level will consume; a file whose
    // stated top-level size is too small for its own dimensions would make the upload over-read.
    uint64_t stated = 0, needed = 0;
    // An 8x8 DXT1 file with one level needs 2 x 2 x 8 = 32 bytes, so a stated top-level size of 16
    // is refused below. A stated size of 0 is replaced by the computed one.
    const uint32_t linearSize = field(20);
    uint32_t w = width, h = height;
    for (uint32_t level = 0; level < levels; ++level) {
        const uint64_t planeSize = uint64_t(blocks(w)) * blocks(h) * blockBytes;
        const uint64_t levelSize = planeSize * blocks(depth);
        stated += (level == 0 && linearSize != 0) ? linearSize : levelSize;
        needed += planeSize;
        // Sides stop at 1, matching the clamp in the upload, so needed equals the bytes the upload
        // reads.
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    stated *= faces;
    needed *= faces;
    if (stated < needed) return false;
    if (!readBlock(in, stated, image.data)) return false;

    image.width = int32_t(width);
    image.height = int32_t(height);
    image.depth = int32_t(depth);
    image.levelCount = int32_t(levels);
    image.faceMask = int32_t(faceMask);
    return true;
}

Ref<Texture> DDSLoader::createTexture(const DdsImage& image) {
    if (image.format == TextureFormat::None || image.data.empty()) return nullptr;
    if (image.faceMask != 0) {
        Ref<TextureCube> cube(new TextureCube);
        cube->create(image.width, image.height, image.format);
        // The upload needs this bind because create leaves the target unbound; it also defines the
        // levels, which create does not allocate for DXT formats.
        cube->bind();
        cube->uploadCompressed(image.faceMask, image.levelCount, image.data.data());
        cube->applySamplerState(cube->sampler);
        cube->unbind();
        return cube;
    }
    Ref<Texture2D> texture(new Texture2D);
    texture->create(image.width, image.height, image.format);
    texture->bind();
    texture->uploadCompressed(image.levelCount, image.data.data());
    // No filter or wrap differs from the remembered state, so only the compare mode is sent. The
    // Linear minification set by create stays, and smaller levels are sampled only once a mipmap
    // filter is applied.
    texture->applySamplerState(texture->sampler);
    texture->unbind();
    return texture;
}

}  // namespace greyfern
