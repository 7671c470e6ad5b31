// The main menu and the buttons of the top bar.
#include "app/FMain.h"

#include "app/Globals.h"
#include "device/McsCommands.h"

void TfmMain::BuildMenu() {
    MainMenu = AddComponent<TMainMenu>("MainMenu");
    auto on = [this](void (TfmMain::*h)(TObject*)) { return TNotifyEvent([this, h](TObject* s) { (this->*h)(s); }); };
    File = MainMenu->AddItem("File", {.Caption = "File"});
    Open = File->AddItem("Open", {.Caption = "Open", .OnClick = on(&TfmMain::OpenClick)});
    Save = File->AddItem("Save", {.Caption = "Save", .OnClick = on(&TfmMain::SaveClick)});
    N1 = File->AddItem("N1", {.Caption = "-"});
    Upload = File->AddItem("Upload", {.Caption = "Upload", .OnClick = on(&TfmMain::UploadClick)});
    Download = File->AddItem("Download", {.Caption = "Download", .OnClick = on(&TfmMain::DownloadClick)});
    N2 = File->AddItem("N2", {.Caption = "-"});
    FactoryDefaultItem = File->AddItem("FactoryDefault", {.Caption = "Factory Default",
                                                          .OnClick = on(&TfmMain::FactoryDefaultClick)});
    N3 = File->AddItem("N3", {.Caption = "-"});
    Exit = File->AddItem("Exit", {.Caption = "Exit", .OnClick = on(&TfmMain::ExitClick)});
    Link = MainMenu->AddItem("Link", {.Caption = "Link", .OnClick = on(&TfmMain::LinkClick)});
    Copy = MainMenu->AddItem("Copy", {.Caption = "Copy", .OnClick = on(&TfmMain::CopyClick)});
    Lock = MainMenu->AddItem("Lock", {.Caption = "Lock", .OnClick = on(&TfmMain::LockClick)});
    WorkingStatus = MainMenu->AddItem("WorkingStatus", {.Caption = "Working Status"});
    auto memorize = on(&TfmMain::MemorizeClick);
    Memorize = WorkingStatus->AddItem("Memorize", {.Caption = "Memorize", .RadioItem = true, .Tag = 0, .OnClick = memorize});
    Forget = WorkingStatus->AddItem("Forget", {.Caption = "Forget", .Checked = true, .RadioItem = true, .Tag = 1, .OnClick = memorize});
    U01 = WorkingStatus->AddItem("U01", {.Caption = "U01", .RadioItem = true, .Tag = 2, .OnClick = memorize});
    SettingID = MainMenu->AddItem("SettingID", {.Caption = "Setting ID", .Visible = false});
    NetworkSetup = MainMenu->AddItem("NetworkSetup", {.Caption = "Setting ID/IP", .OnClick = on(&TfmMain::NetworkSetupClick)});
    TestTone = MainMenu->AddItem("TestTone", {.Caption = "Test Tone", .OnClick = on(&TfmMain::TestToneClick)});
    ChNameList = MainMenu->AddItem("ChNameList", {.Caption = "Channel Name", .OnClick = on(&TfmMain::ChNameListClick)});
    SubCtrl = MainMenu->AddItem("SubCtrl", {.Caption = "Sub Control", .OnClick = on(&TfmMain::SubCtrlClick)});
    LanguageSel = MainMenu->AddItem("LanguageSel", {.Caption = "语言", .Visible = false});
    ChineseSimplified = LanguageSel->AddItem("ChineseSimplified", {.Caption = "中文"});
    ChineseTraditional = LanguageSel->AddItem("ChineseTraditional", {.Caption = "Troditional Chinese"});
    English = LanguageSel->AddItem("English", {.Caption = "English", .Checked = true});
    Help = MainMenu->AddItem("Help", {.Caption = "Help", .Visible = false});
    Rs232Code = Help->AddItem("Rs232Code", {.Caption = "RS232 Code Table", .OnClick = on(&TfmMain::Rs232CodeClick)});
    MemoShow = Help->AddItem("MemoShow", {.Caption = "Memo Show"});
    HidData = Help->AddItem("HidData", {.Caption = "HidData"});
    LockSetup = Help->AddItem("LockSetup", {.Caption = "Lock"});
    BlockDiagram = MainMenu->AddItem("BlockDiagram", {.Caption = "Diagram", .Visible = false});
    Connect = MainMenu->AddItem("Connect", {.Caption = "Connect", .Visible = false});
    Connected = Connect->AddItem("Connected", {.Caption = "Connect"});
    ConnectHelp = Connect->AddItem("ConnectHelp", {.Caption = "Connect Help"});
    About = MainMenu->AddItem("About", {.Caption = "About", .OnClick = on(&TfmMain::AboutClick)});
    SetMenu(MainMenu);
}

// ---- File

// The windows refresh from the opened preset while the loading flag keeps
// the setters from sending it a second time.
void TfmMain::OpenClick(TObject*) {
    if (RefusedWhileBusy() || RefusedWhileLinkEnds()) return;
    SetLoading(1);
    OpenPresetFile();
    SetLoading(0);
}

// The model an operation fills or sends is not saved half-way.
void TfmMain::SaveClick(TObject*) {
    if (!RefusedWhileBusy()) SavePresetFile();
}

void TfmMain::UploadClick(TObject*) {
    if (!RefusedWhileBusy()) UploadUnit();
}
void TfmMain::DownloadClick(TObject*) {
    if (!RefusedWhileBusy()) DownloadUnit();
}

void TfmMain::FactoryDefaultClick(TObject*) {
    if (RefusedWhileBusy()) return;
    if (OnLineForOperation()) fmFactory->ShowModal();
}

// The acknowledge of 0x23 starts the full read (ssFactory), which brings the
// unit's factory settings into the model and restarts polling at its end;
// a level answer in between would only show levels of the old settings.
void TfmMain::FactoryDefault() {
    if (!OnLineForOperation() || !StartOperation(Operation::FactoryDefault)) return;
    FOperationState = ssFactory;
    tmInLevelDet->SetEnabled(false);
    ResetMeters();
    SetLinkTimeout(FTiming.longTransferTimeoutMs);
    SendCommand(CM_MCS_CMD(FUnitId, CM_MCS_FACTORY_RESET), SendMode::Forced);
}

// ---- dialogs

// Every item that talks to the unit, or changes what its answers mean (the
// unit ID, the lock, the links), is refused while an operation runs: on-line
// a link apply and a copy read the unit back, the lock closes the link, the
// test tone, the channel names, the sub control and the working status send
// to the unit, and the ID/IP setup can change the ID that answers are taken
// by. Only About, which talks to nothing, opens meanwhile. Nor does any of
// them open while the link closes or is lost: nothing more reaches the unit
// then, and the user is told so.
void TfmMain::LinkClick(TObject*) {
    if (!RefusedWhileBusy() && !RefusedWhileLinkEnds()) fmLinkSel->ShowModal();
}
void TfmMain::CopyClick(TObject*) {
    if (!RefusedWhileBusy() && !RefusedWhileLinkEnds()) fmCopy->ShowModal();
}
void TfmMain::LockClick(TObject*) {
    if (!RefusedWhileBusy() && !RefusedWhileLinkEnds()) fmLockSetup->ShowModal();
}
void TfmMain::TestToneClick(TObject*) {
    if (!RefusedWhileBusy() && !RefusedWhileLinkEnds()) fmTest->ShowModal();
}
void TfmMain::ChNameListClick(TObject*) {
    if (!RefusedWhileBusy() && !RefusedWhileLinkEnds()) fmChNameList->ShowModal();
}
void TfmMain::SubCtrlClick(TObject*) {
    if (!RefusedWhileBusy() && !RefusedWhileLinkEnds()) fmSubCtrl->ShowModal();
}
void TfmMain::AboutClick(TObject*) { fmAbout->ShowModal(); }

void TfmMain::Rs232CodeClick(TObject*) {
    if (RefusedWhileBusy()) return;
    if (FLanguage == "English") fmRs232CodeEnglish->ShowModal();
    else fmRs232Code->ShowModal();
}

// ---- working status

void TfmMain::MemorizeClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item || RefusedWhileBusy() || RefusedWhileLinkEnds()) return;
    Memorize->SetChecked(false);
    Forget->SetChecked(false);
    U01->SetChecked(false);
    for (TMenuItem* i : {Memorize, Forget, U01})
        if (i->Tag() == item->Tag()) i->SetChecked(true);
    FUnitControl->SetWorkingStatus(static_cast<std::uint16_t>(item->Tag()));
    SendCommand(CM_MCS_CMD(FUnitId, CM_MCS_WORKING_STATUS, static_cast<std::uint8_t>(item->Tag())), SendMode::Forced);
    SetLinkTimeout(10000);
}

// ---- network setup

namespace {
void enable(TForm* form, const char* name, bool on) {
    if (auto* c = form->Find<TControl>(name)) c->SetEnabled(on);
}
void editState(TForm* form, const char* name, bool on) {
    if (auto* c = form->Find<TControl>(name)) {
        c->SetEnabled(on);
        c->SetColor(on ? clWindow : clSilver);
    }
}
bool radioChecked(TForm* form, const char* name) {
    auto* r = form->Find<TRadioButton>(name);
    return r && r->Checked();
}
} // namespace

void TfmMain::NetworkSetupClick(TObject*) {
    if (RefusedWhileBusy() || RefusedWhileLinkEnds()) return;
    const bool online = rzbMenuLink->Caption() == GetLangText("SID_ONLINE");
    // Over USB the unit takes its ID and address whatever its state.
    const bool usb = FUsbProc != nullptr;
    auto* dlg = fmNetworkSetup;

    const bool groups = usb || !online;
    for (const char* name : {"gbIpSetting", "gbIdSetting", "rbManualSetting", "rbAutoSetting"}) enable(dlg, name, groups);
    editState(dlg, "edId", groups);

    const bool edits = usb || !(radioChecked(dlg, "rbAutoSetting") || online);
    for (const char* name : {"edIp1", "edIp2", "edIp3", "edIp4", "edId"}) editState(dlg, name, edits);

    dlg->ShowModal();
}

// ---- top bar

void TfmMain::bStoreClick(TObject*) {
    if (RefusedWhileBusy() || RefusedWhileLinkEnds()) return;
    fmStorePreset->lPresetSelect->SetCaption("Store Preset");
    fmStorePreset->ShowModal();
}

void TfmMain::bRecallClick(TObject*) {
    if (RefusedWhileBusy() || RefusedWhileLinkEnds()) return;
    fmRecallPreset->lPresetSelect->SetCaption("Recall Preset");
    fmRecallPreset->ShowModal();
}
