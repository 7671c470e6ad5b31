#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TestDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {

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

struct Owner : TComponent {
    Owner() : TComponent(nullptr) {}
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
