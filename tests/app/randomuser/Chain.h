#pragma once
// Runs what the random user does next from the event loop, whichever loop
// runs then. A step may open a modal window and not return until it
// closes; the steps after it must still come, from inside that window's
// loop, as the user's hands do. A timer never fires again while its own
// handler runs, so every call takes a timer that is free at that moment.

#include "platform/ui/ExtCtrls.h"

#include <functional>
#include <vector>

namespace randomuser {

class Chain {
public:
    Chain() : FOwner(nullptr) {}
    ~Chain() { Stop(); }
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;

    // Runs `fn` once, `ms` from now.
    void After(int ms, std::function<void()> fn) {
        if (FStopped) return;
        TTimer* timer = Free();
        timer->SetInterval(static_cast<unsigned>(ms < 1 ? 1 : ms));
        timer->OnTimer = [this, timer, fn = std::move(fn)](TObject*) {
            timer->SetEnabled(false);
            // By place: what runs may add slots.
            const std::size_t k = IndexOf(timer);
            ++FSlots[k].running;
            if (!FStopped) fn();
            --FSlots[k].running;
        };
        timer->SetEnabled(true);
    }
    // Nothing more runs, not even what is due already.
    void Stop() {
        FStopped = true;
        for (Slot& s : FSlots) s.timer->SetEnabled(false);
    }

private:
    struct Slot {
        TTimer* timer;
        int running = 0;
    };
    TTimer* Free() {
        for (Slot& s : FSlots)
            if (!s.timer->Enabled() && s.running == 0) return s.timer;
        FSlots.push_back({FOwner.Own<TTimer>(&FOwner), 0});
        FSlots.back().timer->Apply({.Enabled = false, .Interval = 1});
        return FSlots.back().timer;
    }
    std::size_t IndexOf(TTimer* timer) const {
        for (std::size_t i = 0; i < FSlots.size(); ++i)
            if (FSlots[i].timer == timer) return i;
        return 0;
    }

    TComponent FOwner;
    std::vector<Slot> FSlots;
    bool FStopped = false;
};

} // namespace randomuser
