#pragma once
// How far apart the sparks of a trail lie: the trail program sizes and spreads each spark by this
// distance so that a trail reads as one stream whether its records are laid densely or sparsely
// along their path. Computed once, when the records are laid.
#include <cstddef>
#include <span>

#include "effects/ParticleSystem.h"

namespace selvara {

// The median distance between consecutive records of runs of runLength records each (the last run
// may be shorter); 0 when no run holds two records.
float trailSpacing(std::span<const ParticleRecord> records, size_t runLength);

}  // namespace selvara
