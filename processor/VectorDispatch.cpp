/*
 * Detects once, at load time, the highest x86 vector level this processor supports, and caps it
 * with a limit that may be lowered later. Detection uses GCC-style builtins on x86 only; elsewhere
 * every level but none counts as unsupported. The limit starts at the top level, so until
 * limitLevel is called the detected level is used.
 */
#include "VectorDispatch.h"

#include <atomic>
#include <initializer_list>

namespace vector_dispatch
{
namespace
{
    // The features Highway's x86 targets assume, checked with the compiler's own CPU detection.
    bool cpuSupports (Level level)
    {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
        if (level == Level::none)
            return true;

        __builtin_cpu_init();
        bool ok = __builtin_cpu_supports ("sse4.1") && __builtin_cpu_supports ("sse4.2")
                  && __builtin_cpu_supports ("ssse3") && __builtin_cpu_supports ("pclmul")
                  && __builtin_cpu_supports ("aes");
        // Each level needs its own features and those of every level below it, so AVX-512 passes
        // only if the AVX2 and SSE4 checks pass too.
        if (level >= Level::avx2)
            ok = ok && __builtin_cpu_supports ("avx") && __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma")
                 && __builtin_cpu_supports ("bmi") && __builtin_cpu_supports ("bmi2") && __builtin_cpu_supports ("f16c");
        if (level >= Level::avx512)
            ok = ok && __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512vl")
                 && __builtin_cpu_supports ("avx512dq") && __builtin_cpu_supports ("avx512bw");
        return ok;
#else
        return level == Level::none;
#endif
    }

    // Worked out once, when the library is loaded, so that the audio thread never waits for it.
    const Level best = []
    {
        // Tried from highest to lowest, so the first level that passes is the best one.
        for (const auto level : { Level::avx512, Level::avx2, Level::sse4 })
            if (cpuSupports (level))
                return level;
        return Level::none;
    }();

    std::atomic<Level> limit { Level::avx512 };
} // namespace

// Uses the enum's order: a level is supported when it is not above the detected best.
bool supports (Level level) noexcept { return level <= best; }

Level activeLevel() noexcept
{
    const auto highest = limit.load (std::memory_order_relaxed);
    // The lower of the two: a limit of avx2 on a processor detected as sse4 still gives sse4.
    return highest < best ? highest : best;
}

void limitLevel (Level highest) noexcept { limit.store (highest, std::memory_order_relaxed); }

const char* nameOf (Level level) noexcept
{
    switch (level)
    {
        case Level::avx512: return "AVX-512";
        case Level::avx2: return "AVX2";
        case Level::sse4: return "SSE4";
        case Level::none: break;
    }
    return "none";
}
} // namespace vector_dispatch
