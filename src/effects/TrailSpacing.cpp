/*
 * Measures the typical gap between neighbouring records and hands the same records to a program as
 * a buffer texture. The two functions share no state.
 */
#include "effects/TrailSpacing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/gpu/Texture.h"

namespace selvara {

float trailSpacing(std::span<const ParticleRecord> records, size_t runLength) {
    // Also keeps the modulo below from dividing by zero.
    if (runLength < 2) return 0.0f;
    std::vector<float> steps;
    steps.reserve(records.size());
    for (size_t i = 1; i < records.size(); ++i) {
        // Record i opens a new run here, so its distance to the one before is a jump between
        // trails: with runLength 4, the pair 3 and 4 is left out.
        if (i % runLength == 0) continue;
        const float* a = records[i - 1].values;
        const float* b = records[i].values;
        steps.push_back(std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]));
    }
    if (steps.empty()) return 0.0f;
    // For an even count this is the upper of the two middle values: 1, 2, 3, 9 gives 3.
    const auto middle = steps.begin() + std::ptrdiff_t(steps.size() / 2);
    std::nth_element(steps.begin(), middle, steps.end());
    return *middle;
}

bool addTrailRecords(greyfern::SamplerSet& samplers, const greyfern::Program& program,
                     std::span<const ParticleRecord> records, Streaks streaks) {
    const greyfern::SamplerInfo* sampler = program.findSampler("records");
    if (!sampler) return true;
    // Declared outside the if because records may point at it until the texture is made.
    const ParticleRecord none{};
    if (streaks == Streaks::Off || records.empty()) records = std::span<const ParticleRecord>(&none, 1);
    greyfern::Ref<greyfern::TextureBuffer> texture =
        greyfern::TextureBuffer::fromData(records.data(), records.size() * sizeof(ParticleRecord));
    if (!texture) return false;
    samplers.add(texture, sampler->unit);
    return true;
}

}  // namespace selvara
