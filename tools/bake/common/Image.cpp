/*
 * Filters floating-point RGBA pictures and writes them as 8-bit PNG or JPEG files. Both writers
 * make the parent folder, then send the picture row by row through packRow, which picks the
 * channels and turns them into bytes with toByte. Colours may therefore leave the range 0 to 1
 * while a picture is being painted, as they are clamped only on writing.
 */
#include "common/Image.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include <jpeglib.h>
#include <png.h>

namespace selvara::bake {

Colour lerp(const Colour& a, const Colour& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// Scaling leaves alpha alone, and the sum below keeps the alpha of its left operand, so the order
// of the operands matters there.
Colour operator*(const Colour& c, float s) { return {c.r * s, c.g * s, c.b * s, c.a}; }
Colour operator+(const Colour& a, const Colour& b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a}; }

Image::Image(int width, int height, Colour fill)
    : w(width), h(height), pixels(static_cast<size_t>(width) * height, fill) {}

const Colour& Image::wrapped(int x, int y) const {
    x %= w;
    y %= h;
    // The remainder keeps the sign of the coordinate: -1 in a picture 8 wide stays -1 and becomes
    // 7 here. The picture must not be empty, since the remainder by zero is undefined.
    if (x < 0) x += w;
    if (y < 0) y += h;
    return at(x, y);
}

Colour Image::sample(float x, float y) const {
    // Pixel centres lie at half coordinates, so (0.5, 0.5) returns pixel (0, 0) unmixed, while (0,
    // 0) averages the four corner pixels through the wrap.
    x -= 0.5f;
    y -= 0.5f;
    // A plain cast would round -0.5 up to 0 and make the weight negative; floor gives -1 and a
    // weight of 0.5.
    float fx = std::floor(x), fy = std::floor(y);
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = x - fx, ty = y - fy;
    Colour top = lerp(wrapped(ix, iy), wrapped(ix + 1, iy), tx);
    Colour bottom = lerp(wrapped(ix, iy + 1), wrapped(ix + 1, iy + 1), tx);
    return lerp(top, bottom, ty);
}

void Image::blend(int x, int y, const Colour& c, float coverage) {
    // Shapes may be painted past the border, as pixels outside the picture are ignored.
    if (x < 0 || y < 0 || x >= w || y >= h || coverage <= 0.0f) return;
    Colour& p = at(x, y);
    p = lerp(p, c, coverage > 1.0f ? 1.0f : coverage);
}

Image normalMapFromHeight(const Image& height, float strength) {
    Image out(height.width(), height.height());
    for (int y = 0; y < height.height(); ++y) {
        for (int x = 0; x < height.width(); ++x) {
            float dx = height.wrapped(x + 1, y).r - height.wrapped(x - 1, y).r;
            // Picture rows run downwards while the texture's v runs upwards.
            float dy = height.wrapped(x, y - 1).r - height.wrapped(x, y + 1).r;
            // The normal leans away from the rising side. With strength 2, dx 0.5 and dy 0 it is
            // (-1, 0, 1), stored as about (0.146, 0.5, 0.854); flat ground gives (0.5, 0.5, 1).
            float nx = -dx * strength, ny = -dy * strength, nz = 1.0f;
            float len = std::sqrt(nx * nx + ny * ny + nz * nz);
            out.at(x, y) = {nx / len * 0.5f + 0.5f, ny / len * 0.5f + 0.5f, nz / len * 0.5f + 0.5f, 1.0f};
        }
    }
    return out;
}

Image resized(const Image& source, int width, int height) {
    Image out(width, height);
    float sx = static_cast<float>(source.width()) / width, sy = static_cast<float>(source.height()) / height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Each target pixel averages a whole-pixel box. Going from 10 to 4 columns the boxes
            // are 0-1, 2-4, 5-6 and 7-9, so no column is lost or counted twice. When enlarging,
            // the lower limit of one pixel makes source pixels repeat.
            int x0 = static_cast<int>(x * sx), x1 = std::max(x0 + 1, static_cast<int>((x + 1) * sx));
            int y0 = static_cast<int>(y * sy), y1 = std::max(y0 + 1, static_cast<int>((y + 1) * sy));
            Colour sum{0, 0, 0, 0};
            int n = 0;
            for (int yy = y0; yy < y1 && yy < source.height(); ++yy)
                for (int xx = x0; xx < x1 && xx < source.width(); ++xx) {
                    const Colour& c = source.at(xx, yy);
                    sum.r += c.r; sum.g += c.g; sum.b += c.b; sum.a += c.a;
                    ++n;
                }
            // With no source pixel in the box, as for an empty source, the pixel keeps the default
            // opaque black.
            if (n) out.at(x, y) = {sum.r / n, sum.g / n, sum.b / n, sum.a / n};
        }
    }
    return out;
}

unsigned char toByte(float v) {
    float s = std::round(v * 255.0f);
    // The clamp must come before the cast, because converting an out-of-range float to a byte is
    // undefined. A value of 0.5 gives 127.5, which rounds to 128.
    return static_cast<unsigned char>(s < 0.0f ? 0.0f : (s > 255.0f ? 255.0f : s));
}

namespace {
void ensureParent(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
}

std::vector<unsigned char> packRow(const Image& image, int y, int channels) {
    std::vector<unsigned char> row(static_cast<size_t>(image.width()) * channels);
    for (int x = 0; x < image.width(); ++x) {
        const Colour& c = image.at(x, y);
        unsigned char* p = &row[static_cast<size_t>(x) * channels];
        // The weights add up to 1, so white stays at full value and a grey pixel keeps its level.
        float grey = c.r * 0.299f + c.g * 0.587f + c.b * 0.114f;
        switch (channels) {
        case 1: p[0] = toByte(grey); break;
        case 2: p[0] = toByte(grey); p[1] = toByte(c.a); break;
        case 3: p[0] = toByte(c.r); p[1] = toByte(c.g); p[2] = toByte(c.b); break;
        default: p[0] = toByte(c.r); p[1] = toByte(c.g); p[2] = toByte(c.b); p[3] = toByte(c.a); break;
        }
    }
    return row;
}
}  // namespace

bool writePng(const std::string& path, const Image& image, int channels) {
    ensureParent(path);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "selvara-bake: cannot write %s\n", path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // info is null if either create call failed, so the test ends before png_jmpbuf touches a null
    // png. Later libpng errors jump back to this point and take the same clean-up path.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::fprintf(stderr, "selvara-bake: cannot encode %s\n", path.c_str());
        return false;
    }
    static const int ColourTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                       PNG_COLOR_TYPE_RGBA};
    png_init_io(png, file);
    png_set_compression_level(png, 6);
    // channels indexes the colour type table and must be 1 to 4.
    png_set_IHDR(png, info, image.width(), image.height(), 8, ColourTypes[channels - 1], PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height(); ++y) {
        std::vector<unsigned char> row = packRow(image, y, channels);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the last buffered bytes, so a write that fails only then still gives false.
    return std::fclose(file) == 0;
}

bool writeJpeg(const std::string& path, const Image& image, bool grey, int quality) {
    ensureParent(path);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "selvara-bake: cannot write %s\n", path.c_str());
        return false;
    }
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // The error manager has to be in place before jpeg_create_compress, which can already report
    // errors through it.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(image.width());
    cinfo.image_height = static_cast<JDIMENSION>(image.height());
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; the quality comes after
    // because the defaults set one of their own.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    for (int y = 0; y < image.height(); ++y) {
        std::vector<unsigned char> row = packRow(image, y, grey ? 1 : 3);
        JSAMPROW rowPointer = row.data();
        jpeg_write_scanlines(&cinfo, &rowPointer, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(file) == 0;
}

bool writeImage(const std::string& path, const Image& image, bool alpha) {
    // The match is case-sensitive and needs a name before the extension. Any other path is written
    // as a colour JPEG, and alpha is then ignored.
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0) return writePng(path, image, alpha ? 4 : 3);
    return writeJpeg(path, image);
}

}  // namespace selvara::bake
