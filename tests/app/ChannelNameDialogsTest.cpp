// The channel-name dialogs: renaming one channel from its diagram label and
// every channel from the list, against the simulated unit, with the names'
// bytes kept as the unit keeps them.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/WindowFixture.h"
#include "tests/device/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace apptest;
using Bytes = std::vector<uint8_t>;

Bytes namePayload(uint8_t channel, const std::string& bytes) {
    Bytes p(1 + kChannelNameSize, 0);
    p[0] = channel;
    for (size_t i = 0; i < bytes.size() && i < kChannelNameSize; ++i) p[1 + i] = static_cast<uint8_t>(bytes[i]);
    return p;
}

class ChannelNameFixture : public WindowFixture {
protected:
    // Clicks a channel's name label in the diagram and acts on the rename
    // dialog while it is shown.
    static void Rename(const std::string& label, const std::function<void()>& act) {
        WhenModal open(fmChannelName, act);
        TestDriver::Click(fmMain->Find<TLabel>(label));
        EXPECT_TRUE(open.Done());
        EXPECT_FALSE(fmChannelName->Visible());
    }
    // Opens the list from the menu and acts on it while it is shown.
    static void WithList(const std::function<void()>& act) {
        WhenModal open(fmChNameList, act);
        EXPECT_TRUE(ChooseMainMenu({"Channel Name"}));
        EXPECT_TRUE(open.Done());
        EXPECT_FALSE(fmChNameList->Visible());
    }
    static TEdit* Field(const std::string& name) { return fmChNameList->Find<TEdit>(name); }
    static void Retype(TEdit* edit, const std::string& text) {
        TestDriver::Focus(edit);
        edit->SelectAll();
        TestDriver::TypeText(edit, text);
    }
    std::vector<Bytes> NameFrames() const { return sim.Payloads(mcs_code::kChannelName); }
};

TEST_F(ChannelNameFixture, RenameFromTheDiagramLabelReachesTheUnit) {
    sim.Connect();
    // Typing replaces the whole name: the dialog selects it when shown.
    Rename("lbMatrixChNameInA", [] {
        EXPECT_EQ(fmChannelName->edName->Text(), "In1");
        TestDriver::TypeText(fmChannelName->edName, "Stage L1");
        TestDriver::Click(fmChannelName->btnOK);
    });
    ASSERT_TRUE(TestDriver::WaitFor([&] { return NameFrames().size() == 1; }, 10000));
    EXPECT_EQ(NameFrames()[0], namePayload(0, "Stage L1"));
    EXPECT_EQ(fmMain->Find<TLabel>("lbMatrixChNameInA")->Caption(), "Stage L1");

    // Enter does what OK does; an emptied name is eight NULs.
    Rename("lbMatrixChNameOutC", [] {
        TestDriver::Focus(fmChannelName->edName);
        TestDriver::KeyDown(fmChannelName->edName, VK_END);
        for (int k = 0; k < 4; ++k) TestDriver::KeyDown(fmChannelName->edName, VK_BACK);
        TestDriver::KeyDown(fmChannelName->edName, VK_RETURN);
    });
    ASSERT_TRUE(TestDriver::WaitFor([&] { return NameFrames().size() == 2; }, 10000));
    EXPECT_EQ(NameFrames()[1], namePayload(20, ""));
    EXPECT_EQ(fmMain->Find<TLabel>("lbMatrixChNameOutC")->Caption(), "");

    // Cancel sends nothing; OK on an unchanged name sends it again. The
    // frames reach the unit in order, so the one OK sends is the next.
    Rename("lbMatrixChNameInB", [] {
        TestDriver::Focus(fmChannelName->edName);
        TestDriver::TypeText(fmChannelName->edName, "Never");
        TestDriver::Click(fmChannelName->bnCancel);
    });
    Rename("lbMatrixChNameInP", [] { TestDriver::Click(fmChannelName->btnOK); });
    ASSERT_TRUE(TestDriver::WaitFor([&] { return NameFrames().size() >= 3; }, 10000));
    EXPECT_EQ(NameFrames()[2], namePayload(15, "Dante 8"));
    ASSERT_TRUE(WaitImagesAgree(*sim.unit, 10000));
    EXPECT_EQ(NameFrames().size(), 3u);
    EXPECT_EQ(Model().GetChannelNameText(1), "In2");
    EXPECT_EQ(fmMain->Find<TLabel>("lbMatrixChNameInB")->Caption(), "In2");
}

// Keys typed as the dialog opens, before the window system has made it
// active, replace the name as keys typed later do; the keys that follow
// once it is active add to them.
TEST_F(ChannelNameFixture, KeysTypedAsTheDialogOpensReplaceTheName) {
    TestDriver::TypeTextOnShow(fmChannelName, "Kic");
    Rename("lbMatrixChNameInB", [] {
        EXPECT_TRUE(TestDriver::WaitFor([] { return fmChannelName->edName->Text() != "In2"; }, 10000));
        TestDriver::Focus(fmChannelName->edName);
        TestDriver::TypeText(fmChannelName->edName, "k");
        TestDriver::Click(fmChannelName->btnOK);
    });
    EXPECT_EQ(fmMain->Find<TLabel>("lbMatrixChNameInB")->Caption(), "Kick");
    EXPECT_EQ(Model().GetChannelNameText(1), "Kick");
}

TEST_F(ChannelNameFixture, ListSendsTheChangedNamesInChannelOrderAndExitKeepsTheTyping) {
    sim.Connect();
    WithList([] {
        EXPECT_EQ(Field("edMatrixChNameInA")->Text(), "In1");
        EXPECT_EQ(Field("edMatrixChNameOutI")->Text(), "Dante 1");
        Retype(Field("edMatrixChNameOutI"), "Stream 1");
        Retype(Field("edMatrixChNameInP"), "Spare");
        Retype(Field("edMatrixChNameInB"), "Kick");
        TestDriver::RenderToPng(fmChNameList, outputPath("channel-name-list.png"));
        TestDriver::Click(fmChNameList->btnOK);
    });
    ASSERT_TRUE(TestDriver::WaitFor([&] { return NameFrames().size() == 3; }, 10000));
    EXPECT_EQ(NameFrames()[0], namePayload(1, "Kick"));
    EXPECT_EQ(NameFrames()[1], namePayload(15, "Spare"));
    EXPECT_EQ(NameFrames()[2], namePayload(26, "Stream 1"));
    EXPECT_EQ(fmMain->Find<TLabel>("lbMatrixChNameInB")->Caption(), "Kick");
    EXPECT_EQ(fmMain->Find<TLabel>("lbMatrixChNameOutI")->Caption(), "Stream 1");

    WithList([] {
        Retype(Field("edMatrixChNameOutA"), "Typed");
        TestDriver::Click(fmChNameList->btnCancel);
    });
    EXPECT_EQ(Field("edMatrixChNameOutA")->Text(), "Typed");
    WithList([] {
        EXPECT_EQ(Field("edMatrixChNameOutA")->Text(), "Out1");
        TestDriver::Click(fmChNameList->btnCancel);
    });
    ASSERT_TRUE(sim.WaitEverythingSent());
    EXPECT_EQ(NameFrames().size(), 3u);
    EXPECT_EQ(Model().GetChannelNameText(18), "Out1");
}

// Names the edit cannot show byte for byte (control bytes, the code page's
// undefined bytes, blanks, bytes after a NUL) are not written back by a
// "Set" that did not touch them.
TEST_F(ChannelNameFixture, UntouchedFieldsNeverSendWhateverBytesTheNamesHold) {
    fmMain->SetLoading(1);
    int byte = 1;
    for (int ch : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
                   30, 31, 32, 33}) {
        std::array<uint8_t, kChannelNameSize> name{};
        for (auto& b : name) b = static_cast<uint8_t>(byte > 255 ? 0x20 : byte++);
        Model().SetChannelName(static_cast<ChannelIndex>(ch), name);
    }
    std::array<uint8_t, kChannelNameSize> afterNul{'A', 0, 'B', 'C', 0, 0, 0, 0};
    Model().SetChannelName(9, afterNul);
    fmMain->SetLoading(0);
    LinkRecorder link;
    link.Attach();
    WithList([] { TestDriver::Click(fmChNameList->btnOK); });
    EXPECT_TRUE(link.frames.empty());

    // A field the user changed does send, cut to eight bytes.
    WithList([] {
        Retype(Field("edMatrixChNameInJ"), "AB");
        TestDriver::Click(fmChNameList->btnOK);
    });
    ASSERT_EQ(link.frames.size(), 1u);
    EXPECT_EQ(Bytes(link.frames[0].begin() + 6, link.frames[0].begin() + 15), namePayload(9, "AB"));
}

// A name is one line of printable text. Control characters and line breaks
// pasted or typed into either dialog never reach the unit or the diagram's
// label, and the eight bytes are counted after they were taken out.
TEST_F(ChannelNameFixture, PastedAndTypedControlCharactersAreDropped) {
    struct Case {
        const char* what;
        std::string pasted;  // through the clipboard and Ctrl+V
        std::string typed;   // key presses after the paste
        std::string bytes;   // the name sent, before its NUL padding
        std::string label;   // the diagram's label then
    };
    const Case cases[] = {
        {"a line feed", "AB\nCD", "", "ABCD", "ABCD"},
        {"a tab", "A\tB", "", "AB", "AB"},
        {"CR LF, the cut after it", "Kick\r\nDrum 1", "", "KickDrum", "KickDrum"},
        {"DEL and the C1 next line", "X\x7FY\xC2\x85Z", "", "XYZ", "XYZ"},
        {"line and paragraph separators", "L\xE2\x80\xA8R\xE2\x80\xA9", "", "LR", "LR"},
        {"typed separator and C1 control", "", "a\xE2\x80\xA8" "b\xC2\x9F" "c", "abc", "abc"},
        {"no-break space and euro stay", "A\xC2\xA0\xE2\x82\xAC", "", "A\xA0\x80", "A\xC2\xA0\xE2\x82\xAC"},
        {"a letter the code page lacks", "\xD0\x96" "ack", "", "?ack", "?ack"},
    };
    auto enter = [](TEdit* edit, const Case& c) {
        TestDriver::Focus(edit);
        edit->SelectAll();
        if (!c.pasted.empty()) TestDriver::Paste(edit, c.pasted);
        TestDriver::TypeText(edit, c.typed);
    };
    LinkRecorder link;
    link.Attach();
    auto sentName = [&]() -> Bytes {
        if (link.frames.size() != 1) return {};
        const Bytes& f = link.frames[0];
        return Bytes(f.begin() + 6, f.begin() + 6 + 1 + kChannelNameSize);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        link.frames.clear();
        Rename("lbMatrixChNameInC", [&] {
            enter(fmChannelName->edName, c);
            TestDriver::Click(fmChannelName->btnOK);
        });
        EXPECT_EQ(sentName(), namePayload(2, c.bytes));
        EXPECT_EQ(fmMain->Find<TLabel>("lbMatrixChNameInC")->Caption(), c.label);

        link.frames.clear();
        WithList([&] {
            enter(Field("edMatrixChNameOutE"), c);
            TestDriver::Click(fmChNameList->btnOK);
        });
        EXPECT_EQ(sentName(), namePayload(22, c.bytes));
        EXPECT_EQ(fmMain->Find<TLabel>("lbMatrixChNameOutE")->Caption(), c.label);
    }
}

TEST_F(ChannelNameFixture, RenameDialogNamesTheChannelAndTakesTheNameBytes) {
    const struct {
        int channel;
        const char* caption;
    } channels[] = {{0, "In1:"}, {8, "DIn1:"}, {18, "Out1:"}, {26, "DOut1:"}, {7, "In8:"}, {33, "DOut8:"}};
    for (const auto& c : channels) {
        fmChannelName->SetChannel(c.channel);
        EXPECT_EQ(fmChannelName->lbChannel->Caption(), c.caption);
        EXPECT_EQ(fmChannelName->FChannel, c.channel);
    }
    fmChannelName->SetChannel(16);
    EXPECT_EQ(fmChannelName->lbChannel->Caption(), "DOut8:");

    const struct {
        std::string ansi;
        const char* shown;
    } texts[] = {{"Out1  ", "Out1  "},
                 {"ABCDEFGH ", "ABCDEFGH"},
                 {"ABC      ", "ABC"},
                 {"ABCDEFG\r\r", "ABCDEFG"},
                 {"         ", ""},
                 {"Caf\xE9\x80", "Caf\xC3\xA9\xE2\x82\xAC"}};
    for (const auto& t : texts) {
        fmChannelName->SetNameText(t.ansi);
        EXPECT_EQ(fmChannelName->edName->Text(), t.shown) << t.ansi;
    }
}

// A name with characters beyond ASCII keeps its Windows-1252 bytes through
// the unit and a preset file; a character the code page lacks is stored as
// "?".
TEST_F(ChannelNameFixture, NamesKeepTheirCodePageBytesThroughTheUnitAndAFile) {
    sim.Connect();
    WithList([] {
        Retype(Field("edMatrixChNameInA"), "Caf\xC3\xA9\xE2\x82\xAC");  // "Café€"
        Retype(Field("edMatrixChNameInC"), "\xE4\xB8\xAD");            // a CJK character
        TestDriver::Click(fmChNameList->btnOK);
    });
    ASSERT_TRUE(TestDriver::WaitFor([&] { return NameFrames().size() == 2; }, 10000));
    EXPECT_EQ(NameFrames()[0], namePayload(0, "Caf\xE9\x80"));
    EXPECT_EQ(NameFrames()[1], namePayload(2, "?"));
    EXPECT_EQ(Field("edMatrixChNameInC")->Text(), "?");
    EXPECT_EQ(fmMain->Find<TLabel>("lbMatrixChNameInA")->Caption(), "Caf\xC3\xA9\xE2\x82\xAC");
    EXPECT_TRUE(WaitImagesAgree(*sim.unit));
    backOffline();

    TempFolder folder;
    DialogSeam::SetNextFileName((folder / "names.prs").string());
    EXPECT_TRUE(ChooseMainMenu({"File", "Save"}));
    RefreshDefaults();
    DialogSeam::SetNextFileName((folder / "names.prs").string());
    EXPECT_TRUE(ChooseMainMenu({"File", "Open"}));
    const auto name = Model().GetChannelName(0);
    EXPECT_EQ(Bytes(name.begin(), name.end()), (Bytes{'C', 'a', 'f', 0xE9, 0x80, 0, 0, 0}));
    WithList([] {
        EXPECT_EQ(Field("edMatrixChNameInA")->Text(), "Caf\xC3\xA9\xE2\x82\xAC");
        TestDriver::Click(fmChNameList->btnCancel);
    });
}

TEST_F(ChannelNameFixture, DanteLayoutFollowsTheUnitAndHiddenNamesSurviveASet) {
    struct Case {
        bool dante;
        int clientHeight, groupHeight, buttonTop;
    };
    for (const Case c : {Case{false, 283, 208, 236}, Case{true, 473, 398, 426}}) {
        SCOPED_TRACE(c.dante);
        sim.Connect({.dantePresent = c.dante});
        ASSERT_TRUE(TestDriver::WaitFor([] { return fmMain->FDanteCheckPending == 0; }, 10000));
        EXPECT_EQ(fmChNameList->ClientHeight(), c.clientHeight);
        EXPECT_EQ(fmChNameList->gbInChNameList->Height(), c.groupHeight);
        EXPECT_EQ(fmChNameList->gbOutChNameList->Height(), c.groupHeight);
        EXPECT_EQ(fmChNameList->btnOK->Top(), c.buttonTop);
        EXPECT_EQ(fmChNameList->btnCancel->Top(), c.buttonTop);
        for (int k = 0; k < 16; ++k) {
            const bool shown = k < 8 || c.dante;
            EXPECT_EQ(fmChNameList->Find<TEdit>("edMatrixChNameIn" + Letter(k))->Visible(), shown) << k;
            EXPECT_EQ(fmChNameList->Find<TLabel>("lbChNameListOut" + Letter(k))->Visible(), shown) << k;
        }
        WithList([&] {
            TestDriver::RenderToPng(fmChNameList, outputPath(c.dante ? "channel-name-list-dante.png"
                                                                     : "channel-name-list-no-dante.png"));
            Retype(Field("edMatrixChNameInA"), c.dante ? "Lead" : "Vox");
            TestDriver::Click(fmChNameList->btnOK);
        });
        ASSERT_TRUE(TestDriver::WaitFor([&] { return NameFrames().size() == 1; }, 10000));
        EXPECT_EQ(NameFrames()[0][0], 0);
        EXPECT_EQ(Model().GetChannelNameText(8), "Dante 1");
        EXPECT_EQ(Model().GetChannelNameText(33), "Dante 8");
        backOffline();
        sim.Stop();
    }
    fmChannelName->SetChannel(18);
    fmChannelName->SetNameText("Main L");
    WhenModal shot(fmChannelName, [] {
        TestDriver::RenderToPng(fmChannelName, outputPath("channel-name.png"));
        TestDriver::Click(fmChannelName->bnCancel);
    });
    fmChannelName->ShowModal();
    EXPECT_TRUE(shot.Done());
}

} // namespace
