#pragma once
// The drawable of a worm: one indexed draw of the range of the mesh the worm wrote last, with the
// buffers a WormModel above it bound. An empty range (a worm too short to show) draws nothing.
#include "effects/Worm.h"
#include "engine/scene/Node.h"
#include "engine/core/Ref.h"

namespace selvara {

class WormDrawable : public greyfern::Drawable {
public:
    // The worm must not be null.
    explicit WormDrawable(const greyfern::Ref<Worm>& worm);
    void draw(greyfern::Ref<greyfern::Device>& device, float time) override;

    greyfern::Ref<Worm> worm;
};

}  // namespace selvara
