// The vector maths libraries that Debian offers, compared on the work of the shaper's curves: for
// every sample, ln(cosh(v)) and tanh(v) from one exponential (the tanh curves), and atan(v) with
// ln(1 + v²) (the arctangent curve), eight doubles at a time with AVX-512, against the C library
// one sample at a time. Counters: ns_per_sample, and max_error, the largest absolute difference
// from the C library's results over the block.
//
// This source is compiled for AVX-512 as a whole and only runs on a processor that has it; it is
// built when SLEEF, xsimd and glibc's libmvec are installed beside Highway (see bench/README.md).
#include <benchmark/benchmark.h>

#include <hwy/highway.h>
#include <hwy/contrib/math/math-inl.h>
#include <immintrin.h>
#include <sleef.h>
#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

extern "C"
{
    // glibc's vector ABI names for the eight-lane AVX-512 variants.
    __m512d _ZGVeN8v_expm1 (__m512d);
    __m512d _ZGVeN8v_log (__m512d);
    __m512d _ZGVeN8v_log1p (__m512d);
    __m512d _ZGVeN8v_atan (__m512d);
}

namespace
{
    constexpr int length = 16 * 512; // one oversampled channel of a 512-sample block
    constexpr double logOfTwo = 0.6931471805599453;

    struct Block
    {
        Block()
        {
            std::mt19937 random (1);
            std::uniform_real_distribution<double> level (-6.0, 6.0);
            for (auto& v : input)
                v = level (random);
        }

        std::vector<double> input = std::vector<double> (length), first = std::vector<double> (length),
                            second = std::vector<double> (length);
    };

    Block& block()
    {
        static Block instance;
        return instance;
    }

    // Runs kernel over the block and reports the time per sample and the largest difference from
    // the C library.
    template <typename Kernel, typename Reference>
    void measure (benchmark::State& state, Kernel&& kernel, Reference&& reference)
    {
        auto& b = block();
        for (auto _ : state)
        {
            kernel (b.input.data(), b.first.data(), b.second.data());
            benchmark::ClobberMemory();
        }

        double largest = 0.0;
        for (int i = 0; i < length; ++i)
        {
            double first = 0.0, second = 0.0;
            reference (b.input[static_cast<size_t> (i)], first, second);
            largest = std::max ({ largest, std::abs (first - b.first[static_cast<size_t> (i)]),
                                  std::abs (second - b.second[static_cast<size_t> (i)]) });
        }

        state.counters["ns_per_sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * length,
                                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["max_error"] = largest;
    }

    void tanhReference (double v, double& logCosh, double& tanh)
    {
        logCosh = std::log (std::cosh (v));
        tanh = std::tanh (v);
    }

    void atanReference (double v, double& atan, double& logTerm)
    {
        atan = std::atan (v);
        logTerm = std::log (1.0 + v * v);
    }

    // ---- the C library, one sample at a time ----
    void cLibraryTanh (benchmark::State& state)
    {
        measure (state, [] (const double* in, double* a, double* b)
                 { for (int i = 0; i < length; ++i) tanhReference (in[i], a[i], b[i]); }, tanhReference);
    }

    void cLibraryAtan (benchmark::State& state)
    {
        measure (state, [] (const double* in, double* a, double* b)
                 { for (int i = 0; i < length; ++i) atanReference (in[i], a[i], b[i]); }, atanReference);
    }

    // ---- libraries with AVX-512 entry points taking __m512d: glibc's libmvec and SLEEF ----
    template <typename Expm1, typename Log>
    void intrinsicTanh (const double* in, double* logCosh, double* tanh, Expm1 expm1, Log log)
    {
        for (int i = 0; i < length; i += 8)
        {
            const auto v = _mm512_loadu_pd (in + i);
            const auto a = _mm512_abs_pd (v);
            const auto em1 = expm1 (_mm512_mul_pd (a, _mm512_set1_pd (-2.0)));
            const auto denominator = _mm512_add_pd (em1, _mm512_set1_pd (2.0));
            _mm512_storeu_pd (logCosh + i, _mm512_add_pd (_mm512_sub_pd (a, _mm512_set1_pd (logOfTwo)), log (denominator)));
            const auto t = _mm512_div_pd (_mm512_sub_pd (_mm512_setzero_pd(), em1), denominator);
            _mm512_storeu_pd (tanh + i, _mm512_or_pd (t, _mm512_and_pd (v, _mm512_set1_pd (-0.0))));
        }
    }

    template <typename Atan, typename Log>
    void intrinsicAtan (const double* in, double* atan, double* logTerm, Atan atanFn, Log log)
    {
        for (int i = 0; i < length; i += 8)
        {
            const auto v = _mm512_loadu_pd (in + i);
            _mm512_storeu_pd (atan + i, atanFn (v));
            _mm512_storeu_pd (logTerm + i, log (_mm512_add_pd (_mm512_set1_pd (1.0), _mm512_mul_pd (v, v))));
        }
    }

    void libmvecTanh (benchmark::State& state)
    {
        measure (state, [] (const double* in, double* a, double* b) { intrinsicTanh (in, a, b, _ZGVeN8v_expm1, _ZGVeN8v_log); },
                 tanhReference);
    }

    void libmvecAtan (benchmark::State& state)
    {
        measure (state, [] (const double* in, double* a, double* b) { intrinsicAtan (in, a, b, _ZGVeN8v_atan, _ZGVeN8v_log); },
                 atanReference);
    }

    void sleefTanh (benchmark::State& state)
    {
        measure (state, [] (const double* in, double* a, double* b)
                 { intrinsicTanh (in, a, b, Sleef_expm1d8_u10avx512f, Sleef_logd8_u10avx512f); }, tanhReference);
    }

    void sleefAtan (benchmark::State& state)
    {
        measure (state, [] (const double* in, double* a, double* b)
                 { intrinsicAtan (in, a, b, Sleef_atand8_u10avx512f, Sleef_logd8_u10avx512f); }, atanReference);
    }

    // ---- xsimd, header only ----
    using XBatch = xsimd::batch<double, xsimd::avx512bw>;

    void xsimdTanh (benchmark::State& state)
    {
        measure (state, [] (const double* in, double* logCosh, double* tanh)
                 {
                     for (int i = 0; i < length; i += 8)
                     {
                         const auto v = XBatch::load_unaligned (in + i);
                         const auto a = xsimd::abs (v);
                         const auto em1 = xsimd::expm1 (a * XBatch (-2.0));
                         const auto denominator = em1 + XBatch (2.0);
                         (a - XBatch (logOfTwo) + xsimd::log (denominator)).store_unaligned (logCosh + i);
                         xsimd::copysign (-em1 / denominator, v).store_unaligned (tanh + i);
                     }
                 },
                 tanhReference);
    }

    void xsimdAtan (benchmark::State& state)
    {
        measure (state, [] (const double* in, double* atan, double* logTerm)
                 {
                     for (int i = 0; i < length; i += 8)
                     {
                         const auto v = XBatch::load_unaligned (in + i);
                         xsimd::atan (v).store_unaligned (atan + i);
                         xsimd::log (XBatch (1.0) + v * v).store_unaligned (logTerm + i);
                     }
                 },
                 atanReference);
    }

    // ---- Highway, header only (the static target of this source is AVX-512) ----
    namespace hn = hwy::HWY_NAMESPACE;

    void highwayTanh (benchmark::State& state)
    {
        measure (state, [] (const double* in, double* logCosh, double* tanh)
                 {
                     const hn::ScalableTag<double> d;
                     for (int i = 0; i < length; i += static_cast<int> (hn::Lanes (d)))
                     {
                         const auto v = hn::LoadU (d, in + i);
                         const auto a = hn::Abs (v);
                         const auto em1 = hn::Expm1 (d, hn::Mul (a, hn::Set (d, -2.0)));
                         const auto denominator = hn::Add (em1, hn::Set (d, 2.0));
                         hn::StoreU (hn::Add (hn::Sub (a, hn::Set (d, logOfTwo)), hn::Log (d, denominator)), d, logCosh + i);
                         hn::StoreU (hn::CopySign (hn::Div (hn::Neg (em1), denominator), v), d, tanh + i);
                     }
                 },
                 tanhReference);
    }

    void highwayAtan (benchmark::State& state)
    {
        measure (state, [] (const double* in, double* atan, double* logTerm)
                 {
                     const hn::ScalableTag<double> d;
                     for (int i = 0; i < length; i += static_cast<int> (hn::Lanes (d)))
                     {
                         const auto v = hn::LoadU (d, in + i);
                         hn::StoreU (hn::Atan (d, v), d, atan + i);
                         hn::StoreU (hn::Log (d, hn::Add (hn::Set (d, 1.0), hn::Mul (v, v))), d, logTerm + i);
                     }
                 },
                 atanReference);
    }
} // namespace

BENCHMARK (cLibraryTanh);
BENCHMARK (libmvecTanh);
BENCHMARK (sleefTanh);
BENCHMARK (xsimdTanh);
BENCHMARK (highwayTanh);
BENCHMARK (cLibraryAtan);
BENCHMARK (libmvecAtan);
BENCHMARK (sleefAtan);
BENCHMARK (xsimdAtan);
BENCHMARK (highwayAtan);
