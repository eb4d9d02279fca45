#pragma once
// The state node of a worm: binds the vertex and index buffer of the mesh the worm wrote last, so the
// WormDrawable below it draws this frame's worm. Restore leaves them bound, like a Model.
#include "effects/Worm.h"
#include "engine/core/Ref.h"
#include "engine/scene/State.h"

namespace selvara {

class WormModel : public greyfern::State {
public:
    // The worm must not be null and must have been initialised before the first traversal.
    explicit WormModel(const greyfern::Ref<Worm>& worm);
    void apply(greyfern::StateSet& set) override;
    void restore(greyfern::StateSet& set) override {}

    greyfern::Ref<Worm> worm;
};

}  // namespace selvara
