/*
 * Renders every designed mesh into a 2 × 2 sheet of views with a small software rasteriser and
 * saves one PNG per mesh. writeMeshPreviews() picks out the two textures it needs, spreads the
 * ranges of certain meshes apart with exploded(), then calls drawView() four times on the same
 * image. Each call has its own depth buffer and its own square of the image, so the views do not
 * affect one another.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "common/Image.h"
#include "meshes/Meshes.h"
#include "preview/ContactSheet.h"
#include "textures/Textures.h"

namespace selvara::bake {

namespace {
// Draws a mesh with a z-buffer and a head light into one view of the picture, fitting its bounds.
// Ranges are tinted by their index so the parts of a mesh can be told apart.
void drawView(Image& image, int ox, int oy, int size, const MeshBuilder& mesh, float yaw, float pitch,
              const Image* texture = nullptr) {
    const auto& vertices = mesh.vertexList();
    Vector3 lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
    for (const MeshVertex& v : vertices)
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], v.position[a]);
            hi[a] = std::max(hi[a], v.position[a]);
        }
    Vector3 centre = (lo + hi) * 0.5f;
    // Half the diagonal of the bounds holds every vertex at any rotation, so all views fit at the
    // same scale. The small addend keeps the division for the scale finite when the mesh is a
    // single point.
    float radius = (hi - lo).length() * 0.5f + 1e-6f;
    float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    // Turns about y by yaw, then about x by pitch. The viewer looks from +z, so larger z is
    // nearer; a yaw of 90 degrees shows the +x side, and a positive pitch tips the top towards the
    // viewer, giving a view from above.
    auto view = [&](const Vector3& p) {
        Vector3 d = p - centre;
        float x = cy * d.x - sy * d.z, z = sy * d.x + cy * d.z;
        float y = cp * d.y - sp * z;
        z = sp * d.y + cp * z;
        return Vector3(x, y, z);
    };
    // Starts infinitely far away, because larger z is nearer here.
    std::vector<float> depth(static_cast<size_t>(size) * size, -std::numeric_limits<float>::infinity());
    // At size 320 the radius becomes 153.6 pixels around the middle at 160, which leaves a margin
    // of 6.4 pixels.
    float scale = size * 0.48f / radius;
    Vector3 light = Vector3(0.4f, 0.6f, 1.0f).normalized();
    const auto& indices = mesh.indexList();
    const auto& ranges = mesh.rangeList();
    for (size_t r = 0; r < ranges.size(); ++r) {
        // Steps of the golden ratio's fraction keep neighbouring ranges apart in hue: 0, 0.618,
        // 0.236, 0.854 and so on.
        float hue = static_cast<float>(r) * 0.618034f;
        hue -= std::floor(hue);
        Colour tint{0.6f + 0.4f * std::cos(6.283f * hue), 0.6f + 0.4f * std::cos(6.283f * (hue - 0.33f)),
                    0.6f + 0.4f * std::cos(6.283f * (hue - 0.67f)), 1.0f};
        if (ranges.size() == 1) tint = {0.85f, 0.85f, 0.9f, 1.0f};
        // The bound on t + 2 leaves out an incomplete triangle at the end of a range.
        for (int t = ranges[r].firstIndex; t + 2 < ranges[r].firstIndex + ranges[r].indexCount; t += 3) {
            Vector3 p[3];
            const MeshVertex* mv[3] = {&vertices[indices[t]], &vertices[indices[t + 1]], &vertices[indices[t + 2]]};
            for (int k = 0; k < 3; ++k) {
                p[k] = view(vertices[indices[t + k]].position);
                p[k].x = p[k].x * scale + size * 0.5f;
                p[k].y = size * 0.5f - p[k].y * scale;
            }
            // Counter-clockwise in view space is facing the viewer; the y flip of the picture reverses it.
            float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
            // Zero is rejected along with back faces, since the weights below divide by the area.
            // A front-facing triangle (0,0), (1,0), (0,1) has its last corner at (0,-1) after the
            // flip, so its area is -1.
            if (area >= 0.0f) continue;
            // view() also moves the point by the centre; taking the difference of two points
            // cancels that and leaves only the rotated normal. The first corner's normal shades
            // the whole triangle.
            Vector3 n = view(vertices[indices[t]].position + vertices[indices[t]].normal) - view(vertices[indices[t]].position);
            float shade = 0.15f + 0.85f * std::max(0.0f, n.normalized().dot(light));
            // The pixel box is clamped to this view's own square, before ox and oy are added, so
            // nothing spills into the neighbouring views.
            int x0 = std::max(0, static_cast<int>(std::min({p[0].x, p[1].x, p[2].x})));
            int x1 = std::min(size - 1, static_cast<int>(std::max({p[0].x, p[1].x, p[2].x})));
            int y0 = std::max(0, static_cast<int>(std::min({p[0].y, p[1].y, p[2].y})));
            int y1 = std::min(size - 1, static_cast<int>(std::max({p[0].y, p[1].y, p[2].y})));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    float px = x + 0.5f, py = y + 0.5f;
                    // Both the sub-areas and the area are negative for an inside point, so the
                    // weights come out positive and sum to 1. They are taken at the pixel's
                    // centre.
                    float w0 = ((p[1].x - px) * (p[2].y - py) - (p[2].x - px) * (p[1].y - py)) / area;
                    float w1 = ((p[2].x - px) * (p[0].y - py) - (p[0].x - px) * (p[2].y - py)) / area;
                    float w2 = 1.0f - w0 - w1;
                    if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                    float z = w0 * p[0].z + w1 * p[1].z + w2 * p[2].z;
                    float& d = depth[static_cast<size_t>(y) * size + x];
                    // On equal depth the earlier triangle stays, which also settles pixels on an
                    // edge shared by two triangles.
                    if (z <= d) continue;
                    Colour c = tint;
                    if (texture) {
                        float u = w0 * mv[0]->u + w1 * mv[1]->u + w2 * mv[2]->u;
                        float v = w0 * mv[0]->v + w1 * mv[1]->v + w2 * mv[2]->v;
                        // v counts upwards and picture rows count downwards, so v = 1 is the top
                        // row.
                        c = texture->sample(u * texture->width(), (1.0f - v) * texture->height());
                        if (c.a < 0.25f) continue;
                    }
                    // Depth is stored only after the alpha test, so the clear parts of a letter do
                    // not hide what lies behind them.
                    d = z;
                    image.at(ox + x, oy + y) = Colour{c.r * shade, c.g * shade, c.b * shade, 1.0f};
                }
        }
    }
}
// A copy of the mesh with its ranges laid out side by side on a grid, for meshes whose parts share
// one place (the pin shapes, the words, the title blocks).
MeshBuilder exploded(const MeshBuilder& mesh) {
    MeshBuilder out = mesh;
    const auto& ranges = mesh.rangeList();
    int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(ranges.size()))));
    float cell = 0.0f;
    for (const MeshRangeRecord& r : ranges)
        for (int i = r.minVertex; i <= r.maxVertex; ++i) {
            const Vector3& p = mesh.vertexList()[i].position;
            cell = std::max(cell, std::max(std::fabs(p.x), std::max(std::fabs(p.y), std::fabs(p.z))));
        }
    // If the largest coordinate is 1, every part lies within ±1 and cells are 2.2 apart, which
    // leaves a gap of at least 0.2.
    cell *= 2.2f;
    for (size_t k = 0; k < ranges.size(); ++k) {
        // Cells fill left to right and then downwards: of seven ranges in three columns, range 5
        // goes to column 2, row 1. The row is converted to float before the minus sign because k
        // is unsigned.
        Vector3 offset((k % columns) * cell, -static_cast<float>(k / columns) * cell, 0.0f);
        // Reads from the untouched mesh, so a vertex that lies in two ranges is not shifted twice;
        // the later range's offset holds.
        for (int i = ranges[k].minVertex; i <= ranges[k].maxVertex; ++i) out.vertexList()[i].position = mesh.vertexList()[i].position + offset;
    }
    return out;
}
}  // namespace

bool writeMeshPreviews(const std::string& directory) {
    const int size = 320;
    Image font, title;
    for (NamedImage& picture : designTextures()) {
        if (picture.name == "textures/vec_text.png") font = picture.image;
        if (picture.name == "textures/pselvara1.png") title = picture.image;
    }
    for (const NamedMesh& named : designMeshes()) {
        const std::string& n = named.name;
        // These are compared as full file names, so a renamed mesh falls back to the plain,
        // unseparated drawing.
        bool separate = n == "text-1.rmsh" || n == "pincushion_box-1.rmsh" || n == "pselvara1-1.rmsh" ||
                        n == "box-1.rmsh" || n == "hexagon-1.rmsh" || n == "virus-1.rmsh";
        MeshBuilder mesh = separate ? exploded(named.mesh) : named.mesh;
        const Image* texture = n == "text-1.rmsh" ? &font : (n == "pselvara1-1.rmsh" ? &title : nullptr);
        const NamedMesh m{n, mesh};
        Image image(size * 2, size * 2, Colour{0.08f, 0.08f, 0.1f, 1.0f});
        drawView(image, 0, 0, size, m.mesh, 0.0f, 0.0f, texture);              // front
        drawView(image, size, 0, size, m.mesh, 1.5708f, 0.0f, texture);        // side
        drawView(image, 0, size, size, m.mesh, 0.7f, 0.45f, texture);          // three-quarter, from above
        drawView(image, size, size, size, m.mesh, 3.3f, 1.2f, texture);        // from high behind
        std::string name = m.name.substr(0, m.name.find('.'));
        // The first failed write ends the run; pictures already written stay.
        if (!writePng(directory + "/" + name + ".png", image, 3)) return false;
    }
    return true;
}

}  // namespace selvara::bake
