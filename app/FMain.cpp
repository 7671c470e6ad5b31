#include "app/FMain.h"

#include "app/Globals.h"
#include "app/TextTable.h"
#include "device/AnsiText.h"
#include "device/McsCommands.h"

#include <cstdio>

namespace {
const TFont kTopBarFont{.Name = "Times New Roman", .Height = -16, .Color = clWhite, .Style = fsBold};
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
    SetClientSize(kClientWidth, kClientHeight);

    imLeftDown = Add<TImage>("imLeftDown", {0, kClientHeight - 714, 1246, 714}, {.Picture = ":/art/main_bottom_left.jpg"});
    imRightDown = Add<TImage>("imRightDown", {728, kClientHeight - 732, 326, 732}, {.Picture = ":/art/main_bottom_right.jpg"});
    imLeftUp = Add<TImage>("imLeftUp", {0, 0, 1206, 86}, {.Picture = ":/art/main_top_left.jpg"});
    imRightUp = Add<TImage>("imRightUp", {900, 0, 154, 86}, {.Picture = ":/art/main_top_right.jpg"});
    lbPstNum = Add<TLabel>("lbPstNum", {16, 8}, {.Font = kTopBarFont, .Caption = "F00   :"});
    lbPstName = Add<TLabel>("lbPstName", {88, 8}, {.Font = kTopBarFont, .Caption = " Default Preset"});
    bStore = Add<TButton>("bStore", {256, 6, 64, 24}, {.Caption = "Store", .OnClick = Method(this, &TfmMain::bStoreClick)});
    bRecall = Add<TButton>("bRecall", {326, 6, 64, 24}, {.Caption = "Recall", .OnClick = Method(this, &TfmMain::bRecallClick)});
    lbShowIdNumber = Add<TLabel>("lbShowIdNumber", {420, 8}, {.Font = kTopBarFont, .Caption = "ID : 1"});
    lbLinkPort = Add<TLabel>("lbLinkPort", {520, 8}, {.Font = kTopBarFont, .Caption = ""});
    lbStatus = Add<TLabel>("lbStatus", {800, 8}, {.Visible = false, .Font = kTopBarFont, .Caption = ""});
    rzbMenuLink = Add<TRzBmpButton>("rzbMenuLink", {924, 28, 120, 30},
                                    {.Font = TFont{.Name = "Tahoma", .Height = -13, .Color = clWhite, .Style = fsBold},
                                     .Caption = "OffLine", .PictureUp = ":/art/link_up.png",
                                     .PictureDown = ":/art/link_down.png", .PictureDisabled = ":/art/link_disabled.png",
                                     .GroupIndex = 9, .AllowAllUp = true,
                                     .OnClick = Method(this, &TfmMain::rzbMenuLinkClick)});
    pbMatrix = Add<TPaintBox>("pbMatrix", {0, 40, kClientWidth, kClientHeight - 40},
                              {.OnPaint = Method(this, &TfmMain::pbMatrixPaint)});

    moEnglish = Add<TMemo>("moEnglish", {0, 0, 10, 10}, {.Visible = false, .Lines = texts::EnglishLines(), .ReadOnly = true});
    moSimplified = Add<TMemo>("moSimplified", {0, 0, 10, 10}, {.Visible = false, .ReadOnly = true});

    tmMatrixDraw = AddComponent<TTimer>("tmMatrixDraw", {.Enabled = true, .Interval = 100,
                                                         .OnTimer = Method(this, &TfmMain::tmMatrixDrawTimer)});
    tmStartConnect = AddComponent<TTimer>("tmStartConnect", {.Enabled = false, .Interval = 300,
                                                             .OnTimer = Method(this, &TfmMain::tmStartConnectTimer)});
}

TfmMain::~TfmMain() = default;

void TfmMain::BuildMenu() {
    MainMenu = AddComponent<TMainMenu>("MainMenu");
    auto dialog = Method(this, &TfmMain::ShowDialogClick);
    File = MainMenu->AddItem("File", {.Caption = "File"});
    Open = File->AddItem("Open", {.Caption = "Open"});
    Save = File->AddItem("Save", {.Caption = "Save"});
    N1 = File->AddItem("N1", {.Caption = "-"});
    Upload = File->AddItem("Upload", {.Caption = "Upload"});
    Download = File->AddItem("Download", {.Caption = "Download"});
    N2 = File->AddItem("N2", {.Caption = "-"});
    FactoryDefaultItem = File->AddItem("FactoryDefault", {.Caption = "Factory Default",
                                                          .OnClick = Method(this, &TfmMain::FactoryDefaultClick)});
    N3 = File->AddItem("N3", {.Caption = "-"});
    Exit = File->AddItem("Exit", {.Caption = "Exit", .OnClick = Method(this, &TfmMain::ExitClick)});
    Link = MainMenu->AddItem("Link", {.Caption = "Link", .OnClick = dialog});
    Copy = MainMenu->AddItem("Copy", {.Caption = "Copy", .OnClick = dialog});
    Lock = MainMenu->AddItem("Lock", {.Caption = "Lock", .OnClick = dialog});
    WorkingStatus = MainMenu->AddItem("WorkingStatus", {.Caption = "Working Status"});
    auto memorize = Method(this, &TfmMain::MemorizeClick);
    Memorize = WorkingStatus->AddItem("Memorize", {.Caption = "Memorize", .RadioItem = true, .Tag = 0, .OnClick = memorize});
    Forget = WorkingStatus->AddItem("Forget", {.Caption = "Forget", .Checked = true, .RadioItem = true, .Tag = 1, .OnClick = memorize});
    U01 = WorkingStatus->AddItem("U01", {.Caption = "U01", .RadioItem = true, .Tag = 2, .OnClick = memorize});
    SettingID = MainMenu->AddItem("SettingID", {.Caption = "Setting ID", .Visible = false});
    NetworkSetup = MainMenu->AddItem("NetworkSetup", {.Caption = "Setting ID/IP", .OnClick = dialog});
    TestTone = MainMenu->AddItem("TestTone", {.Caption = "Test Tone", .OnClick = dialog});
    ChNameList = MainMenu->AddItem("ChNameList", {.Caption = "Channel Name", .OnClick = dialog});
    SubCtrl = MainMenu->AddItem("SubCtrl", {.Caption = "Sub Control", .OnClick = dialog});
    LanguageSel = MainMenu->AddItem("LanguageSel", {.Caption = "Language", .Visible = false});
    ChineseSimplified = LanguageSel->AddItem("ChineseSimplified", {.Caption = "Simplified Chinese"});
    ChineseTraditional = LanguageSel->AddItem("ChineseTraditional", {.Caption = "Traditional Chinese"});
    English = LanguageSel->AddItem("English", {.Caption = "English", .Checked = true});
    Help = MainMenu->AddItem("Help", {.Caption = "Help", .Visible = false});
    Rs232Code = Help->AddItem("Rs232Code", {.Caption = "RS232 Code Table", .OnClick = dialog});
    MemoShow = Help->AddItem("MemoShow", {.Caption = "Memo Show"});
    HidData = Help->AddItem("HidData", {.Caption = "HidData"});
    LockSetup = Help->AddItem("LockSetup", {.Caption = "Lock"});
    BlockDiagram = MainMenu->AddItem("BlockDiagram", {.Caption = "Diagram", .Visible = false});
    Connect = MainMenu->AddItem("Connect", {.Caption = "Connect", .Visible = false});
    Connected = Connect->AddItem("Connected", {.Caption = "Connect"});
    ConnectHelp = Connect->AddItem("ConnectHelp", {.Caption = "Connect Help"});
    About = MainMenu->AddItem("About", {.Caption = "About"});
    About->AddItem("AboutBox", {.Caption = "About", .OnClick = dialog});
    SetMenu(MainMenu);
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
    RefreshAllFromModel(FUnitControl.get());
    asScreen->Hide();
    tmStartConnect->SetEnabled(true);
}

void TfmMain::asScreenClose(TObject*) {}

void TfmMain::tmMatrixDrawTimer(TObject*) {
    tmMatrixDraw->SetEnabled(false);
    DrawRouting();
    pbMatrix->Repaint();
}

void TfmMain::FormClose(TObject*, TCloseAction& Action) {
    fmExit->Show();
    if (FExitConfirmed != 1) {
        Action = caNone;
        return;
    }
    // The open link is closed and dropped before the window goes.
    FLinkWrite = nullptr;
    FLinkTimeout = nullptr;
}

void TfmMain::ExitClick(TObject*) { fmExit->ShowModal(); }

void TfmMain::tmStartConnectTimer(TObject*) {
    tmStartConnect->SetEnabled(false);
    rzbMenuLink->Click();
}

void TfmMain::rzbMenuLinkClick(TObject*) {
    // Off-line the button opens the connect window; "Demo" leaves the editor off-line.
    rzbMenuLink->SetDown(FLinkUp != 0);
    fmNetwork->ShowModal();
    rzbMenuLink->SetDown(FLinkUp != 0);
}

// ---- unit ID, texts

void TfmMain::SetUnitId(int id) {
    FUnitId = static_cast<std::uint8_t>(id);
    lbShowIdNumber->SetCaption("ID : " + std::to_string(id));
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

void TfmMain::ShowInformation(const std::string& key) {
    fmInformation->lbMessage->SetCaption(GetLangText(key));
    fmInformation->ShowModal();
}

// ---- sending

void TfmMain::SendCommand(const LCmd& cmd, SendMode mode) {
    std::vector<std::uint8_t> packet = cmd.GetPacket();
    if (packet.empty() || !FLinkWrite) return;
    FLinkWrite(packet, mode);
}

void TfmMain::SetLinkTimeout(unsigned ms) {
    if (FLinkTimeout) FLinkTimeout(ms);
}

void TfmMain::SetPresetRow(PresetList, int, const std::string&) {}

// ---- refresh from the model

void TfmMain::RefreshAllFromModel(LUnitControl* model) {
    if (!model) return;
    FLoading = 1;
    char num[32];
    if (FCurrentPreset < 1) std::snprintf(num, sizeof num, "F%02d   :", FCurrentPreset);
    else std::snprintf(num, sizeof num, "U%02d   : ", FCurrentPreset);
    lbPstNum->SetCaption(num);
    lbPstName->SetCaption(model->GetPresetNameText());

    fmPeqAux->LoadParams(model);
    fmPeqEff->LoadParams(model);
    for (auto* w : fmPeqIn) w->LoadParams(model);
    for (auto* w : fmPeqOut) w->LoadParams(model);
    for (auto* w : fmPeqOutDante) w->LoadParams(model);
    fmInGain->LoadParams(model);
    fmOutGain->LoadParams(model);
    fmDanteInGain->LoadParams(model);
    fmDanteOutGain->LoadParams(model);
    fmOutDelay->LoadParams(model);
    fmDanteDelay->LoadParams(model);
    fmMatrix->LoadParams(model);
    fmCompAux->LoadParams(model);
    for (auto* w : fmCompOut) w->LoadParams(model);
    for (auto* w : fmGateIn) w->LoadParams(model);
    fmAux->LoadParams(model);
    fmEff->LoadParams(model);

    DrawRouting();
    for (int ch = 0; ch < 8; ++ch) fmLinkSel->LoadLinkMask(ch, model->GetLinkMask(static_cast<ChannelIndex>(ch)));
    for (int ch = 18; ch < 26; ++ch) fmLinkSel->LoadLinkMask(ch, model->GetLinkMask(static_cast<ChannelIndex>(ch)));

    Memorize->SetChecked(false);
    Forget->SetChecked(false);
    U01->SetChecked(false);
    switch (model->GetWorkingStatus()) {
    case 0: Memorize->SetChecked(true); break;
    case 1: Forget->SetChecked(true); break;
    case 2: U01->SetChecked(true); break;
    default: break;
    }
    FLoading = 0;
}

void TfmMain::DrawRouting() {
    ++FRoutingDraws;
    pbMatrix->Invalidate();
}

void TfmMain::pbMatrixPaint(TObject*, TCanvas&) {}

void TfmMain::ResetMeters() {
    for (int ch = 0; ch < 8; ++ch) fmInGain->SetLevel(ch, -43);
    for (int ch = 8; ch < 16; ++ch) fmDanteInGain->SetLevel(ch, -43);
    for (int ch = 18; ch < 26; ++ch) fmOutGain->SetLevel(ch, -43);
    for (int ch = 26; ch < 34; ++ch) fmDanteOutGain->SetLevel(ch, -43);
    for (auto* w : fmGateIn) w->SetLevel(-43);
    for (auto* w : fmCompOut) w->SetLevel(-43);
    fmCompAux->SetLevel(-43);
    fmAux->SetLevel(-43);
    fmEff->SetLevel(-43);
}

// ---- menu

void TfmMain::FactoryDefaultClick(TObject*) {
    if (FConnected) fmFactory->ShowModal();
    else ShowInformation("SID_INFO_CON_FIRST");
}

void TfmMain::FactoryDefault() {
    ResetMeters();
    SetLinkTimeout(10000);
    SendCommand(CM_MCS_CMD(FUnitId, CM_MCS_FACTORY_RESET), SendMode::Forced);
}

void TfmMain::MemorizeClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item) return;
    Memorize->SetChecked(false);
    Forget->SetChecked(false);
    U01->SetChecked(false);
    item->SetChecked(true);
    FUnitControl->SetWorkingStatus(static_cast<std::uint16_t>(item->Tag()));
    SendCommand(CM_MCS_CMD(FUnitId, CM_MCS_WORKING_STATUS, static_cast<std::uint8_t>(item->Tag())), SendMode::Forced);
    SetLinkTimeout(10000);
}

void TfmMain::ShowDialogClick(TObject* Sender) {
    TForm* target = nullptr;
    if (Sender == Link) target = fmLinkSel;
    else if (Sender == Copy) target = fmCopy;
    else if (Sender == Lock) target = fmLockSetup;
    else if (Sender == NetworkSetup) target = fmNetworkSetup;
    else if (Sender == TestTone) target = fmTest;
    else if (Sender == ChNameList) target = fmChNameList;
    else if (Sender == SubCtrl) target = fmSubCtrl;
    else if (Sender == Rs232Code) target = FLanguage == "English" ? static_cast<TForm*>(fmRs232CodeEnglish) : fmRs232Code;
    else target = fmAbout;
    target->ShowModal();
}

void TfmMain::bStoreClick(TObject*) {
    fmStorePreset->lPresetSelect->SetCaption("Store Preset");
    fmStorePreset->ShowModal();
}

void TfmMain::bRecallClick(TObject*) {
    fmRecallPreset->lPresetSelect->SetCaption("Recall Preset");
    fmRecallPreset->ShowModal();
}
