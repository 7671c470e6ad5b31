#include "windows/common/HolderStep.h"

namespace holderstep {

namespace {
// Clears the flag however the store ends, so that a failed step cannot leave
// the window deaf to its controls.
class BusyPass {
public:
    explicit BusyPass(int& flag) : FFlag(flag) { FFlag = 1; }
    ~BusyPass() { FFlag = 0; }
    BusyPass(const BusyPass&) = delete;
    BusyPass& operator=(const BusyPass&) = delete;

private:
    int& FFlag;
};
} // namespace

void Step(int& busy, const Row& row, int direction, const std::function<std::string(int)>& text,
          const std::function<void(int)>& store) {
    if (busy) return;
    BusyPass pass(busy);
    const int p = row.holder->Position();
    if (direction == updUp && p < row.holder->Max()) row.holder->SetPosition(p + 1);
    else if (direction == updDown && row.holder->Min() < p) row.holder->SetPosition(p - 1);
    const int position = row.holder->Position();
    row.arrow->SetPosition(position);
    row.edit->SetText(text(position));
    store(position);
}

} // namespace holderstep
