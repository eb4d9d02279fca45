/*
 * Creates GL textures of each kind, fills them with pixels and keeps their sampling parameters. A
 * create method records the size, lets beginCreate pick the format, generate and bind the name and
 * set the parameters, then allocates storage and unbinds. The upload methods bind nothing
 * themselves: they write to whatever is bound to their target, so the texture has to be bound
 * first. Formats, filters, wraps and swizzles become GL values through tables indexed by the
 * enumeration's number. Binds made here go straight to GL and are counted, so that other code can
 * notice them.
 */
#include "engine/gpu/Texture.h"

#include <algorithm>
#include <string_view>

#include "engine/core/Assert.h"

namespace greyfern {

namespace {

// Counts binds to 0 as well, since they too change what the active texture unit holds.
uint32_t outsideBinds = 0;

void bindOutsideDevice(GLenum target, GLuint name) {
    ++outsideBinds;
    glBindTexture(target, name);
}

}  // namespace

uint32_t Texture::bindsOutsideDevice() { return outsideBinds; }

namespace {

// Where hasSwizzle is false, setFormat leaves the sampler's swizzle as it was.
struct FormatEntry {
    GLenum internalFormat;
    GLenum pixelFormat;
    GLenum pixelType;
    bool hasSwizzle;
    TextureSwizzle swizzle[4];
};

using S = TextureSwizzle;
// Indexed by the number of the TextureFormat, so rows must stay in the order of that enumeration;
// range checks further down rely on the numbers too. One-channel colour rows repeat red into RGB
// with alpha one, and the RG8 row takes its alpha from green. Compressed rows have no pixel format
// or type because their data goes through glCompressedTexImage2D.
const FormatEntry formats[] = {
    {GL_R8, GL_RED, GL_UNSIGNED_BYTE, true, {S::Red, S::Red, S::Red, S::One}},
    {GL_RG8, GL_RG, GL_UNSIGNED_BYTE, true, {S::Red, S::Red, S::Red, S::Green}},
    {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, true, {S::Red, S::Green, S::Blue, S::One}},
    {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, true, {S::Red, S::Green, S::Blue, S::Alpha}},
    {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, true, {S::Red, S::Red, S::Red, S::Red}},
    {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_FLOAT, true, {S::Red, S::Red, S::Red, S::Red}},
    {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_FLOAT, true, {S::Red, S::Red, S::Red, S::Red}},
    {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, true, {S::Red, S::Red, S::Red, S::Red}},
    {GL_R16F, GL_RED, GL_HALF_FLOAT, true, {S::Red, S::Red, S::Red, S::One}},
    {GL_R32F, GL_RED, GL_FLOAT, true, {S::Red, S::Red, S::Red, S::One}},
    {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, false, {}},
    {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, true, {S::Red, S::Green, S::Blue, S::Alpha}},
    {GL_RGBA32F, GL_RGBA, GL_FLOAT, true, {S::Red, S::Green, S::Blue, S::Alpha}},
    {GL_RGB32F, GL_RGB, GL_FLOAT, false, {}},
    {GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, false, {}},
    {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, false, {}},
    {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, false, {}},
    {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, false, {}},
    {0, 0, 0, false, {}},
};

const FormatEntry& formatEntry(TextureFormat format) {
    // A negative value turns into a huge unsigned one, so the single comparison below catches both
    // ends of the range.
    const auto index = static_cast<size_t>(format);
    GF_ASSERT(index < sizeof formats / sizeof formats[0]);
    return formats[index];
}

// Rows of decoded pictures are packed tightly (an RGB row of odd width is not 4-byte aligned), so
// uploads read with byte alignment and restore GL's default afterwards.
class TightUnpacking {
public:
    // With an alignment of 4, a 5-pixel RGB row of 15 bytes would be read as 16, and each
    // following row would start one byte further off.
    TightUnpacking() { glPixelStorei(GL_UNPACK_ALIGNMENT, 1); }
    ~TightUnpacking() { glPixelStorei(GL_UNPACK_ALIGNMENT, 4); }
};

// Two face orders are in use and must not be mixed: index 1 is positive Y in this one, used for
// layers, but negative X in the stored one, used for face data.
const GLenum cubeAttachmentOrder[6] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_Y,
                                       GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
                                       GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};
const GLenum cubeStoredOrder[6] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
                                   GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                                   GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};

// Uploads one compressed mip chain to a 2-D target; returns the bytes consumed.
int64_t uploadCompressedChain(GLenum target, TextureFormat format, int32_t width, int32_t height, int32_t levelCount,
                              const uint8_t* data) {
    int64_t offset = 0;
    int32_t w = width, h = height;
    for (int32_t level = 0; level < levelCount; ++level) {
        // The short side reaches 0 before the long one does: 8x2 goes on as 4x1 and then 2x1, not
        // 2x0.
        if (w < 1) w = 1;
        if (h < 1) h = 1;
        const int64_t size = compressedLevelSize(format, w, h);
        glCompressedTexImage2D(target, level, internalFormat(format), w, h, 0, GLsizei(size), data + offset);
        offset += size;
        w /= 2;
        h /= 2;
    }
    return offset;
}

}  // namespace

GLenum textureTarget(TextureKind kind) {
    // The renderbuffer entry is no target for glBindTexture, which is why bind asserts against
    // that kind.
    static const GLenum table[] = {GL_TEXTURE_1D,       GL_TEXTURE_2D,   GL_TEXTURE_3D,
                                   GL_TEXTURE_CUBE_MAP, GL_RENDERBUFFER, GL_TEXTURE_BUFFER};
    const auto index = static_cast<size_t>(kind);
    GF_ASSERT(index < 6);
    return table[index];
}

GLenum toGL(TextureFilter filter) {
    // The first two entries use level 0 alone; the other four need a full mip chain. GL takes only
    // the first two for magnification.
    static const GLenum table[] = {GL_NEAREST, GL_LINEAR, GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,
                                   GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR_MIPMAP_LINEAR};
    const auto index = static_cast<size_t>(filter);
    GF_ASSERT(index < 6);
    return table[index];
}

GLenum toGL(TextureWrap wrap) {
    static const GLenum table[] = {GL_CLAMP_TO_EDGE, GL_REPEAT, GL_CLAMP_TO_BORDER, GL_MIRRORED_REPEAT};
    const auto index = static_cast<size_t>(wrap);
    GF_ASSERT(index < 4);
    return table[index];
}

GLenum toGL(TextureSwizzle swizzle) {
    static const GLenum table[] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA, GL_ONE, GL_ZERO};
    const auto index = static_cast<size_t>(swizzle);
    GF_ASSERT(index < 6);
    return table[index];
}

GLenum internalFormat(TextureFormat format) { return formatEntry(format).internalFormat; }
GLenum pixelFormat(TextureFormat format) { return formatEntry(format).pixelFormat; }
GLenum pixelType(TextureFormat format) { return formatEntry(format).pixelType; }

bool isCompressed(TextureFormat format) {
    return format == TextureFormat::DXT1 || format == TextureFormat::DXT3 || format == TextureFormat::DXT5;
}

// The format is not checked: anything but DXT1 gives 16, so the answer means something only for
// compressed formats.
int32_t compressedBlockBytes(TextureFormat format) { return format == TextureFormat::DXT1 ? 8 : 16; }

// Sizes round up to whole 4x4 blocks: a 5x5 DXT1 level takes 2 x 2 blocks of 8 bytes, 32 in all,
// and a 1x1 level still takes one full block.
int64_t compressedLevelSize(TextureFormat format, int32_t width, int32_t height) {
    const int64_t w = width < 1 ? 1 : width, h = height < 1 ? 1 : height;
    return ((w + 3) / 4) * ((h + 3) / 4) * compressedBlockBytes(format);
}

Texture::Texture(TextureKind textureKind) : kind(textureKind) {}

Texture::~Texture() {
    if (name == 0) return;
    // Renderbuffer names live in a namespace of their own, so deleting one as a texture could hit
    // an unrelated object.
    if (kind == TextureKind::Renderbuffer)
        glDeleteRenderbuffers(1, &name);
    else
        glDeleteTextures(1, &name);
}

// Changes only the records in this object; the swizzle reaches GL when applySamplerState runs.
void Texture::setFormat(TextureFormat newFormat) {
    format = newFormat;
    const FormatEntry& entry = formatEntry(format);
    if (!entry.hasSwizzle) return;
    sampler.swizzleRed = entry.swizzle[0];
    sampler.swizzleGreen = entry.swizzle[1];
    sampler.swizzleBlue = entry.swizzle[2];
    sampler.swizzleAlpha = entry.swizzle[3];
}

float maxTextureAnisotropy() {
    // Worked out once, on the first call, and kept for the whole run. That call therefore needs a
    // current context with GLEW initialized, or the wrong answer sticks.
    static const float most = [] {
        if (!GLEW_EXT_texture_filter_anisotropic && !GLEW_ARB_texture_filter_anisotropic) return 1.0f;
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        const std::string_view name = renderer ? renderer : "";
        // These names mark software renderers. Returning 1 for them makes applySamplerState skip
        // the anisotropy parameter altogether.
        for (std::string_view software : {"llvmpipe", "softpipe", "swrast"})
            if (name.find(software) != std::string_view::npos) return 1.0f;
        GLfloat value = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &value);
        return std::max(value, 1.0f);
    }();
    return most;
}

// Sends what differs from the recorded sampler, then records the new state. The texture must be
// bound to its target, because glTexParameter acts on the bound texture, and the record must match
// what GL holds, or a needed change is skipped.
void Texture::applySamplerState(const SamplerState& state) {
    GF_ASSERT(name != 0);
    GF_ASSERT(int32_t(state.magFilter) <= 5 && int32_t(state.minFilter) <= 5);
    GF_ASSERT(int32_t(state.wrapS) <= 3 && int32_t(state.wrapT) <= 3 && int32_t(state.wrapR) <= 3);
    const GLenum t = target();
    if (state.magFilter != sampler.magFilter)
        glTexParameteri(t, GL_TEXTURE_MAG_FILTER, GLint(toGL(state.magFilter)));
    if (state.minFilter != sampler.minFilter)
        glTexParameteri(t, GL_TEXTURE_MIN_FILTER, GLint(toGL(state.minFilter)));
    if (state.wrapS != sampler.wrapS) glTexParameteri(t, GL_TEXTURE_WRAP_S, GLint(toGL(state.wrapS)));
    if (state.wrapT != sampler.wrapT) glTexParameteri(t, GL_TEXTURE_WRAP_T, GLint(toGL(state.wrapT)));
    if (state.wrapR != sampler.wrapR) glTexParameteri(t, GL_TEXTURE_WRAP_R, GLint(toGL(state.wrapR)));
    // Without the extension GL would reject this parameter. The record keeps the requested value,
    // not the clamped one: asking for 16 where the limit is 8 sends 8, and asking for 16 again
    // sends nothing.
    if (state.anisotropy != sampler.anisotropy && maxTextureAnisotropy() > 1.0f)
        glTexParameterf(t, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::clamp(state.anisotropy, 1.0f, maxTextureAnisotropy()));
    // Sent without comparing, because during creation setFormat has already put the new swizzle
    // into sampler and a comparison would find no difference. Formats numbered from DXT1 up are
    // left with GL's own swizzle.
    if (int32_t(format) < int32_t(TextureFormat::DXT1)) {
        glTexParameteri(t, GL_TEXTURE_SWIZZLE_R, GLint(toGL(state.swizzleRed)));
        glTexParameteri(t, GL_TEXTURE_SWIZZLE_G, GLint(toGL(state.swizzleGreen)));
        glTexParameteri(t, GL_TEXTURE_SWIZZLE_B, GLint(toGL(state.swizzleBlue)));
        glTexParameteri(t, GL_TEXTURE_SWIZZLE_A, GLint(toGL(state.swizzleAlpha)));
    }
    glTexParameteri(t, GL_TEXTURE_COMPARE_MODE, state.depthCompare ? GL_COMPARE_REF_TO_TEXTURE : GL_NONE);
    // A lookup then yields 1 where the reference depth is less than the stored one. GL ignores the
    // function while comparison is off.
    if (state.depthCompare) glTexParameteri(t, GL_TEXTURE_COMPARE_FUNC, GL_LESS);
    sampler = state;
}

void Texture::generateMipmaps() {
    bind();
    glGenerateMipmap(GL_TEXTURE_2D);
    unbind();
}

void Texture::bind() const {
    GF_ASSERT(name != 0);
    GF_ASSERT(kind != TextureKind::Renderbuffer);
    bindOutsideDevice(target(), name);
}

// Leaves the target empty on the active unit; whatever was bound before bind is not restored.
void Texture::unbind() const { bindOutsideDevice(target(), 0); }

// Shared first half of the create methods. The texture stays bound on return so that the caller
// can allocate its storage, and the caller has to unbind it.
void Texture::beginCreate(TextureFormat newFormat, const SamplerState& state) {
    setFormat(newFormat);
    glGenTextures(1, &name);
    GF_ASSERT(name != 0);
    // glGenTextures only reserves a name; this first bind makes the texture object and fixes its
    // target, so it must come before any parameter is set.
    bindOutsideDevice(target(), name);
    // Callers copy their state from sampler before setFormat runs, so its swizzle may belong to
    // the previous format. Starting from sampler and taking over only filters, wraps and depth
    // comparison keeps the new swizzle.
    SamplerState derived = sampler;
    derived.magFilter = state.magFilter;
    derived.minFilter = state.minFilter;
    derived.wrapS = state.wrapS;
    derived.wrapT = state.wrapT;
    derived.wrapR = state.wrapR;
    derived.depthCompare = state.depthCompare;
    // Buffer textures have no sampling parameters; GL would refuse every one of them.
    if (kind != TextureKind::Buffer) applySamplerState(derived);
}

bool Texture1D::create(int32_t newWidth, TextureFormat newFormat) {
    width = newWidth;
    SamplerState state = sampler;
    // Only level 0 gets storage, and with a mipmapping filter GL treats a texture without its
    // other levels as incomplete.
    state.minFilter = TextureFilter::Linear;
    beginCreate(newFormat, state);
    // A null pointer allocates the level and leaves its contents undefined until an upload.
    glTexImage1D(GL_TEXTURE_1D, 0, GLint(internalFormat(format)), width, 0, pixelFormat(format),
                 pixelType(format), nullptr);
    bindOutsideDevice(GL_TEXTURE_1D, 0);
    return true;
}

// Specifies level 0 anew with the size and format recorded by create, so pixels must hold width
// texels in that layout.
void Texture1D::upload(const void* pixels) {
    TightUnpacking unpacking;
    glTexImage1D(GL_TEXTURE_1D, 0, GLint(internalFormat(format)), width, 0, pixelFormat(format),
                 pixelType(format), pixels);
}

bool Texture2D::create(int32_t newWidth, int32_t newHeight, TextureFormat newFormat) {
    width = newWidth;
    height = newHeight;
    SamplerState state = sampler;
    state.minFilter = TextureFilter::Linear;
    const int32_t f = int32_t(newFormat);
    // Numbers 4 to 7 are the rows from GL_DEPTH_COMPONENT16 to GL_DEPTH24_STENCIL8 in the format
    // table, so these depth textures are sampled with comparison on.
    if (f >= 4 && f <= 7) state.depthCompare = true;
    beginCreate(newFormat, state);
    // Compressed formats have no pixel format to pass here; their levels are allocated by
    // uploadCompressed.
    if (!isCompressed(format) && format != TextureFormat::None)
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat(format)), width, height, 0, pixelFormat(format),
                     pixelType(format), nullptr);
    bindOutsideDevice(GL_TEXTURE_2D, 0);
    return true;
}

void Texture2D::upload(const void* pixels) {
    TightUnpacking unpacking;
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat(format)), width, height, 0, pixelFormat(format),
                 pixelType(format), pixels);
}

// Adds up the levels just as uploadCompressed walks them. An 8x8 DXT1 texture with 3 levels needs
// 32 + 8 + 8 = 48 bytes; sides that reach 0 are counted as 1 by compressedLevelSize.
int64_t Texture2D::compressedDataSize(int32_t levelCount) const {
    int64_t total = 0;
    int32_t w = width, h = height;
    for (int32_t level = 0; level < (levelCount < 1 ? 1 : levelCount); ++level) {
        total += compressedLevelSize(format, w, h);
        w /= 2;
        h /= 2;
    }
    return total;
}

// The data must hold compressedDataSize(levelCount) bytes, largest level first and without gaps. A
// levelCount below 1 means one level.
void Texture2D::uploadCompressed(int32_t levelCount, const uint8_t* data) {
    GF_ASSERT(isCompressed(format));
    uploadCompressedChain(GL_TEXTURE_2D, format, width, height, levelCount < 1 ? 1 : levelCount, data);
}

bool Texture3D::create(int32_t newWidth, int32_t newHeight, int32_t newDepth, TextureFormat newFormat) {
    width = newWidth;
    height = newHeight;
    depth = newDepth;
    SamplerState state = sampler;
    // Nearest filtering replaces whatever the sampler had, for magnification as well, unlike in
    // the other create methods.
    state.magFilter = TextureFilter::Nearest;
    state.minFilter = TextureFilter::Nearest;
    beginCreate(newFormat, state);
    glTexImage3D(GL_TEXTURE_3D, 0, GLint(internalFormat(format)), width, height, depth, 0, pixelFormat(format),
                 pixelType(format), nullptr);
    bindOutsideDevice(GL_TEXTURE_3D, 0);
    return true;
}

void Texture3D::upload(const void* pixels) {
    TightUnpacking unpacking;
    glTexImage3D(GL_TEXTURE_3D, 0, GLint(internalFormat(format)), width, height, depth, 0, pixelFormat(format),
                 pixelType(format), pixels);
}

bool TextureCube::create(int32_t newWidth, int32_t newHeight, TextureFormat newFormat) {
    width = newWidth;
    height = newHeight;
    SamplerState state = sampler;
    state.minFilter = TextureFilter::Linear;
    state.wrapS = state.wrapT = state.wrapR = TextureWrap::ClampToEdge;
    beginCreate(newFormat, state);
    // GL needs all six faces in the same size and format before the cube can be sampled, so each
    // gets its level 0 here.
    if (!isCompressed(format) && format != TextureFormat::None)
        for (GLenum face : cubeAttachmentOrder)
            glTexImage2D(face, 0, GLint(internalFormat(format)), width, height, 0, pixelFormat(format),
                         pixelType(format), nullptr);
    bindOutsideDevice(GL_TEXTURE_CUBE_MAP, 0);
    return true;
}

// Bit i of faceMask stands for face i in the stored order. The data holds only the faces present,
// each with its whole mip chain: with mask 5, positive X comes first and positive Y follows
// directly.
void TextureCube::uploadCompressed(int32_t faceMask, int32_t levelCount, const uint8_t* data) {
    GF_ASSERT(isCompressed(format));
    if (levelCount < 1) levelCount = 1;
    int64_t offset = 0;
    for (int32_t face = 0; face < 6; ++face) {
        const GLenum faceTarget = cubeStoredOrder[face];
        if (faceMask & (1 << face)) {
            // The bytes consumed by this chain are where the next present face begins; absent
            // faces do not move the offset.
            offset += uploadCompressedChain(faceTarget, format, width, height, levelCount, data + offset);
            continue;
        }
        int32_t w = width, h = height;
        for (int32_t level = 0; level < levelCount; ++level) {
            glTexImage2D(faceTarget, level, GL_RGBA, w < 1 ? 1 : w, h < 1 ? 1 : h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         nullptr);
            w /= 2;
            h /= 2;
        }
    }
}

void TextureCube::uploadFace(int32_t face, const void* pixels) {
    GF_ASSERT(!isCompressed(format) && format != TextureFormat::None);
    TightUnpacking unpacking;
    glTexImage2D(storedFaceTarget(face), 0, GLint(internalFormat(format)), width, height, 0, pixelFormat(format),
                 pixelType(format), pixels);
}

// Layers count in attachment order, so layer 4 is negative Y, while face 4 in storedFaceTarget is
// positive Z.
GLenum TextureCube::attachmentFaceTarget(int32_t layer) {
    GF_ASSERT(layer >= 0 && layer < 6);
    return cubeAttachmentOrder[layer];
}

GLenum TextureCube::storedFaceTarget(int32_t face) {
    GF_ASSERT(face >= 0 && face < 6);
    return cubeStoredOrder[face];
}

// Returns null when the buffer or the texture cannot be created; the references release what was
// made up to then. The bytes are read as RGBA32F texels of 16 bytes each, so 64 bytes give 4
// texels.
Ref<TextureBuffer> TextureBuffer::fromData(const void* data, size_t bytes) {
    Ref<BufferObject> storage(new BufferObject(BufferKind::Texture));
    if (!storage->create()) return nullptr;
    storage->setData(bytes, data, BufferUsage::StaticDraw);
    Ref<TextureBuffer> texture(new TextureBuffer);
    if (!texture->create(storage)) return nullptr;
    return texture;
}

bool TextureBuffer::create(const Ref<BufferObject>& storage) {
    GF_ASSERT(storage && storage->name != 0);
    // The texture has no storage of its own and reads from the buffer, so it holds a reference for
    // as long as it lives.
    buffer = storage;
    beginCreate(TextureFormat::RGBA32F, sampler);
    glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, buffer->name);
    bindOutsideDevice(GL_TEXTURE_BUFFER, 0);
    return true;
}

}  // namespace greyfern
