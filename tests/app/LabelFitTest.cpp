// Every window's labels show their whole text in the faces this machine has:
// a face a form names may be missing here, and its stand-in be wider.

#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace apptest;

// Shown, each window runs its OnShow, which puts in the texts of the
// language. Windows whose showing starts a scan or a timed exchange with
// the unit are measured as they were built.
bool ShownForTheTest(TForm* f) { return f != fmMain && f != fmNetwork && f != fmLockPassWord && f != fmLockSetup; }

TEST(LabelFit, EveryWindowShowsItsLabelsWhole) {
    ShowMainWindow();
    for (const auto& c : Application->Components()) {
        auto* f = dynamic_cast<TForm*>(c.get());
        if (!f) continue;
        if (ShownForTheTest(f)) TestDriver::ShowForm(f);
        EXPECT_EQ(TestDriver::ClippedLabels(f), std::vector<std::string>{}) << f->Name();
        if (f == fmPeqRst) TestDriver::RenderToPng(f, outputPath("peq-reset-question.png"));
        if (ShownForTheTest(f)) f->Hide();
    }
}

} // namespace
