// The grid loops on the baseline of every x86-64 processor: SSE2, two
// doubles at a time, no fused multiply-add, selects made of bit operations.

#include <emmintrin.h>

#include "dsp/CurveKernelsBody.h"

namespace dsp {
namespace {

// What the loops need of a vector of doubles. D holds the values, M the
// result of a comparison; MulAdd(a, b, c) is a b + c, fused where the
// instruction set has it (not here).
struct Sse2 {
    using D = __m128d;
    using M = __m128d; // all bits set in the lanes where a comparison holds
    static constexpr int kWidth = 2;

    static D Load(const double* p) { return _mm_loadu_pd(p); }
    static void Store(double* p, D v) { _mm_storeu_pd(p, v); }
    static D Set(double x) { return _mm_set1_pd(x); }
    static D Add(D a, D b) { return _mm_add_pd(a, b); }
    static D Sub(D a, D b) { return _mm_sub_pd(a, b); }
    static D Mul(D a, D b) { return _mm_mul_pd(a, b); }
    static D Div(D a, D b) { return _mm_div_pd(a, b); }
    static D Min(D a, D b) { return _mm_min_pd(a, b); }
    static D Max(D a, D b) { return _mm_max_pd(a, b); }
    static D MulAdd(D a, D b, D c) { return _mm_add_pd(_mm_mul_pd(a, b), c); }
    static D Negate(D a) { return _mm_xor_pd(a, _mm_set1_pd(-0.0)); }
    static D Abs(D a) { return _mm_andnot_pd(_mm_set1_pd(-0.0), a); }
    static D FlipSignWhereSignsDiffer(D r, D y, D x)
    {
        return _mm_xor_pd(r, _mm_and_pd(_mm_xor_pd(y, x), _mm_set1_pd(-0.0)));
    }

    static M Greater(D a, D b) { return _mm_cmpgt_pd(a, b); }
    static M Less(D a, D b) { return _mm_cmplt_pd(a, b); }
    static M Ordered(D a) { return _mm_cmpord_pd(a, a); }
    static M AndNot(M a, M b) { return _mm_andnot_pd(b, a); }
    static D Select(M m, D ifSet, D otherwise)
    {
        return _mm_or_pd(_mm_and_pd(m, ifSet), _mm_andnot_pd(m, otherwise));
    }

    // x with the sign and exponent of y.
    static D WithExponentOf(D x, D y)
    {
        const D mantissa = _mm_castsi128_pd(_mm_set1_epi64x(0x000FFFFFFFFFFFFFll));
        return _mm_xor_pd(y, _mm_and_pd(_mm_xor_pd(x, y), mantissa));
    }
    // The difference of the biased exponents of positive n and d as a double,
    // without an integer conversion (SSE2 has none for 64-bit lanes):
    // 2^52 + 2048 + k has k in its low mantissa bits.
    static D ExponentDifference(D n, D d)
    {
        const __m128i k = _mm_sub_epi64(_mm_srli_epi64(_mm_castpd_si128(n), 52),
                                        _mm_srli_epi64(_mm_castpd_si128(d), 52));
        const __m128i biased = _mm_add_epi64(k, _mm_set1_epi64x(0x4330000000000800ll));
        return _mm_sub_pd(_mm_castsi128_pd(biased), _mm_set1_pd(4503599627372544.0));
    }
};

} // namespace

extern const CurveKernels kSse2Kernels = MakeKernels<Sse2>(CurvePath::Baseline);

} // namespace dsp
