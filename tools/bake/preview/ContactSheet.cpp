/*
 * Lays all designed textures out as labelled thumbnails on one sheet, or writes a single one at
 * full size. Both functions take their pictures from designTextures(). The sheet is always opaque,
 * whereas a single picture keeps its alpha channel if it is marked as having one.
 */
#include "preview/ContactSheet.h"

#include <cmath>
#include <cstdio>

#include "common/Lettering.h"
#include "textures/Textures.h"

namespace selvara::bake {

bool writeContactSheet(const std::string& path) {
    std::vector<NamedImage> pictures = designTextures();
    const int tile = 200, label = 18, columns = 8;
    // Rounds up so a part-filled last row gets its space: 17 pictures give (17 + 7) / 8 = 3 rows.
    int rows = static_cast<int>((pictures.size() + columns - 1) / columns);
    Image sheet(columns * tile, rows * (tile + label), Colour{0.1f, 0.1f, 0.1f, 1.0f});
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Image& source = pictures[i].image;
        int ox = static_cast<int>(i % columns) * tile, oy = static_cast<int>(i / columns) * (tile + label);
        float aspect = static_cast<float>(source.width()) / source.height();
        // Fits the picture into a 192-pixel square, width first: 400 × 100 becomes 192 × 48. For
        // 100 × 400 the height would be 768, so the branch below makes it 48 × 192.
        int w = tile - 8, h = static_cast<int>((tile - 8) / aspect);
        if (h > tile - 8) {
            h = tile - 8;
            w = static_cast<int>(h * aspect);
        }
        // A picture more than 192 times as wide as high would otherwise round to height 0.
        Image small = resized(source, w, std::max(h, 1));
        for (int y = 0; y < small.height(); ++y)
            for (int x = 0; x < small.width(); ++x) {
                Colour c = small.at(x, y);
                // Pictures with alpha are shown over a checker so the alpha can be judged.
                if (pictures[i].alpha) {
                    float checker = ((x / 8 + y / 8) & 1) ? 0.3f : 0.2f;
                    c = lerp(Colour{checker, checker, checker, 1}, Colour{c.r, c.g, c.b, 1}, c.a);
                }
                c.a = 1.0f;
                sheet.at(ox + 4 + x, oy + 4 + y) = c;
            }
        LetteringStyle style;
        style.unit = 1.6f;
        style.halfWidth = 0.6f;
        std::string name = pictures[i].name;
        size_t slash = name.find_last_of('/');
        if (slash != std::string::npos) name = name.substr(slash + 1);
        drawLettering(sheet, name, static_cast<float>(ox + 4), static_cast<float>(oy + tile + 13), style);
    }
    return writePng(path, sheet, 3);
}

bool writePicture(const std::string& name, const std::string& path) {
    // The name must match exactly, folder and extension included.
    for (const NamedImage& picture : designTextures())
        if (picture.name == name) return writePng(path, picture.image, picture.alpha ? 4 : 3);
    std::fprintf(stderr, "selvara-bake: no picture %s\n", name.c_str());
    return false;
}

}  // namespace selvara::bake
