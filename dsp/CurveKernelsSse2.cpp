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

    // The bits of doubles as 64-bit integers: sums, differences, masks and
    // logical shifts, for the split of a ratio into its power of two.
    static D SetBits(unsigned long long b) { return _mm_castsi128_pd(_mm_set1_epi64x(static_cast<long long>(b))); }
    static D IntAdd(D a, D b) { return _mm_castsi128_pd(_mm_add_epi64(_mm_castpd_si128(a), _mm_castpd_si128(b))); }
    static D IntSub(D a, D b) { return _mm_castsi128_pd(_mm_sub_epi64(_mm_castpd_si128(a), _mm_castpd_si128(b))); }
    static D And(D a, D b) { return _mm_and_pd(a, b); }
    static D Xor(D a, D b) { return _mm_xor_pd(a, b); }
    template <int kBits>
    static D ShiftRight(D a) { return _mm_castsi128_pd(_mm_srli_epi64(_mm_castpd_si128(a), kBits)); }
};

} // namespace

extern const CurveKernels kSse2Kernels = MakeKernels<Sse2>(CurvePath::Baseline);

} // namespace dsp
