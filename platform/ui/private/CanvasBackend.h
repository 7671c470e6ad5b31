#pragma once

#include "platform/ui/Graphics.h"

#include <QPainter>

// What a TCanvas draws with: a painter that is active for the canvas's use.
class TCanvasBackend {
public:
    explicit TCanvasBackend(QPainter* painter) : painter(painter) {}
    QPainter* painter;
};
