#pragma once
// Geometry in the scene graph. A model node (Model, VAOModel) is a state node that binds one mesh's
// vertex and index data for its subtree; the drawables below it (SubModel, InstancedSubModel,
// ArrayModel) each issue one draw call over a range of that data, so the bindings stay current across
// all drawables of one model. Ranges are checked when a drawable is made; draw trusts them.
#include "engine/gpu/BufferObject.h"
#include "engine/gpu/Mesh.h"
#include "engine/gpu/VertexArrayObject.h"
#include "engine/scene/Node.h"
#include "engine/core/Ref.h"
#include "engine/scene/State.h"

namespace greyfern {

// Binds the mesh's vertex buffer (attributes for the current program) and index buffer. Restore
// leaves them bound; the next model rebinds its own.
class Model : public State {
public:
    explicit Model(const Ref<Mesh>& mesh);
    void apply(StateSet& set) override;
    void restore(StateSet& set) override {}

    Ref<Mesh> mesh;
};

// Binds a vertex array for the subtree and returns to the device's own one afterwards.
class VAOModel : public State {
public:
    explicit VAOModel(const Ref<VertexArrayObject>& vertexArray);
    void apply(StateSet& set) override;
    void restore(StateSet& set) override;

    Ref<VertexArrayObject> vertexArray;
};

// A vertex array for the program from the mesh's vertex and index buffers (only the attributes the
// program uses are enabled). The mesh must stay registered while the vertex array is in use.
Ref<VertexArrayObject> createVertexArray(const Ref<Program>& program, const Ref<Mesh>& mesh);

// Whether a range can be drawn: primitive 0-13, minVertex <= maxVertex, no negative start or count.
bool isDrawableRange(const MeshRange& range);

// One indexed range draw; the offset is firstIndex times the device's current index size.
class SubModel : public Drawable {
public:
    explicit SubModel(const MeshRange& range);
    void draw(Ref<Device>& device, float time) override;

    MeshRange range;
};

class InstancedSubModel : public Drawable {
public:
    // instanceCount must be positive.
    InstancedSubModel(const MeshRange& range, int32_t instanceCount);
    void draw(Ref<Device>& device, float time) override;

    MeshRange range;
    int32_t instanceCount;
};

// One non-indexed draw of indexCount vertices from firstIndex; the index buffer is ignored.
class ArrayModel : public Drawable {
public:
    explicit ArrayModel(const MeshRange& range);
    void draw(Ref<Device>& device, float time) override;

    MeshRange range;
};

}  // namespace greyfern
