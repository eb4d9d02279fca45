/*
 * Builds the quad's vertex buffer, counts the holders of a shared copy and issues the draw.
 */
#include "render/UnitQuad.h"

#include "engine/core/Assert.h"

namespace selvara {

using namespace greyfern;

Ref<VertexBuffer> createUnitQuad() {
    // The strip's two triangles share the edge from (0, 1) to (1, 0).
    static const float corners[8] = {1, 1, 0, 1, 1, 0, 0, 0};
    Ref<VertexBuffer> quad(new VertexBuffer());
    bool created = quad->create();
    GF_ASSERT(created);
    quad->stride = 8;
    quad->addAttribute(AttributeSemantic::Position, 0, 2);
    quad->setData(sizeof(corners), corners, BufferUsage::StaticDraw);
    return quad;
}

Ref<VertexBuffer> SharedUnitQuad::acquire() {
    if (!quad) quad = createUnitQuad();
    ++holders;
    return quad;
}

void SharedUnitQuad::release() {
    GF_ASSERT(holders > 0);
    // With two holders, the first release leaves 1 and keeps the quad.
    if (--holders == 0) quad.reset();
}

void drawUnitQuad() { glDrawArrays(GL_TRIANGLE_STRIP, 0, 4); }

void clearColourToBlack(Device& device) {
    static const float black[4] = {0, 0, 0, 0};
    device.clearColour(0, black);
}

}  // namespace selvara
