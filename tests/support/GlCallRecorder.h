#pragma once
// Counts the GL calls that reach the driver, for tests and benchmarks of the state cache. Entry points
// GLEW loads (GL 1.2 and later) are recorded by swapping GLEW's function pointers for forwarding
// wrappers; the GL 1.0/1.1 entry points (glEnable, glBlendFunc, glStencilMask, ...), which GLEW
// leaves to the GL library itself, are recorded by symbols of the same name in this executable that
// forward to the library's. Recording is off until `start`; forwarding always happens.
// Install after GLEW is initialised (GlTestContext::instance()). Main thread only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace selvara::test {

struct GlCall {
    std::string function;
    // Integer and enum arguments as given; float arguments as their value.
    std::vector<double> arguments;
};

class GlCallRecorder {
public:
    // Installs the wrappers (once), clears the record and starts recording.
    static void start();
    // Stops recording; the record stays readable.
    static void stop();
    static void clear();
    static const std::vector<GlCall>& calls();
    static int32_t count(std::string_view function);
    static int32_t total();
    // The record as text, one call per line, for failure messages.
    static std::string describe();
};

// Records calls for the lifetime of the object.
class GlRecording {
public:
    GlRecording() { GlCallRecorder::start(); }
    ~GlRecording() { GlCallRecorder::stop(); }
    GlRecording(const GlRecording&) = delete;
    GlRecording& operator=(const GlRecording&) = delete;
};

}  // namespace selvara::test
