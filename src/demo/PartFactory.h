#pragma once
// Makes the part of the show under a row of the part table, unloaded: the show registers one of each,
// and a rehearsal makes a fresh one when a part's files change.
#include "demo/PartTable.h"
#include "engine/core/Ref.h"
#include "render/Part.h"

namespace selvara {

greyfern::Ref<Part> createPart(PartId id);

}  // namespace selvara
