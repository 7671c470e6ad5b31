#include "app/ConnectWindow.h"

#include "app/Globals.h"
#include "platform/io/SerialPortList.h"

namespace {
const TFont kScanFont{.Name = "Tahoma", .Height = -12, .Color = RGBColor(230, 234, 240), .Style = fsBold};
constexpr int kWidth = 380;
constexpr int kHeight = 190;
} // namespace

TfmNetwork::TfmNetwork(TComponent* owner) : TForm(owner) {
    Apply({.Caption = "Connect", .ClientWidth = kWidth, .ClientHeight = kHeight, .BorderStyle = bsDialog,
           .BorderIcons = 0, .Position = poScreenCenter, .FormStyle = fsStayOnTop,
           .OnShow = Method(this, &TfmNetwork::FormShow), .OnClose = Method(this, &TfmNetwork::FormClose)});
    imBase = Add<TImage>("imBase", {0, 0, kWidth, kHeight}, {.Picture = ":/art/about_background.jpg", .Stretch = true});
    lblScan = Add<TLabel>("lblScan", {20, 28, 340, 18}, {.Font = kScanFont, .Caption = "", .AutoSize = false});
    lblDeviceID = Add<TLabel>("lblDeviceID", {20, 54, 120, 18}, {.Font = kScanFont, .Caption = "", .AutoSize = false});
    cbCOM = Add<TComboBox>("cbCOM", {200, 54, 140, 22}, {.Visible = false});
    pbScan = Add<TAdvProgressBar>("pbScan", {20, 84, 340, 18});
    const TFont buttonFont{.Name = "Tahoma", .Height = -12, .Color = clWhite, .Style = fsBold};
    auto button = [&](const char* name, int left, const char* caption, TNotifyEvent onClick) {
        return Add<TRzBmpButton>(name, {left, 130, 100, 30},
                                 {.Font = buttonFont, .Caption = caption, .PictureUp = ":/art/button_up.png",
                                  .PictureDown = ":/art/button_down.png", .PictureDisabled = ":/art/button_disabled.png",
                                  .OnClick = std::move(onClick)});
    };
    btnOK = button("btnOK", 20, "Scaning", Method(this, &TfmNetwork::btnOKClick));
    btnExit = button("btnExit", 140, "Demo", Method(this, &TfmNetwork::btnExitClick));
    btnId = button("btnId", 260, "Set", Method(this, &TfmNetwork::btnIdClick));
    auto timer = [&](const char* name, unsigned ms, TNotifyEvent onTimer) {
        return AddComponent<TTimer>(name, {.Enabled = false, .Interval = ms, .OnTimer = std::move(onTimer)});
    };
    tmConnect = timer("tmConnect", 100, Method(this, &TfmNetwork::tmConnectTimer));
    tmLinkBroken = timer("tmLinkBroken", 100, Method(this, &TfmNetwork::tmLinkBrokenTimer));
    tmWatchDog = timer("tmWatchDog", 2000, Method(this, &TfmNetwork::tmWatchDogTimer));
    tmRunUsbConnect = timer("tmRunUsbConnect", 100, Method(this, &TfmNetwork::tmRunUsbConnectTimer));
    tmRunNetConnect = timer("tmRunNetConnect", 100, Method(this, &TfmNetwork::tmRunNetConnectTimer));
    tmRunComConnect = timer("tmRunComConnect", 100, Method(this, &TfmNetwork::tmRunComConnectTimer));
}

void TfmNetwork::StartTimer(TTimer* timer, int tableMs) {
    fmMain->SetTimerMs(timer, tableMs);
    timer->SetEnabled(true);
}

void TfmNetwork::FormShow(TObject*) {
    SetCaption(fmMain->GetLangText("SID_CONNECT"));
    btnOK->SetCaption(fmMain->GetLangText("SID_START_SCAN"));
    btnExit->SetCaption(fmMain->GetLangText("SID_DEMO"));
    btnId->SetCaption(fmMain->GetLangText("SID_SET"));
}

void TfmNetwork::btnOKClick(TObject*) {
    fmMain->ConnectTcpAddress();
    StartScan();
}

// Every timer of a scan: a candidate's attempt, its time limit, the close
// once a unit is found, the report of a lost link.
void TfmNetwork::StopScan() {
    for (TTimer* t : {tmWatchDog, tmConnect, tmLinkBroken, tmRunUsbConnect, tmRunNetConnect, tmRunComConnect})
        t->SetEnabled(false);
}

void TfmNetwork::StartScan() {
    // A timer of the scan before still due (the close of this window when
    // the user scans again at once) would act on this one: take it for a
    // candidate that failed, close the new link and end in "No Device".
    StopScan();
    FLeadCount = 0;
    // Nothing is found yet: a result left from the last scan would make this
    // one's time limit take a unit that has not answered for found, close
    // this window, and leave its link to fail later with nobody told.
    FLinkResult = 0;
    btnOK->SetEnabled(false);
    btnId->SetEnabled(false);
    btnExit->SetEnabled(false);
    ScanPorts();
}

// Demo: the editor stays off-line. A candidate's time limit still running
// (a link lost during the scan enables the buttons before it runs out) would
// otherwise close whatever link there is then and dial the next port, with
// this window gone.
void TfmNetwork::btnExitClick(TObject*) { Close(); }

void TfmNetwork::FormClose(TObject*, TCloseAction& Action) {
    if (!btnExit->Enabled()) {
        Action = caNone;
        return;
    }
    StopScan();
    fmMain->rzbMenuLink->SetEnabled(true);
    fmMain->Connect->SetEnabled(true);
}

void TfmNetwork::btnIdClick(TObject*) { fmMain->NetworkSetup->Click(); }

std::vector<std::string> TfmNetwork::SortPorts(const std::vector<std::pair<std::string, int>>& listed) {
    std::vector<std::pair<std::string, int>> sorted;
    for (const auto& port : listed) {
        sorted.push_back(port);
        // Move the new entry forward past every earlier one with a greater number.
        for (size_t i = sorted.size() - 1; i > 0 && sorted[i - 1].second > sorted[i].second; --i)
            std::swap(sorted[i - 1], sorted[i]);
    }
    std::vector<std::string> names;
    for (auto& p : sorted) names.push_back(p.first);
    return names;
}

void TfmNetwork::ShowProgress() {
    lblDeviceID->SetCaption(std::to_string(FScanIndex) + "/" + std::to_string(Total()));
    pbScan->SetMax(Total());
    pbScan->SetPosition(FScanIndex);
}

void TfmNetwork::ScanPorts() {
    std::vector<std::pair<std::string, int>> listed;
    for (const auto& p : tiro::io::ListSerialPorts()) listed.emplace_back(p.path, p.number);
    cbCOM->SetItems(SortPorts(listed));
    if (cbCOM->ItemCount() > 0) cbCOM->SetItemIndex(0);

    if (fmMain->HasHidDevice()) FLeadCount = 1;
    else if (fmMain->HasUnitIp()) FLeadCount = 1;

    if (FLeadCount == 1) {
        FScanIndex = 1;
        ShowProgress();
        if (fmMain->HasHidDevice()) {
            lblScan->SetCaption(fmMain->GetLangText("SID_SCAN_USB"));
            StartTimer(tmWatchDog, 6000);
            StartTimer(tmRunUsbConnect, 100);
        } else {
            lblScan->SetCaption(fmMain->GetLangText("SID_SCAN_NET"));
            StartTimer(tmWatchDog, 2000);
            StartTimer(tmRunNetConnect, 100);
        }
    } else if (cbCOM->ItemCount() > 0) {
        FScanIndex = 1;
        ShowProgress();
        fmMain->SetPortName(cbCOM->Item(0));
        lblScan->SetCaption(fmMain->GetLangText("SID_SCAN") + cbCOM->Item(0) + " ......");
        StartTimer(tmWatchDog, 10000);
        StartTimer(tmRunComConnect, 100);
    } else {
        pbScan->SetPosition(pbScan->Max());
        lblScan->SetCaption(fmMain->GetLangText("SID_NO_DEVICE"));
        lblDeviceID->SetCaption("");
        StartTimer(tmConnect, 100);
    }
}

void TfmNetwork::SetLinkResult(bool connected) {
    FLinkResult = connected ? 1 : 0;
    // A found unit ends the scan and with it the candidate's time limit: left
    // running, it would take a link lost soon after for the end of a scan
    // that found nothing ("No Device found." over "Link Broken") and go on
    // to the next port.
    if (connected) tmWatchDog->SetEnabled(false);
    StartTimer(tmConnect, 100);
}

void TfmNetwork::LinkFailed() {
    FLinkResult = 0;
    StartTimer(tmLinkBroken, 100);
    if (fmProcess) fmMain->CloseProgress();
}

void TfmNetwork::tmWatchDogTimer(TObject*) {
    tmWatchDog->SetEnabled(false);
    StartTimer(tmConnect, 100);
}

void TfmNetwork::tmLinkBrokenTimer(TObject*) {
    tmLinkBroken->SetEnabled(false);
    btnOK->SetEnabled(true);
    btnId->SetEnabled(true);
    btnExit->SetEnabled(true);
    lblScan->SetCaption(fmMain->GetLangText("SID_LINK_BROKEN"));
    lblDeviceID->SetCaption("");
}

void TfmNetwork::tmConnectTimer(TObject*) {
    tmConnect->SetEnabled(false);
    if (FLinkResult == 1) {
        // A unit was found: the window goes, the scan done (no Demo).
        Hide();
        return;
    }
    fmMain->CloseLink();
    if (FScanIndex >= Total()) {
        btnOK->SetEnabled(true);
        btnId->SetEnabled(true);
        btnExit->SetEnabled(true);
        pbScan->SetPosition(pbScan->Max());
        lblScan->SetCaption(fmMain->GetLangText("SID_NO_DEVICE"));
        lblDeviceID->SetCaption("");
        return;
    }
    ++FScanIndex;
    ShowProgress();
    const std::string port = cbCOM->Item(FScanIndex - FLeadCount - 1);
    lblScan->SetCaption(fmMain->GetLangText("SID_SCAN") + port + " ......");
    fmMain->SetPortName(port);
    StartTimer(tmWatchDog, 10000);
    StartTimer(tmRunComConnect, 100);
}

void TfmNetwork::tmRunUsbConnectTimer(TObject*) {
    tmRunUsbConnect->SetEnabled(false);
    fmMain->OpenUsbLink();
}

void TfmNetwork::tmRunNetConnectTimer(TObject*) {
    tmRunNetConnect->SetEnabled(false);
    fmMain->OpenNetLink();
}

void TfmNetwork::tmRunComConnectTimer(TObject*) {
    tmRunComConnect->SetEnabled(false);
    fmMain->OpenCommLink();
}
