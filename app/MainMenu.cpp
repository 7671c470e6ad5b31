// The main menu and the buttons of the top bar.
#include "app/FMain.h"

#include "app/Globals.h"
#include "device/McsCommands.h"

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
