/*
 * Checks the particle records in memory and the streaming vertex buffer that receives them.
 * Creating a system makes default records and a buffer of matching size; upload then copies the
 * records through a single mapping without allocating again. The tests watch the GL calls on the
 * way, with a counter put in place of GLEW's map pointer and a call recording, and read the buffer
 * back to compare contents. Records must be created before they are filled, and filled before they
 * are uploaded.
 */
#include "effects/ParticleSystem.h"

#include <cstring>
#include <vector>

#include "support/GlTest.h"

namespace selvara {
namespace {

using test::GlCallRecorder;
using test::GlRecording;

// Counts glMapBuffer calls (and keeps the access of the last) while it lives, by taking GLEW's pointer.
class MapCounter {
public:
    // The pointer and counts are static because a GL entry point has no room for an object. So
    // only one counter may live at a time: a second would save counting as the real function, and
    // counting would then call itself without end. Maps start from zero with each counter.
    MapCounter() {
        real = __glewMapBuffer;
        maps = 0;
        __glewMapBuffer = &counting;
    }
    ~MapCounter() { __glewMapBuffer = real; }
    static inline int maps = 0;
    static inline GLenum access = 0;

private:
    // Passes the call on after counting it, so the upload still gets real memory to write to and
    // the contents can be checked afterwards.
    static void* GLAPIENTRY counting(GLenum target, GLenum how) {
        ++maps;
        access = how;
        return real(target, how);
    }
    static inline PFNGLMAPBUFFERPROC real = nullptr;
};

class ParticleSystemTest : public test::GlTest {
protected:
    static std::vector<float> readBack(greyfern::VertexBuffer& buffer, size_t floats) {
        std::vector<float> data(floats);
        buffer.bind();
        glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(floats * sizeof(float)), data.data());
        buffer.unbind();
        return data;
    }
};

TEST_F(ParticleSystemTest, CreateMakesDefaultRecordsAndAStreamingBufferOfTheirSize) {
    greyfern::Ref<ParticleSystem> system(new ParticleSystem);
    EXPECT_TRUE(system->create(3));
    ASSERT_EQ(system->particles.size(), 3u);
    const float expected[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    // A record is twelve floats, zero except for the last, which is 1. memcmp compares bits, so
    // even a negative zero would fail.
    for (const ParticleRecord& record : system->particles)
        EXPECT_EQ(std::memcmp(record.values, expected, sizeof expected), 0);

    greyfern::VertexBuffer& buffer = *system->buffer;
    EXPECT_EQ(buffer.stride, 48);
    ASSERT_EQ(buffer.attributeCount, 4);
    const greyfern::AttributeSemantic semantics[4] = {greyfern::AttributeSemantic::Position,
                                                      greyfern::AttributeSemantic::Normal,
                                                      greyfern::AttributeSemantic::Color,
                                                      greyfern::AttributeSemantic::Tangent};
    // Four attributes 12 bytes apart fill the 48-byte stride with no gap, so a record can be
    // copied to the buffer as it stands.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(buffer.attributes[i].semantic, semantics[i]);
        EXPECT_EQ(buffer.attributes[i].offset, 12 * i);
    }
    buffer.bind();
    GLint size = 0, usage = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_USAGE, &usage);
    buffer.unbind();
    // Three records of 48 bytes.
    EXPECT_EQ(size, 144);
    EXPECT_EQ(usage, GL_STREAM_DRAW);
}

TEST_F(ParticleSystemTest, UploadCopiesEveryRecordThroughOneWriteOnlyMapping) {
    greyfern::Ref<ParticleSystem> system(new ParticleSystem);
    system->create(4);
    // Every float gets a value of its own, so a shifted or swapped copy shows: field 5 of record 2
    // is 205.
    for (int i = 0; i < 4; ++i)
        for (int f = 0; f < 12; ++f) system->particles[i].values[f] = float(i * 100 + f);
    {
        // The block ends the counting, and puts the real map function back, before the buffer is
        // read.
        MapCounter counter;
        GlRecording recording;
        system->upload();
        EXPECT_EQ(MapCounter::maps, 1);
        EXPECT_EQ(MapCounter::access, GLenum(GL_WRITE_ONLY));
        // No reallocation: the buffer is bound, mapped and unbound, nothing else.
        EXPECT_EQ(GlCallRecorder::count("glBufferData"), 0) << GlCallRecorder::describe();
        // One bind before the mapping and one to unbind after it; the first call recorded must
        // address the array buffer.
        ASSERT_EQ(GlCallRecorder::count("glBindBuffer"), 2);
        EXPECT_EQ(GlCallRecorder::calls().front().arguments.at(0), double(GL_ARRAY_BUFFER));
    }
    std::vector<float> first = readBack(*system->buffer, 48);
    // Undoes the numbering above: float 17 belongs to record 1, field 5, and must be 105.
    for (int i = 0; i < 48; ++i) EXPECT_EQ(first[i], float((i / 12) * 100 + i % 12));
    // Unchanged records upload the same bytes again.
    system->upload();
    EXPECT_EQ(readBack(*system->buffer, 48), first);
}

}  // namespace
}  // namespace selvara
