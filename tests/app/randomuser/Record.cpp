/*
 * Gathers two timed logs, one pushed and one polled. Start hangs a watch on the main form that
 * adds a frame as each packet comes by, while Look must be called again and again to notice what
 * changed on screen since the call before. Both stamp entries with the same clock, so frames and
 * messages can be put in one order.
 */
#include "tests/app/randomuser/Record.h"

#include "app/Globals.h"
#include "tests/app/randomuser/Screen.h"
#include "tests/sim/SimFrame.h"

namespace randomuser {

std::optional<OpKind> ProgramRuns() {
    using Op = TfmMain::Operation;
    switch (fmMain->CurrentOperation()) {
    case Op::None: return std::nullopt;
    case Op::Read: return OpKind::Read;
    case Op::FactoryDefault: return OpKind::FactoryDefault;
    case Op::ReadBack: return OpKind::ReadBack;
    case Op::Store: return OpKind::Store;
    case Op::Recall: return OpKind::Recall;
    case Op::PresetFile: return OpKind::PresetFile;
    case Op::Upload: return OpKind::Upload;
    case Op::Download: return OpKind::Download;
    }
    return std::nullopt;
}

void Record::Start(std::function<int()> acting) {
    FActing = std::move(acting);
    FStarted = true;
    fmMain->FSendWatch = [this](const std::vector<std::uint8_t>& packet, SendMode) {
        const auto parsed = tiro::sim::ParseFrame(packet);
        // A packet that does not parse as a frame leaves no entry, and OnHanded is not told of it.
        if (!parsed) return;
        FHanded.push_back({.at = Clock::now(), .code = parsed->code, .payload = parsed->payload,
                           .step = FActing ? FActing() : -1, .running = ProgramRuns()});
        if (OnHanded) OnHanded(FHanded.back());
    };
}

void Record::Stop() {
    // The destructor calls this too: a record never started, or already stopped, must not clear a
    // watch another one has set.
    if (!FStarted) return;
    FStarted = false;
    if (fmMain) fmMain->FSendWatch = nullptr;
}

void Record::Disown(std::size_t from, int step) {
    for (std::size_t i = from; i < FHanded.size(); ++i)
        if (FHanded[i].step == step) FHanded[i].step = -1;
}

void Record::Look() {
    const auto& shown = FSeam.Shown();
    for (; FBoxesNoted < shown.size(); ++FBoxesNoted)
        if (shown[FBoxesNoted].kind == "message") FMessages.push_back({Clock::now(), shown[FBoxesNoted].text});
    for (TForm* f : LiveForms()) {
        const bool up = f->Visible();
        // A form not seen before counts as down, so one already visible at the first look is
        // noted; one that stays up is noted once.
        if (up && !FUp[f]) FMessages.push_back({Clock::now(), f->Name() + ": " + TextsOn(f)});
        FUp[f] = up;
    }
}

} // namespace randomuser
