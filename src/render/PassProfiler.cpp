/*
 * Starts with no profiler installed, so pass marks do nothing.
 */
#include "render/PassProfiler.h"

namespace selvara {

PassProfiler* PassProfiler::active = nullptr;

}  // namespace selvara
