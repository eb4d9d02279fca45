#include "demo/parts/Hexagons.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <unordered_map>

#include "demo/SharedLists.h"
#include "demo/parts/PartHelpers.h"
#include "demo/parts/PartRandom.h"
#include "engine/core/Assert.h"
#include "engine/core/LoadReport.h"
#include "engine/resources/Registry.h"
#include "engine/scene/Model.h"
#include "engine/scene/SamplerSetBuilder.h"
#include "engine/scene/StateNodes.h"
#include "render/Uniforms.h"

using namespace greyfern;

namespace selvara {

namespace {

constexpr float Pi = 3.1415927f;
// The prism mesh's sides: outward normals (x, z) at 30 + 60 k degrees, each side this far from the axis.
constexpr float SideNormals[6][2] = {{0.8660254f, 0.5f}, {0.0f, 1.0f},   {-0.8660254f, 0.5f},
                                     {-0.8660254f, -0.5f}, {0.0f, -1.0f}, {0.8660254f, -0.5f}};
constexpr float Apothem = 0.8660254f;
// A side counts as turned away only when the eye lies this far (as a share of its distance) behind
// the side's plane, well beyond what rounding can move.
constexpr float FacingMargin = 1e-3f;
// The instanced prisms are a third as wide as the mesh along x.
constexpr float PrismScaleX = 0.33333334f;
// A speck's own slots after its size ("hexagons/particle" reads them as TANGENT.y and .z).
constexpr int32_t PhaseSlot = ParticleSlot::Tangent + 1;
constexpr int32_t BrightnessSlot = ParticleSlot::Tangent + 2;

void setPosition(ParticleRecord& record, float x, float y, float z) {
    record.values[ParticleSlot::Position] = x;
    record.values[ParticleSlot::Position + 1] = y;
    record.values[ParticleSlot::Position + 2] = z;
}

}  // namespace

Hexagons::Hexagons()
    : PartScene(PartId::Hexagons, HexagonsData::Layout), hexagonFile(partDataPath(HexagonField)) {}

Hexagons::~Hexagons() = default;

// Reads the count, measures the stream by seeking to its end, then takes count records in one
// read, so a file with more than minimumCount gives them all. The stream must be seekable and
// start at the count.
bool Hexagons::readHexagonRecords(std::istream& in, uint32_t minimumCount, std::vector<char>& records,
                                  std::string* problem) {
    records.clear();
    auto fail = [&](const std::string& what) {
        if (problem) *problem = what;
        records.clear();
        return false;
    };
    unsigned char countBytes[4];
    if (!in.read(reinterpret_cast<char*>(countBytes), 4)) return fail("ends inside its count");
    // Each byte is widened to uint32_t before its shift; as a plain int the top byte could be
    // shifted into the sign bit.
    const uint32_t count = uint32_t(countBytes[0]) | uint32_t(countBytes[1]) << 8 | uint32_t(countBytes[2]) << 16 |
                           uint32_t(countBytes[3]) << 24;
    // A zero count fails even when minimumCount is 0; the message then asks for 1.
    if (count == 0 || count < minimumCount)
        return fail("holds " + std::to_string(count) + " hexagons, fewer than the " +
                    std::to_string(std::max(minimumCount, 1u)) + " the part needs");

    // The count is checked against what the stream really holds before any storage is made for it.
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    in.seekg(4, std::ios::beg);
    // Computed in 64 bits, as a 32-bit count times 16 can pass 2^32. The field's 16384 records
    // take 262144 bytes, so the file needs at least 262148.
    const uint64_t bytes = uint64_t(count) * HexagonRecordSize;
    if (!in || end < 4 || uint64_t(end - 4) < bytes) return fail("ends before its " + std::to_string(count) + " hexagons");

    // Records are little-endian float32, the byte order of every machine the show runs on.
    records.resize(size_t(bytes));
    if (!in.read(records.data(), std::streamsize(bytes))) return fail("cannot be read to its end");
    return true;
}

Ref<TextureBuffer> Hexagons::readHexagonData(const std::string& path, uint32_t minimumCount,
                                             std::vector<char>* recordsOut) {
    auto fail = [&](const std::string& what) {
        LoadReport::problem(path, what);
        return nullptr;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("is missing or cannot be opened");
    std::vector<char> records;
    std::string problem;
    if (!readHexagonRecords(in, minimumCount, records, &problem)) return fail(problem);

    Ref<TextureBuffer> texture = TextureBuffer::fromData(records.data(), records.size());
    if (!texture) return fail("its hexagons cannot be stored");
    if (recordsOut) *recordsOut = std::move(records);
    return texture;
}

void Hexagons::prismBounds(std::span<const float> records, std::span<PrismBound> out) {
    GF_ASSERT(records.size() >= out.size() * 4);
    for (size_t i = 0; i < out.size(); ++i) {
        const float* record = &records[i * 4];
        // hexagons.vs: the mesh (corners at radius 1, y from 0 to 1) is lifted to a height between
        // 0.6 + 0.6 hill (at rest) and 2.4 more (at the crest), on the record's (x, z).
        const float rest = 0.6f + 0.6f * record[1];
        const float low = std::min({0.0f, rest, rest + 2.4f});
        const float high = std::max({0.0f, rest, rest + 2.4f});
        const float half = 0.5f * (high - low);
        out[i].centre = Vector3(record[0], low + half, record[2]);
        out[i].radius = std::sqrt(1.0f + half * half);
    }
}

void Hexagons::prismNeighbours(std::span<const float> records, std::span<SideNeighbours> out) {
    GF_ASSERT(records.size() >= out.size() * 4);
    // Centres of a close-packed field lie on the lattice of half the neighbours' x step (0.75) and
    // half their z step (0.8660254 / 2); each centre is found again by its lattice point.
    constexpr float StepX = 0.75f, StepZ = 0.4330127f;
    auto key = [](float x, float z) {
        return (int64_t(std::lround(x / StepX)) << 32) ^ int64_t(uint32_t(int32_t(std::lround(z / StepZ))));
    };
    std::unordered_map<int64_t, int32_t> byPlace;
    byPlace.reserve(out.size() * 2);
    for (size_t i = 0; i < out.size(); ++i) byPlace.emplace(key(records[i * 4], records[i * 4 + 2]), int32_t(i));
    for (size_t i = 0; i < out.size(); ++i) {
        const float x = records[i * 4], z = records[i * 4 + 2];
        for (int32_t k = 0; k < PrismSides; ++k) {
            const float angle = Pi / 6.0f + float(k) * Pi / 3.0f;
            const float nx = x + 1.7320508f * std::cos(angle), nz = z + 1.7320508f * std::sin(angle);
            const auto found = byPlace.find(key(nx, nz));
            int32_t neighbour = -1;
            // Only a prism standing exactly there shares the side.
            if (found != byPlace.end()) {
                const size_t n = size_t(found->second);
                if (std::fabs(records[n * 4] - nx) < 1e-3f && std::fabs(records[n * 4 + 2] - nz) < 1e-3f)
                    neighbour = found->second;
            }
            out[i][size_t(k)] = neighbour;
        }
    }
}

void Hexagons::prismWaves(std::span<const float> records, std::span<PrismWave> out) {
    GF_ASSERT(records.size() >= out.size() * 4);
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].rest = 0.6f + 0.6f * records[i * 4 + 1];
        out[i].sinPhase = std::sin(double(records[i * 4 + 3]));
        out[i].cosPhase = std::cos(double(records[i * 4 + 3]));
    }
}

void Hexagons::prismHeights(std::span<const PrismWave> waves, float time, std::span<float> heights) {
    GF_ASSERT(heights.size() >= waves.size());
    // hexagons.vs: crest = 0.5 + 0.5 sin(time * HALF_PI - phase), height = rest + 2.4 crest^3. The
    // product is rounded to a float there as here; the difference is taken exactly, by the sum
    // formula, where the shader rounds it (a few 1e-5 of the argument at the show's beats).
    const double t = double(time * 1.5707963f);
    const double sinT = std::sin(t), cosT = std::cos(t);
    for (size_t i = 0; i < waves.size(); ++i) {
        const double crest = 0.5 + 0.5 * (sinT * waves[i].cosPhase - cosT * waves[i].sinPhase);
        heights[i] = waves[i].rest + float(2.4 * crest * crest * crest);
    }
}

void Hexagons::listVisiblePrisms(std::span<const PrismBound> bounds, const Frustum& frustum, const Vector3& walk,
                                 InstanceList& list, const SideCover* cover) {
    GF_ASSERT(bounds.size() >= size_t(FieldSize * FieldSize));
    GF_ASSERT(!cover || (cover->heights.size() >= bounds.size() && cover->neighbours.size() >= bounds.size()));
    list.clear();
    const float scaleMost =
        cover ? std::max({cover->axisScale.x, cover->axisScale.y, cover->axisScale.z}) : 1.0f;
    const bool byColumn = walk.x > 0.5f, xDown = walk.y > 0.5f, zDown = walk.z > 0.5f;
    for (int32_t major = 0; major < FieldSize; ++major) {
        for (int32_t minor = 0; minor < FieldSize; ++minor) {
            int32_t column = byColumn ? major : minor;
            int32_t row = byColumn ? minor : major;
            if (xDown) column = FieldSize - 1 - column;
            if (zDown) row = FieldSize - 1 - row;
            const int32_t record = row * FieldSize + column;
            const PrismBound& bound = bounds[size_t(record)];
            if (!frustum.intersectsSphere(bound.centre, bound.radius)) continue;
            if (!cover) {
                list.push(record);
                continue;
            }
            const Vector3 d = bound.centre - cover->eye;
            const Vector3 w(d.x * cover->axisScale.x, d.y * cover->axisScale.y, d.z * cover->axisScale.z);
            int32_t sides = 0;
            // A side that turns away from the eye is culled by the rasteriser anyway; dropped in the
            // vertex stage it costs less there. A side's plane and normal keep their facing through the
            // node's scale, so the test is made in the mesh's space, with a margin for sides seen
            // edge-on.
            for (int32_t k = 0; k < PrismSides; ++k) {
                const float toEyeX = cover->eye.x - (bound.centre.x + Apothem * SideNormals[k][0]);
                const float toEyeZ = cover->eye.z - (bound.centre.z + Apothem * SideNormals[k][1]);
                const float facing = toEyeX * SideNormals[k][0] + toEyeZ * SideNormals[k][1];
                if (facing < -FacingMargin * (std::fabs(toEyeX) + std::fabs(toEyeZ))) sides |= 1 << k;
            }
            if (w.length() - bound.radius * scaleMost > CoverNearDistance) {
                // A side stands inside the neighbour across it when that neighbour is at least as
                // high: any ray that reaches the side from outside passes through the neighbour first.
                const float covering = cover->heights[size_t(record)] + CoverMargin;
                const SideNeighbours& around = cover->neighbours[size_t(record)];
                for (int32_t k = 0; k < PrismSides; ++k) {
                    const int32_t n = around[size_t(k)];
                    if (n >= 0 && cover->heights[size_t(n)] >= covering) sides |= 1 << k;
                }
            }
            list.push(record | sides << SideMaskShift);
        }
    }
}

// One generator runs through all the specks, so the order and number of draws are part of the
// result: an extra draw moves every speck after it. A speck's index alone picks its group, and a
// span shorter than ParticleCount just ends early.
void Hexagons::fillParticles(std::span<ParticleRecord> particles) {
    PartRandom random(1);
    for (size_t i = 0; i < particles.size(); ++i) {
        ParticleRecord& record = particles[i];
        for (float& value : record.values) value = 0.0f;
        const float u1 = random.uniform();
        const float u2 = random.uniform();
        const float u3 = random.uniform();
        const float u4 = random.uniform();
        const float u5 = random.uniform();
        float size = 0.2f * u4 + 0.3f;
        if (i < size_t(LowSpeckEnd)) {
            setPosition(record, 32.0f * u1, u2 + 1.0f, 32.0f * u3);
            record.values[BrightnessSlot] = 0.5f * random.gaussian(1.0f) + 0.5f;
        } else if (i < size_t(HighSpeckEnd)) {
            setPosition(record, 32.0f * u1, 4.0f + 2.0f * u2, 32.0f * u3);
            record.values[BrightnessSlot] = 0.2f + 0.2f * random.uniform();
        } else {
            // The draws give a direction, with y made non-negative for the upper half. Scaled to
            // unit length and then stretched, (0.3, 0.4, 0) becomes (0.6, 0.8, 0) and lands at
            // (153.6, 51.2, 0).
            float x = u1, y = std::fabs(u2), z = u3;
            const float length = std::sqrt(x * x + y * y + z * z);
            // Three draws all zero cannot be normalised; such a speck stays on the top of the dome.
            if (length > 0.0f) {
                x /= length;
                y /= length;
                z /= length;
            } else {
                y = 1.0f;
            }
            setPosition(record, 256.0f * x, 64.0f * y, 256.0f * z);
            size *= 2.0f;
            record.values[BrightnessSlot] = 0.2f + 0.2f * random.uniform();
        }
        record.values[ParticleSlot::Size] = size;
        record.values[PhaseSlot] = Pi * u5;
    }
}

Ref<Scene> Hexagons::createScene() {
    std::vector<char> records;
    Ref<TextureBuffer> hexagonData = readHexagonData(hexagonFile, HexagonCount, &records);
    if (!hexagonData) return nullptr;
    {
        std::vector<float> values(size_t(HexagonCount) * 4);
        std::memcpy(values.data(), records.data(), values.size() * sizeof(float));
        bounds.assign(size_t(HexagonCount), PrismBound());
        prismBounds(values, bounds);
        neighbours.assign(size_t(HexagonCount), SideNeighbours{});
        prismNeighbours(values, neighbours);
        waves.assign(size_t(HexagonCount), PrismWave());
        prismWaves(values, waves);
        heights.assign(size_t(HexagonCount), 0.0f);
    }
    if (!visiblePrisms.create(HexagonCount)) return nullptr;
    if (!TextureRegistry::contains("hexagon_data")) TextureRegistry::add("hexagon_data", hexagonData);

    if (!openPart()) return nullptr;

    particleSystem = new ParticleSystem;
    if (!particleSystem->create(ParticleCount)) return nullptr;
    fillParticles(particleSystem->particles);
    particleSystem->upload();
    particleProgram = ProgramRegistry::get("hexagons/particle");
    hexagonProgram = ProgramRegistry::get("hexagons/hexagons");
    const Ref<Mesh>& mesh = MeshRegistry::get("hexagon-1.rmsh");
    if (!particleProgram || !hexagonProgram || !mesh || mesh->ranges.empty()) return nullptr;
    particlePass.init(particleProgram, particleSystem->buffer,
                      buildSamplerSet(particleProgram, {{"pointlight.png", "particle"}, {"normal_depth", "normal_depth"}}),
                      ParticleCount);

    Ref<Node> root = createRoot();
    if (!createCameras(root) || !createLights(root)) return nullptr;

    Ref<Node> programNode(new ProgramNode(hexagonProgram));
    interpose(root, programNode);
    SamplerSetBuilder samplers;
    samplers.setProgram(hexagonProgram);
    samplers.samplerSet = buildSamplerSet(
        hexagonProgram,
        {{"hexagon.jpg", "diffuse"}, {"hexagon-lum.jpg", "lightmap"}, {"hexagon_data", "hexagon_data"}});
    samplers.add(visiblePrisms.texture, "hexagon_order");
    Ref<Node> samplerNode(new SamplerSetNode(samplers.result()));
    interpose(programNode, samplerNode);
    Ref<Node> model(new VAOModel(createVertexArray(hexagonProgram, mesh->vertexBuffer, mesh->indexBuffer)));
    interpose(samplerNode, model);
    prisms = new InstancedSubModel(mesh->ranges.front(), HexagonCount);
    prisms->transform.mode = TransformMode::Scale;
    prisms->transform.scale = Vector3(PrismScaleX, 1.0f, 1.0f);
    interpose(model, prisms);

    return closePart(root);
}

Vector3 Hexagons::fieldWalk(const Matrix4& view) {
    // The eye looks down its -z axis: in the world, along minus the view matrix's third row. The prism
    // node only scales x by a positive factor, so the field's axes point the world's ways.
    const Vector3 forward(-view(2, 0), -view(2, 1), -view(2, 2));
    // x is 1 when the view runs more along x than z, y when it runs towards -x, z when it runs
    // towards -z. The identity view looks along (0, 0, -1) and gives (0, 0, 1); a third row of
    // (0.8, 0, 0.6) gives (1, 1, 1). A tie counts as z.
    return Vector3(std::fabs(forward.x) > std::fabs(forward.z) ? 1.0f : 0.0f, forward.x < 0.0f ? 1.0f : 0.0f,
                   forward.z < 0.0f ? 1.0f : 0.0f);
}

void Hexagons::render(Device& device, float beat, float frameTime) {
    // The G-buffer pass draws the prisms with this value; the program keeps it.
    device.bindProgram(hexagonProgram);
    setUniform(*hexagonProgram, "time", hexagonTime(beat));
    device.unbindProgram();

    // Only the prisms the camera can see, nearest rows first so that the depth test spares the shading
    // of the ones they hide. The projection is the one DeferredScene sets for the frame.
    // Each entry carries the sides that cannot show (inside a neighbour as high, or turned away from
    // the eye), which the vertex stage drops.
    const Camera& eye = *currentCamera;
    const Matrix4& world = prisms->transform.worldMatrix;
    const Matrix4 modelView = eye.viewMatrix * world;
    const Frustum frustum = Frustum::fromClipMatrix(frameProjection(eye) * modelView);
    prismHeights(waves, hexagonTime(beat), heights);
    SideCover cover{heights, neighbours, modelView.inverse().getTranslation(),
                    Vector3(Vector3(world(0, 0), world(1, 0), world(2, 0)).length(),
                            Vector3(world(0, 1), world(1, 1), world(2, 1)).length(),
                            Vector3(world(0, 2), world(1, 2), world(2, 2)).length())};
    listVisiblePrisms(bounds, frustum, fieldWalk(eye.viewMatrix), visiblePrisms, dropHiddenSides ? &cover : nullptr);
    visiblePrisms.upload();
    prisms->enabled = visiblePrisms.size() > 0;
    if (prisms->enabled) prisms->instanceCount = visiblePrisms.size();

    camera = currentCamera;
    clearColour[0] = clearColour[1] = clearColour[2] = 0.0f;
    clearColour[3] = 1.0f;
    DeferredScene::render(device, beat, frameTime);
    renderComposite(device, beat);
}

// The specks run at twice the prisms' time: at beat 570 their frame carries 1140.
void Hexagons::renderAfterLights(Device& device, const Matrix4& view, float beat) {
    particlePass.draw(device, spriteFrame(view, particleTime(beat)));
}

}  // namespace selvara
