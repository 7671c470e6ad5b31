// Typed values in the compressor window: threshold, attack, release and
// ratio, committed by Enter or by leaving the field with Tab, in a real
// window; what is sent is read from the frames the main window hands to its
// link, and the End key of a refused entry from the field's own key handler.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/DynamicsTestSupport.h"
#include "windows/common/TransferCurve.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace apptest;

// The command code by which sent() picks compressor records out of the recorded frames; frames
// with another code are not counted.
constexpr std::uint8_t kCompCode = mcs_code::kComp;

// The two ways of leaving an entry that must behave alike, so the tables run once for each.
enum class Commit { Enter, Tab };

// The call is qualified because the plain name would find this function itself, whose third
// parameter takes no bool.
void typeAndCommit(TEdit* edit, const std::string& text, Commit how) {
    apptest::typeAndCommit(edit, text, how == Commit::Tab);
}

// The points the chart holds at this moment, to be compared with curveFor().
std::vector<transfer::Point> shown(TfmCompOut* w) { return plotPoints(w->ipComp); }

// Computes the expected plot from the slider positions, not from the stored record or the texts,
// so a match shows that the plot follows the sliders. The dot goes last, the order plotPoints()
// has to give as well. A threshold slider at -40 stands for -20 dB.
std::vector<transfer::Point> curveFor(TfmCompOut* w) {
    const auto p = transfer::CompPoints(transfer::ThresholdDb(w->isCompTHreshold->Position()), w->isCompRatio->Position());
    std::vector<transfer::Point> out(p.Curve.begin(), p.Curve.end());
    out.push_back(p.Dot);
    return out;
}

// Runs each typed entry against Out1's window. A case calls start(), which clears the recorder,
// loads a record through load() and sets the field's text; it then commits an entry and compares
// text, slider position and sent(). start() has to come before typing, since the counts are taken
// from its clearing of the frames.
class CompEntry : public EditorTest {
protected:
    // Out1's window shown, which sends nothing.
    void SetUp() override {
        EditorTest::SetUp();
        resetDynamics();
        // Attached after the reset and before the window is shown, so the check below sees just
        // what showing it sends.
        link.Attach();
        w = fmCompOut[0];
        ShowWindow(w);
        EXPECT_TRUE(link.frames.empty()) << "showing the window sent " << link.frames.size() << " frames";
    }
    // The window and the model are reached through globals, so the dynamics are reset after a case
    // as well as before it.
    void TearDown() override {
        EditorTest::TearDown();
        resetDynamics();
    }
    // Out1's record as a file or the unit leaves it, stored without a send,
    // and the window loaded from it as the main window's refresh loads it.
    void load(const std::function<void(CompParams&)>& change) {
        // Works on a copy of the present record, so the fields that `change` leaves alone keep
        // their values. Channel 18 is Out1.
        CompParams c = fmMain->FUnitControl->GetCompressor(18);
        change(c);
        // Loading stays on over both the store and the window's load, so neither is taken for a
        // user's change. It goes off again at the end, so the commit under test runs as a normal
        // edit.
        fmMain->SetLoading(1);
        fmMain->FUnitControl->SetCompressor(18, c);
        w->LoadParams(fmMain->FUnitControl.get());
        fmMain->SetLoading(0);
    }
    // A case starts: a slider at `position` and its field showing `text`, as
    // a load leaves them, and nothing sent since.
    void start(TAdvTrackBar* slider, int position, TEdit* edit, const std::string& text) {
        // Cleared before the load, not after it: a frame sent by the load itself would also show
        // up in the case's count.
        link.frames.clear();
        // One field changes, chosen by the slider. The threshold code is the position plus 180, so
        // -20 is stored as 160; the ratio and the times store the position itself.
        load([&](CompParams& c) {
            if (slider == w->isCompTHreshold) c.Threshold = static_cast<ThresholdCode>(position + 180);
            else if (slider == w->isCompRatio) c.Ratio = static_cast<RatioIndex>(position);
            else if (slider == w->isCompAttack) c.Attack = static_cast<TimeCode>(position);
            else c.Release = static_cast<TimeCode>(position);
        });
        // Set after the load, which writes a text of its own. This lets a case begin with a text
        // the load would not give, such as "1000" at position 998.
        edit->SetText(text);
    }
    std::size_t sent() const { return payloadsWith(link, kCompCode).size(); }
    LinkRecorder link;
    TfmCompOut* w = nullptr;
};

// ---- threshold

TEST_F(CompEntry, ThresholdTable) {
    // `stored` stands for three results at once: one frame, the new code in the model and no End
    // key. When it is false, nothing is sent and the caret goes to the end once.
    struct Case {
        std::string typed;
        std::string shown;
        int position;
        bool stored;
    };
    // Accepted values are doubled, cut towards zero and held within -180..40: "-12.7" gives -25.4,
    // so -25, shown as "-12.5", and "-95dB" gives -190, held at -180. "-0.3" cuts to 0 and shows
    // "+0.0". A refused text brings back "-10.0".
    const Case cases[] = {
        {"-12", "-12.0", -24, true},     {"-12.3", "-12.0", -24, true},   {"-12.5", "-12.5", -25, true},
        {"-12.7", "-12.5", -25, true},   {"+25", "+20.0", 40, true},      {"-95dB", "-90.0", -180, true},
        {"abc", "-10.0", -20, false},    {"", "-10.0", -20, false},       {"-", "-10.0", -20, false},
        {"1.2.3", "-10.0", -20, false},  {"12-", "-10.0", -20, false},    {"-10", "-10.0", -20, false},
        {"-10.2", "-10.0", -20, false},  {"-10.7", "-10.5", -21, true},   {"12.", "-10.0", -20, false},
        {".7", "+0.5", 1, true},         {".3", "-10.0", -20, false},     {"-0.3", "+0.0", 0, true},
        {"1.3-", "+1.0", 2, true},       {"1.5-", "-10.0", -20, false},   {"12 dB", "-10.0", -20, false},
        {"12Db", "+12.0", 24, true},     {"20.5", "+20.0", 40, true},     {"-90.4", "-90.0", -180, true},
        {"99999999999", "+20.0", 40, true}, {"99999999999.3", "-10.0", -20, false},
    };
    for (Commit how : {Commit::Enter, Commit::Tab}) {
        for (const Case& c : cases) {
            SCOPED_TRACE("'" + c.typed + (how == Commit::Enter ? "' Enter" : "' Tab"));
            // Every row starts again from -10 dB, so no row depends on the one before it.
            start(w->isCompTHreshold, -20, w->edCompThreshold, "-10.0");
            EndKeys ends(w->edCompThreshold);
            typeAndCommit(w->edCompThreshold, c.typed, how);
            EXPECT_EQ(w->edCompThreshold->Text(), c.shown);
            EXPECT_EQ(w->isCompTHreshold->Position(), c.position);
            // Exactly one frame: a commit by Tab must not send a second one as the field loses the
            // focus.
            EXPECT_EQ(sent(), c.stored ? 1u : 0u);
            if (c.stored) { EXPECT_EQ(fmMain->FUnitControl->GetCompressor(18).Threshold, c.position + 180); }
            EXPECT_EQ(ends.Count(), c.stored ? 0 : 1);
        }
    }
}

// Two entries that leave the slider where it is and send nothing, yet differ in the caret: the cut
// value gives no End key, the exact one gives one.
TEST_F(CompEntry, ThresholdOnTheStoredPositionSendsNothing) {
    start(w->isCompTHreshold, -25, w->edCompThreshold, "-12.5");
    {
        // The block ends this counter before the second entry gets its own.
        EndKeys ends(w->edCompThreshold);
        typeAndEnter(w->edCompThreshold, "-12.7");  // cut to the position it has
        EXPECT_EQ(w->edCompThreshold->Text(), "-12.5");
        EXPECT_EQ(sent(), 0u);
        EXPECT_EQ(ends.Count(), 0);
    }
    EndKeys ends(w->edCompThreshold);
    typeAndEnter(w->edCompThreshold, "-12.5");  // the position itself
    EXPECT_EQ(w->edCompThreshold->Text(), "-12.5");
    EXPECT_EQ(sent(), 0u);
    EXPECT_EQ(ends.Count(), 1);
}

// ---- times

TEST_F(CompEntry, TimeTable) {
    // The position is the time in milliseconds less one, so 50 ms is position 49.
    struct Case {
        std::string typed;
        std::string shown;
        int position;
        bool stored;
    };
    // "0" is raised to 1 ms and "1000" lowered to 999, but "99999999999" is refused, where the
    // threshold field takes it as its top. "100" and "0100" name the time already stored, so they
    // count as not stored, just like the refused texts.
    const Case cases[] = {
        {"50", "50", 49, true},      {"0", "1", 0, true},           {"1000", "999", 998, true},
        {"20ms", "20", 19, true},    {"20MS", "20", 19, true},      {"100", "100", 99, false},
        {"0100", "100", 99, false},  {"12.5", "100", 99, false},    {".", "100", 99, false},
        {"99999999999", "100", 99, false}, {"20 ms", "100", 99, false}, {"ms20", "100", 99, false},
        {"20msms", "100", 99, false}, {"ms", "100", 99, false},     {"abc", "100", 99, false},
        {"-5", "100", 99, false},    {"", "100", 99, false},
    };
    // Pairs a field with the slider that holds its value, so attack and release go through one
    // table.
    struct Field {
        const char* name;
        TEdit* edit;
        TAdvTrackBar* holder;
    };
    for (const Field& f : {Field{"attack", w->edCompAttack, w->isCompAttack}, Field{"release", w->edCompRelease, w->isCompRelease}}) {
        for (Commit how : {Commit::Enter, Commit::Tab}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(f.name) + " '" + c.typed + (how == Commit::Enter ? "' Enter" : "' Tab"));
                // Position 99 is 100 ms, the text that a refused entry must bring back.
                start(f.holder, 99, f.edit, "100");
                EndKeys ends(f.edit);
                typeAndCommit(f.edit, c.typed, how);
                EXPECT_EQ(f.edit->Text(), c.shown);
                EXPECT_EQ(f.holder->Position(), c.position);
                EXPECT_EQ(sent(), c.stored ? 1u : 0u);
                EXPECT_EQ(ends.Count(), c.stored ? 0 : 1);
            }
        }
    }
}

// Entries that end on the stored time, whether held at an end of the range or only written
// differently: the text is put in its plain form, no frame goes out and the caret moves to the
// end.
TEST_F(CompEntry, TimesAtTheirEndsAndLoadedTextsSendNothing) {
    struct Case {
        const char* what;
        int position;
        std::string before;  // what the field shows
        std::string typed;   // empty: commit what it shows
        std::string after;
    };
    // "1000" at position 998 is what a loaded time code of 999 shows, since the slider stops at
    // 998 while the text does not. The leading blanks are the padding a load writes.
    const Case cases[] = {
        {"5000 at 999 ms", 998, "999", "5000", "999"},
        {"0 at 1 ms", 0, "1", "0", "1"},
        {"a stored 999 shown as 1000", 998, "1000", "", "999"},
        {"a padded 50", 49, " 50", "", "50"},
        {"a padded 1", 0, "  1", "", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(w->isCompRelease, c.position, w->edCompRelease, c.before);
        EndKeys ends(w->edCompRelease);
        // Enter is pressed without typing, so the handler gets the padded text as it stands;
        // typing would replace it.
        if (c.typed.empty()) {
            TestDriver::Focus(w->edCompRelease);
            TestDriver::KeyDown(w->edCompRelease, VK_RETURN);
        } else {
            typeAndEnter(w->edCompRelease, c.typed);
        }
        EXPECT_EQ(w->edCompRelease->Text(), c.after);
        EXPECT_EQ(w->isCompRelease->Position(), c.position);
        EXPECT_EQ(sent(), 0u);
        EXPECT_EQ(ends.Count(), 1);
    }
}

// ---- ratio

TEST_F(CompEntry, RatioTable) {
    // No flag for stored here: the valid rows all name an index other than the starting 5, so each
    // must send one frame.
    struct Case {
        std::string typed;
        std::string shown;
        int index;
    };
    // A value between two ratios goes to the higher one, so "3.2" becomes 3.5 at index 8. Below 1
    // gives 1.0, and above 20 gives "Limit" at index 15. A leading "1:" is optional, and so is a
    // "dB" in either case right after a plain number.
    const Case valid[] = {
        {"4", "4.0", 9},     {"4.0", "4.0", 9},    {"3.2", "3.5", 8},    {"1.7", "1.7", 4},
        {"1:4", "4.0", 9},   {"1:2.5", "2.5", 6},  {"1:.5", "1.0", 0},   {"25", "Limit", 15},
        {"20.05", "Limit", 15}, {"0.5", "1.0", 0}, {"0", "1.0", 0},      {".5", "1.0", 0},
        {"1.5dB", "1.5", 3}, {"1.5DB", "1.5", 3},  {"1.5db", "1.5", 3},  {"1.5Db", "1.5", 3},
    };
    // "Limit" is a text the field shows but does not take as typed. The others break the form: a
    // first part other than "1:", a point with no digit after it, a blank before the unit, or "1:"
    // together with "dB".
    const std::string refused[] = {"Limit", "", ":", ".", "2:1", ":5", "1:", "1:4dB", "12:4", "1.5:2",
                                   "5.", "1:5.", "1.2.3", "1::2", "4 dB", "dB", "4dBdB"};
    for (Commit how : {Commit::Enter, Commit::Tab}) {
        for (const Case& c : valid) {
            SCOPED_TRACE("'" + c.typed + (how == Commit::Enter ? "' Enter" : "' Tab"));
            start(w->isCompRatio, 5, w->edCompRatio, "2.0");
            // The plot is drawn for ratio 2.0 first; after the commit it is compared with the
            // curve for the slider's new position.
            w->DrawCurve();
            EndKeys ends(w->edCompRatio);
            typeAndCommit(w->edCompRatio, c.typed, how);
            EXPECT_EQ(w->edCompRatio->Text(), c.shown);
            EXPECT_EQ(w->isCompRatio->Position(), c.index);
            // The model stores the index in the ratio table, not the ratio: 4.0 is stored as 9.
            EXPECT_EQ(fmMain->FUnitControl->GetCompressor(18).Ratio, c.index);
            EXPECT_EQ(sent(), 1u);
            EXPECT_EQ(ends.Count(), 0);
            EXPECT_EQ(shown(w), curveFor(w));
        }
        for (const std::string& typed : refused) {
            SCOPED_TRACE("'" + typed + (how == Commit::Enter ? "' Enter" : "' Tab"));
            start(w->isCompRatio, 5, w->edCompRatio, "2.0");
            EndKeys ends(w->edCompRatio);
            typeAndCommit(w->edCompRatio, typed, how);
            EXPECT_EQ(w->edCompRatio->Text(), "2.0");
            EXPECT_EQ(w->isCompRatio->Position(), 5);
            EXPECT_EQ(sent(), 0u);
            EXPECT_EQ(ends.Count(), 1);
            // A refused entry must leave the plot in step with the sliders, still at index 5.
            EXPECT_EQ(shown(w), curveFor(w));
        }
    }
}

// Entries at or near the stored ratio: what is sent depends on the typed number, not only on
// whether the index changes.
TEST_F(CompEntry, RatioAtLimitAndTheStoredRatio) {
    // Above every ratio at "Limit": the slider's clamp reports it, sent again.
    start(w->isCompRatio, 15, w->edCompRatio, "Limit");
    typeAndEnter(w->edCompRatio, "25");
    EXPECT_EQ(w->edCompRatio->Text(), "Limit");
    EXPECT_EQ(sent(), 1u);
    // Up to 20.1 at "Limit" names the index it has: nothing.
    link.frames.clear();
    typeAndEnter(w->edCompRatio, "20.05");
    EXPECT_EQ(sent(), 0u);
    // "Limit" itself is no number: shown again, caret at the end.
    {
        // Counts the End keys of this one commit; nothing is typed, so the field still holds
        // "Limit".
        EndKeys ends(w->edCompRatio);
        TestDriver::Focus(w->edCompRatio);
        TestDriver::KeyDown(w->edCompRatio, VK_RETURN);
        EXPECT_EQ(w->edCompRatio->Text(), "Limit");
        EXPECT_EQ(ends.Count(), 1);
    }
    // The stored ratio typed again only redraws the curve.
    start(w->isCompRatio, 9, w->edCompRatio, "4.0");
    // Takes a point out of the curve, so the comparison at the end can hold only if the commit
    // draws it again.
    w->ipComp->Channel(0)->DeletePoints(3);
    EndKeys ends(w->edCompRatio);
    typeAndEnter(w->edCompRatio, "4");
    EXPECT_EQ(w->edCompRatio->Text(), "4.0");
    EXPECT_EQ(sent(), 0u);
    // No End key, although nothing was sent: the entry was accepted, not refused.
    EXPECT_EQ(ends.Count(), 0);
    EXPECT_EQ(shown(w), curveFor(w));
}

// ---- every shown text commits to itself

TEST_F(CompEntry, EveryTextTheFieldsShowCommitsToItselfAndSendsNothing) {
    // All 221 half-dB positions. The text comes from the load itself here, so start() with its own
    // text is not used.
    for (int p = -180; p <= 40; ++p) {
        link.frames.clear();
        load([&](CompParams& c) { c.Threshold = static_cast<ThresholdCode>(p + 180); });
        const std::string text = w->edCompThreshold->Text();
        TestDriver::Focus(w->edCompThreshold);
        TestDriver::KeyDown(w->edCompThreshold, VK_RETURN);
        ASSERT_EQ(w->edCompThreshold->Text(), text) << p;
        ASSERT_EQ(w->isCompTHreshold->Position(), p);
        ASSERT_EQ(sent(), 0u) << text;
    }
    // The times are set without the load's padding, because a commit writes them that way and the
    // text has to come back unchanged.
    for (auto [edit, holder] : {std::pair{w->edCompAttack, w->isCompAttack}, std::pair{w->edCompRelease, w->isCompRelease}}) {
        for (int p = 0; p <= 998; ++p) {
            start(holder, p, edit, std::to_string(p + 1));
            TestDriver::Focus(edit);
            TestDriver::KeyDown(edit, VK_RETURN);
            ASSERT_EQ(edit->Text(), std::to_string(p + 1));
            ASSERT_EQ(holder->Position(), p);
            ASSERT_EQ(sent(), 0u) << p + 1;
        }
    }
    for (int m = 0; m <= 15; ++m) {
        start(w->isCompRatio, m, w->edCompRatio, transfer::RatioText(m));
        EndKeys ends(w->edCompRatio);
        TestDriver::Focus(w->edCompRatio);
        TestDriver::KeyDown(w->edCompRatio, VK_RETURN);
        EXPECT_EQ(w->edCompRatio->Text(), transfer::RatioText(m));
        EXPECT_EQ(w->isCompRatio->Position(), m);
        EXPECT_EQ(sent(), 0u) << m;
        // Only "Limit" is refused, so only it moves the caret.
        EXPECT_EQ(ends.Count(), m == 15 ? 1 : 0) << m;
    }
}

// The Tab commits a second time after Enter has stored the value. That commit finds "-30.0"
// already in place, so it must add no frame.
TEST_F(CompEntry, EnterThenTabSendsOneFrame) {
    start(w->isCompTHreshold, 40, w->edCompThreshold, "+20.0");
    EndKeys ends(w->edCompThreshold);
    TestDriver::Focus(w->edCompThreshold);
    // Emptied first, so that the typed characters do not join "+20.0".
    w->edCompThreshold->SetText("");
    TestDriver::TypeText(w->edCompThreshold, "-30");
    TestDriver::KeyDown(w->edCompThreshold, VK_RETURN);
    TestDriver::Tab(w->edCompThreshold);
    EXPECT_EQ(w->edCompThreshold->Text(), "-30.0");
    EXPECT_EQ(sent(), 1u);
    EXPECT_EQ(ends.Count(), 1);  // the second commit found it unchanged
}

TEST_F(CompEntry, ScreenshotAfterATypedRatioOfOneToFour) {
    start(w->isCompTHreshold, -40, w->edCompThreshold, "-20.0");
    typeAndEnter(w->edCompRatio, "1:4");
    EXPECT_EQ(w->edCompRatio->Text(), "4.0");
    EXPECT_EQ(shown(w), curveFor(w));
    // The right end of the curve, at 20 dB in: 40 dB above the threshold of -20 become 10 at a
    // ratio of 4, so -20 + 10 = -10.
    EXPECT_EQ(w->ipComp->Channel(0)->Point(0).Y, -10.0);
    TestDriver::RenderToPng(w, outputPath("compressor-ratio-1-4.png"));
}

} // namespace
