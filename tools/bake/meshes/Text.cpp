#include "common/StrokeFont.h"
#include "meshes/Meshes.h"
#include "meshes/TextWords.h"
#include "textures/Textures.h"

namespace selvara::bake {

// Each word is a row of quads in the xy plane, one per letter, centred on the origin with the baseline
// on y = 0 and a cap height of 1. A quad covers its letter's whole atlas cell (the glyph plus the glow
// around it). The back of the word is a second face laid out mirrored (letters in reverse order across
// x, each glyph flipped), so a word seen from behind still reads left to right.
MeshBuilder buildText() {
    MeshBuilder b;
    const float unit = 1.0f / GlyphHeight;
    const float cellUnits = 8.0f;  // an atlas cell spans 8 grid units: 2 left of the glyph, 1 below
    const float cellUV = 1.0f / FontCellsPerRow;
    for (const char* word : TextWords) {
        b.beginRange();
        std::string text(word);
        float width = ((text.size() - 1) * GlyphAdvance + GlyphWidth) * unit;
        for (size_t i = 0; i < text.size(); ++i) {
            int index = glyphIndex(text[i]);
            if (index < 0 || glyphStrokes(text[i]).empty()) continue;
            float x0 = -width * 0.5f + (i * GlyphAdvance - 2.0f) * unit, y0 = -1.0f * unit;
            float size = cellUnits * unit;
            float u0 = (index % FontCellsPerRow) * cellUV;
            float v1 = 1.0f - (index / FontCellsPerRow) * cellUV, v0 = v1 - cellUV;
            for (int side = 0; side < 2; ++side) {
                Vector3 n(0, 0, side ? -1.0f : 1.0f);
                float z = side ? -0.001f : 0.001f;
                // Seen from behind, the viewer's left is +x: the back face runs from -x0 towards -x.
                float left = side ? -x0 : x0, right = side ? -x0 - size : x0 + size;
                uint32_t a = b.addVertex({left, y0, z}, n, u0, v0);
                uint32_t c = b.addVertex({right, y0, z}, n, u0 + cellUV, v0);
                uint32_t d = b.addVertex({right, y0 + size, z}, n, u0 + cellUV, v1);
                uint32_t e = b.addVertex({left, y0 + size, z}, n, u0, v1);
                b.addQuad(a, c, d, e);
            }
        }
        b.endRange();
    }
    return b;
}

}  // namespace selvara::bake
