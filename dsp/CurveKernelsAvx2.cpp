// The grid loops with AVX2 and fused multiply-add: four doubles at a time.
// This file alone is compiled for those instruction sets; it runs only
// where the processor has them (see CurveKernels.cpp).

#include <immintrin.h>

#include "dsp/CurveKernelsBody.h"

namespace dsp {
namespace {

// The vector type the loops are written over; see CurveKernelsSse2.cpp.
struct Avx2 {
    using D = __m256d;
    using M = __m256d;
    static constexpr int kWidth = 4;

    static D Load(const double* p) { return _mm256_loadu_pd(p); }
    static void Store(double* p, D v) { _mm256_storeu_pd(p, v); }
    static D Set(double x) { return _mm256_set1_pd(x); }
    static D Add(D a, D b) { return _mm256_add_pd(a, b); }
    static D Sub(D a, D b) { return _mm256_sub_pd(a, b); }
    static D Mul(D a, D b) { return _mm256_mul_pd(a, b); }
    static D Div(D a, D b) { return _mm256_div_pd(a, b); }
    static D Min(D a, D b) { return _mm256_min_pd(a, b); }
    static D Max(D a, D b) { return _mm256_max_pd(a, b); }
    static D MulAdd(D a, D b, D c) { return _mm256_fmadd_pd(a, b, c); }
    static D Negate(D a) { return _mm256_xor_pd(a, _mm256_set1_pd(-0.0)); }
    static D Abs(D a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
    static D FlipSignWhereSignsDiffer(D r, D y, D x)
    {
        return _mm256_xor_pd(r, _mm256_and_pd(_mm256_xor_pd(y, x), _mm256_set1_pd(-0.0)));
    }

    static M Greater(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
    static M Less(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
    static M Ordered(D a) { return _mm256_cmp_pd(a, a, _CMP_ORD_Q); }
    static M AndNot(M a, M b) { return _mm256_andnot_pd(b, a); }
    static D Select(M m, D ifSet, D otherwise) { return _mm256_blendv_pd(otherwise, ifSet, m); }

    static D SetBits(unsigned long long b) { return _mm256_castsi256_pd(_mm256_set1_epi64x(static_cast<long long>(b))); }
    static D IntAdd(D a, D b) { return _mm256_castsi256_pd(_mm256_add_epi64(_mm256_castpd_si256(a), _mm256_castpd_si256(b))); }
    static D IntSub(D a, D b) { return _mm256_castsi256_pd(_mm256_sub_epi64(_mm256_castpd_si256(a), _mm256_castpd_si256(b))); }
    static D And(D a, D b) { return _mm256_and_pd(a, b); }
    static D Xor(D a, D b) { return _mm256_xor_pd(a, b); }
    template <int kBits>
    static D ShiftRight(D a) { return _mm256_castsi256_pd(_mm256_srli_epi64(_mm256_castpd_si256(a), kBits)); }
};

} // namespace

extern const CurveKernels kAvx2Kernels = MakeKernels<Avx2>(CurvePath::Avx2);

} // namespace dsp
