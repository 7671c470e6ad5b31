/*
 * Picks which build of the grid loops is used. The first call to Kernels or ForceCurvePath sets a
 * shared pointer to the widest path the processor runs; Kernels reads it on each call and
 * ForceCurvePath can replace it.
 */
#include "dsp/CurveKernels.h"

#include <atomic>

#if defined(__x86_64__)
namespace dsp {
extern const CurveKernels kSse2Kernels;
extern const CurveKernels kAvx2Kernels;
extern const CurveKernels kAvx512Kernels;
} // namespace dsp
#else
#include "dsp/CurveKernelsScalar.h"
#endif

namespace dsp {

namespace {

#if !defined(__x86_64__)
constexpr CurveKernels kPortableKernels = MakeKernels<Scalar>(CurvePath::Baseline);
#endif

// Gives null for a path without a table in this build, so callers check CurvePathRuns first.
const CurveKernels* KernelsOf(CurvePath path)
{
#if defined(__x86_64__)
    switch (path) {
    case CurvePath::Baseline:
        return &kSse2Kernels;
    case CurvePath::Avx2:
        return &kAvx2Kernels;
    case CurvePath::Avx512:
        return &kAvx512Kernels;
    }
    return nullptr;
#else
    return path == CurvePath::Baseline ? &kPortableKernels : nullptr;
#endif
}

// A local static is set up on first use, by one thread only, even if that happens during static
// initialisation.
std::atomic<const CurveKernels*>& Chosen()
{
    static std::atomic<const CurveKernels*> chosen{KernelsOf(NativeCurvePath())};
    return chosen;
}

} // namespace

bool CurvePathRuns(CurvePath path)
{
#if defined(__x86_64__)
    // The compiler's own test also asks whether the system saves the wide
    // registers on a task switch, not only whether the processor has them.
    __builtin_cpu_init();
    switch (path) {
    case CurvePath::Baseline:
        return true;
    case CurvePath::Avx2:
        // Both are asked for because the AVX2 loops also use fused multiply-add, a separate
        // processor feature.
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    case CurvePath::Avx512:
        return __builtin_cpu_supports("avx512f");
    }
    return false;
#else
    return path == CurvePath::Baseline;
#endif
}

CurvePath NativeCurvePath()
{
    // Widest first, as the first path that runs is taken.
    for (CurvePath path : {CurvePath::Avx512, CurvePath::Avx2})
        if (CurvePathRuns(path))
            return path;
    return CurvePath::Baseline;
}

const CurveKernels& Kernels()
{
    return *Chosen().load(std::memory_order_relaxed);
}

bool ForceCurvePath(CurvePath path)
{
    if (!CurvePathRuns(path))
        return false;
    // Affects later Kernels calls only; a reference already handed out keeps its old path.
    Chosen().store(KernelsOf(path), std::memory_order_relaxed);
    return true;
}

const char* CurvePathName(CurvePath path)
{
    switch (path) {
    case CurvePath::Baseline:
        return "baseline";
    case CurvePath::Avx2:
        return "avx2";
    case CurvePath::Avx512:
        return "avx512";
    }
    return "?";
}

} // namespace dsp
