// A fixed number of runs of a curve bench row, for an instruction count that
// the load of a shared machine does not move. Only MeasuredRuns is counted:
//
//   valgrind --tool=callgrind --toggle-collect='*MeasuredRuns*'
//            dsp_curve_count channel|band baseline|avx2|avx512 [runs]
//
// (valgrind itself runs no AVX-512.) The count divided by the runs is the
// cost of one run of the row.

#include "bench/dsp/Channel.h"
#include "dsp/CurveKernels.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[gnu::noinline]] void MeasuredRuns(dsp::Plot& plot, bool channelRow, int runs)
{
    double offset = 0.0;
    for (int run = 1; run <= runs; ++run) {
        if (channelRow) {
            channel::RecomputeChannel(plot, run);
        } else {
            offset = channel::NextOffset(offset);
            channel::BandChange(plot, offset);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || (std::strcmp(argv[1], "channel") != 0 && std::strcmp(argv[1], "band") != 0)) {
        std::fprintf(stderr, "usage: %s channel|band baseline|avx2|avx512 [runs]\n", argv[0]);
        return 2;
    }
    bool known = false;
    for (dsp::CurvePath path : dsp::kAllCurvePaths) {
        if (std::strcmp(argv[2], dsp::CurvePathName(path)) != 0)
            continue;
        known = true;
        if (!dsp::ForceCurvePath(path)) {
            std::fprintf(stderr, "this processor cannot run the %s path\n", argv[2]);
            return 1;
        }
    }
    if (!known) {
        std::fprintf(stderr, "unknown path %s\n", argv[2]);
        return 2;
    }
    const int runs = argc > 3 ? std::atoi(argv[3]) : 100;
    channel::NullPlot target;
    dsp::Plot plot(&target);
    // The grid tables and every section the rows use are made before counting.
    channel::RecomputeChannel(plot, 0);
    MeasuredRuns(plot, std::strcmp(argv[1], "channel") == 0, runs);
    std::printf("%d runs of %s on %s\n", runs, argv[1], argv[2]);
    return 0;
}
