#pragma once
// The equaliser and crossover windows: the input, output and bus equalisers,
// the Dante output crossovers and the reset confirmation they share.

#include "windows/eq/DanteCrossoverWindow.h"
#include "windows/eq/PeqReset.h"
#include "windows/eq/PeqWindow.h"
