#pragma once
// GL textures of every kind. A texture carries its format as one enumeration fixing internal format,
// pixel format and pixel type together, and remembers the sampling parameters last sent to GL so that
// filters and wraps are only sent when they change. Uploads and sampler changes act on the texture
// bound by the caller; creation leaves the target unbound. Deleted with its last reference.
#include <cstdint>

#include "engine/gpu/BufferObject.h"
#include "engine/gpu/GL.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace greyfern {

enum class TextureKind : int32_t {
    Texture1D = 0,
    Texture2D = 1,
    Texture3D = 2,
    Cube = 3,
    // Kept for its number; nothing creates one and binding one as a texture is refused.
    Renderbuffer = 4,
    Buffer = 5,
};

enum class TextureFilter : int32_t {
    Nearest = 0,
    Linear = 1,
    NearestMipmapNearest = 2,
    LinearMipmapNearest = 3,
    NearestMipmapLinear = 4,
    LinearMipmapLinear = 5,
};

enum class TextureWrap : int32_t { ClampToEdge = 0, Repeat = 1, ClampToBorder = 2, MirroredRepeat = 3 };

enum class TextureSwizzle : int32_t { Red = 0, Green = 1, Blue = 2, Alpha = 3, One = 4, Zero = 5 };

enum class TextureFormat : int32_t {
    R8 = 0,
    RG8 = 1,
    RGB8 = 2,
    RGBA8 = 3,
    Depth16 = 4,
    Depth24 = 5,
    Depth32 = 6,
    Depth24Stencil8 = 7,
    R16F = 8,
    R32F = 9,
    Depth32F = 10,
    RGBA16F = 11,
    RGBA32F = 12,
    RGB32F = 13,
    Depth32FStencil8 = 14,
    DXT1 = 15,
    DXT3 = 16,
    DXT5 = 17,
    None = 18,
};

GLenum textureTarget(TextureKind kind);
GLenum toGL(TextureFilter filter);
GLenum toGL(TextureWrap wrap);
GLenum toGL(TextureSwizzle swizzle);
GLenum internalFormat(TextureFormat format);
// 0 for the compressed formats and none.
GLenum pixelFormat(TextureFormat format);
GLenum pixelType(TextureFormat format);
// Formats 15 to 17: no uncompressed allocation, no swizzle parameters.
bool isCompressed(TextureFormat format);
// Bytes per 4x4 block of a compressed format: 8 for DXT1, 16 for DXT3 and DXT5.
int32_t compressedBlockBytes(TextureFormat format);
// Bytes of one compressed level of w x h texels (each at least 1).
int64_t compressedLevelSize(TextureFormat format, int32_t width, int32_t height);

struct SamplerState {
    TextureFilter magFilter = TextureFilter::Linear;
    TextureFilter minFilter = TextureFilter::NearestMipmapLinear;
    TextureWrap wrapS = TextureWrap::Repeat;
    TextureWrap wrapT = TextureWrap::Repeat;
    TextureWrap wrapR = TextureWrap::Repeat;
    TextureSwizzle swizzleRed = TextureSwizzle::Red;
    TextureSwizzle swizzleGreen = TextureSwizzle::Green;
    TextureSwizzle swizzleBlue = TextureSwizzle::Blue;
    TextureSwizzle swizzleAlpha = TextureSwizzle::Alpha;
    bool depthCompare = false;
    // Anisotropic filtering: the most texels taken along the longer axis of a pixel's footprint
    // (1 = off). Capped at what the driver offers; ignored by a driver without it.
    float anisotropy = 1.0f;

    bool operator==(const SamplerState&) const = default;
};

// The most anisotropy the driver offers for texture filtering (GL_EXT_texture_filter_anisotropic),
// 1 when it offers none. A software rasteriser (llvmpipe, softpipe, swrast) counts as offering none:
// its anisotropic path makes every textured pass several times slower (measured with llvmpipe: the
// G-buffer pass two to four times, even at 2x), which no picture gain pays for. Needs a current
// context; asked once per process.
float maxTextureAnisotropy();

class Texture : public Object {
public:
    explicit Texture(TextureKind kind);
    ~Texture() override;

    // Stores the format and, for formats 0 to 9, 11 and 12, installs its default swizzle.
    void setFormat(TextureFormat format);
    // The texture must be bound. Filters and wraps are sent only when changed; swizzle (uncompressed
    // formats) and compare mode are sent every time.
    void applySamplerState(const SamplerState& state);
    // Binds, generates the 2-D mip chain, unbinds.
    void generateMipmaps();
    void bind() const;
    void unbind() const;
    // How many times a texture was bound outside the device so far (uploads, sampler changes): the
    // device forgets what its texture units hold whenever the count moved since it last looked.
    static uint32_t bindsOutsideDevice();
    GLenum target() const { return textureTarget(kind); }

    SamplerState sampler;
    const TextureKind kind;
    TextureFormat format = TextureFormat::None;
    GLuint name = 0;

protected:
    // Names, binds and applies the creation sampler state; the caller allocates and unbinds.
    void beginCreate(TextureFormat newFormat, const SamplerState& state);
};

class Texture1D : public Texture {
public:
    Texture1D() : Texture(TextureKind::Texture1D) {}
    bool create(int32_t width, TextureFormat format);
    // Level 0 from the format's pixel layout; the texture must be bound.
    void upload(const void* pixels);

    int32_t width = 0;
};

class Texture2D : public Texture {
public:
    Texture2D() : Texture(TextureKind::Texture2D) {}
    // Depth formats 4 to 7 switch depth comparison on; compressed formats get no allocation.
    bool create(int32_t width, int32_t height, TextureFormat format);
    // Level 0; the texture must be bound.
    void upload(const void* pixels);
    // levelCount levels stored one after another (0 means 1); the texture must be bound. The data must
    // hold compressedDataSize(levelCount) bytes.
    void uploadCompressed(int32_t levelCount, const uint8_t* data);
    int64_t compressedDataSize(int32_t levelCount) const;

    int32_t width = 0;
    int32_t height = 0;
};

class Texture3D : public Texture {
public:
    Texture3D() : Texture(TextureKind::Texture3D) {}
    bool create(int32_t width, int32_t height, int32_t depth, TextureFormat format);
    // All slices in one piece; the texture must be bound.
    void upload(const void* pixels);

    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
};

// Faces have two orders. Attachment layer and allocation: +X, +Y, +Z, -X, -Y, -Z. Compressed upload
// and face mask (as stored in DDS files): +X, -X, +Y, -Y, +Z, -Z.
class TextureCube : public Texture {
public:
    TextureCube() : Texture(TextureKind::Cube) {}
    bool create(int32_t width, int32_t height, TextureFormat format);
    // Bit f of faceMask tells whether face f (DDS order) is in data; present faces hold their whole
    // mip chain one after another, absent faces get empty RGBA levels. The texture must be bound.
    void uploadCompressed(int32_t faceMask, int32_t levelCount, const uint8_t* data);
    // Level 0 of one face (DDS order: +X, -X, +Y, -Y, +Z, -Z) from tightly packed rows of the cube's
    // size and uncompressed format. The texture must be bound.
    void uploadFace(int32_t face, const void* pixels);

    // Face target of an attachment layer (+X, +Y, +Z, -X, -Y, -Z).
    static GLenum attachmentFaceTarget(int32_t layer);
    // Face target of a DDS face index (+X, -X, +Y, -Y, +Z, -Z).
    static GLenum storedFaceTarget(int32_t face);

    int32_t width = 0;
    int32_t height = 0;
};

class TextureBuffer : public Texture {
public:
    TextureBuffer() : Texture(TextureKind::Buffer) {}
    // Exposes the buffer's storage as RGBA32F texels and holds the buffer.
    bool create(const Ref<BufferObject>& storage);
    // A texture over a new static buffer holding bytes of data (a whole number of RGBA32F texels).
    static Ref<TextureBuffer> fromData(const void* data, size_t bytes);

    Ref<BufferObject> buffer;
};

}  // namespace greyfern
