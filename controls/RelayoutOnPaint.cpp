#include "controls/RelayoutOnPaint.h"

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"

RelayoutOnPaint::RelayoutOnPaint(TWinControl& box, std::function<bool()> due, std::function<void()> layout)
    : FDue(std::move(due)), FLayout(std::move(layout))
{
    // The box paints nothing of its own; a transparent box behind its
    // controls tells when it is painted.
    TPaintBox* hook = box.Add<TPaintBox>("", {0, 0, 4000, 4000});
    hook->SendToBack();
    std::weak_ptr<bool> alive = FAlive;
    hook->OnPaint = [this, alive](TObject*, TCanvas&) {
        if (alive.expired() || FPosted || !Application || !FDue())
            return;
        FPosted = true;
        Application->Post([this, alive] {
            if (alive.expired())
                return;
            FPosted = false;
            FLayout();
        });
    };
}

RelayoutOnPaint::~RelayoutOnPaint() = default;
