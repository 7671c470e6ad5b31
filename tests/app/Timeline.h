#pragma once
// What the user saw and the unit received around one action of the user's:
// the requests the unit received from the timeline's start (made right
// before what leads up to the action), and from the action on the windows
// on screen every half second, the questions asked, and the time from the
// action to its end. Written to standard output and test-output/<name>.txt.
//
// A wait that does not end by its own rule fails fast: once the action's
// own bound and a margin have passed, the test fails naming the windows on
// screen and what the unit received, and every wait is ended (the hold of a
// quit too), so that the test goes on to its end instead of hanging. Once
// the action has ended, the rescue of the whole test takes over again.

#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SlowUnit.h"
#include "tests/sim/SimUnit.h"
#include "tests/ui/RescueListener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace apptest {

class Timeline {
public:
    using Clock = std::chrono::steady_clock;

    Timeline(const tiro::sim::SimUnit& unit, std::string name)
        : FUnit(unit), FName(std::move(name)), FStart(Clock::now()), FOwner(nullptr) {
        FTimer = FOwner.Own<TTimer>(&FOwner);
        FTimer->Apply({.Enabled = false, .Interval = 500, .OnTimer = [this](TObject*) { Sample(); }});
    }
    ~Timeline() { FTimer->SetEnabled(false); }
    Timeline(const Timeline&) = delete;
    Timeline& operator=(const Timeline&) = delete;

    // The user's action is about to be taken: the clock's zero. It must end
    // within `bound`; past that and `margin` the test fails and is rescued.
    void Action(const std::string& what, std::chrono::milliseconds bound, std::chrono::milliseconds margin = kMargin) {
        FAction = Clock::now();
        FWhat = what;
        FBound = bound;
        FQuestions = DialogSeam::History().size();
        Sample();
        FTimer->SetEnabled(true);
        TestDriver::ArmRescue(bound + margin, [this](const std::string& windows) {
            rescued = true;
            ADD_FAILURE() << FName << ": " << FWhat << " did not end within " << FBound.count() << " ms and a margin; on screen: "
                          << windows << "\nthe unit received (ms from the action):\n"
                          << Frames();
        });
    }
    // What the action started has ended.
    void Ended() {
        FEnd = Clock::now();
        FTimer->SetEnabled(false);
        testrescue::ArmForTheTest();
        Sample();
    }

    long long ActionToEndMs() const { return ms(FAction, FEnd); }
    std::chrono::milliseconds Bound() const { return FBound; }
    // Waits until the unit has read a request with `code` since the start:
    // the last frames written as the program ends arrive a moment later.
    bool Received(uint8_t code) const {
        return TestDriver::WaitFor([&] { return firstSince(FUnit, code, FStart).has_value(); }, 10000);
    }
    // Command codes the unit received from the start, level requests left out.
    std::vector<uint8_t> Codes() const {
        std::vector<uint8_t> codes;
        for (const auto& r : requestsSince(FUnit, FStart))
            if (!isLevelRequest(r.code)) codes.push_back(r.code);
        return codes;
    }
    // Whether `form` was on screen in any sample from the action on (the
    // sample taken at the action left out).
    bool EverShown(TForm* form) const {
        return std::any_of(FSamples.begin() + std::min<size_t>(1, FSamples.size()), FSamples.end(), [&](const Sample_& s) {
            return std::find(s.shown.begin(), s.shown.end(), form) != s.shown.end();
        });
    }
    // Whether `a` and `b` were on screen together in any sample from the
    // action on: one come over the other.
    bool EverShownTogether(TForm* a, TForm* b) const {
        return std::any_of(FSamples.begin() + std::min<size_t>(1, FSamples.size()), FSamples.end(), [&](const Sample_& s) {
            return std::find(s.shown.begin(), s.shown.end(), a) != s.shown.end() &&
                   std::find(s.shown.begin(), s.shown.end(), b) != s.shown.end();
        });
    }
    // Whether any sample from the action on shows `text` on screen (a
    // message box's).
    bool EverShowed(const std::string& text) const {
        return std::any_of(FSamples.begin() + std::min<size_t>(1, FSamples.size()), FSamples.end(),
                           [&](const Sample_& s) { return s.line.find(text) != std::string::npos; });
    }
    // The requests the unit received, one line each, ms from the action.
    std::string Frames() const {
        std::ostringstream out;
        for (const auto& r : requestsSince(FUnit, FStart)) {
            char line[32];
            std::snprintf(line, sizeof line, "%+7lld ms  ", ms(FAction, r.at));
            out << line;
            for (uint8_t b : r.frame) {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%02X ", b);
                out << hex;
            }
            out << "\n";
        }
        return out.str();
    }
    // The table, to standard output and test-output/<name>.txt.
    void Write() const {
        std::ostringstream out;
        out << FName << ": " << FWhat << (rescued ? " (never ended: every wait was ended by the test's rescue)" : "")
            << "\nthe unit received (ms from the action):\n"
            << Frames() << "from the action to its end: " << ActionToEndMs() << " ms\non screen:\n";
        for (const auto& s : FSamples) out << s.line << "\n";
        std::printf("%s", out.str().c_str());
        std::ofstream(outputPath(FName + ".txt")) << out.str();
    }

    bool rescued = false;
    // Far beyond what a loaded machine adds to any of these waits.
    static constexpr std::chrono::milliseconds kMargin{10000};

private:
    struct Sample_ {
        std::string line;
        std::vector<TForm*> shown;
    };

    static long long ms(Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
    }

    void Sample() {
        char at[24];
        std::snprintf(at, sizeof at, "%+7lld ms: ", ms(FAction, Clock::now()));
        Sample_ sample{at + TestDriver::WindowsOnScreen(), {}};
        for (TForm* f : AllForms())
            if (f->Visible()) sample.shown.push_back(f);
        const auto& asked = DialogSeam::History();
        for (; FQuestions < asked.size(); ++FQuestions) sample.line += "; asked: \"" + asked[FQuestions].text + "\"";
        if (Application->Terminated()) sample.line += "; program ended";
        FSamples.push_back(sample);
    }

    const tiro::sim::SimUnit& FUnit;
    const std::string FName;
    const Clock::time_point FStart;
    Clock::time_point FAction{}, FEnd{};
    std::string FWhat;
    std::chrono::milliseconds FBound{0};
    size_t FQuestions = 0;
    std::vector<Sample_> FSamples;
    TComponent FOwner;
    TTimer* FTimer;
};

} // namespace apptest
