// A part loaded from the baked content beside the tests on top of the show's shared resources at
// 640 x 400, for a whole test suite; frames are drawn through the part's own render into the window's
// back buffer and read back. A suite names the files its part needs and the programs it draws with.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Ref.h"
#include "engine/gpu/Device.h"

namespace selvara::test {

class LoadedPartFixture : public ::testing::Test {
protected:
    static constexpr int32_t Width = 640;
    static constexpr int32_t Height = 400;

    // Skips when the baked content is missing; fails when it is there but did not load.
    void SetUp() override;

    static bool baked();

    // Makes the context current and, when every file in `files` is there, sizes the window, builds the
    // shared resources, the light, composite and post programs and `programs`, and creates the device. A program that
    // does not build is a failure of its own.
    static bool loadShared(std::initializer_list<const char*> files, std::initializer_list<const char*> programs);
    static void unloadShared();

    // The driver picks up the new drawable size at the next buffer swap.
    static void resizeWindow(int32_t width, int32_t height);

    // The start of a frame the way the show draws it: state reset, back buffer cleared.
    static void beginFrame();
    // The back buffer read back after the frame, and the state reset again.
    static std::vector<uint8_t> readBack();
    // The pin target's texels as floats, four per texel, for a grid of `width` x `height`.
    static std::vector<float> pinTexels(int32_t width, int32_t height);

    // Mean luminance of an RGBA picture, and with it the deviation about the mean.
    static double meanLuminance(const std::vector<uint8_t>& rgba);
    static double meanLuminance(const std::vector<uint8_t>& rgba, double* deviation);

    static inline bool loaded = false;
    static inline greyfern::Ref<greyfern::Device> device;
    static inline std::vector<std::string> bakedFiles;
};

template <class P>
class LoadedPart : public LoadedPartFixture {
protected:
    static void loadPart(std::initializer_list<const char*> files, std::initializer_list<const char*> programs) {
        if (!loadShared(files, programs)) return;
        part = new P;
        loaded = part->load();
    }

    static void TearDownTestSuite() {
        if (part) part->unload();
        part.reset();
        unloadShared();
    }

    // One frame the way the show draws it: reset, clear, update, render; the picture read back.
    static std::vector<uint8_t> frame(float beat) {
        beginFrame();
        part->update(beat, 1.0f / 60.0f);
        part->render(*device, beat, 1.0f / 60.0f);
        return readBack();
    }

    // The capture of the last frame as the pins read it: relief, normal x and y, coverage per texel.
    static std::vector<float> pinTexels() {
        return LoadedPartFixture::pinTexels(part->pincushion->width, part->pincushion->height);
    }

    static inline greyfern::Ref<P> part;
};

}  // namespace selvara::test
