/*
 * Walks a string of letters once, turns its moves into pairs of left and right edge points, and
 * writes the pairs as a textured triangle strip. build sizes and maps the buffer and generate does
 * the walk; corner, curve and extend work on a short queue that addPair feeds and writePair
 * drains. pending is the index of the newest queued pair, -1 when there is none. This working
 * state lives in members that generate resets at its start, so one Road can be generated
 * repeatedly, but not by two threads at once.
 */
#include "effects/Road.h"

#include <cmath>
#include <numbers>

#include "engine/core/Assert.h"

namespace selvara {

namespace {

bool isStep(char c) { return c == 'u' || c == 'd' || c == 'l' || c == 'r'; }

float distance(float ax, float ay, float bx, float by) { return std::hypot(ax - bx, ay - by); }

// Intersection of the line through a0, a1 with the line through b0, b1. False for parallel or
// degenerate lines, which have no single intersection.
bool intersect(float a0x, float a0y, float a1x, float a1y, float b0x, float b0y, float b1x, float b1y,
               float& x, float& y) {
    double dax = double(a1x) - a0x, day = double(a1y) - a0y;
    double dbx = double(b1x) - b0x, dby = double(b1y) - b0y;
    double denominator = dax * dby - day * dbx;
    double scale = std::hypot(dax, day) * std::hypot(dbx, dby);
    // The denominator is the product of both lengths and the sine of the angle between the lines,
    // so dividing out scale makes this a limit on the angle, whatever the size of the road. The
    // negated comparison also refuses zero-length lines (0 > 0) and NaN.
    if (!(std::fabs(denominator) > 1e-9 * scale)) return false;
    double s = ((double(b0x) - a0x) * dby - (double(b0y) - a0y) * dbx) / denominator;
    x = static_cast<float>(a0x + s * dax);
    y = static_cast<float>(a0y + s * day);
    return true;
}

}  // namespace

// The letters after C or c are counted as steps too, so the budget can exceed what is written:
// "Cur" reserves 8 vertices and writes 4, while "urr" reserves and writes 8. The initial 2 are the
// start pair; m only moves a pair and costs nothing.
uint32_t Road::vertexBudget() const {
    uint32_t budget = 2;
    for (char c : directions) {
        if (c == 'C' || isStep(c)) budget += 2;
        else if (c == 'c') budget += 16;
    }
    return budget;
}

// Unit vector to the right of the heading: a step up gives (1, 0), a step right gives (0, -1).
Road::Point Road::side(const Point& from, const Point& to) const {
    float length = distance(from.x, from.y, to.x, to.y);
    // A step that does not move keeps the side it had.
    if (!(length > 0.0f)) return previousSide;
    return {(to.y - from.y) / length, (from.x - to.x) / length};
}

// Flips a side that points against the previous one, so that the edges do not swap when the path
// reverses: after u the side is (1, 0), d alone would give (-1, 0), and the result is (1, 0)
// again.
Road::Point Road::oriented(const Point& s) const {
    if (s.x * previousSide.x + s.y * previousSide.y < 0.0f) return {-s.x, -s.y};
    return s;
}

// Reads currentSide and v as they stand, so callers set both first.
void Road::addPair(const Point& p) {
    EdgePair pair;
    pair.left = {p.x - halfWidth * currentSide.x, p.y - halfWidth * currentSide.y};
    pair.right = {p.x + halfWidth * currentSide.x, p.y + halfWidth * currentSide.y};
    pair.vLeft = pair.vRight = v;
    // With three pairs queued the oldest is final: corner reads only the two newest and extend
    // moves only the newest.
    if (pending == 2) {
        writePair(queue[0]);
        queue[0] = queue[1];
        queue[1] = queue[2];
        queue[2] = pair;
    } else {
        queue[++pending] = pair;
    }
}

void Road::writePair(const EdgePair& pair) {
    GF_ASSERT(written + 2 <= allocated);
    // The path's y becomes the mesh's z. Left before right in each pair gives the strip its zigzag
    // order.
    cursor[0] = {{pair.left.x, 0.0f, pair.left.y}, {0.0f, -1.0f, 0.0f}, 0.0f, pair.vLeft};
    cursor[1] = {{pair.right.x, 0.0f, pair.right.y}, {0.0f, -1.0f, 0.0f}, 1.0f, pair.vRight};
    cursor += 2;
    written += 2;
}

// Starts a segment in another direction. With step 1 and halfWidth 0.25, the r of "ur" moves the
// pair at (0, 1) from left (-0.25, 1), right (0.25, 1) to left (-0.25, 1.25), right (0.25, 0.75).
void Road::corner(const Point& from, const Point& to) {
    currentSide = oriented(side(from, to));
    // A lone start pair has no earlier segment to meet, so it stays square to the new one.
    if (pending >= 1) {
        // Mitre: move the corner pair to where the previous segment's edges meet the new ones.
        const EdgePair& before = queue[pending - 1];
        // Both references point into the queue, so the mitre has to be finished before addPair
        // shifts it.
        EdgePair& corner = queue[pending];
        float hx = halfWidth * currentSide.x, hy = halfWidth * currentSide.y;
        float x, y;
        if (intersect(before.left.x, before.left.y, corner.left.x, corner.left.y, from.x - hx, from.y - hy,
                      to.x - hx, to.y - hy, x, y)) {
            // v follows the change in edge length, which keeps the texture from stretching at the
            // corner: for "ur" above, vLeft grows from 1 to 1.25 and vRight shrinks to 0.75.
            corner.vLeft += distance(before.left.x, before.left.y, x, y) -
                            distance(before.left.x, before.left.y, corner.left.x, corner.left.y);
            corner.left = {x, y};
        }
        if (intersect(before.right.x, before.right.y, corner.right.x, corner.right.y, from.x + hx, from.y + hy,
                      to.x + hx, to.y + hy, x, y)) {
            corner.vRight += distance(before.right.x, before.right.y, x, y) -
                             distance(before.right.x, before.right.y, corner.right.x, corner.right.y);
            corner.right = {x, y};
        }
    }
    v += step;
    addPair(to);
    previousSide = currentSide;
}

// Lengthens the last segment without new vertices: "um" with step 1 leaves two pairs, the second
// at (0, 2) with v = 2. The running v advances as well, so the next pair continues from there.
void Road::extend(const Point& delta) {
    if (pending < 0) return;
    v += step;
    EdgePair& last = queue[pending];
    last.left.x += delta.x;
    last.left.y += delta.y;
    last.right.x += delta.x;
    last.right.y += delta.y;
    last.vLeft += step;
    last.vRight += step;
}

// Refuses an unsupported letter pair before it changes any state, which is why generate only has
// to take back the start pair.
bool Road::curve(const Point& from, const Point& to, char a, char b) {
    constexpr float pi = std::numbers::pi_v<float>;
    constexpr float angleStep = pi / 14.0f;
    // The first letter horizontal: the centre lies beside the start; vertical: beside the end.
    bool centreBesideStart = a == 'r' || a == 'l';
    float start, delta;
    switch ((a << 8) | b) {
        case ('r' << 8) | 'u': start = 1.5f * pi; delta = angleStep; break;
        case ('l' << 8) | 'u': start = 1.5f * pi; delta = -angleStep; break;
        case ('r' << 8) | 'd': start = 0.5f * pi; delta = -angleStep; break;
        case ('l' << 8) | 'd': start = 0.5f * pi; delta = angleStep; break;
        case ('u' << 8) | 'r': start = pi; delta = -angleStep; break;
        case ('u' << 8) | 'l': start = 0.0f; delta = angleStep; break;
        case ('d' << 8) | 'r': start = pi; delta = angleStep; break;
        case ('d' << 8) | 'l': start = 0.0f; delta = -angleStep; break;
        default: return false;
    }
    // For "ru" from (0, 0) to (1, 1) with step 1 the centre is (0, 1), and the angle runs from 1.5
    // pi at the start point to 2 pi at the end point.
    Point centre = centreBesideStart ? Point{from.x, to.y} : Point{to.x, from.y};
    Point base = centreBesideStart ? oriented(side(centre, from)) : previousSide;
    float radius = step;
    // Eight pairs make seven intervals of pi / 14, a quarter turn with both ends included. Their v
    // runs from the current value to one step more.
    for (int k = 0; k < 8; ++k) {
        float theta = start + static_cast<float>(k) * delta;
        float c = std::cos(theta), s = std::sin(theta);
        currentSide = {c * base.x - s * base.y, s * base.x + c * base.y};
        addPair({centre.x + radius * c, centre.y + radius * s});
        previousSide = currentSide;
        v += step / 7.0f;
    }
    return true;
}

uint32_t Road::generate(GeneratedVertex* out, uint32_t capacity) {
    allocated = capacity;
    written = 0;
    cursor = out;
    pending = -1;
    for (EdgePair& pair : queue) pair = EdgePair{{}, {}, 0.0f, 0.0f};
    v = 0.0f;
    previousSide = currentSide = {};

    const std::string& text = directions;
    const size_t length = text.size();
    auto moved = [this](Point p, char letter) {
        switch (letter) {
            case 'u': p.y += step; break;
            case 'd': p.y -= step; break;
            case 'l': p.x -= step; break;
            case 'r': p.x += step; break;
            default: break;
        }
        return p;
    };
    // The start pair needs a direction, so it waits for the first letter that moves.
    auto begin = [&](const Point& p, const Point& towards, bool& first) {
        if (!first) return;
        currentSide = side(p, towards);
        previousSide = currentSide;
        addPair(p);
        first = false;
    };

    Point p, lastStep;
    // Beginning with the first letter sends a leading step down the straight branch, as there is
    // no corner yet.
    char remembered = length > 0 ? text[0] : '\0';
    bool first = true;
    for (size_t i = 0; i < length; ++i) {
        char letter = text[i];
        if (isStep(letter)) {
            Point q = moved(p, letter);
            begin(p, q, first);
            if (letter == remembered) {
                v += step;
                currentSide = oriented(side(p, q));
                addPair(q);
                previousSide = currentSide;
            } else {
                corner(p, q);
            }
            lastStep = {q.x - p.x, q.y - p.y};
            p = q;
            remembered = letter;
        } else if ((letter == 'C' || letter == 'c') && i + 2 < length) {
            // Both letters must be present: in "uCr" the C is skipped and the r is then read as an
            // ordinary step.
            char a = text[i + 1], b = text[i + 2];
            Point q = moved(moved(p, a), b);
            bool moves = q.x != p.x || q.y != p.y;
            if (letter == 'C' && moves) {
                begin(p, q, first);
                // remembered is already 'C' at i = 0 when the text starts with C, so i > 2 keeps
                // text[i - 2] in range. "CurCur" ends with two pairs, the second stretched over
                // both diagonals.
                if (i > 2 && remembered == 'C' && text[i - 2] == a && text[i - 1] == b)
                    extend({q.x - p.x, q.y - p.y});
                else
                    corner(p, q);
            } else if (letter == 'c' && moves) {
                bool wasFirst = first;
                Point saved = previousSide;
                begin(p, moved(p, a), first);
                if (!curve(p, q, a, b)) {
                    // Unsupported letter pair: nothing of it may remain.
                    if (wasFirst) {
                        pending = -1;
                        first = true;
                        previousSide = currentSide = saved;
                    }
                    i += 2;
                    continue;
                }
            } else {
                i += 2;
                continue;
            }
            lastStep = {q.x - p.x, q.y - p.y};
            p = q;
            i += 2;
            remembered = letter;
        } else if (letter == 'm' && i > 0) {
            Point q = {p.x + lastStep.x, p.y + lastStep.y};
            extend(lastStep);
            p = q;
            remembered = 'm';
        }
    }
    // The newest pairs are still queued, since no later corner pushed them out.
    for (int32_t k = 0; k <= pending; ++k) writePair(queue[k]);
    pending = -1;
    cursor = nullptr;
    return written;
}

greyfern::Ref<greyfern::Mesh> Road::build() {
    uint32_t budget = vertexBudget();
    greyfern::Ref<greyfern::VertexBuffer> vertices =
        createGeneratedVertexBuffer(budget, greyfern::BufferUsage::StaticDraw);
    auto* data = static_cast<GeneratedVertex*>(vertices->map());
    if (!data) return {};
    uint32_t count = generate(data, budget);
    vertices->unmap();

    greyfern::Ref<greyfern::Mesh> mesh(new greyfern::Mesh());
    mesh->setVertexBuffer(vertices);
    // An empty path writes nothing; without this case the highest vertex index would be -1.
    int32_t last = count > 0 ? int32_t(count) - 1 : 0;
    mesh->setRanges({greyfern::MeshRange{0, 0, int32_t(count), 0, last, GL_TRIANGLE_STRIP}});
    return mesh;
}

}  // namespace selvara
