#pragma once
// The connect window: finds a unit by trying one link candidate after the
// other (a claimed USB unit, else the unit's network address, then every
// serial port) and stops at the first that answers and passes the identity
// check. "Demo" leaves the editor off-line.

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Vendor.h"

#include <string>
#include <vector>

class TfmNetwork : public TForm {
public:
    explicit TfmNetwork(TComponent* owner);

    void FormShow(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void btnExitClick(TObject* Sender);
    // The window system's close key: "Demo" when Demo may be pressed;
    // refused while the scan runs, which it would leave running unseen.
    void FormClose(TObject* Sender, TCloseAction& Action);
    void btnIdClick(TObject* Sender);
    void StartScan();
    void StopScan();
    void ScanPorts();
    void SetLinkResult(bool connected);
    void LinkFailed();
    bool GetLinkResult() const { return FLinkResult == 1; }
    void tmConnectTimer(TObject* Sender);
    void tmLinkBrokenTimer(TObject* Sender);
    void tmWatchDogTimer(TObject* Sender);
    void tmRunUsbConnectTimer(TObject* Sender);
    void tmRunNetConnectTimer(TObject* Sender);
    void tmRunComConnectTimer(TObject* Sender);

    // The serial ports in scan order, by their stable numbers (insertion
    // sort: equal numbers keep the order they were listed in).
    static std::vector<std::string> SortPorts(const std::vector<std::pair<std::string, int>>& listed);

    TImage* imBase;
    TLabel* lblScan;
    TLabel* lblDeviceID;
    TComboBox* cbCOM;
    TAdvProgressBar* pbScan;
    TRzBmpButton *btnOK, *btnExit, *btnId;
    TTimer *tmConnect, *tmLinkBroken, *tmWatchDog, *tmRunUsbConnect, *tmRunNetConnect, *tmRunComConnect;

    int FLinkResult = 0;
    int FScanIndex = 0;
    int FLeadCount = 0;

private:
    int Total() const { return cbCOM->ItemCount() + FLeadCount; }
    void ShowProgress();
    void StartTimer(TTimer* timer, int tableMs);
};
