#pragma once
// Gate, gain, delay and compressor windows: each family in its own files.

#include "windows/dynamics/CompWindow.h"
#include "windows/dynamics/DelayWindows.h"
#include "windows/dynamics/GainWindows.h"
#include "windows/dynamics/GateWindow.h"
