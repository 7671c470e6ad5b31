// One number field bound on a form, driven with real keys and focus moves:
// when it commits, what it shows afterwards and where the caret goes.

#include "values/NumberEntry.h"
#include "windows/common/NumberField.h"

#include "platform/ui/Forms.h"
#include "platform/ui/TestDriver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Owner : TComponent {
    Owner() : TComponent(nullptr) {}
};

// A threshold field in half decibels, as the compressor windows keep it: an
// unchanged entry is shown again like a refused one, and only a change is
// stored.
class TfmField : public TForm {
public:
    explicit TfmField(TComponent* owner) : TForm(owner) {
        Apply({.Caption = "Number field", .ClientWidth = 300, .ClientHeight = 80});
        edThreshold = Add<TEdit>("edThreshold", {10, 10, 80, 21},
                                 {.Text = PositionText(), .OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
                                      keys.push_back(key);
                                  }});
        edOther = Add<TEdit>("edOther", {100, 10, 80, 21});
        numentry::BindNumberField(edThreshold, [this](const std::string& typed) {
            ++commits;
            const auto dB = numentry::ThresholdDb(typed);
            if (!dB || position == *dB * 2)
                return numentry::Commit{PositionText(), true};
            position = numentry::HalfDbPosition(*dB);
            stored.push_back(position);
            return numentry::Commit{PositionText(), false};
        });
    }
    std::string PositionText() const {
        char text[32];
        std::snprintf(text, sizeof text, position < 0 ? "%1.1f" : "+%1.1f", position * 0.5);
        return text;
    }

    TEdit *edThreshold, *edOther;
    int position = -20;
    int commits = 0;
    std::vector<int> stored;
    std::vector<uint16_t> keys;  // what the field's own key handler saw
};

class NumberField : public ::testing::Test {
protected:
    void SetUp() override {
        TestDriver::ShowForm(&f);
        TestDriver::Focus(f.edThreshold);
    }
    void Type(const std::string& text) {
        f.edThreshold->SelectAll();
        TestDriver::TypeText(f.edThreshold, text);
        f.keys.clear();
    }
    Owner owner;
    TfmField f{&owner};
};

TEST_F(NumberField, EnterCommitsAndTheKeyGoesOnToTheField) {
    Type("-12.7dB");
    TestDriver::KeyDown(f.edThreshold, VK_RETURN);
    EXPECT_EQ(f.commits, 1);
    EXPECT_EQ(f.stored, std::vector<int>{-25});
    EXPECT_EQ(f.edThreshold->Text(), "-12.5");
    EXPECT_EQ(f.keys, std::vector<uint16_t>{VK_RETURN});
    EXPECT_TRUE(f.edThreshold->Focused());
}

TEST_F(NumberField, EitherEnterWithOrWithoutShiftCommits) {
    Type("-3");
    TestDriver::KeypadEnter(f.edThreshold);
    Type("-4");
    TestDriver::KeyDown(f.edThreshold, VK_RETURN, ssShift);
    EXPECT_EQ(f.stored, (std::vector<int>{-6, -8}));
}

TEST_F(NumberField, OtherKeysCommitNothing) {
    Type("-3");
    TestDriver::KeyDown(f.edThreshold, VK_LEFT);
    TestDriver::KeyDown(f.edThreshold, VK_END);
    EXPECT_EQ(f.commits, 0);
    EXPECT_EQ(f.edThreshold->Text(), "-3");
}

TEST_F(NumberField, TabCommits) {
    Type("+25");
    TestDriver::Tab(f.edThreshold);
    EXPECT_TRUE(f.edOther->Focused());
    EXPECT_EQ(f.commits, 1);
    EXPECT_EQ(f.stored, std::vector<int>{40});
    EXPECT_EQ(f.edThreshold->Text(), "+20.0");
}

TEST_F(NumberField, EnterThenTabCommitsTwice) {
    Type("-3");
    TestDriver::KeyDown(f.edThreshold, VK_RETURN);
    TestDriver::Tab(f.edThreshold);
    EXPECT_EQ(f.commits, 2);
    // The second commit reads the shown text, finds it stored and shows it again.
    EXPECT_EQ(f.stored, std::vector<int>{-6});
    EXPECT_EQ(f.edThreshold->Text(), "-3.0");
    EXPECT_EQ(f.keys, (std::vector<uint16_t>{VK_RETURN, VK_END}));
}

TEST_F(NumberField, RefusedTextShowsTheStoredTextWithTheCaretAtItsEnd) {
    for (const char* refused : {"abc", "12 dB", "5.", "", "-.3"}) {
        Type(refused);
        f.edThreshold->SetSelStart(0);
        TestDriver::KeyDown(f.edThreshold, VK_RETURN);
        EXPECT_EQ(f.edThreshold->Text(), "-10.0") << refused;
        EXPECT_EQ(f.edThreshold->SelStart(), 5) << refused;
        // The End key went through the field's own key handling, once.
        EXPECT_EQ(f.keys, (std::vector<uint16_t>{VK_RETURN, VK_END})) << refused;
    }
    EXPECT_TRUE(f.stored.empty());
}

TEST_F(NumberField, NumbersOfHundredsOfDigitsEndAtTheTop) {
    Type(std::string(400, '9'));
    TestDriver::KeyDown(f.edThreshold, VK_RETURN);
    EXPECT_EQ(f.stored, std::vector<int>{40});
    EXPECT_EQ(f.edThreshold->Text(), "+20.0");
}

TEST_F(NumberField, LeavingTheWindowCommitsNothing) {
    Type("-3");
    TfmField other(&owner);
    TestDriver::ShowForm(&other);
    TestDriver::Focus(other.edOther);
    ASSERT_TRUE(other.edOther->Focused());
    EXPECT_EQ(f.commits, 0);
    EXPECT_EQ(f.edThreshold->Text(), "-3");
    // Back in the window, moving on commits what was typed.
    TestDriver::Focus(f.edThreshold);
    TestDriver::Tab(f.edThreshold);
    EXPECT_EQ(f.stored, std::vector<int>{-6});
}

} // namespace
