// ZORVAPLEX_BENCH_ISA=avx2 (or sse4, none) keeps the processor's vector code at or below that
// instruction set for the whole run, to measure how it runs on a machine without the better ones.
#include "VectorDispatch.h"

#include <cstdlib>
#include <initializer_list>
#include <cstring>
#include <iostream>

namespace
{
    const bool limited = []
    {
        using vector_dispatch::Level;
        const auto* wanted = std::getenv ("ZORVAPLEX_BENCH_ISA");
        if (wanted == nullptr)
            return false;

        for (const auto level : { Level::avx512, Level::avx2, Level::sse4, Level::none })
            if (std::strcmp (wanted, vector_dispatch::nameOf (level)) == 0
                || (level == Level::avx512 && std::strcmp (wanted, "avx512") == 0)
                || (level == Level::avx2 && std::strcmp (wanted, "avx2") == 0)
                || (level == Level::sse4 && std::strcmp (wanted, "sse4") == 0))
            {
                vector_dispatch::limitLevel (level);
                // The level asked for: activeLevel() cannot tell yet, as the processor's own detection
                // may not have run before this initialiser (the benchmark labels say what ran).
                std::cerr << "vector code limited to " << vector_dispatch::nameOf (level) << "\n";
                return true;
            }

        std::cerr << "ZORVAPLEX_BENCH_ISA: unknown instruction set " << wanted << "\n";
        std::exit (2);
    }();
} // namespace
