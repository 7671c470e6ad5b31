#pragma once

#include "dsp/CurveKernels.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>

// Runs `body` once on each instruction-set path of the grid loops that this
// processor runs, and leaves the widest in use again. A path the processor
// cannot run is reported, not failed: CI machines differ.
template <class Body>
void OnEveryPath(Body body)
{
    for (dsp::CurvePath path : dsp::kAllCurvePaths) {
        if (!dsp::ForceCurvePath(path)) {
            std::cout << "[   NOTE   ] this processor cannot run the " << dsp::CurvePathName(path)
                      << " path; not checked here\n";
            continue;
        }
        SCOPED_TRACE(std::string("path ") + dsp::CurvePathName(path));
        body(path);
    }
    dsp::ForceCurvePath(dsp::NativeCurvePath());
}

// How close a magnitude curve must stay to the plain evaluation of the same
// filters: 1e-6 dB where it lies above -60 dB, 1e-3 dB deep in a stop band,
// where the plain evaluation's own rounding grows.
inline double MagnitudeTolerance(double plainDb)
{
    return plainDb > -60.0 ? 1e-6 : 1e-3;
}
