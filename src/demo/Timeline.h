#pragma once
// The one ordered list of parts and their half-open beat ranges [startBeat, endBeat). Registration
// order is the order of loading, drawing (where ranges overlap) and unloading. Main thread only.
#include <list>
#include <string>

#include "demo/PartTable.h"
#include "render/Part.h"
#include "engine/core/Ref.h"

namespace selvara {

struct PartEntry {
    greyfern::Ref<Part> part;
    float startBeat = 0.0f;
    float endBeat = 0.0f;
    std::string name;
};

// The entry takes its own reference; the caller may drop its handle right after the call.
// Asserts that name and part are not null and that startBeat < endBeat.
void registerPart(const char* name, const greyfern::Ref<Part>& part, float startBeat, float endBeat);
// The part under its row of the show's part table: its name and beat range.
void registerPart(PartId id, const greyfern::Ref<Part>& part);

// Loads every part in order; stops at the first failure and returns false.
bool loadParts();

// Updates then renders every part whose range holds the beat. Returns false once no part owns a
// non-negative beat (the show is over); a negative beat draws nothing and keeps the show running.
bool renderParts(greyfern::Device& device, float beat, float frameTime);

// Puts part in the place of the entry named name, keeping its beats; false when no entry has the name.
// The caller unloads the part it replaces.
bool replacePart(const std::string& name, const greyfern::Ref<Part>& part);

// Unloads and releases every registered part, loaded or not, and empties the list.
void unloadParts();

// The registered entries, for inspection.
const std::list<PartEntry>& registeredParts();

}  // namespace selvara
