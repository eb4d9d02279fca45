/*
 * Binds geometry and issues the draw calls for it. A model's apply makes its buffers or vertex
 * array current on the device, and the drawables then draw ranges from whatever is bound, so apply
 * has to come first. The drawables hold only a range, not the mesh it belongs to.
 */
#include "engine/scene/Model.h"

#include "engine/gpu/Device.h"
#include "engine/gpu/GL.h"
#include "engine/core/Assert.h"
#include "engine/scene/StateSet.h"

namespace greyfern {

namespace {
constexpr int32_t LastPrimitive = 13;  // GL_TRIANGLE_STRIP_ADJACENCY

// With a buffer bound, GL takes this pointer as a byte offset into it: firstIndex 6 with 2-byte
// indices gives 12. The index size is read at draw time, so it must be that of the index buffer in
// use.
const void* indexOffset(const Device& device, int32_t firstIndex) {
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(firstIndex) *
                                         static_cast<uintptr_t>(device.indexSize()));
}
}  // namespace

Ref<VertexArrayObject> createVertexArray(const Ref<Program>& program, const Ref<Mesh>& mesh) {
    GF_ASSERT(program && mesh);
    return createVertexArray(program, mesh->vertexBuffer, mesh->indexBuffer);
}

// Checks the range only against itself, since no mesh is at hand to compare buffer sizes with. A
// count of 0 passes and draws nothing.
bool isDrawableRange(const MeshRange& r) {
    return r.primitive >= 0 && r.primitive <= LastPrimitive && r.minVertex <= r.maxVertex &&
           r.firstIndex >= 0 && r.indexCount >= 0 && r.minVertex >= 0;
}

Model::Model(const Ref<Mesh>& mesh) : mesh(mesh) { GF_ASSERT(mesh); }

void Model::apply(StateSet& set) {
    GF_ASSERT(mesh);
    set.device->bindVertexBuffer(mesh->vertexBuffer);
    set.device->bindIndexBuffer(mesh->indexBuffer);
}

VAOModel::VAOModel(const Ref<VertexArrayObject>& vertexArray) : vertexArray(vertexArray) {
    GF_ASSERT(vertexArray);
}

void VAOModel::apply(StateSet& set) {
    GF_ASSERT(vertexArray);
    set.device->bindVertexArray(vertexArray);
}

void VAOModel::restore(StateSet& set) { set.device->bindVertexArray(nullptr); }

SubModel::SubModel(const MeshRange& range) : range(range) { GF_ASSERT(isDrawableRange(range)); }

// minVertex and maxVertex, both inclusive, promise GL that the indices of the range lie between
// them; a wrong pair breaks that promise.
void SubModel::draw(Ref<Device>& device, float) {
    glDrawRangeElements(static_cast<GLenum>(range.primitive), static_cast<GLuint>(range.minVertex),
                        static_cast<GLuint>(range.maxVertex), range.indexCount, device->indexType(),
                        indexOffset(*device, range.firstIndex));
}

InstancedSubModel::InstancedSubModel(const MeshRange& range, int32_t instanceCount)
    : range(range), instanceCount(instanceCount) {
    GF_ASSERT(isDrawableRange(range));
    GF_ASSERT(instanceCount > 0);
}

// This call takes no vertex bounds, so minVertex and maxVertex matter only to the constructor's
// check.
void InstancedSubModel::draw(Ref<Device>& device, float) {
    glDrawElementsInstanced(static_cast<GLenum>(range.primitive), range.indexCount, device->indexType(),
                            indexOffset(*device, range.firstIndex), instanceCount);
}

ArrayModel::ArrayModel(const MeshRange& range) : range(range) {
    GF_ASSERT(range.primitive >= 0 && range.primitive <= LastPrimitive);
}

// The range counts vertices here: firstIndex 4 and indexCount 3 draw vertices 4, 5 and 6.
void ArrayModel::draw(Ref<Device>&, float) {
    glDrawArrays(static_cast<GLenum>(range.primitive), range.firstIndex, range.indexCount);
}

}  // namespace greyfern
