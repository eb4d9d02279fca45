#pragma once
// The motion-blur matrices of a part's composite, from the active camera: currentMatrix carries a
// pixel of this frame back to world space, previousMatrix carries a world point into the view the
// camera had a moment ago. Call after DeferredScene::render (the camera's projection is this
// frame's) and before the composite. Rewinding leaves the camera in its earlier state; the next
// update puts it back.
#include "engine/scene/Camera.h"
#include "render/MotionBlurEngine.h"

namespace selvara {

// How far back the previous view is taken, in beats.
inline constexpr float MotionBlurLookBack = 0.033333335f;

void setMotionBlurMatrices(MotionBlurEngine& engine, greyfern::Camera& camera, float beat);

}  // namespace selvara
