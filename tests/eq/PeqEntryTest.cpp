// Typing band frequency, gain and Q and the crossover frequencies into the
// equaliser windows, committed with Enter or by moving the focus, as the
// user does: what is stored and sent, and what the field shows afterwards.

#include "tests/app/SimConnection.h"
#include "tests/eq/PeqTestSupport.h"

#include <cmath>
#include <string>

namespace {

using namespace eqtest;

// Each test opens an equaliser window on stored values, types into one of its fields and commits,
// then compares three results: the text left in the field, the code in the model and the messages
// in rec. Accepted text becomes the code of a fixed step, and the field is rewritten from that
// code. Refused text brings back the stored value and sends nothing. Values are stored before
// open(), because the window shows what it read then.
class PeqEntry : public PeqWindowTest {
protected:
    // Looked up through w on each call, because a test may open a second window and w then points
    // to that one.
    TEdit* lowPass() { return w->FXover.Controls(XoverSide::LowPass).Edit; }
    TEdit* highPass() { return w->FXover.Controls(XoverSide::HighPass).Edit; }
};

// One expected result shared by several spellings: each text in typed must end at the same code
// and leave exactly the text in shown.
struct Accepted {
    std::vector<std::string> typed;
    int code;
    const char* shown;
};

// Steps are a thirtieth of an octave with code 170 at 1 kHz, and typed text goes to the nearest
// one. For 1.5k, 30 * log2(1.5) is about 17.5, which gives code 188, or 1.52K. A comma ends the
// number but a k after it still counts, so "2,5k" is 2 kHz and "1,5" is 1 Hz, raised to code 0.
TEST_F(PeqEntry, BandFrequencies) {
    const Accepted cases[] = {
        {{"1k", "1K", "1kHz", "1KHZ", "1000", "1000hz"}, 170, "1.00K"},
        {{"1.5k"}, 188, "1.52K"},
        {{"5kHz"}, 240, "5.04K"},
        {{"440"}, 134, "435.3"},
        {{"100hz"}, 70, "99.2"},
        {{"2,5k"}, 200, "2.00K"},
        {{"20000", "20160", "25000"}, 300, "20.16K"},
        {{"10", "1,5", "0.001", ".5"}, 0, "19.7"},
    };
    open(19);
    for (const auto& c : cases)
        for (const auto& typed : c.typed) {
            rec.Clear();
            typeAndEnter(w->edPeqFrequency, typed);
            EXPECT_EQ(w->edPeqFrequency->Text(), c.shown) << typed;
            EXPECT_EQ(model().GetPeqBand(19, 0).Freq, c.code) << typed;
            // Exactly one message even when the code is already stored: "1K" straight after "1k"
            // changes nothing in the model and is still sent.
            EXPECT_EQ(rec.Of(mcs_code::kPeq).size(), 1u) << typed;
        }
}

TEST_F(PeqEntry, RefusedBandFrequenciesShowTheStoredValueAndStillRedraw) {
    storeBand(0, 0, {120, 134, 25, 0});
    open(0);
    // The plot shows band 1 (a peak) again once the redraw has come.
    const double stored = fmMain->IndexToFreq(134);
    // True only when the plot's note is back on band index 0 at the stored 435.3 Hz; a note still
    // on the corner has type 10 and fails.
    auto bandOneShown = [&] {
        const auto note = w->fftDraw->GetAnnotation();
        return note.Shown && note.Type == 0 && std::abs(note.Freq - stored) < 0.05;
    };
    // Any form of zero is refused, while the tiny "0.001" is accepted elsewhere and raised to the
    // lowest step. Blanks are refused wherever they stand, and so is anything after the unit.
    for (const char* typed : {"", "Hz", "k", ".", "0", "0.0", "00", "0k", ",", ",5", "1..2", "1 k", "5 Hz", "-5",
                              "Hz5", "1k5", " 977.2"}) {
        // The plot left on the high-pass corner, as a redraw of it leaves it.
        w->FPlot->ShowSelectedBand(10, 10, 0, 0, true);
        // Without this check the wait below could succeed on a note left from the previous round
        // and prove no redraw.
        ASSERT_FALSE(bandOneShown());
        rec.Clear();
        typeAndEnter(w->edPeqFrequency, typed);
        EXPECT_EQ(w->edPeqFrequency->Text(), "435.3") << "'" << typed << "'";
        // The caret goes to the end of the restored text; "435.3" has five characters.
        EXPECT_EQ(w->edPeqFrequency->SelStart(), 5) << typed;
        EXPECT_TRUE(rec.NothingSent()) << typed;
        EXPECT_TRUE(TestDriver::WaitFor(bandOneShown, 10000)) << "not redrawn after '" << typed << "'";
    }
    EXPECT_EQ(model().GetPeqBand(0, 0).Freq, 134);
}

// Gain codes are tenths of a dB with 120 at 0 dB, clamped to 0 to 240. Extra decimals are cut
// toward zero rather than rounded: -3.47 becomes -3.4, and -0.05 becomes 0, shown as "+0.0".
TEST_F(PeqEntry, BandGains) {
    const struct {
        std::vector<std::string> typed;
        const char* shown;
    } cases[] = {
        {{"3", "+3", "3dB", "3DB", "3db"}, "+3.0"}, {{"-3.47"}, "-3.4"},           {{"3.45dB"}, "+3.4"},
        {{"-.5"}, "-0.5"},                          {{"12.5", "99"}, "+12.0"},     {{"-20", "-12.05"}, "-12.0"},
        {{"1,5", "1-"}, "+1.0"},                    {{"+", "-0", "-0.05"}, "+0.0"},
    };
    open(22);
    for (const auto& c : cases)
        for (const auto& typed : c.typed) {
            rec.Clear();
            typeAndEnter(w->edPeqGain, typed);
            EXPECT_EQ(w->edPeqGain->Text(), c.shown) << typed;
            EXPECT_EQ(rec.Of(mcs_code::kPeq).size(), 1u) << typed;
        }
    storeBand(22, 0, {95, 100, 25, 0});
    // Drops the message of the last accepted gain, so that the final check covers opening the
    // window as well as the refused texts.
    rec.Clear();
    open(22);
    // A digit must follow the point, so "5." is refused although "-.5" is accepted. Code 95 is (95
    // - 120) / 10 = -2.5 dB, the text that comes back each time.
    for (const char* typed : {"", "-", ".", "5.", "1.2.3", "--1", "1 dB", "3x"}) {
        typeAndEnter(w->edPeqGain, typed);
        EXPECT_EQ(w->edPeqGain->Text(), "-2.5") << typed;
        EXPECT_EQ(w->edPeqGain->SelStart(), 4) << typed;
    }
    EXPECT_TRUE(rec.NothingSent());
}

// Q steps are uneven, so the table pairs text with codes directly: code 35 is 3.00 and code 36 is
// 3.20, and a typed 3.1 ends at 36. Values outside the range stop at code 0 (0.40) or code 100
// (128.00).
TEST_F(PeqEntry, BandQs) {
    const struct {
        const char* typed;
        int code;
        const char* shown;
    } cases[] = {{"1", 16, "1.00"},    {"0.7", 10, "0.71"},    {"2.55", 32, "2.50"}, {"3.1", 36, "3.20"},
                 {"100", 96, "102.00"}, {"0.1", 0, "0.40"},    {"500", 100, "128.00"}, {".5", 4, "0.50"},
                 {"1,5", 16, "1.00"},   {"2.15", 29, "2.10"}, {"10", 56, "10.10"}};
    open(23);
    for (const auto& c : cases) {
        rec.Clear();
        typeAndEnter(w->edPeqQ, c.typed);
        EXPECT_EQ(w->edPeqQ->Text(), c.shown) << c.typed;
        EXPECT_EQ(model().GetPeqBand(23, 0).Q, c.code) << c.typed;
        EXPECT_EQ(rec.Of(mcs_code::kPeq).size(), 1u) << c.typed;
    }
    rec.Clear();
    // The last accepted row left code 56 stored, so every refusal must bring back "10.10".
    // Changing the order of the table changes this text.
    for (const char* typed : {"", ".", "0", "0.0", "00", ",", "1.2.3", "-1", "1e2", "2x"}) {
        typeAndEnter(w->edPeqQ, typed);
        EXPECT_EQ(w->edPeqQ->Text(), "10.10") << typed;
    }
    EXPECT_TRUE(rec.NothingSent());

    // A shelf band stays at 3.00 and is sent twice.
    storeBand(23, 0, {120, 100, 25, 1});
    open(23);
    typeAndEnter(w->edPeqQ, "5");
    EXPECT_EQ(w->edPeqQ->Text(), "3.00");
    EXPECT_EQ(model().GetPeqBand(23, 0).Q, 35);
    const auto sent = rec.Of(mcs_code::kPeq);
    ASSERT_EQ(sent.size(), 2u);
    // Byte 6 of the payload is the Q code. Both messages must carry 35, so the typed 5 never
    // reaches the unit, not even in the first one.
    for (const auto& s : sent) EXPECT_EQ(s.payload()[6], 35);
}

TEST_F(PeqEntry, CrossoverFrequencies) {
    open(19);
    typeAndEnter(lowPass(), "1.5kHz");
    EXPECT_EQ(lowPass()->Text(), "1.52K");
    auto sent = rec.Of(mcs_code::kLowPass);
    ASSERT_EQ(sent.size(), 1u);
    // After the length 0x05 come the command, the channel 19 (0x13), the index 188 (0xBC) low byte
    // first, and the slope. The last byte is the XOR from the length through the data: 05 ^ 31 ^
    // 13 ^ BC = 9B.
    EXPECT_EQ(sent[0].frame, (Bytes{0x10, 0x02, 0x00, 0x01, 0x05, 0x31, 0x13, 0xBC, 0x00, 0x00, 0x10, 0x03, 0x9B}));
    // The side is redrawn at once and the window reloads itself later.
    EXPECT_EQ(w->fftDraw->GetAnnotation().Type, 11);
    EXPECT_NEAR(w->FPlot->Section(11).Freq, fmMain->IndexToFreq(188), 0.01);
    EXPECT_EQ(w->FNeedReload, 1);

    open(0);
    typeAndEnter(highPass(), "1.5k");
    sent = rec.Of(mcs_code::kHighPass);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].frame, (Bytes{0x10, 0x02, 0x00, 0x01, 0x05, 0x32, 0x00, 0xBC, 0x00, 0x00, 0x10, 0x03, 0x8B}));

    // The comma rule of the band field holds here too: "1,000" reads as 1 Hz and ends at code 0,
    // while "1,5K" reads as 1 kHz.
    const Accepted cases[] = {{{"1k", "1KHZ", "1000Hz"}, 170, "1.00K"}, {{"19.6", "5", "1,5", "1,000"}, 0, "19.7"},
                              {{"20"}, 1, "20.1"},                       {{"100"}, 70, "99.2"},
                              {{"20000", "99999k", "30000"}, 300, "20.16K"}, {{"1,5K"}, 170, "1.00K"}};
    for (const auto& c : cases)
        for (const auto& typed : c.typed) {
            rec.Clear();
            typeAndEnter(highPass(), typed);
            EXPECT_EQ(highPass()->Text(), c.shown) << typed;
            EXPECT_EQ(model().GetCrossover(0).HighPassFreq, c.code) << typed;
            EXPECT_EQ(rec.Of(mcs_code::kHighPass).size(), 1u) << typed;
        }
    // Refused, a leading blank among them: the stored value with the caret
    // at its end, nothing sent, the side redrawn all the same.
    rec.Clear();
    for (const char* typed : {"", ".", "0", "0.0", "00", ",", "1.2.3", "abc", "100 Hz", "1k5", "-100", "1e3", " 977.2"}) {
        // Puts the note on band 0 first, so that type 10 afterwards can only come from a new
        // redraw of the high-pass side. It is checked without waiting, unlike the band field's
        // redraw.
        w->FPlot->ShowSelectedBand(0, 0, 0, 0, true);
        typeAndEnter(highPass(), typed);
        EXPECT_EQ(highPass()->Text(), "1.00K") << "'" << typed << "'";
        EXPECT_EQ(highPass()->SelStart(), 5) << typed;
        EXPECT_EQ(w->fftDraw->GetAnnotation().Type, 10) << typed;
    }
    EXPECT_TRUE(rec.NothingSent());
    storeCrossover(0, {2, 169, 0, 300});
    open(0);
    // A dragged corner can leave its text with a leading blank. Enter on such a text is a refusal:
    // the field is rewritten from code 169 without the blank, and nothing is sent.
    highPass()->SetText(" 977.2");
    TestDriver::Focus(highPass());
    TestDriver::KeyDown(highPass(), VK_RETURN);
    EXPECT_EQ(highPass()->Text(), "977.2");
    EXPECT_TRUE(rec.NothingSent());
}

TEST_F(PeqEntry, EnterThenTabSendsTwice) {
    open(20);
    TestDriver::Focus(w->edPeqGain);
    w->edPeqGain->SetText("");
    TestDriver::TypeText(w->edPeqGain, "4.2");
    TestDriver::KeyDown(w->edPeqGain, VK_RETURN);
    TestDriver::Tab(w->edPeqGain);
    const auto sent = rec.Of(mcs_code::kPeq);
    // Enter and the loss of focus each commit, with no check that the text has changed since. The
    // gain byte is 120 + 42 = 162.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].payload(), sent[1].payload());
    EXPECT_EQ(sent[1].payload()[2], 162);

    // The outputs' tab order: band edits, their up-downs, low-pass, high-pass.
    rec.Clear();
    TestDriver::Focus(w->edPeqQ);
    TestDriver::Tab(w->edPeqQ);
    EXPECT_TRUE(w->udPeqFrequency->Focused());
    TestDriver::Focus(lowPass());
    TestDriver::Tab(lowPass());
    ASSERT_EQ(rec.Of(mcs_code::kLowPass).size(), 1u);
    // The untouched low-pass field is sent on leaving as well: 44 + 1 * 256 = 300, the top step.
    // The single band message counted below comes from leaving the Q field.
    EXPECT_EQ(rec.Of(mcs_code::kLowPass)[0].payload(), (Bytes{20, 44, 1, 0}));
    EXPECT_EQ(rec.Of(mcs_code::kPeq).size(), 1u);
}

// Guards against drift: committing a field nobody edited must not move its value. Gain is the
// delicate one, since a product falling just short of a whole tenth would be cut to the
// neighbouring code.
TEST_F(PeqEntry, EveryShownTextReadsBackToItsOwnCode) {
    open(21);
    TestDriver::Focus(w->edPeqFrequency);
    for (int index = 0; index <= 300; ++index) {
        // ShowBand fills the fields while the model still holds the previous round's code, so a
        // refused or ignored Enter fails the comparison.
        w->ShowBand(0, index, false, 0, 25, 120);
        TestDriver::KeyDown(w->edPeqFrequency, VK_RETURN);
        ASSERT_EQ(model().GetPeqBand(21, 0).Freq, index) << w->edPeqFrequency->Text();
    }
    TestDriver::Focus(w->edPeqGain);
    for (int code = 0; code <= 240; ++code) {
        w->ShowBand(0, 100, false, 0, 25, code);
        TestDriver::KeyDown(w->edPeqGain, VK_RETURN);
        ASSERT_EQ(model().GetPeqBand(21, 0).Gain, code) << w->edPeqGain->Text();
    }
    TestDriver::Focus(w->edPeqQ);
    for (int code = 0; code <= 100; ++code) {
        w->ShowBand(0, 100, false, 0, code, 120);
        TestDriver::KeyDown(w->edPeqQ, VK_RETURN);
        ASSERT_EQ(model().GetPeqBand(21, 0).Q, code) << w->edPeqQ->Text();
    }
    for (XoverSide side : {XoverSide::HighPass, XoverSide::LowPass}) {
        TEdit* field = w->FXover.Controls(side).Edit;
        TestDriver::Focus(field);
        for (int index = 0; index <= 300; ++index) {
            storeCrossover(21, {0, static_cast<FreqIndex>(index), 0, static_cast<FreqIndex>(index)});
            w->LoadParams(fmMain->FUnitControl.get());
            // Overwrites the model after the field was filled, so the index can only come back
            // through the text. Reloading the window after this line would put 7 into the field
            // and defeat the test.
            storeCrossover(21, {0, 7, 0, 7});
            TestDriver::KeyDown(field, VK_RETURN);
            const CrossoverParams c = model().GetCrossover(21);
            ASSERT_EQ(side == XoverSide::HighPass ? c.HighPassFreq : c.LowPassFreq, index) << field->Text();
        }
    }
}

// 400 nines are far beyond the largest double, about 1.8e308, so a value that overflows must still
// be held at the top code rather than refused or wrapped.
TEST_F(PeqEntry, FourHundredDigitsEndAtTheTopOfEachField) {
    const std::string digits(400, '9');
    open(0);
    typeAndEnter(w->edPeqFrequency, digits);
    EXPECT_EQ(model().GetPeqBand(0, 0).Freq, 300);
    EXPECT_EQ(w->edPeqFrequency->Text(), "20.16K");
    typeAndEnter(w->edPeqGain, digits);
    EXPECT_EQ(w->edPeqGain->Text(), "+12.0");
    typeAndEnter(w->edPeqQ, digits);
    EXPECT_EQ(model().GetPeqBand(0, 0).Q, 100);
    EXPECT_EQ(w->edPeqQ->Text(), "128.00");
    typeAndEnter(highPass(), digits);
    EXPECT_EQ(model().GetCrossover(0).HighPassFreq, 300);
}

TEST_F(PeqEntry, ALinkedLowPassChangesTheGroupAndSendsOnce) {
    fmMain->SetLinkMask(19, 0x06);
    fmMain->SetLinkMask(20, 0);
    open(19);
    typeAndEnter(lowPass(), "2k");
    EXPECT_EQ(model().GetCrossover(19).LowPassFreq, 200);
    EXPECT_EQ(model().GetCrossover(20).LowPassFreq, 200);
    const auto sent = rec.Of(mcs_code::kLowPass);
    // Both outputs change in the model and both windows are marked for reload, but the single
    // message names only output 19.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].payload()[0], 19);
    EXPECT_EQ(window(19)->FNeedReload, 1);
    EXPECT_EQ(window(20)->FNeedReload, 1);
}

// Follows the values to the simulated unit by decoding its image with a second LUnitControl. The
// test polls because earlier values may still be on their way; only the last of each field has to
// remain.
TEST_F(PeqEntry, TheUnitHoldsTheLastOfEachTypedValue) {
    auto& unit = connect();
    open(24);
    for (const char* f : {"100", "250", "3k"}) typeAndEnter(w->edPeqFrequency, f);
    for (const char* g : {"-4", "6.5"}) typeAndEnter(w->edPeqGain, g);
    for (const char* q : {"4", "0.5"}) typeAndEnter(w->edPeqQ, q);
    for (const char* f : {"80", "120"}) typeAndEnter(highPass(), f);
    for (const char* f : {"8k", "12k"}) typeAndEnter(lowPass(), f);
    LUnitControl atUnit;
    EXPECT_TRUE(TestDriver::WaitFor(
        [&] {
            atUnit.SetImageBytes(unit.CurrentImage());
            const PeqBandParams p = atUnit.GetPeqBand(24, 0);
            const CrossoverParams c = atUnit.GetCrossover(24);
            // 6.5 dB is 120 + 65 = 185. The Q code 4 stands for the typed 0.5, not for the 4 typed
            // before it.
            return p.Freq == model().GetPeqBand(24, 0).Freq && p.Gain == 185 && p.Q == 4 &&
                   c.HighPassFreq == fmMain->FreqToIndex(120) && c.LowPassFreq == fmMain->FreqToIndex(12000);
        },
        10000));
}

} // namespace
