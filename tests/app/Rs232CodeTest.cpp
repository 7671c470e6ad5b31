// The RS-232 code documents: the column stays centred as the window widens,
// keys and the wheel scroll by the document's steps, and a maximised window
// that is closed opens next time at its usual size.

#include "app/Globals.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/WindowFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace apptest;
using Rs232Document = EditorTest;

TEST_F(Rs232Document, ColumnStaysCentredFromItsMinimumWidth) {
    const struct {
        // The cases fit a column 650 pixels wide: its left edge is half of width minus 650,
        // rounded down, but at least 50. At 751 that is 101 / 2 = 50; 752 is the first width to
        // move it, to 51. At 600 the half would be negative, so 50 holds.
        int width, left;
    } cases[] = {{600, 50}, {749, 50}, {750, 50}, {751, 50}, {752, 51}, {850, 100}, {1750, 550}};
    for (const auto& c : cases) EXPECT_EQ(rs232doc::ColumnLeft(c.width), c.left) << c.width;
}

TEST_F(Rs232Document, EveryExampleIsANineBytePackageOfItsCode) {
    ASSERT_EQ(rs232doc::Commands().size(), 8u);
    for (const auto& c : rs232doc::Commands()) {
        // The last two bytes mirror the first two, 7B 7D against 7D 7B, and the command's code
        // sits at index 3, as 41 does in 7B 7D 01 41 00 00 00 7D 7B.
        EXPECT_EQ(c.example[0], 0x7B);
        EXPECT_EQ(c.example[1], 0x7D);
        EXPECT_EQ(c.example[3], c.code);
        EXPECT_EQ(c.example[7], 0x7D);
        EXPECT_EQ(c.example[8], 0x7B);
    }
}

// The menu opens the English document; it scrolls by the page, by 30 pixels
// per arrow key and per wheel turn, and follows the window's width.
TEST_F(Rs232Document, EnglishOpensFromTheMenuAndScrolls) {
    TfmRs232CodeEnglish* doc = fmRs232CodeEnglish;
    std::string text;
    // Start values no scroll position should have, so a reading that was never taken cannot pass
    // for a real one.
    int afterDown = -1, afterPage = -1, afterUp = -1, afterWheel = -1, afterWheelUp = -1, afterRight = -1;
    int leftAt850 = -1, leftAt600 = -1, pageHeight = 0;
    // Set up before the click that opens the document, because that call returns only once the
    // window has closed. The block therefore drives the open window, keeps its readings in the
    // outer variables and closes it at the end.
    WhenModal open(doc, [&] {
        TestDriver::RenderToPng(doc, outputPath("rs232-code-english.png"));
        text = doc->RTFLabel->PlainText();
        for (TRTFLabel* p : doc->Paragraphs) text += "\n" + p->PlainText();
        TestDriver::Focus(doc->sbDocument);
        TestDriver::KeyDown(doc->sbDocument, VK_DOWN);
        afterDown = doc->sbDocument->VertPosition();
        // Taken before the resizes below, as the page step is compared with the height the window
        // had when the key was pressed.
        pageHeight = doc->Height();
        TestDriver::KeyDown(doc->sbDocument, VK_NEXT);
        afterPage = doc->sbDocument->VertPosition();
        TestDriver::KeyDown(doc->sbDocument, VK_UP);
        afterUp = doc->sbDocument->VertPosition();
        TestDriver::Wheel(doc->sbDocument, 100, 100, -120);
        afterWheel = doc->sbDocument->VertPosition();
        TestDriver::Wheel(doc->sbDocument, 100, 100, 120);
        // Two turns up after one down, so the position ends 30 above where the wheel started: page
        // + 30 - 60 = page - 30.
        TestDriver::Wheel(doc->sbDocument, 100, 100, 120);
        afterWheelUp = doc->sbDocument->VertPosition();
        doc->SetClientSize(600, 500);
        EXPECT_TRUE(TestDriver::WaitFor([&] { return doc->ClientWidth() == 600 && doc->ClientHeight() == 500; }, 10000));
        // At 600 the column, from 50 to 700, is wider than the window, which leaves room to scroll
        // sideways.
        TestDriver::KeyDown(doc->sbDocument, VK_RIGHT);
        afterRight = doc->sbDocument->HorzPosition();
        // Read after the sideways scroll: the expected 50 shows that Left() does not include the
        // scroll offset of 30.
        leftAt600 = doc->AdvOfficeImage[4]->Left();
        doc->SetClientSize(850, 662);
        EXPECT_TRUE(TestDriver::WaitFor([&] { return doc->ClientWidth() == 850 && doc->ClientHeight() == 662; }, 10000));
        leftAt850 = doc->RTFLabel->Left();
        EXPECT_EQ(doc->AdvOfficeImage[9]->Left(), leftAt850);
        TestDriver::RenderToPng(doc, outputPath("rs232-code-english-wide.png"));
        TestDriver::CloseBox(doc);
    });
    // Its Help menu is hidden, so no mouse or key reaches it: the item's handler.
    fmMain->Rs232Code->Click();
    ASSERT_TRUE(open.Done());
    EXPECT_FALSE(fmRs232Code->Visible());
    EXPECT_EQ(doc->Caption(), "RS232 Protocal Code");
    for (const char* expected : {"Control package format", "7B 7D 01 41 00 00 00 7D 7B", "0x4A", "Read current preset",
                                 "7B 7D 01 45 01 00 FA 7D 7B"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    // With a height of 0 the page checks below would hold even if the page key did nothing.
    ASSERT_GT(pageHeight, 0);
    EXPECT_EQ(afterDown, 30);
    EXPECT_EQ(afterPage, 30 + pageHeight);
    EXPECT_EQ(afterUp, pageHeight);
    EXPECT_EQ(afterWheel, pageHeight + 30);
    EXPECT_EQ(afterWheelUp, pageHeight - 30);
    EXPECT_EQ(afterRight, 30);
    EXPECT_EQ(leftAt600, 50);
    EXPECT_EQ(leftAt850, 100);
}

TEST_F(Rs232Document, MaximisedWindowOpensNextTimeAtItsUsualSize) {
    TfmRs232Code* doc = fmRs232Code;
    bool wasMaximised = false;
    WhenModal first(doc, [&] {
        TestDriver::RenderToPng(doc, outputPath("rs232-code-chinese.png"));
        const int usualWidth = doc->ClientWidth();
        doc->SetWindowState(wsMaximized);
        // Maximised on the screen: the window has grown.
        EXPECT_TRUE(TestDriver::WaitFor([&] { return doc->ClientWidth() > usualWidth; }, 10000));
        // Read before the close, since the state is expected to be normal again at the next
        // opening.
        wasMaximised = doc->WindowState() == wsMaximized;
        TestDriver::CloseBox(doc);
    });
    doc->ShowModal();
    ASSERT_TRUE(first.Done());
    EXPECT_TRUE(wasMaximised);
    // Starts at the value the test must not find, so only a real reading from the second opening
    // can satisfy the check.
    TWindowState state = wsMaximized;
    int width = 0, height = 0;
    WhenModal second(doc, [&] {
        state = doc->WindowState();
        width = doc->ClientWidth();
        height = doc->ClientHeight();
        TestDriver::CloseBox(doc);
    });
    doc->ShowModal();
    ASSERT_TRUE(second.Done());
    EXPECT_EQ(state, wsNormal);
    EXPECT_EQ(width, 755);
    EXPECT_EQ(height, 666);
    EXPECT_EQ(doc->Caption(), "232通讯协议控制代码");
}

} // namespace
