#pragma once
// How far apart the sparks of a trail lie: the trail program sizes and spreads each spark by this
// distance so that a trail reads as one stream whether its records are laid densely or sparsely
// along their path. Computed once, when the records are laid.
#include <cstddef>
#include <span>

#include "effects/ParticleSystem.h"
#include "engine/core/Ref.h"
#include "engine/gpu/Program.h"
#include "engine/gpu/SamplerSet.h"

namespace selvara {

// The median distance between consecutive records of runs of runLength records each (the last run
// may be shorter); 0 when no run holds two records.
float trailSpacing(std::span<const ParticleRecord> records, size_t runLength);

// Gives the trail program its records a second time, as a buffer texture of three RGBA32F texels per
// record bound to its sampler "records", so that each spark finds the record laid after it and can
// stretch towards it where records lie further apart on screen than a spark is wide (`Streaks::On`,
// for trails whose records never change after they are laid). `Streaks::Off` binds a single empty
// record instead, so no spark ever finds a neighbour and every spark stays a round spark. Adds
// nothing when the program has no such sampler; false when the texture cannot be made.
enum class Streaks { Off, On };
bool addTrailRecords(greyfern::SamplerSet& samplers, const greyfern::Program& program,
                     std::span<const ParticleRecord> records, Streaks streaks);

}  // namespace selvara
