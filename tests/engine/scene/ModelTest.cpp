/*
 * Draws models into a real GL context and reads one pixel back to prove which indices or vertices
 * were used. The test mesh covers the viewport when drawn from the right place and gives nothing
 * when drawn from elsewhere near its start. A model's apply binds its buffers and records the
 * index size on the device; a drawable such as SubModel then draws with what is bound. So apply
 * has to come before each draw.
 */
#include "engine/scene/Model.h"

#include <cstdint>
#include <vector>

#include "engine/gpu/Shader.h"
#include "engine/scene/StateNodes.h"
#include "engine/scene/StateSet.h"
#include "support/GlTest.h"
#include "support/GlTestContext.h"

using namespace greyfern;

namespace {

Ref<Program> flatProgram() {
    Ref<Program> program(new Program());
    program->vertexShader = new Shader(ShaderStage::Vertex);
    program->vertexShader->source =
        "#version 330 core\nin vec3 POSITION;\nvoid main() { gl_Position = vec4(POSITION, 1.0); }\n";
    program->fragmentShader = new Shader(ShaderStage::Fragment);
    program->fragmentShader->source =
        "#version 330 core\nout vec4 color;\nvoid main() { color = vec4(1.0); }\n";
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(program->link());
    return program;
}

// Six vertices: 0-2 a degenerate triangle at the origin, 3-5 a triangle covering the viewport.
// Indices 0-29 all point at vertex 0; indices 30-32 are 3, 4, 5. Only a draw that starts reading at
// index 30 covers the screen.
template <class Index>
Ref<Mesh> coverMesh() {
    // The last triangle, (-1, -1), (3, -1), (-1, 3), reaches beyond the clip square so that it
    // covers all of it.
    const float vertices[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, 0, 3, -1, 0, -1, 3, 0};
    std::vector<Index> indices(33, 0);
    indices[30] = 3, indices[31] = 4, indices[32] = 5;
    Ref<VertexBuffer> vb(new VertexBuffer());
    vb->stride = 12;
    vb->addAttribute(AttributeSemantic::Position, 0, 3);
    vb->create();
    vb->bind();
    vb->setData(sizeof vertices, vertices, BufferUsage::StaticDraw);
    vb->unbind();
    Ref<IndexBuffer> ib(new IndexBuffer());
    ib->indexSize = sizeof(Index);
    ib->create();
    ib->bind();
    ib->setData(indices.size() * sizeof(Index), indices.data(), BufferUsage::StaticDraw);
    ib->unbind();
    Ref<Mesh> mesh(new Mesh());
    mesh->setVertexBuffer(vb);
    mesh->setIndexBuffer(ib);
    // First index 30, three indices, vertices 3 to 5, primitive 4 (GL_TRIANGLES). Index 30 lies at
    // byte 60 with 16-bit indices and at byte 120 with 32-bit ones.
    mesh->setRanges({MeshRange{30, 0, 3, 3, 5, 4}});
    return mesh;
}

class ModelTest : public selvara::test::GlTest {
protected:
    void SetUp() override {
        // The base fixture goes first, because linking the program needs GL.
        GlTest::SetUp();
        device = new Device();
        stateSet = new StateSet();
        stateSet->device = device;
        stateSet->reset();
        program = flatProgram();
        stateSet->pushProgram(program);
    }
    void TearDown() override {
        // Resets the device before the base fixture is torn down.
        device->resetState();
        GlTest::TearDown();
    }
    // Clears to black, draws, and reads the centre pixel's red channel.
    int drawAndReadCentre(Drawable& drawable) {
        glViewport(0, 0, 64, 64);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawable.draw(device, 0.0f);
        unsigned char pixel[4] = {0, 0, 0, 0};
        glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return pixel[0];
    }

    Ref<Device> device;
    Ref<StateSet> stateSet;
    Ref<Program> program;
};

}  // namespace

TEST_F(ModelTest, SubModelReadsItsIndicesFromFirstIndexTimesTheIndexSize) {
    Ref<Mesh> shortMesh = coverMesh<uint16_t>();
    Ref<Model> model(new Model(shortMesh));
    model->apply(*stateSet);
    EXPECT_EQ(device->indexSize(), 2);
    SubModel sub(shortMesh->ranges[0]);
    EXPECT_EQ(drawAndReadCentre(sub), 255);

    Ref<Mesh> longMesh = coverMesh<uint32_t>();
    Ref<VAOModel> vaoModel(new VAOModel(createVertexArray(program, longMesh)));
    vaoModel->apply(*stateSet);
    EXPECT_EQ(device->indexSize(), 4);
    // The same SubModel is drawn again, now over 32-bit indices. It must take the index size from
    // the device at draw time: an offset of 60 bytes would start at index 15 and give a degenerate
    // triangle.
    EXPECT_EQ(drawAndReadCentre(sub), 255);
    InstancedSubModel instanced(longMesh->ranges[0], 2);
    EXPECT_EQ(drawAndReadCentre(instanced), 255);
    vaoModel->restore(*stateSet);
    EXPECT_EQ(device->vertexArray(), nullptr);
}

TEST_F(ModelTest, ModelRestoreLeavesItsBuffersAndTheNextModelRebinds) {
    Ref<Mesh> first = coverMesh<uint16_t>(), second = coverMesh<uint32_t>();
    Ref<Model> a(new Model(first)), b(new Model(second));
    a->apply(*stateSet);
    a->restore(*stateSet);
    // Model's restore unbinds nothing, unlike VAOModel's, which clears the vertex array. The next
    // model therefore has to bind its own buffers and set its own index size, here from 2 to 4.
    EXPECT_EQ(device->vertexBuffer(), first->vertexBuffer);
    EXPECT_EQ(device->indexBuffer(), first->indexBuffer);
    b->apply(*stateSet);
    EXPECT_EQ(device->indexBuffer(), second->indexBuffer);
    EXPECT_EQ(device->indexSize(), 4);
}

TEST_F(ModelTest, ArrayModelIgnoresTheIndexBuffer) {
    Ref<Mesh> mesh = coverMesh<uint16_t>();
    Ref<Model> model(new Model(mesh));
    model->apply(*stateSet);
    // The range's first value counts vertices here. Read through the index buffer, entries 3 to 5
    // would all give vertex 0 and the pixel would stay black.
    ArrayModel array(MeshRange{3, 0, 3, 0, 0, 4});
    EXPECT_EQ(drawAndReadCentre(array), 255);
    ArrayModel degenerate(MeshRange{0, 0, 3, 0, 0, 4});
    EXPECT_EQ(drawAndReadCentre(degenerate), 0);
}
