#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TestDriver.h"
#include "tests/ui/ProbeWindows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using uitest::Owner;
using uitest::RefusalCatcher;

// A small dialog declared the way the editor's forms are.
class TfmProbe : public TForm {
public:
    explicit TfmProbe(TComponent* owner) : TForm(owner) {
        Apply({.Caption = "Probe", .ClientWidth = 240, .ClientHeight = 120, .BorderStyle = bsDialog,
               .Position = poScreenCenter, .OnShow = Method(this, &TfmProbe::FormShow),
               .OnClose = Method(this, &TfmProbe::FormClose)});
        lbText = Add<TLabel>("lbText", {10, 10}, {.Caption = "Hello"});
        btnOK = Add<TButton>("btnOK", {40, 80, 75, 25}, {.Caption = "OK", .ModalResult = mrOk});
        btnCancel = Add<TButton>("btnCancel", {130, 80, 75, 25},
                                 {.Caption = "Cancel", .OnClick = Method(this, &TfmProbe::btnCancelClick)});
    }
    void FormShow(TObject*) { ++shows; }
    void FormClose(TObject*, TCloseAction& action) {
        ++closeQueries;
        if (veto) action = caNone;
    }
    void btnCancelClick(TObject*) { Close(); }

    TLabel* lbText;
    TButton* btnOK;
    TButton* btnCancel;
    int shows = 0;
    int closeQueries = 0;
    bool veto = false;
};


TEST(Form, DeclaredRowsAreFoundByNameIgnoringCase) {
    Owner owner;
    TfmProbe form(&owner);
    EXPECT_EQ(form.Find<TLabel>("LBTEXT"), form.lbText);
    EXPECT_EQ(form.FindComponent("btnok"), form.btnOK);
    EXPECT_EQ(form.FindComponent("missing"), nullptr);
    EXPECT_EQ(form.ClientWidth(), 240);
    EXPECT_EQ(form.ClientHeight(), 120);
    EXPECT_EQ(form.Caption(), "Probe");
    EXPECT_EQ(form.btnOK->Left(), 40);
    EXPECT_EQ(form.btnOK->Width(), 75);
}

TEST(Form, ButtonModalResultEndsShowModal) {
    Owner owner;
    TfmProbe form(&owner);
    Application->Post([&] { TestDriver::Click(form.btnOK); });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(form.shows, 1);
}

TEST(Form, CloseOfModalFormGivesCancelUnlessVetoed) {
    Owner owner;
    TfmProbe form(&owner);
    form.veto = true;
    Application->Post([&] {
        TestDriver::Click(form.btnCancel);  // vetoed: the dialog stays
        EXPECT_TRUE(form.Visible());
        form.veto = false;
        TestDriver::Click(form.btnCancel);
    });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(form.closeQueries, 2);
}

TEST(Form, ModalWindowsNest) {
    Owner owner;
    TfmProbe outer(&owner), inner(&owner);
    int innerResult = -1;
    Application->Post([&] {
        Application->Post([&] {
            EXPECT_TRUE(inner.Modal());
            TestDriver::Click(inner.btnOK);
        });
        innerResult = inner.ShowModal();
        EXPECT_TRUE(outer.Modal());
        outer.SetModalResult(mrAbort);
    });
    EXPECT_EQ(outer.ShowModal(), mrAbort);
    EXPECT_EQ(innerResult, mrOk);
}


// A form shown modally is not shown modally again from inside its own
// modal show: the second show returns at once, refused and reported, and
// the first one goes on and ends by its own button as if nothing happened.
// A second loop would have taken that button's ending for itself and left
// the first show running for good.
TEST(Form, ASecondModalShowOfTheSameFormIsRefused) {
    Owner owner;
    TfmProbe form(&owner);
    RefusalCatcher catcher;
    int second = 0;
    bool stillModal = false;
    Application->Post([&] {
        second = form.ShowModal();
        stillModal = form.Modal() && form.Visible();
        TestDriver::Click(form.btnOK);
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(second, mrRefused);
    EXPECT_TRUE(stillModal);
    EXPECT_FALSE(form.Modal());
    EXPECT_EQ(form.shows, 1);
    ASSERT_EQ(catcher.refused.size(), 1u);
    EXPECT_EQ(catcher.refused[0], "Probe: shown modally again while its modal show runs");
    // Shown again afterwards as ever.
    Application->Post([&] { TestDriver::Click(form.btnOK); });
    EXPECT_EQ(form.ShowModal(), mrOk);
}

// A held form (ShowModalUntil) ends by its own check only. Each of these,
// sent while it waits, is refused: the form stays on screen, modal, nothing
// opens over it, and once the check is met the hold ends as usual.
TEST(Form, AHeldFormEndsByItsOwnCheckOnly) {
    struct Case {
        const char* what;
        std::function<void(TfmProbe& held, TfmProbe& other)> interrupt;
        const char* reported;  // null: ignored without a report
    };
    const Case cases[] = {
        {"its modal result", [](TfmProbe& h, TfmProbe&) { h.SetModalResult(mrOk); }, "Probe: modal result set while it is held"},
        {"its button with a modal result", [](TfmProbe& h, TfmProbe&) { TestDriver::Click(h.btnOK); },
         "Probe: modal result set while it is held"},
        {"hidden", [](TfmProbe& h, TfmProbe&) { h.Hide(); }, "Probe: hidden while it is held"},
        {"closed", [](TfmProbe& h, TfmProbe&) { h.Close(); }, "Probe: closed while it is held"},
        {"its close box", [](TfmProbe& h, TfmProbe&) { TestDriver::CloseBox(&h); }, nullptr},
        {"shown modally", [](TfmProbe& h, TfmProbe&) { EXPECT_EQ(h.ShowModal(), mrRefused); },
         "Probe: shown modally again while its modal show runs"},
        {"another form shown modally", [](TfmProbe&, TfmProbe& o) { EXPECT_EQ(o.ShowModal(), mrRefused); },
         "Other: shown modally while Probe is held"},
        {"another form shown", [](TfmProbe&, TfmProbe& o) { o.Show(); }, "Other: shown while Probe is held"},
        {"a message box", [](TfmProbe&, TfmProbe&) { EXPECT_EQ(MessageBox("Sure?", "Q", MB_YESNO), IDCANCEL); },
         "message box \"Sure?\" while Probe is held"},
        {"another hold", [](TfmProbe&, TfmProbe& o) { EXPECT_EQ(o.ShowModalUntil([] { return false; }, 5), mrRefused); },
         "Other: held while Probe is held"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Owner owner;
        TfmProbe held(&owner), other(&owner);
        other.SetCaption("Other");
        RefusalCatcher catcher;
        bool done = false, heldThrough = false;
        Application->Post([&] {
            c.interrupt(held, other);
            // Looked at once the hold's loop has turned again: an ending
            // would have taken effect by then, and the hold would return
            // without its check met.
            Application->Post([&] {
                heldThrough = TForm::Held() == &held && held.Visible() && held.Modal() && !other.Visible();
                done = true;
            });
        });
        EXPECT_EQ(held.ShowModalUntil([&] { return done; }, 5), mrOk);
        EXPECT_TRUE(heldThrough);
        EXPECT_EQ(TForm::Held(), nullptr);
        EXPECT_FALSE(held.Visible());
        EXPECT_FALSE(held.Modal());
        if (c.reported) EXPECT_EQ(catcher.refused, std::vector<std::string>{c.reported});
        else EXPECT_TRUE(catcher.refused.empty());
    }
}

// A hold whose check is met from the start shows nothing.
TEST(Form, AHoldAlreadyDoneShowsNothing) {
    Owner owner;
    TfmProbe form(&owner);
    EXPECT_EQ(form.ShowModalUntil([] { return true; }, 5), mrOk);
    EXPECT_EQ(form.shows, 0);
}

// A hold over a modal show of the same form (the program quits while an
// operation's window is up): the show beneath is ended only once the hold
// is over, and then ends with the result it was given.
TEST(Form, AHoldOverItsOwnModalShowLeavesThatShowToEndAfterwards) {
    Owner owner;
    TfmProbe form(&owner);
    RefusalCatcher catcher;
    int holdResult = 0;
    bool stillShownAfterHold = false;
    Application->Post([&] {
        bool done = false;
        Application->Post([&] {
            form.SetModalResult(mrAbort);
            done = true;
        });
        holdResult = form.ShowModalUntil([&] { return done; }, 5);
        stillShownAfterHold = form.Visible();
    });
    EXPECT_EQ(form.ShowModal(), mrAbort);
    EXPECT_EQ(holdResult, mrOk);
    EXPECT_TRUE(stillShownAfterHold);
    EXPECT_EQ(catcher.refused, std::vector<std::string>{"Probe: modal result set while it is held"});
}

// The painting shortcut of Application.cpp is for the Qt 6.4 series the
// program runs with, whatever it was built against.
TEST(InlineFills, OnlyForTheQt64SeriesAtRunTime) {
    const std::pair<const char*, bool> cases[] = {
        {"6.4.0", true}, {"6.4.2", true}, {"6.4.13", true}, {"6.5.0", false}, {"6.40.1", false},
        {"6.4", false},  {"6.4.", false}, {"7.4.1", false}, {"16.4.2", false}, {"", false},
    };
    for (const auto& [version, suits] : cases) EXPECT_EQ(InlineFillsSuitQt(version), suits) << version;
}

TEST(Form, CloseBoxVetoKeepsFormOpen) {
    Owner owner;
    TfmProbe form(&owner);
    TestDriver::ShowForm(&form);
    form.veto = true;
    TestDriver::CloseBox(&form);
    EXPECT_TRUE(form.Visible());
    form.veto = false;
    TestDriver::CloseBox(&form);
    EXPECT_FALSE(form.Visible());
}

TEST(Form, ExceptionInHandlerIsShownNotPropagated) {
    Owner owner;
    TfmProbe form(&owner);
    form.btnOK->OnClick = [](TObject*) { throw std::runtime_error("boom"); };
    DialogSeam::Reset();
    DialogSeam::SetHeadless(true);
    TestDriver::ShowForm(&form);
    TestDriver::Click(form.btnOK);
    ASSERT_FALSE(DialogSeam::History().empty());
    EXPECT_EQ(DialogSeam::History().back().text, "boom");
}

TEST(Form, RendersToPng) {
    Owner owner;
    TfmProbe form(&owner);
    TestDriver::ShowForm(&form);
    const char* dir = std::getenv("TIRO_TEST_OUTPUT");
    std::string path = std::string(dir ? dir : "/tmp") + "/probe-form.png";
    ASSERT_TRUE(TestDriver::RenderToPng(&form, path));
    TBitmap bmp;
    ASSERT_TRUE(bmp.LoadFromFile(path));
    EXPECT_EQ(bmp.Width(), 240);
    EXPECT_EQ(bmp.Height(), 120);
}

TEST(Dialogs, SeamAnswersInOrderAndHeadlessCancels) {
    DialogSeam::Reset();
    DialogSeam::SetHeadless(true);
    DialogSeam::SetNextAnswer(IDYES);
    DialogSeam::SetNextFileName("/tmp/a.prs");
    EXPECT_EQ(MessageBox("Sure?", "Q", MB_YESNO), IDYES);
    TOpenDialog open(nullptr);
    ASSERT_TRUE(open.Execute());
    EXPECT_EQ(open.FileName, "/tmp/a.prs");
    EXPECT_FALSE(open.Execute());  // nothing queued: cancelled, never shown
    EXPECT_EQ(MessageBox("Again?", "Q", MB_OKCANCEL), IDCANCEL);
    ASSERT_EQ(DialogSeam::History().size(), 4u);
    EXPECT_EQ(DialogSeam::History()[0].text, "Sure?");
}

} // namespace
