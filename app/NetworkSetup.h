#pragma once
// The network setup window: sets the unit ID the editor talks to (and with
// it the unit's own ID) and the unit's network address. Set applies both and
// re-aims the TCP client at the address at once; Exit leaves both as they
// were.

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Vendor.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace netsetup {
// The decimal value of an edit holding digits only; nothing for an empty
// text or one with anything but digits.
std::optional<int> DigitsValue(const std::string& text);
// What leaving the ID field leaves in it: above 250 becomes "250", 0 becomes
// "1"; a text that is no number is returned unchanged.
std::string ClampIdText(const std::string& text);
// What leaving an octet field leaves in it: 256 or more becomes "255".
std::string ClampOctetText(const std::string& text);
// The address as "%d.%d.%d.%d", first octet from the top byte.
std::string AddressText(std::uint32_t address);
} // namespace netsetup

class TfmNetworkSetup : public TForm {
public:
    explicit TfmNetworkSetup(TComponent* owner);

    void FormShow(TObject* Sender);
    // edId shows the main window's unit ID.
    void ShowUnitId();
    void edIdEnter(TObject* Sender);
    void edIdMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void edIdExit(TObject* Sender);
    void edIdKeyPress(TObject* Sender, char& Key);
    // The octet handlers serve all four octet edits.
    void edIp1Enter(TObject* Sender);
    void edIp1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void edIp1Exit(TObject* Sender);
    void edIp1KeyPress(TObject* Sender, char& Key);
    void rbManualSettingClick(TObject* Sender);
    void rbAutoSettingClick(TObject* Sender);
    void bnSetClick(TObject* Sender);
    void bnExitClick(TObject* Sender);

    std::string GetUnitIpText() const;
    // Shows the main window's address in the octet edits and aims the TCP
    // client at it (the unit reported its address).
    void ApplyUnitIp();

    TImage* Image1;
    TGroupBox* gbIdSetting;
    TLabel* lbMessage;
    TEdit* edId;
    TGroupBox* gbIpSetting;
    std::array<TEdit*, 4> edIp{};
    TEdit *edIp1, *edIp2, *edIp3, *edIp4;
    TRadioButton *rbManualSetting, *rbAutoSetting;
    TRzBmpButton *bnSet, *bnExit;

private:
    void ShowOctets(std::uint32_t address);
    // Re-aims the TCP client at the four octets: closed, new address, opened.
    void RetargetClient(const std::array<int, 4>& octets);
    // Leaving or Enter in a field: the clamped text, selected when it was
    // changed or always.
    void Commit(TEdit* edit, const std::string& clamped, bool selectAlways);
};
