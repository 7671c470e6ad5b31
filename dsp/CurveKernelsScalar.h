#pragma once

// The vector type of the grid loops at one point at a time: the loops of
// processors without a path of their own, and the few points a path leaves
// to its caller. See CurveKernelsSse2.cpp for what each operation means.

#include "dsp/CurveKernelsBody.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace dsp {
namespace {

struct Scalar {
    using D = double;
    using M = bool;
    static constexpr int kWidth = 1;

    static D Load(const double* p) { return *p; }
    static void Store(double* p, D v) { *p = v; }
    static D Set(double x) { return x; }
    static D Add(D a, D b) { return a + b; }
    static D Sub(D a, D b) { return a - b; }
    static D Mul(D a, D b) { return a * b; }
    static D Div(D a, D b) { return a / b; }
    static D Min(D a, D b) { return a < b ? a : b; }
    static D Max(D a, D b) { return a > b ? a : b; }
    static D MulAdd(D a, D b, D c) { return a * b + c; }
    static D Negate(D a) { return -a; }
    static D Abs(D a) { return std::fabs(a); }
    static D FlipSignWhereSignsDiffer(D r, D y, D x)
    {
        constexpr std::uint64_t signBit = 0x8000000000000000ull;
        const std::uint64_t sign =
            (std::bit_cast<std::uint64_t>(y) ^ std::bit_cast<std::uint64_t>(x)) & signBit;
        return std::bit_cast<double>(std::bit_cast<std::uint64_t>(r) ^ sign);
    }

    static M Greater(D a, D b) { return a > b; }
    static M Less(D a, D b) { return a < b; }
    static M Ordered(D a) { return a == a; }
    static M AndNot(M a, M b) { return a && !b; }
    static D Select(M m, D ifSet, D otherwise) { return m ? ifSet : otherwise; }

    static std::uint64_t Bits(D a) { return std::bit_cast<std::uint64_t>(a); }
    static D Doubles(std::uint64_t b) { return std::bit_cast<double>(b); }
    static D SetBits(unsigned long long b) { return Doubles(b); }
    static D IntAdd(D a, D b) { return Doubles(Bits(a) + Bits(b)); }
    static D IntSub(D a, D b) { return Doubles(Bits(a) - Bits(b)); }
    static D And(D a, D b) { return Doubles(Bits(a) & Bits(b)); }
    static D Xor(D a, D b) { return Doubles(Bits(a) ^ Bits(b)); }
    template <int kBits>
    static D ShiftRight(D a) { return Doubles(Bits(a) >> kBits); }
};

} // namespace
} // namespace dsp
