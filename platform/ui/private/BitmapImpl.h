#pragma once

#include "platform/ui/Graphics.h"
#include "platform/ui/private/CanvasBackend.h"

#include <QImage>
#include <QPainter>

#include <memory>

// A bitmap's picture and, while its canvas is in use, the painter on it.
struct TBitmap::Impl {
    QImage image;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<TCanvasBackend> backend;
    std::unique_ptr<TCanvas> canvas;
    void endPaint() {
        canvas.reset();
        backend.reset();
        if (painter) painter->end();
        painter.reset();
    }
};
