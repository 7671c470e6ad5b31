// Which controls take the focus from a field when they are clicked, how Tab
// passes over a control that takes none, and an up-down that a handler keeps
// on a position of its own.

#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Vendor.h"
#include "platform/ui/XYPlot.h"
#include "tests/ui/Owner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A field with a half-typed value, and one control of each kind around it.
class TfmKinds : public TForm {
public:
    explicit TfmKinds(TComponent* owner) : TForm(owner) {
        Apply({.Caption = "Kinds", .ClientWidth = 640, .ClientHeight = 360});
        edValue = Add<TEdit>("edValue", {10, 10, 70, 21}, {.OnExit = [this](TObject*) { exits.push_back(edValue->Text()); }});
        udValue = Add<TUpDown>("udValue", {81, 10, 16, 21}, {.Min = -1000, .Max = 1000});
        rzgBox = Add<TRzGroupBox>("rzgBox", {10, 50, 200, 120}, {.Caption = "Box"});
        lbInBox = rzgBox->Add<TLabel>("lbInBox", {10, 20}, {.Caption = "In the box"});
        plPanel = Add<TPanel>("plPanel", {220, 50, 100, 60}, {.Caption = "Panel"});
        lbLabel = Add<TLabel>("lbLabel", {330, 50, 60, 20}, {.Caption = "Label", .AutoSize = false});
        imImage = Add<TImage>("imImage", {400, 50, 40, 40});
        spShape = Add<TShape>("spShape", {450, 50, 40, 40});
        pbPaint = Add<TPaintBox>("pbPaint", {500, 50, 60, 40});
        ipPlot = Add<TiXYPlot>("ipPlot", {220, 120, 120, 100});
        pbLevel = Add<TVrLevelBar>("pbLevel", {350, 120, 8, 100});
        iledLamp = Add<TiLedRound>("iledLamp", {370, 120, 14, 14});
        rzbToggle = Add<TRzBmpButton>("rzbToggle", {400, 120, 60, 22}, {.Caption = "Mute", .GroupIndex = 1, .AllowAllUp = true});
        vrbPower = Add<TVrPowerButton>("vrbPower", {470, 120, 118, 16}, {.Caption = "Show"});
        vrbPush = Add<TVrDemoButton>("vrbPush", {470, 150, 65, 20}, {.Caption = "Reset"});
        btnOK = Add<TButton>("btnOK", {10, 190, 70, 24}, {.Caption = "OK"});
        cbCheck = Add<TCheckBox>("cbCheck", {90, 190, 80, 20}, {.Caption = "Check"});
        rbRadio = Add<TRadioButton>("rbRadio", {180, 190, 80, 20}, {.Caption = "Radio"});
        isSlider = Add<TAdvTrackBar>("isSlider", {270, 190, 30, 120}, {.Min = 0, .Max = 10, .Orientation = trVertical});
        lbList = Add<TListBox>("lbList", {310, 240, 80, 60}, {.Items = {"one", "two"}});
        edOther = Add<TEdit>("edOther", {400, 240, 70, 21});
    }

    TEdit *edValue, *edOther;
    TUpDown* udValue;
    TRzGroupBox* rzgBox;
    TLabel *lbInBox, *lbLabel;
    TPanel* plPanel;
    TImage* imImage;
    TShape* spShape;
    TPaintBox* pbPaint;
    TiXYPlot* ipPlot;
    TVrLevelBar* pbLevel;
    TiLedRound* iledLamp;
    TRzBmpButton* rzbToggle;
    TVrPowerButton* vrbPower;
    TVrDemoButton* vrbPush;
    TButton* btnOK;
    TCheckBox* cbCheck;
    TRadioButton* rbRadio;
    TAdvTrackBar* isSlider;
    TListBox* lbList;
    std::vector<std::string> exits;
};

struct ClickFocus : ::testing::Test {
    Owner owner;
    TfmKinds f{&owner};
    void SetUp() override { TestDriver::ShowForm(&f); }
    // "5" typed into the field and not committed.
    void TypePending() {
        TestDriver::Focus(f.edValue);
        TestDriver::TypeText(f.edValue, "5");
        f.exits.clear();
    }
};

TEST_F(ClickFocus, OnlyFieldsListsSlidersAndTheSystemsButtonsTakeItFromAField) {
    const struct {
        TControl* control;
        int x, y;  // where the click lands; -1: the middle
        bool takes;
    } cases[] = {
        {f.rzgBox, 150, 90, false},  // blank space of a group box
        {f.lbInBox, -1, -1, false},  // a label inside it
        {f.plPanel, -1, -1, false},
        {f.lbLabel, -1, -1, false},
        {f.imImage, -1, -1, false},
        {f.spShape, -1, -1, false},
        {f.pbPaint, -1, -1, false},
        {f.ipPlot, -1, -1, false},
        {f.pbLevel, -1, -1, false},
        {f.iledLamp, -1, -1, false},
        {f.rzbToggle, -1, -1, false},
        {f.vrbPower, -1, -1, false},
        {f.vrbPush, -1, -1, false},
        {f.btnOK, -1, -1, true},
        {f.cbCheck, -1, -1, true},
        {f.rbRadio, -1, -1, true},
        {f.isSlider, -1, -1, true},
        {f.lbList, -1, -1, true},
        {f.edOther, -1, -1, true},
    };
    for (const auto& c : cases) {
        TypePending();
        if (c.x < 0) TestDriver::Click(c.control);
        else TestDriver::ClickAt(c.control, c.x, c.y);
        EXPECT_EQ(f.edValue->Focused(), !c.takes) << c.control->Name();
        // Left, the field commits what it holds; kept, it still holds the typing.
        EXPECT_EQ(f.exits, c.takes ? std::vector<std::string>{"5"} : std::vector<std::string>{}) << c.control->Name();
        f.edValue->SetText("");
    }
}

TEST_F(ClickFocus, AnUpDownClickedKeepsTheFieldAndItsTyping) {
    TypePending();
    TestDriver::ClickUpDown(f.udValue, +1);
    EXPECT_TRUE(f.edValue->Focused());
    EXPECT_EQ(f.edValue->Text(), "5");
    EXPECT_TRUE(f.exits.empty());
}

TEST_F(ClickFocus, TabStillReachesTheDrawnButtonsAndSpaceClicksThem) {
    f.SetTabOrder({f.edValue, f.rzbToggle, f.vrbPower, f.edOther});
    TestDriver::Focus(f.edValue);
    TestDriver::KeyDown(f.edValue, VK_TAB);
    EXPECT_TRUE(f.rzbToggle->Focused());
    TestDriver::KeyDown(f.rzbToggle, VK_SPACE);
    EXPECT_TRUE(f.rzbToggle->Down());
    TestDriver::KeyDown(f.rzbToggle, VK_TAB);
    EXPECT_TRUE(f.vrbPower->Focused());
}

// A form whose controls were made in another order than the one Tab is to
// follow, with an up-down among them that is no tab stop.
class TfmOrder : public TForm {
public:
    explicit TfmOrder(TComponent* owner) : TForm(owner) {
        Apply({.Caption = "Order", .ClientWidth = 300, .ClientHeight = 100});
        edFrequency = Add<TEdit>("edFrequency", {10, 10, 50, 21});
        edLast = Add<TEdit>("edLast", {200, 10, 50, 21});
        cbType = Add<TComboBox>("cbType", {100, 10, 80, 21}, {.Items = {"A", "B"}});
        udFrequency = Add<TUpDown>("udFrequency", {61, 10, 16, 21}, {.TabStop = false, .Min = -1000, .Max = 1000});
        SetTabOrder({edFrequency, udFrequency, cbType, edLast});
    }
    TEdit *edFrequency, *edLast;
    TComboBox* cbType;
    TUpDown* udFrequency;
};

std::vector<std::string> TabWalk(TForm& form, TWinControl* from, int steps) {
    std::vector<std::string> names;
    TestDriver::Focus(from);
    for (int i = 0; i < steps; ++i) {
        TWinControl* at = nullptr;
        for (const auto& c : form.Components())
            if (auto* w = dynamic_cast<TWinControl*>(c.get()); w && w->Focused()) at = w;
        if (!at) break;
        names.push_back(at->Name());
        TestDriver::KeyDown(at, VK_TAB);
    }
    return names;
}

TEST(TabOrder, AControlTakingNoFocusIsPassedOverWithoutBreakingTheOrder) {
    Owner owner;
    TfmOrder f(&owner);
    TestDriver::ShowForm(&f);
    EXPECT_EQ(TabWalk(f, f.edFrequency, 4),
              (std::vector<std::string>{"edFrequency", "cbType", "edLast", "edFrequency"}));
    // Made a tab stop later, it is reached at its place in the order.
    f.udFrequency->SetTabStop(true);
    EXPECT_EQ(TabWalk(f, f.edFrequency, 5),
              (std::vector<std::string>{"edFrequency", "udFrequency", "cbType", "edLast", "edFrequency"}));
}

TEST(UpDownPosition, APositionTheHandlerSetsStands) {
    Owner owner;
    TForm form(&owner);
    form.Apply({.Caption = "Steps", .ClientWidth = 100, .ClientHeight = 60});
    auto* ud = form.Add<TUpDown>("udSteps", {10, 10, 16, 21}, {.Min = -3, .Max = 3});
    // A step trigger that follows a value of its own, here always 1.
    std::vector<int> directions;
    ud->OnChangingEx = [&](TObject*, bool&, int, int direction) {
        directions.push_back(direction);
        ud->SetPosition(1);
    };
    TestDriver::ShowForm(&form);
    for (int k = 0; k < 6; ++k) TestDriver::ClickUpDown(ud, +1);
    // Never carried to its end, every click reports its direction.
    EXPECT_EQ(directions, std::vector<int>(6, updUp));
    EXPECT_EQ(ud->Position(), 1);
    // Set from code, the handler's position stands too.
    ud->SetPosition(-2);
    EXPECT_EQ(ud->Position(), 1);
}

} // namespace
