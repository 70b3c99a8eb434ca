// Hybrid-graphics drivers look these two values up in the executable when the
// process starts; a value of 1 asks them to run it on the discrete GPU.

#include <cstdint>

#if defined(_WIN32)
#define ZORVANE_EXPORT __declspec(dllexport)
#else
#define ZORVANE_EXPORT __attribute__((visibility("default"), used))
#endif

// `extern "C"` on a single declaration also gives the constants external linkage.
extern "C" ZORVANE_EXPORT const std::uint32_t NvOptimusEnablement = 1;
extern "C" ZORVANE_EXPORT const std::uint32_t AmdPowerXpressRequestHighPerformance = 1;
