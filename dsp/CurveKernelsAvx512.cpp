// The grid loops with AVX-512 (foundation instructions only): eight doubles
// at a time. This file alone is compiled for it; it runs only where the
// processor has it (see CurveKernels.cpp).

// GCC 12 takes the deliberately undefined operands inside its own AVX-512
// header for uninitialised variables (fixed in GCC 13).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include "dsp/CurveKernelsBody.h"

namespace dsp {
namespace {

// The vector type the loops are written over; see CurveKernelsSse2.cpp. The
// bit operations go through the integer view: those on doubles need AVX-512DQ.
struct Avx512 {
    using D = __m512d;
    using M = __mmask8;
    static constexpr int kWidth = 8;

    static __m512i Bits(D a) { return _mm512_castpd_si512(a); }
    static D Doubles(__m512i a) { return _mm512_castsi512_pd(a); }
    static __m512i SignBits() { return _mm512_set1_epi64(static_cast<long long>(0x8000000000000000ull)); }

    static D Load(const double* p) { return _mm512_loadu_pd(p); }
    static void Store(double* p, D v) { _mm512_storeu_pd(p, v); }
    static D Set(double x) { return _mm512_set1_pd(x); }
    static D Add(D a, D b) { return _mm512_add_pd(a, b); }
    static D Sub(D a, D b) { return _mm512_sub_pd(a, b); }
    static D Mul(D a, D b) { return _mm512_mul_pd(a, b); }
    static D Div(D a, D b) { return _mm512_div_pd(a, b); }
    static D Min(D a, D b) { return _mm512_min_pd(a, b); }
    static D Max(D a, D b) { return _mm512_max_pd(a, b); }
    static D MulAdd(D a, D b, D c) { return _mm512_fmadd_pd(a, b, c); }
    static D Negate(D a) { return Doubles(_mm512_xor_si512(Bits(a), SignBits())); }
    static D Abs(D a) { return Doubles(_mm512_andnot_si512(SignBits(), Bits(a))); }
    static D FlipSignWhereSignsDiffer(D r, D y, D x)
    {
        const __m512i sign = _mm512_and_si512(_mm512_xor_si512(Bits(y), Bits(x)), SignBits());
        return Doubles(_mm512_xor_si512(Bits(r), sign));
    }

    static M Greater(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_GT_OQ); }
    static M Less(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ); }
    static M Ordered(D a) { return _mm512_cmp_pd_mask(a, a, _CMP_ORD_Q); }
    static M AndNot(M a, M b) { return static_cast<M>(a & ~b); }
    static D Select(M m, D ifSet, D otherwise) { return _mm512_mask_blend_pd(m, otherwise, ifSet); }

    static D SetBits(unsigned long long b) { return Doubles(_mm512_set1_epi64(static_cast<long long>(b))); }
    static D IntAdd(D a, D b) { return Doubles(_mm512_add_epi64(Bits(a), Bits(b))); }
    static D IntSub(D a, D b) { return Doubles(_mm512_sub_epi64(Bits(a), Bits(b))); }
    static D And(D a, D b) { return Doubles(_mm512_and_si512(Bits(a), Bits(b))); }
    static D Xor(D a, D b) { return Doubles(_mm512_xor_si512(Bits(a), Bits(b))); }
    template <int kBits>
    static D ShiftRight(D a) { return Doubles(_mm512_srli_epi64(Bits(a), kBits)); }
};

} // namespace

extern const CurveKernels kAvx512Kernels = MakeKernels<Avx512>(CurvePath::Avx512);

} // namespace dsp
