#pragma once
// Lays a table of controls out when it is painted and its layout is due (a
// new size, rows not made yet), as the band tables do from their paint. The
// layout is posted, since moving and making controls is not for the middle
// of a paint.

#include "platform/ui/Controls.h"

#include <functional>
#include <memory>

class TPaintBox;

class RelayoutOnPaint {
public:
    RelayoutOnPaint(TWinControl& box, std::function<bool()> due, std::function<void()> layout);
    ~RelayoutOnPaint();
    RelayoutOnPaint(const RelayoutOnPaint&) = delete;
    RelayoutOnPaint& operator=(const RelayoutOnPaint&) = delete;

private:
    std::function<bool()> FDue;
    std::function<void()> FLayout;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    bool FPosted = false;
};
