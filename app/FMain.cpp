#include "app/FMain.h"

#include "app/Globals.h"
#include "app/TextTable.h"
#include "device/AnsiText.h"
#include "device/McsCommands.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr int kClientWidth = 1054;
constexpr int kClientHeight = 509;
} // namespace

TfmMain::TfmMain(TComponent* owner) : TForm(owner) {
    Apply({.Caption = "Tiro47 DSP Processor Editor",
           .ClientWidth = kClientWidth,
           .ClientHeight = kClientHeight,
           .BorderStyle = bsSizeable,
           .Position = poDesktopCenter,
           .Color = RGBColor(24, 26, 30),
           .OnCreate = Method(this, &TfmMain::FormCreate),
           .OnShow = Method(this, &TfmMain::FormShow),
           .OnClose = Method(this, &TfmMain::FormClose)});

    // The splash shows itself while the program starts; the show handler hides it.
    asScreen = AddComponent<TAdvSmoothSplashScreen>(
        "asScreen", {.ProductName = product::kTitle, .Version = product::kVersion, .Loading = "Loading Program....",
                     .Picture = ":/art/splash.jpg", .Width = 520, .Height = 320,
                     .OnClose = Method(this, &TfmMain::asScreenClose)});
    asScreen->Show();

    BuildMenu();
    BuildHid();
    SetClientSize(kClientWidth, kClientHeight);

    BuildDiagram();

    moEnglish = Add<TMemo>("moEnglish", {0, 0, 10, 10}, {.Visible = false, .Lines = texts::EnglishLines(), .ReadOnly = true});
    moSimplified = Add<TMemo>("moSimplified", {0, 0, 10, 10}, {.Visible = false, .ReadOnly = true});

    tmMatrixDraw = AddComponent<TTimer>("tmMatrixDraw", {.Enabled = true, .Interval = 100,
                                                         .OnTimer = Method(this, &TfmMain::tmMatrixDrawTimer)});
    ClientSocket = AddComponent<TClientSocket>(
        "ClientSocket", {.Address = product::kDefaultUnitAddress, .Port = product::kTcpPort,
                         .OnConnecting = Method(this, &TfmMain::ClientSocketConnecting),
                         .OnConnect = Method(this, &TfmMain::ClientSocketConnect),
                         .OnRead = Method(this, &TfmMain::ClientSocketRead),
                         .OnError = Method(this, &TfmMain::ClientSocketError)});
    auto oneShot = [this](const char* name, unsigned ms, TNotifyEvent onTimer) {
        return AddComponent<TTimer>(name, {.Enabled = false, .Interval = ms, .OnTimer = std::move(onTimer)});
    };
    tmDisconnect = AddOperationTimer("tmDisconnect", 300, &TfmMain::tmDisconnectTimer);
    // A link lost while the program quits is still closed (see OnLinkEvent).
    tmLinkBroken = oneShot("tmLinkBroken", 300, Method(this, &TfmMain::tmLinkBrokenTimer));
    tmComScan = AddOperationTimer("tmComScan", 1, &TfmMain::tmComScanTimer);
    tmUnlock = AddOperationTimer("tmUnlock", 1000, &TfmMain::tmUnlockTimer);
    tmProcessShow = AddOperationTimer("tmProcessShow", 100, &TfmMain::tmProcessShowTimer);
    tmUpload = AddOperationTimer("tmUpload", 300, &TfmMain::tmUploadTimer);
    tmStartConnect = AddOperationTimer("tmStartConnect", 300, &TfmMain::tmStartConnectTimer);
    tmOperationWatch = AddOperationTimer("tmOperationWatch", 1000, &TfmMain::tmOperationWatchTimer);
}

TfmMain::~TfmMain() {
    // A link's thread must not outlive the window it reports to.
    DropLinkObjects();
}

// ---- start-up and shut-down

void TfmMain::FormCreate(TObject*) {
    SetCaption(std::string(product::kTitle) + " " + product::kVersion);
    SetUnitId(1);
    FLanguage = "English";
    ChineseSimplified->SetChecked(false);
    ChineseTraditional->SetChecked(false);
    English->SetChecked(true);
    ApplyMenuTexts();
    FUnitControl = std::make_unique<LUnitControl>(this);
    FDantePresent = 1;
    FUnitPort = product::kTcpPort;
    FUnitAddress = product::kDefaultUnitAddress;
    FUnitIp = (192u << 24) | (168u << 16) | (1u << 8) | 101u;
    NetworkSetup->SetVisible(true);
}

void TfmMain::FormShow(TObject*) {
    // While an operation runs, a press or key meant for the main window or a
    // processing window brings the busy window forward instead: no edit
    // reaches the unit between an operation's frames, and no menu opens.
    SetInputRefusal([this] { return OperationRuns(); }, [this] {
        if (OperationRuns() && !FQuitting) ShowBusy();
    });
    RefreshAllFromModel(FUnitControl.get());
    asScreen->Hide();
    // A plugged-in unit is claimed before the start-up scan looks for it.
    StartHid();
    tmStartConnect->SetEnabled(true);
}

void TfmMain::asScreenClose(TObject*) {}

void TfmMain::tmMatrixDrawTimer(TObject*) {
    tmMatrixDraw->SetEnabled(false);
    DrawRouting();
    pbMatrix->Repaint();
}

void TfmMain::FormClose(TObject*, TCloseAction& Action) {
    if (FExitConfirmed != 1) {
        Action = caNone;
        // Once OK was pressed the quit is under way: the close box asks
        // nothing more, and the program ends when the quit's wait has.
        // While an operation that changes the unit or writes a file runs
        // (anything but a read), the close box only brings its busy window
        // forward: it is never offered to be cut.
        if (!FQuitting && !QuitRefused()) AskToQuit();
        return;
    }
    // The open links are closed and dropped before the window goes:
    // serial, USB, then network.
    DropLinkObjects();
    // The connection goes with the network link; what the link handed it
    // last (the disconnect request) is written out before it closes.
    ClientSocket->SetActive(false);
}

void TfmMain::ExitClick(TObject*) {
    if (!QuitRefused()) fmExit->ShowModal();
}

void TfmMain::AskToQuit() {
    // The quit dialog is modal, as File > Exit shows it: beside a main
    // window that still took clicks, the user could start an operation
    // under the open question, which its OK would then cut, or whose busy
    // window would stand over it with nothing left to answer it by. Its
    // show returns at once: the close handler must end before OK closes
    // the main window.
    fmExit->ShowModalAndReturn();
}

void TfmMain::tmStartConnectTimer(TObject*) {
    tmStartConnect->SetEnabled(false);
    // In its turn, as every window a timer opens: not over a question the
    // user was quick to open, and not once the user has connected (the
    // connect window up already) or quit.
    OpenInTurn([this] { rzbMenuLink->Click(); }, [this] { return !FLinkUp && !fmNetwork->Visible(); });
}

// ---- unit ID, texts

std::span<std::uint8_t> TfmMain::GetChannelName(int channel) {
    if (channel < 0 || channel >= channel::kCount) return {};
    return FUnitControl->GetChannelName(static_cast<ChannelIndex>(channel));
}

std::string TfmMain::GetLangText(const std::string& key) const {
    const char* memo = FLanguage == "ChineseGB" ? "moSimplified" : FLanguage == "ChineseBIG5" ? "moTraditional" : "moEnglish";
    if (FLanguage != "English" && FLanguage != "ChineseGB" && FLanguage != "ChineseBIG5") memo = "moEnglish";
    auto* m = Find<TMemo>(memo);
    if (!m) m = moEnglish;
    return texts::Lookup(m->Lines(), key);
}

void TfmMain::ApplyMenuTexts() {
    struct Row {
        TMenuItem* item;
        const char* key;
    };
    const Row rows[] = {
        {File, "SID_FILE"}, {Open, "SID_OPEN"}, {Save, "SID_SAVE"}, {Upload, "SID_UPLOAD"}, {Download, "SID_DOWNLOAD"},
        {FactoryDefaultItem, "SID_RETRUN_FACTORY"}, {Exit, "SID_EXIT"}, {BlockDiagram, "SID_BLOCK"},
        {Connected, FLinkUp == 1 ? "SID_DISCONNECT" : "SID_CONNECT"}, {Connect, "SID_CONNECT"},
        {ConnectHelp, "SID_CONNECT_HELP"}, {Lock, "SID_LOCK"}, {LockSetup, "SID_LOCK_SETUP"},
        {WorkingStatus, "SID_WORK_STATUS"}, {Memorize, "SID_MEMORIZE"}, {Forget, "SID_FORGET"}, {U01, "SID_U01"},
        {SettingID, "SID_SET_ID"}, {NetworkSetup, "SID_SET_NETWORK"}, {TestTone, "SID_TEST_TONE"},
        {SubCtrl, "SID_SUB_CTRL"}, {Link, "SID_LINK"}, {Copy, "SID_COPY"}, {ChNameList, "SID_CH_NAME_LIST"},
        {LanguageSel, "SID_LANGUAGE"}, {ChineseSimplified, "SID_CHINESE_SIMPLIFIED"},
        {ChineseTraditional, "SID_CHINESE_TRODITIONAL"}, {English, "SID_ENGLISH"}, {Help, "SID_HELP"},
        {Rs232Code, "SID_RS232_CODE"}, {About, "SID_ABOUT"},
    };
    for (const Row& r : rows) r.item->SetCaption(GetLangText(r.key));
    rzbMenuLink->SetCaption(GetLangText(FLinkUp == 1 ? "SID_ONLINE" : "SID_OFFLINE"));
}

namespace {
void showMessage(const std::string& text) {
    fmInformation->lbMessage->SetCaption(text);
    fmInformation->ShowModal();
}
} // namespace

void TfmMain::ShowInformation(const std::string& key) {
    // The text goes with the message: one waiting behind another must not
    // write over the one up.
    const std::string text = GetLangText(key);
    if (fmInformation->Visible() || TForm::Held()) {
        OpenInTurn([text] { showMessage(text); });
        return;
    }
    showMessage(text);
}

void TfmMain::ShowInformationInTurn(const std::string& key, std::function<void()> then) {
    const std::string text = GetLangText(key);
    OpenInTurn([text, then = std::move(then)] {
        showMessage(text);
        if (then) then();
    });
}

namespace {
// Says a loss noted as untold, which the quit no longer has to say.
void sayLoss(TfmMain& main, const std::string& text) {
    if (const auto told = std::ranges::find(main.FLossesUntold, text); told != main.FLossesUntold.end())
        main.FLossesUntold.erase(told);
    MessageBox(text, main.GetLangText("SID_INFO_TITLE"), MB_OK | MB_ICONWARNING);
}
} // namespace

void TfmMain::TellLossInTurn(const std::string& text) {
    FLossesUntold.push_back(text);
    OpenInTurn([this, text] { sayLoss(*this, text); });
}

void TfmMain::TellLossAtOnce(const std::string& text) {
    FLossesUntold.push_back(text);
    Application->Post([this, text] {
        // The quit, begun meanwhile, says it.
        if (FQuitting) return;
        // A message already up is read first.
        if (fmInformation->Visible()) OpenInTurn([this, text] { sayLoss(*this, text); });
        else sayLoss(*this, text);
    });
}

void TfmMain::OpenInTurn(std::function<void()> open, std::function<bool()> wanted) {
    ::OpenInTurn(std::move(open), [this, wanted = std::move(wanted)] { return !FQuitting && (!wanted || wanted()); });
}

void TfmMain::SetPresetRow(PresetList list, int row, const std::string& name) {
    TfmPresetList* target = list == PresetList::Recall ? static_cast<TfmPresetList*>(fmRecallPreset) : fmStorePreset;
    if (target) target->SetPresetRow(row, name);
}

// RefreshAllFromModel: app/MainRefresh.cpp
