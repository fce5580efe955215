// Which vector code the processor runs. A level above what the processor supports stops the host
// with an illegal instruction, and only on machines with fewer instruction sets than the one the
// tests usually run on: so every limit is checked against the kernels the shaper and the round
// trip then actually take, and CTest runs this program under emulated processors of the lower levels
// (tests/processor/CMakeLists.txt), with ZORVAPLEX_EXPECTED_CPU_LEVEL naming the level that
// processor has.
#include "RoundTripFilter.h"
#include "RoundTripKernels.h"
#include "ShaperKernels.h"
#include "VectorDispatch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <ostream>
#include <vector>

namespace vector_dispatch
{
    // Failure messages name the level.
    void PrintTo (Level level, std::ostream* out) { *out << nameOf (level); }
} // namespace vector_dispatch

namespace
{
    using vector_dispatch::Level;

    struct LevelCase
    {
        Level level;
        const char* name;      // as ZORVAPLEX_EXPECTED_CPU_LEVEL spells it
        const char* shaper;    // the shaper table's name, null for the per-sample code
        const char* convolver; // the round trip's convolver
    };

    const LevelCase levels[] = {
        { Level::avx512, "avx512", "AVX-512", "AVX-512" },
        { Level::avx2, "avx2", "AVX2", "AVX2" },
        { Level::sse4, "sse4", "SSE4", "SSE4" },
        { Level::none, "none", nullptr, "per sample" },
    };

    Level bestSupported()
    {
        for (const auto& entry : levels)
            if (vector_dispatch::supports (entry.level))
                return entry.level;

        ADD_FAILURE() << "not even level none is supported";
        return Level::none;
    }

    const LevelCase& caseOf (Level level)
    {
        for (const auto& entry : levels)
            if (entry.level == level)
                return entry;

        return levels[std::size (levels) - 1];
    }

    // Puts the limit back as the program starts with it, whatever the test stopped at.
    struct LimitRestorer
    {
        ~LimitRestorer() { vector_dispatch::limitLevel (Level::avx512); }
    };
} // namespace

// Under every limit, the level in use is the lower of the limit and the best supported one, and
// both the shaper and the round trip run exactly that level's kernels. Where the environment
// names the processor's level, the best supported level is that one: without it, a run on an
// emulated processor with fewer instruction sets would check nothing that the usual run does not.
TEST (VectorDispatch, EveryLimitRunsTheKernelsOfTheLowerOfItAndTheBestSupportedLevel)
{
    const LimitRestorer restorer;
    const auto best = bestSupported();

    if (const auto* expected = std::getenv ("ZORVAPLEX_EXPECTED_CPU_LEVEL"))
    {
        EXPECT_STREQ (caseOf (best).name, expected) << "ZORVAPLEX_EXPECTED_CPU_LEVEL names this processor's level";
    }

    // Every level up to the best one is supported, none above it.
    for (const auto& entry : levels)
        EXPECT_EQ (vector_dispatch::supports (entry.level), entry.level <= best) << entry.name;

    for (const auto& limit : levels)
    {
        SCOPED_TRACE (::testing::Message() << "limit " << limit.name << ", best supported "
                                           << vector_dispatch::nameOf (best));
        vector_dispatch::limitLevel (limit.level);

        const auto active = vector_dispatch::activeLevel();
        EXPECT_LE (active, limit.level);
        EXPECT_LE (active, best);
        EXPECT_EQ (active, limit.level < best ? limit.level : best);

        const auto& expected = caseOf (limit.level < best ? limit.level : best);
        const auto* table = shaper::kernels::vectorTable();
        if (expected.shaper == nullptr)
        {
            EXPECT_EQ (table, nullptr) << "the shaper runs " << table->name;
        }
        else
        {
            ASSERT_NE (table, nullptr);
            EXPECT_STREQ (table->name, expected.shaper);
        }

        const auto convolver = round_trip::kernels::convolver();
        EXPECT_STREQ (convolver.name, expected.convolver);
        ASSERT_NE (convolver.convolve, nullptr);
        if (expected.shaper == nullptr)
        {
            EXPECT_EQ (convolver.convolve, &round_trip::kernels::convolvePerSample);
        }
        else
        {
            EXPECT_NE (convolver.convolve, &round_trip::kernels::convolvePerSample);
        }

        // The filter takes its convolution when it is prepared.
        RoundTripFilter filter;
        filter.prepare (std::vector<float> (16, 0.0f), 1, 0);
        EXPECT_STREQ (filter.getKernelName(), expected.convolver);
    }
}
