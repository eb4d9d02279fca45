/*
 * Checks that a particle system's records and its GL buffer agree, from creation to upload. Each
 * test fills or inspects the records on the CPU side, then asks GL itself for the buffer's size,
 * usage or contents. A record is 12 floats, 48 bytes, and the buffer holds the records back to
 * back in the same layout. The GL calls of an upload are recorded as well, since how it writes
 * matters as much as what it writes.
 */
#include "effects/ParticleSystem.h"

#include <cstring>
#include <vector>

#include "support/GlTest.h"

namespace selvara {
namespace {

using test::GlCallRecorder;
using test::GlRecording;

class ParticleSystemTest : public test::GlTest {
protected:
    // Reads from the start of the buffer and leaves the array binding empty. The count is in
    // floats, 12 to a record, and must not go past the end of the buffer.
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
    for (const ParticleRecord& record : system->particles)
        EXPECT_EQ(std::memcmp(record.values, expected, sizeof expected), 0);

    greyfern::VertexBuffer& buffer = *system->buffer;
    EXPECT_EQ(buffer.stride, 48);
    ASSERT_EQ(buffer.attributeCount, 4);
    const greyfern::AttributeSemantic semantics[4] = {greyfern::AttributeSemantic::Position,
                                                      greyfern::AttributeSemantic::Normal,
                                                      greyfern::AttributeSemantic::Color,
                                                      greyfern::AttributeSemantic::Tangent};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(buffer.attributes[i].semantic, semantics[i]);
        // Each attribute is three floats, so the offsets are 0, 12, 24 and 36, and the four
        // together fill the stride of 48.
        EXPECT_EQ(buffer.attributes[i].offset, 12 * i);
    }
    buffer.bind();
    GLint size = 0, usage = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_USAGE, &usage);
    buffer.unbind();
    EXPECT_EQ(size, 144);
    EXPECT_EQ(usage, GL_STREAM_DRAW);
}

TEST_F(ParticleSystemTest, UploadCopiesEveryRecordInOneWriteThatMovesNoBindingTheDeviceKeeps) {
    greyfern::Ref<ParticleSystem> system(new ParticleSystem);
    system->create(4);
    for (int i = 0; i < 4; ++i)
        for (int f = 0; f < 12; ++f) system->particles[i].values[f] = float(i * 100 + f);
    {
        // Recording lasts for this block only, so the binds made by readBack further down are not
        // counted.
        GlRecording recording;
        system->upload();
        // No reallocation: one write through the copy-write point, which no draw reads, left empty after.
        EXPECT_EQ(GlCallRecorder::count("glBufferData"), 0) << GlCallRecorder::describe();
        EXPECT_EQ(GlCallRecorder::count("glBufferSubData"), 1) << GlCallRecorder::describe();
        ASSERT_EQ(GlCallRecorder::count("glBindBuffer"), 2);
        // The upload's first recorded call must be the bind to the copy-write point and its last
        // the bind of buffer 0.
        EXPECT_EQ(GlCallRecorder::calls().front().arguments.at(0), double(GL_COPY_WRITE_BUFFER));
        EXPECT_EQ(GlCallRecorder::calls().back().arguments.at(1), 0.0);
    }
    std::vector<float> first = readBack(*system->buffer, 48);
    // Every float has its own value, so a shifted or swapped record shows up: index 29 is float 5
    // of record 2, which is 205.
    for (int i = 0; i < 48; ++i) EXPECT_EQ(first[i], float((i / 12) * 100 + i % 12));
    // Unchanged records upload the same bytes again.
    system->upload();
    EXPECT_EQ(readBack(*system->buffer, 48), first);
}

}  // namespace
}  // namespace selvara
