/*
 * Turns the lettering written as text into polylines and measures distances to them. A character
 * is upper-cased and looked up in one string of supported characters, and its position there
 * selects the glyph parsed from the source string at the same position. The parsed glyphs are
 * built once, on first use, and shared from then on, so lookups hand out references instead of
 * copies. The distance query takes the strokes through the same lookup and keeps the smallest
 * distance over their segments.
 */
#include "common/StrokeFont.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>

namespace selvara::bake {

namespace {
// Polylines written as "x,y x,y ... | x,y ...", coordinates on the 4 × 6 grid.
const char* GlyphSource[] = {
    "0,0 0,4 2,6 4,4 4,0 | 0,2.5 4,2.5",                            // A
    "0,0 0,6 3,6 4,5 4,4 3,3 0,3 | 3,3 4,2 4,1 3,0 0,0",            // B
    "4,5 3,6 1,6 0,5 0,1 1,0 3,0 4,1",                              // C
    "0,0 0,6 2.5,6 4,4.5 4,1.5 2.5,0 0,0",                          // D
    "4,6 0,6 0,0 4,0 | 0,3 3,3",                                    // E
    "4,6 0,6 0,0 | 0,3 3,3",                                        // F
    "4,5 3,6 1,6 0,5 0,1 1,0 3,0 4,1 4,3 2.5,3",                    // G
    "0,0 0,6 | 4,0 4,6 | 0,3 4,3",                                  // H
    "1,6 3,6 | 2,6 2,0 | 1,0 3,0",                                  // I
    "4,6 4,1 3,0 1,0 0,1",                                          // J
    "0,0 0,6 | 4,6 0,2 | 1.3,3.3 4,0",                              // K
    "0,6 0,0 4,0",                                                  // L
    "0,0 0,6 2,3 4,6 4,0",                                          // M
    "0,0 0,6 4,0 4,6",                                              // N
    "1,0 0,1 0,5 1,6 3,6 4,5 4,1 3,0 1,0",                          // O
    "0,0 0,6 3,6 4,5 4,4 3,3 0,3",                                  // P
    "1,0 0,1 0,5 1,6 3,6 4,5 4,1 3,0 1,0 | 2.5,1.5 4,-0.5",         // Q
    "0,0 0,6 3,6 4,5 4,4 3,3 0,3 | 2,3 4,0",                        // R
    "4,5 3,6 1,6 0,5 0,4 1,3 3,3 4,2 4,1 3,0 1,0 0,1",              // S
    "0,6 4,6 | 2,6 2,0",                                            // T
    "0,6 0,1 1,0 3,0 4,1 4,6",                                      // U
    "0,6 2,0 4,6",                                                  // V
    "0,6 1,0 2,4 3,0 4,6",                                          // W
    "0,6 4,0 | 0,0 4,6",                                            // X
    "0,6 2,3 4,6 | 2,3 2,0",                                        // Y
    "0,6 4,6 0,0 4,0",                                              // Z
    "1,0 0,1 0,5 1,6 3,6 4,5 4,1 3,0 1,0 | 0.5,0.5 3.5,5.5",        // 0
    "1,5 2,6 2,0 | 1,0 3,0",                                        // 1
    "0,5 1,6 3,6 4,5 4,4 0,0 4,0",                                  // 2
    "0,5 1,6 3,6 4,5 4,4 3,3 1.5,3 | 3,3 4,2 4,1 3,0 1,0 0,1",      // 3
    "3,0 3,6 0,2 4,2",                                              // 4
    "4,6 0,6 0,3.5 3,3.5 4,2.5 4,1 3,0 0,0",                        // 5
    "4,5 3,6 1,6 0,5 0,1 1,0 3,0 4,1 4,2 3,3 0,3",                  // 6
    "0,6 4,6 1.5,0",                                                // 7
    "1,3 0,4 0,5 1,6 3,6 4,5 4,4 3,3 1,3 0,2 0,1 1,0 3,0 4,1 4,2 3,3",  // 8
    "4,3 1,3 0,4 0,5 1,6 3,6 4,5 4,1 3,0 1,0 0,1",                  // 9
    "",                                                             // space
    "1,3 3,3",                                                      // -
    "2,0 2,0.3",                                                    // .
    "2,6 2,2 | 2,0 2,0.3",                                          // !
    "0,5 1,6 3,6 4,5 4,4 2,3 2,2 | 2,0 2,0.3",                      // ?
    "2,6 2,4.5",                                                    // '
};
// The order must match GlyphSource entry for entry, 42 in each, because an index found here is
// used directly in the parsed table. A character added to one list needs its strokes at the same
// place in the other.
const char Characters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -.!?'";

// Starts with one open stroke; each bar opens another and each coordinate pair joins the last one.
// The text for A gives two strokes, of five points and two.
std::vector<Stroke> parse(const char* source) {
    std::vector<Stroke> strokes(1);
    const char* p = source;
    while (*p) {
        if (*p == '|') {
            strokes.emplace_back();
            ++p;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(*p))) {
            ++p;
            continue;
        }
        char* end = nullptr;
        float x = std::strtof(p, &end);
        // The comma must follow x directly, as this steps over one character without looking at
        // it. strtof uses the C locale's decimal mark, so x ends at the comma only while that mark
        // is a point.
        p = end + 1;  // the comma
        float y = std::strtof(p, &end);
        p = end;
        strokes.back().push_back({x, y});
    }
    // An empty source leaves the initial stroke without points; dropping it gives the space no
    // strokes at all.
    if (strokes.back().empty()) strokes.pop_back();
    return strokes;
}

// The static local is filled on the first call and never changed afterwards, so references into it
// stay valid while the program runs.
const std::vector<std::vector<Stroke>>& table() {
    static const std::vector<std::vector<Stroke>> glyphs = [] {
        std::vector<std::vector<Stroke>> t;
        for (const char* s : GlyphSource) t.push_back(parse(s));
        return t;
    }();
    return glyphs;
}

float segmentDistance(float px, float py, StrokePoint a, StrokePoint b) {
    float dx = b.x - a.x, dy = b.y - a.y;
    float l2 = dx * dx + dy * dy;
    // Position of the foot of the perpendicular along a to b, 0 at a and 1 at b. A segment of zero
    // length would divide by zero, so it counts as the point a.
    float t = l2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / l2 : 0.0f;
    // Clamping makes the ends round: for the segment 0,0 to 0,6 and the point 3,8, t is 48/36,
    // becomes 1, and the distance is measured to 0,6, about 3.61.
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    float ex = a.x + t * dx - px, ey = a.y + t * dy - py;
    return std::sqrt(ex * ex + ey * ey);
}
}  // namespace

const char* strokeFontCharacters() { return Characters; }

int glyphIndex(char c) {
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which a signed char can hold.
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const char* at = std::strchr(Characters, c);
    // strchr also finds the terminating zero, so a null character needs its own test to yield -1.
    return (c && at) ? static_cast<int>(at - Characters) : -1;
}

const std::vector<Stroke>& glyphStrokes(char c) {
    // Gives unknown characters something lasting to refer to, since the function returns a
    // reference.
    static const std::vector<Stroke> none;
    int i = glyphIndex(c);
    return i < 0 ? none : table()[i];
}

float glyphDistance(char c, float x, float y) {
    // This large value is also the result for a glyph without strokes, so a space reads as far
    // from any ink.
    float best = 1e9f;
    for (const Stroke& s : glyphStrokes(c)) {
        // A lone point forms no segment, so the loop below would skip it.
        if (s.size() == 1) best = std::min(best, std::hypot(x - s[0].x, y - s[0].y));
        for (size_t i = 0; i + 1 < s.size(); ++i) best = std::min(best, segmentDistance(x, y, s[i], s[i + 1]));
    }
    return best;
}

}  // namespace selvara::bake
