// GL calls per frame of a representative binding sequence: a few passes over objects that share a
// handful of programs, materials and render states, issued once through the Device's change-only
// cache and once naively (every state and binding sent in full, as a device without memory would).
// Prints both counts and their ratio, and times both sequences.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/gpu/Device.h"
#include "support/GlCallRecorder.h"
#include "support/GlTestContext.h"

using namespace greyfern;
using selvara::test::GlCallRecorder;

namespace {

// All inputs and matrices feed the outputs, which keeps them active after linking.
// Naive::objectMatrices relies on that: it uses the lookups of ModelViewMatrix and NormalMatrix
// without a null test.
const char* const vertexSource = R"(#version 330 core
in vec3 POSITION;
in vec3 NORMAL;
in vec2 TEXCOORD;
uniform mat4 ProjectionMatrix;
uniform mat4 ModelViewMatrix;
uniform mat3 NormalMatrix;
out vec3 n;
out vec2 uv;
void main() { n = NormalMatrix * NORMAL; uv = TEXCOORD; gl_Position = ProjectionMatrix * ModelViewMatrix * vec4(POSITION, 1.0); }
)";

// The colour depends on both textures and on n, so neither sampler nor the normal's path through
// the vertex shader can be optimized away.
const char* const fragmentSource = R"(#version 330 core
uniform sampler2D diffuse;
uniform sampler2D bump;
in vec3 n;
in vec2 uv;
out vec4 color;
void main() { color = texture(diffuse, uv) * texture(bump, uv).r * vec4(normalize(n), 1.0); }
)";

// 3 x 40 = 120 objects per frame. Materials is a multiple of Programs, so each change of program
// inside a pass falls together with a change of material.
constexpr int Passes = 3;
constexpr int ObjectsPerPass = 40;
constexpr int Programs = 3;
constexpr int Materials = 6;
constexpr int Meshes = 8;

// Everything both sequences bind, built once and only read afterwards. opaque and solid keep the
// default values of their records.
struct Scene {
    std::vector<Ref<Program>> programs;
    std::vector<Ref<SamplerSet>> materials;
    std::vector<Ref<VertexBuffer>> vertexBuffers;
    std::vector<Ref<IndexBuffer>> indexBuffers;
    BlendState opaque, additive;
    DepthStencilState depthTested, depthReadOnly;
    RasterizerState solid, twoSided;
};

// Every call gives a separate program object, though the source is the same, so going from one to
// the next is a real change of binding.
Ref<Program> buildProgram() {
    Ref<Program> program(new Program);
    program->vertexShader = new Shader(ShaderStage::Vertex);
    program->vertexShader->source = vertexSource;
    program->fragmentShader = new Shader(ShaderStage::Fragment);
    program->fragmentShader->source = fragmentSource;
    if (!program->link()) std::fprintf(stderr, "benchmark program did not link\n");
    return program;
}

Scene buildScene() {
    Scene scene;
    for (int i = 0; i < Programs; ++i) scene.programs.push_back(buildProgram());
    for (int i = 0; i < Materials; ++i) {
        Ref<SamplerSet> set(new SamplerSet);
        for (int unit = 0; unit < 2; ++unit) {
            Ref<Texture2D> texture(new Texture2D);
            texture->create(4, 4, TextureFormat::RGBA8);
            set->add(texture, unit);
        }
        scene.materials.push_back(set);
    }
    for (int i = 0; i < Meshes; ++i) {
        Ref<VertexBuffer> vertices(new VertexBuffer);
        // 32 bytes are the 3 + 3 + 2 floats described below. The buffer gets room for four
        // vertices but no contents, and the index buffer gets no data at all, because the
        // traversal binds meshes and never asks for a draw.
        vertices->stride = 32;
        vertices->addAttribute(AttributeSemantic::Position, 0, 3);
        vertices->addAttribute(AttributeSemantic::Normal, 12, 3);
        vertices->addAttribute(AttributeSemantic::TexCoord, 24, 2);
        vertices->create();
        vertices->bind();
        vertices->setData(32 * 4, nullptr, BufferUsage::StaticDraw);
        vertices->unbind();
        Ref<IndexBuffer> indices(new IndexBuffer);
        indices->create();
        scene.vertexBuffers.push_back(vertices);
        scene.indexBuffers.push_back(indices);
    }
    scene.additive.enabled = true;
    // Bit 0 alone: blending is meant for the first draw buffer only.
    scene.additive.bufferBlendMask = 1;
    scene.additive.srcColor = scene.additive.dstColor = BlendFactor::One;
    scene.depthTested.depthTest = true;
    scene.depthTested.depthFunction = CompareFunction::LessEqual;
    // Copied after depthTested is complete, so the two records differ in depthWrite and nothing
    // else.
    scene.depthReadOnly = scene.depthTested;
    scene.depthReadOnly.depthWrite = false;
    scene.twoSided.cullEnabled = false;
    return scene;
}

// The order a scene traversal produces: a pass sets its blend and depth state; below it, program
// nodes, then material (sampler-set) nodes, then models, each stating its own records (a state node
// applies its record on the way in and the parent's again on the way out).
template <class Requests>
void traverse(const Scene& scene, Requests& requests) {
    // Requests is a template parameter, so ThroughDevice and Naive need the same member names but
    // no common base, and no virtual call adds to the timings. The last pass is the transparent
    // one, with additive blending and depth writes off.
    for (int pass = 0; pass < Passes; ++pass) {
        const bool transparent = pass == Passes - 1;
        const BlendState& blend = transparent ? scene.additive : scene.opaque;
        const DepthStencilState& depth = transparent ? scene.depthReadOnly : scene.depthTested;
        requests.blend(blend);
        requests.depthStencil(depth);
        for (int object = 0; object < ObjectsPerPass; ++object) {
            // Integer division cuts the pass into runs of nearly equal length: 13 * 3 / 40 is 0
            // and 14 * 3 / 40 is 1, so the programs cover 14, 13 and 13 objects. Materials change
            // at objects 7, 14, 20, 27 and 34.
            const size_t program = size_t(object * Programs / ObjectsPerPass);
            const size_t material = size_t(object * Materials / ObjectsPerPass);
            // Compares with the previous object's index, so a program is requested only where a
            // run begins. Object 0 needs its own test, as it has no predecessor in the pass.
            if (object == 0 || program != size_t((object - 1) * Programs / ObjectsPerPass))
                requests.program(*scene.programs[program]);
            if (object == 0 || material != size_t((object - 1) * Materials / ObjectsPerPass))
                requests.samplers(*scene.materials[material]);
            // Objects 9, 19, 29 and 39 are two-sided. Solid is requested again after each object,
            // so of the 80 rasterizer requests in a pass only 8 change anything, once the first
            // has set solid.
            requests.rasterizer(object % 10 == 9 ? scene.twoSided : scene.solid);
            // These two repeat what the pass has already set. Such repeats are the redundancy
            // being measured: Naive sends them in full, 8 calls each.
            requests.depthStencil(depth);
            requests.blend(blend);
            // Neighbouring objects never share a mesh, not even across passes (object 39 uses mesh
            // 7, object 0 mesh 0), so these buffer bindings are real changes for either sequence.
            requests.mesh(*scene.vertexBuffers[size_t(object % Meshes)], *scene.indexBuffers[size_t(object % Meshes)]);
            requests.objectMatrices();
            requests.rasterizer(scene.solid);
        }
    }
}

// Forwards each request unchanged, leaving it to the device to decide what reaches GL.
struct ThroughDevice {
    Device& device;
    void blend(const BlendState& s) { device.applyBlendState(s); }
    void depthStencil(const DepthStencilState& s) { device.applyDepthStencilState(s); }
    void rasterizer(const RasterizerState& s) { device.applyRasterizerState(s); }
    void program(Program& p) { device.bindProgram(&p); }
    void samplers(SamplerSet& s) { device.bindSamplerSet(&s); }
    void mesh(VertexBuffer& v, IndexBuffer& i) {
        device.bindVertexBuffer(&v);
        device.bindIndexBuffer(&i);
    }
    void objectMatrices() {
        device.setMatrix(StandardMatrix::ModelView, Matrix4::identity());
        device.setMatrix(StandardMatrix::Normal, Matrix3::identity());
    }
};

void frameThroughDevice(Device& device, const Scene& scene) {
    // Part of the frame, so whatever GL calls the reset makes are in the cached count too.
    device.resetState();
    ThroughDevice requests{device};
    traverse(scene, requests);
}

void setCapability(GLenum capability, bool on) {
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

// Sends each standard matrix the program declares and skips the rest. glUniform acts on the
// program in use, so glUseProgram has to come first. GL_TRUE has GL transpose the matrices, which
// are therefore passed row by row.
void uploadDeclared(const Program& program) {
    const Matrix4 m4;
    const Matrix3 m3;
    for (int32_t i = 0; i < StandardMatrixCount; ++i) {
        const auto slot = StandardMatrix(i);
        const UniformInfo* uniform = program.findUniform(standardMatrixName(slot));
        if (!uniform) continue;
        if (isStandardMatrix4(slot))
            glUniformMatrix4fv(uniform->location, 1, GL_TRUE, m4.m);
        else
            glUniformMatrix3fv(uniform->location, 1, GL_TRUE, m3.m);
    }
}

// The same requests with every state field and binding sent in full.
struct Naive {
    // Set by program() and read by mesh() and objectMatrices(). It is null at the start of a
    // frame, which works because the traversal requests a program before the first mesh.
    const Program* bound = nullptr;
    const SamplerSet* samplerSet = nullptr;

    // Eight calls whatever the record holds. With depthStencil at eight and rasterizer at six, the
    // state requests of one pass come to 41 * 8 + 41 * 8 + 80 * 6 = 1136 calls.
    void blend(const BlendState& b) {
        for (GLuint i = 0; i < 4; ++i)
            if ((b.bufferBlendMask >> i) & 1)
                glEnablei(GL_BLEND, i);
            else
                glDisablei(GL_BLEND, i);
        setCapability(GL_BLEND, b.enabled);
        glBlendFuncSeparate(toGL(b.srcColor), toGL(b.dstColor), toGL(b.srcAlpha), toGL(b.dstAlpha));
        glBlendEquation(toGL(b.equation));
        glColorMask(b.writeRed, b.writeGreen, b.writeBlue, b.writeAlpha);
    }
    void depthStencil(const DepthStencilState& d) {
        setCapability(GL_DEPTH_TEST, d.depthTest);
        glDepthFunc(toGL(d.depthFunction));
        glDepthMask(d.depthWrite);
        setCapability(GL_DEPTH_CLAMP, d.depthClamp);
        setCapability(GL_STENCIL_TEST, d.stencilTest);
        glStencilOp(toGL(d.stencilFail), toGL(d.depthFail), toGL(d.depthPass));
        glStencilMask(GLuint(d.stencilMask));
        glStencilFunc(toGL(d.stencilFunction), d.stencilReference, GLuint(d.stencilMask));
    }
    void rasterizer(const RasterizerState& r) {
        setCapability(GL_CULL_FACE, r.cullEnabled);
        glFrontFace(toGL(r.frontFace));
        glCullFace(toGL(r.cullMode));
        setCapability(GL_SCISSOR_TEST, r.scissorTest);
        glPointSize(r.pointSize);
        glLineWidth(r.lineWidth);
    }
    void program(const Program& p) {
        bound = &p;
        glUseProgram(p.name);
        uploadDeclared(p);
    }
    // Two calls per binding, four per material. The target is fixed to GL_TEXTURE_2D, which fits
    // because buildScene puts nothing but Texture2D into the sets.
    void samplers(const SamplerSet& s) {
        for (const SamplerBinding& binding : s.bindings()) {
            glActiveTexture(GLenum(GL_TEXTURE0 + binding.unit));
            glBindTexture(GL_TEXTURE_2D, binding.texture->name);
        }
    }
    void mesh(const VertexBuffer& vertices, const IndexBuffer& indices) {
        // Must precede the attribute pointers: glVertexAttribPointer records the buffer bound at
        // that moment and takes its last argument as a byte offset into it.
        glBindBuffer(GL_ARRAY_BUFFER, vertices.name);
        for (int32_t i = 0; i < vertices.attributeCount; ++i) {
            const VertexAttribute& attribute = vertices.attributes[i];
            // Buffer attributes the bound program has no input for are passed over, and the
            // location is read only after this test.
            if (!bound->hasAttribute(attribute.semantic)) continue;
            const AttributeInfo& input = bound->attribute(attribute.semantic);
            glVertexAttribPointer(GLuint(input.location), input.components, input.type, GL_FALSE, vertices.stride,
                                  reinterpret_cast<const void*>(intptr_t(attribute.offset)));
            glEnableVertexAttribArray(GLuint(input.location));
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.name);
    }
    void objectMatrices() {
        const Matrix4 modelView;
        const Matrix3 normal;
        glUniformMatrix4fv(bound->findUniform("ModelViewMatrix")->location, 1, GL_TRUE, modelView.m);
        glUniformMatrix3fv(bound->findUniform("NormalMatrix")->location, 1, GL_TRUE, normal.m);
    }
};

// A fresh Naive for every frame, so nothing carries over from the one before.
void frameNaively(const Scene& scene) {
    Naive requests;
    traverse(scene, requests);
}

// The context is made current in the constructor's first line because the device and the scene's
// GL objects are created right after it.
struct Fixture {
    Fixture() {
        selvara::test::GlTestContext::instance().makeCurrent();
        device = new Device;
        scene = buildScene();
    }
    Ref<Device> device;
    Scene scene;
};

// Created on first use and never deleted, so its GL objects are not released during process exit,
// when the context may already be gone.
Fixture& fixture() {
    static Fixture* shared = new Fixture;
    return *shared;
}

// Runs the frame twice and records only the second. Both wrappers below have the signature it
// takes, so either sequence can be counted the same way.
int32_t countCalls(void (*frame)(Fixture&)) {
    Fixture& f = fixture();
    frame(f);  // warm: the first frame after start-up differs from the steady state
    GlCallRecorder::start();
    frame(f);
    GlCallRecorder::stop();
    return GlCallRecorder::total();
}

void cachedFrame(Fixture& f) { frameThroughDevice(*f.device, f.scene); }
void naiveFrame(Fixture& f) { frameNaively(f.scene); }

void CachedBindingFrame(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) cachedFrame(f);
    // Counted after the timed loop, so recording is not switched on while frames are being timed.
    state.counters["glCalls"] = double(countCalls(cachedFrame));
}

void NaiveBindingFrame(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) naiveFrame(f);
    state.counters["glCalls"] = double(countCalls(naiveFrame));
    // The naive frame bypassed the device: bring driver and device memory back together.
    f.device->resetState();
}

BENCHMARK(CachedBindingFrame);
BENCHMARK(NaiveBindingFrame);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The first count also builds the fixture, and with it the context, before any benchmark runs.
    const int32_t cached = countCalls(cachedFrame);
    const int32_t naive = countCalls(naiveFrame);
    // Cached 500 and naive 4000 would print a ratio of 8.00. A cached count of zero prints 0.00
    // instead of dividing by it.
    std::printf("GL calls per frame (%d objects): cached %d, naive %d, ratio naive/cached %.2f\n",
                Passes * ObjectsPerPass, cached, naive, cached ? double(naive) / cached : 0.0);
    // The naive count changed GL state behind the device's back, so its memory is brought in line
    // before the benchmarks start.
    fixture().device->resetState();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
