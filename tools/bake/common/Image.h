#pragma once
// A floating-point RGBA picture the texture recipes paint into, and the writers that turn it into
// files. Rows are stored top to bottom, as the picture is seen; the writers keep that order (image files
// store the top row first) and the project's loaders turn them bottom-up for OpenGL. Writers use fixed
// settings and no time stamps, so the same picture always gives the same bytes.
#include <string>
#include <vector>

namespace selvara::bake {

struct Colour {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
};
Colour lerp(const Colour& a, const Colour& b, float t);
Colour operator*(const Colour& c, float s);
Colour operator+(const Colour& a, const Colour& b);

class Image {
public:
    Image() = default;
    Image(int width, int height, Colour fill = {});

    int width() const { return w; }
    int height() const { return h; }
    Colour& at(int x, int y) { return pixels[static_cast<size_t>(y) * w + x]; }
    const Colour& at(int x, int y) const { return pixels[static_cast<size_t>(y) * w + x]; }
    // Wrapping fetch, for filters over tiling pictures.
    const Colour& wrapped(int x, int y) const;
    // Bilinear sample at pixel coordinates, wrapping at the borders.
    Colour sample(float x, float y) const;
    // Blend a colour in with the given coverage (0 leaves the pixel, 1 replaces it).
    void blend(int x, int y, const Colour& c, float coverage);

    // Fills every pixel from a function of the normalised coordinates u, v in [0, 1).
    template <typename F>
    void fill(F&& f) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) at(x, y) = f((x + 0.5f) / w, (y + 0.5f) / h);
    }

private:
    int w = 0, h = 0;
    std::vector<Colour> pixels;
};

// A tangent-space normal map from the red channel taken as height; wraps at the borders so a tiling
// height field gives a tiling normal map. Height grows towards the viewer; x right, y up the picture.
Image normalMapFromHeight(const Image& height, float strength);
// A picture scaled to the given size by box filtering (for previews and the dialog bitmap).
Image resized(const Image& source, int width, int height);

// channels: 1 grey, 2 grey+alpha, 3 RGB, 4 RGBA.
bool writePng(const std::string& path, const Image& image, int channels);
// Quality is fixed so that the files do not change between bakes. grey writes a one-channel file.
bool writeJpeg(const std::string& path, const Image& image, bool grey = false, int quality = 92);
// Writes by extension: ".png" (RGB, or RGBA when alpha is set) or ".jpg".
bool writeImage(const std::string& path, const Image& image, bool alpha);

// 8-bit value of a channel, rounded and clamped.
unsigned char toByte(float v);

}  // namespace selvara::bake
