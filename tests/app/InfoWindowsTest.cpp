// The about box and the message list.

#include "app/Globals.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/WindowFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace apptest;

// The message list's lines are the window's own: the test that clears them
// puts them back.
class InfoWindows : public EditorTest {
protected:
    void TearDown() override {
        fmMemo->Memo->SetLines(memoLines);
        fmHidData->hbHidData->Clear();
        EditorTest::TearDown();
    }
    const std::vector<std::string> memoLines = fmMemo->Memo->Lines();
};

TEST_F(InfoWindows, AboutOpensFromTheMenuWithItsFixedTextsAndClosesOnOk) {
    std::string product, version;
    bool rendered = false;
    WhenModal about(fmAbout, [&] {
        product = fmAbout->ProductName->Caption();
        version = fmAbout->Version->Caption();
        rendered = TestDriver::RenderToPng(fmAbout, outputPath("about-window.png"));
        TestDriver::Click(fmAbout->btnOK);
    });
    EXPECT_TRUE(apptest::ChooseMainMenu({"About"}));
    ASSERT_TRUE(about.Done());
    EXPECT_FALSE(fmAbout->Visible());
    EXPECT_TRUE(rendered);
    EXPECT_EQ(fmAbout->Caption(), "About");
    EXPECT_EQ(product, "Product Name : Tiro47 DSP Processor Editor");
    EXPECT_EQ(version, "Version : V1.03");
    EXPECT_EQ(fmAbout->ClientWidth(), 471);
    EXPECT_EQ(fmAbout->ClientHeight(), 274);
}

TEST_F(InfoWindows, MessageListStartsWithOneLineAndClearEmptiesIt) {
    EXPECT_EQ(fmMemo->Caption(), "Message List");
    EXPECT_EQ(fmMemo->Memo->Lines(), std::vector<std::string>{"Memo"});
    ShowWindow(fmMemo);
    TestDriver::Click(fmMemo->bnClearMemo);
    EXPECT_TRUE(fmMemo->Memo->Lines().empty());
    // The links trace to the trace window, never to the message list.
    ShowWindow(fmHidData);
    fmMain->Trace("NET W 10 02 ");
    fmMemo->Hide();
    fmHidData->Hide();
    EXPECT_TRUE(fmMemo->Memo->Lines().empty());
    ASSERT_FALSE(fmHidData->hbHidData->Items().empty());
    EXPECT_EQ(fmHidData->hbHidData->Items().back(), "NET W 10 02 ");
}

} // namespace

namespace {

// A message that comes while another is read (an answer's, say) waits for
// it: the one up is not written over, and the newer comes once OK has been
// pressed on the first.
TEST_F(InfoWindows, ANewerMessageWaitsUntilTheOneUpHasBeenRead) {
    std::vector<std::string> read;
    WhenModal first(fmInformation, [&] {
        read.push_back(fmInformation->lbMessage->Caption());
        fmMain->ShowInformation("SID_INFO_NO_SAVE_EXIST");
        read.push_back(fmInformation->lbMessage->Caption());
        TestDriver::Click(fmInformation->btnOK);
    });
    WhenTrue second([&] { return first.Done() && fmInformation->Modal() && fmInformation->Visible(); },
                    [&] {
                        read.push_back(fmInformation->lbMessage->Caption());
                        TestDriver::Click(fmInformation->btnOK);
                    });
    ASSERT_TRUE(apptest::ChooseMainMenu({"File", "Upload"}));  // off-line: "You Must Connect First !!"
    ASSERT_TRUE(TestDriver::WaitFor([&] { return second.Done() && !fmInformation->Visible(); }, 10000));
    EXPECT_EQ(read, (std::vector<std::string>{"You Must Connect First !!", "You Must Connect First !!",
                                              "No Saving Preset Exist !!"}));
    EXPECT_EQ(TurnsWaiting(), 0u);
}

} // namespace
