#pragma once

#include <cstddef>

// Vector evaluation of the shaper's curves over a whole oversampled block. The antiderivatives
// and direct curve values are independent per sample, so they are worked out for many samples at
// once; only the choice between the direct value and the difference quotient looks at the
// previous sample, and that choice is made exactly as in the per-sample code.
//
// The instruction set is chosen at run time (AVX-512, AVX2 or SSE4, see VectorDispatch.h); on a
// processor with none of them, vectorTable() returns null and the caller keeps to its per-sample code.
namespace shaper::kernels
{
    // The memory of the anti-aliasing: the previous input and its antiderivative.
    struct History
    {
        double& prevInput;
        double& prevAntiderivative;
    };

    // tanh(k·x)/tanh(k) with its antiderivative ln(cosh(k·x)) / (tanh(k)·k). An asymmetric curve
    // takes the positive steepness for x >= 0 and the negative one otherwise (a NaN included),
    // and takes no average across a change of sign larger than epsilon.
    struct TanhCoefficients
    {
        double kPos, kNeg;
        double invDenominatorPos, invDenominatorNeg; // 1 / (tanh(k)·k)
        double invTanhPos, invTanhNeg;               // 1 / tanh(k)
        bool asymmetric;
    };

    // atan(k·x)/atan(k) with its antiderivative (x·atan(k·x) − ln(1 + (k·x)²) / (2k)) / atan(k),
    // always asymmetric.
    struct AtanCoefficients
    {
        double kPos, kNeg;
        double invAtanPos, invAtanNeg; // 1 / atan(k)
        double invTwoKPos, invTwoKNeg; // 1 / (2k)
    };

    // What happens to the anti-aliased value r before the limit to −2 … 2.
    enum class Finish
    {
        scale,      // norm·r
        transformer // r' = norm·r, then sign(x)·|r'|·0.1·r' + r'
    };

    struct Table
    {
        const char* name;

        // Shapes count samples in place (results rounded to float) and updates the history.
        void (*tanhCurve) (float* samples, std::size_t count, History history, const TanhCoefficients& curve,
                           double norm, Finish finish) noexcept;

        // The same curve, leaving norm·r unlimited in double for a stage that follows.
        void (*tanhBase) (const float* samples, double* base, std::size_t count, History history,
                          const TanhCoefficients& curve, double norm) noexcept;

        void (*atanCurve) (float* samples, std::size_t count, History history, const AtanCoefficients& curve,
                           double norm) noexcept;

        // samples[i] = limit (tanh (2.8·h[i]) / tanh (2)), rounded to float.
        void (*fuzz) (const double* h, float* samples, std::size_t count) noexcept;
    };

    // The best table this processor can run at the level vector_dispatch allows, or null.
    const Table* vectorTable() noexcept;

    // Every table this processor can run, best first; for tests that check each of them.
    std::size_t supportedTables (const Table** tables, std::size_t capacity) noexcept;
} // namespace shaper::kernels
