/*
 * Holds the show's parts in one list and walks it front to back for loading, drawing, replacing
 * and unloading. Parts are registered first, then loaded, then rendered frame by frame;
 * unloadParts leaves an empty list, ready for new registrations.
 */
#include "demo/Timeline.h"

#include "engine/core/Assert.h"

namespace selvara {

namespace {
// The list is built on the first call, so registering works even from another file's static
// initialiser.
std::list<PartEntry>& timeline() {
    static std::list<PartEntry> entries;
    return entries;
}
}  // namespace

void registerPart(const char* name, const greyfern::Ref<Part>& part, float startBeat, float endBeat) {
    GF_ASSERT(name != nullptr);
    GF_ASSERT(part);
    GF_ASSERT(startBeat < endBeat);
    timeline().push_back(PartEntry{part, startBeat, endBeat, name});
}

bool loadParts() {
    for (PartEntry& entry : timeline()) {
        GF_ASSERT(entry.part);
        // Parts loaded before the failing one stay loaded until unloadParts runs.
        if (!entry.part->load()) return false;
    }
    return true;
}

bool renderParts(greyfern::Device& device, float beat, float frameTime) {
    if (beat < 0.0f) return true;
    int matches = 0;
    for (PartEntry& entry : timeline()) {
        // Of the ranges [0, 32) and [32, 64), beat 32 belongs to the second alone.
        if (entry.startBeat <= beat && beat < entry.endBeat) {
            entry.part->update(beat, frameTime);
            entry.part->render(device, beat, frameTime);
            ++matches;
        }
    }
    return matches > 0;
}

bool replacePart(const std::string& name, const greyfern::Ref<Part>& part) {
    GF_ASSERT(part);
    for (PartEntry& entry : timeline()) {
        if (entry.name != name) continue;
        entry.part = part;
        return true;
    }
    return false;
}

void unloadParts() {
    for (PartEntry& entry : timeline()) {
        GF_ASSERT(entry.part);
        entry.part->unload();
        entry.part = nullptr;
    }
    timeline().clear();
}

const std::list<PartEntry>& registeredParts() { return timeline(); }

void registerPart(PartId id, const greyfern::Ref<Part>& part) {
    const PartInfo& info = partInfo(id);
    registerPart(info.name, part, info.startBeat, info.endBeat);
}

}  // namespace selvara
