/*
 * Takes the inverse of the current view-projection before rewinding the camera, since that update
 * replaces the view matrix.
 */
#include "demo/parts/CameraMotion.h"

namespace selvara {

void setMotionBlurMatrices(MotionBlurEngine& engine, greyfern::Camera& camera, float beat) {
    engine.currentMatrix = (camera.projectionMatrix * camera.viewMatrix).inverse();
    camera.update(beat - MotionBlurLookBack);
    engine.previousMatrix = camera.projectionMatrix * camera.viewMatrix;
}

}  // namespace selvara
