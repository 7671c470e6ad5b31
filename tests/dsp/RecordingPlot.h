/*
 * Stands in for a drawn plot in tests: each override appends its name to one shared log and its
 * arguments to a list for that kind of call. The log shows the order across kinds, the lists hold
 * the values. Nothing is reset between calls, so a test clears what it needs or starts with a new
 * object.
 */
#pragma once

#include "dsp/PlotTarget.h"

#include <vector>

// Remembers every call the engine makes on its plot, in order.
struct RecordingPlot : dsp::PlotTarget {
    struct Curve {
        std::vector<double> y;
        int key;
        dsp::Color colour;
        int style;
    };
    // Filled by position from DrawBlock's arguments, so y stays before x; swapping the two doubles
    // would still compile.
    struct Block {
        double y, x;
        dsp::Color colour;
        int index;
        bool hidden;
        int shape;
    };
    struct BlockParameter {
        int index;
        double freq, gain, q;
        int kind;
    };
    struct Param {
        int type;
        double gain, x;
        float freq;
        double q;
        dsp::Color colour;
    };
    struct Fill {
        int type;
        std::vector<double> curve;
    };

    // Clearing this leaves the value lists as they were, so their indices keep counting from the
    // start.
    std::vector<const char*> calls;
    std::vector<Curve> curves;
    std::vector<Block> blocks;
    std::vector<BlockParameter> parameters;
    std::vector<Param> params;
    std::vector<Fill> fills;
    std::vector<bool> displays;

    bool FFTDraw(const double* y, int n, int key, dsp::Color colour, int style) override
    {
        calls.push_back("FFTDraw");
        // Copies the n points, so a later change to the caller's buffer cannot alter the record.
        curves.push_back({std::vector<double>(y, y + n), key, colour, style});
        // False for the first curve recorded, true from the second on, whatever the key.
        return curves.size() > 1;
    }
    void DrawBlock(double y, double x, dsp::Color colour, int index, bool hidden,
                   int shape) override
    {
        calls.push_back("DrawBlock");
        blocks.push_back({y, x, colour, index, hidden, shape});
    }
    int SetBlockParameter(int index, double freq, double gain, double q, int kind) override
    {
        calls.push_back("SetBlockParameter");
        parameters.push_back({index, freq, gain, q, kind});
        return index;
    }
    void DrawParam(int type, double gain, double x, float freq, double q,
                   dsp::Color colour) override
    {
        calls.push_back("DrawParam");
        params.push_back({type, gain, x, freq, q, colour});
    }
    void DrawCurveFill(int type, const double* curve, int n) override
    {
        calls.push_back("DrawCurveFill");
        fills.push_back({type, std::vector<double>(curve, curve + n)});
    }
    bool SetCurveDisplay(bool on) override
    {
        calls.push_back("SetCurveDisplay");
        displays.push_back(on);
        return on;
    }
};
