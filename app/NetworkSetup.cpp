/*
 * Edits a unit ID and an IPv4 address in text fields and passes them to the main window, which
 * holds the values in force. Typed text goes through DigitsValue and a clamp when a field is left
 * or Enter is pressed, and an unusable text is replaced by the main window's value. Set parses the
 * fields once more, sends an ID change, then re-aims the TCP client and stores the address.
 * ApplyUnitIp works the other way, from the stored address to the fields and the client. Handlers
 * reach all of this through fmMain, so it must exist before the window is shown.
 */
#include "app/NetworkSetup.h"

#include "windows/common/DialogLook.h"
#include "app/Globals.h"
#include "device/McsCommands.h"

#include <algorithm>
#include <cstdio>

namespace netsetup {

// Builds the number digit by digit. The limit of nine digits keeps it inside an int: 999999999
// fits, while ten digits could overflow. A sign, a blank or a decimal point makes the whole text
// invalid, and leading zeros are accepted, so "007" gives 7.
std::optional<int> DigitsValue(const std::string& text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// A number from 1 to 250 comes back exactly as typed, leading zeros included, so "007" stays "007"
// while "000" becomes "1" and "251" becomes "250". Callers test the text with DigitsValue first,
// because a text that is no number passes through here.
std::string ClampIdText(const std::string& text) {
    const auto value = DigitsValue(text);
    if (!value) return text;
    if (*value > 250) return "250";
    if (*value == 0) return "1";
    return text;
}

// Zero is a valid octet, so unlike the ID there is no lower limit: "0" stays and "300" becomes
// "255".
std::string ClampOctetText(const std::string& text) {
    const auto value = DigitsValue(text);
    if (value && *value >= 256) return "255";
    return text;
}

std::string AddressText(std::uint32_t address) {
    char text[20];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", (address >> 24) & 0xFF, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                  address & 0xFF);
    return text;
}

} // namespace netsetup

namespace {
const TFont kEditFont{.Name = "Tahoma", .Height = -13, .Color = clWindowText, .Style = fsBold};
const TFont kLabelFont{.Name = "Tahoma", .Height = -12, .Color = clWindowText, .Style = fsBold};

// The fields take digits only; editing keys pass.
void digitsOnly(char& key) {
    // Setting the key to 0 swallows the character. The cast to unsigned char matters where char is
    // signed: a byte above 0x7F would otherwise be negative, count as below 0x20 and pass as an
    // editing key.
    const bool digit = key >= '0' && key <= '9';
    const bool control = static_cast<unsigned char>(key) < 0x20 || key == 0x7F;
    if (!digit && !control) key = 0;
}

// Octet 0 is the top byte: for 0xC0A80165, k = 0 shifts by 24 and gives 192, and k = 3 shifts by 0
// and gives 101. k must stay within 0 to 3, since 4 would make the shift count negative.
int octetOf(std::uint32_t address, int k) { return static_cast<int>((address >> (24 - 8 * k)) & 0xFF); }
} // namespace

TfmNetworkSetup::TfmNetworkSetup(TComponent* owner) : TForm(owner) {
    Apply({.Caption = "Setting ID/IP", .ClientWidth = 330, .ClientHeight = 212, .BorderStyle = bsDialog,
           .Position = poScreenCenter, .OnShow = Method(this, &TfmNetworkSetup::FormShow)});
    Image1 = Add<TImage>("Image1", {0, 0, 330, 212});
    Image1->AlignClient();

    gbIdSetting = Add<TGroupBox>("gbIdSetting", {16, 12, 298, 64}, {.Font = kLabelFont, .Caption = " Input ID Number"});
    lbMessage = gbIdSetting->Add<TLabel>("lbMessage", {24, 30}, {.Font = kLabelFont, .Caption = "Number :"});
    edId = gbIdSetting->Add<TEdit>(
        "edId", {120, 26, 56, 24},
        {.Color = clWindow, .Font = kEditFont, .Text = "1", .Alignment = taCenter, .MaxLength = 3,
         .OnMouseDown = Method(this, &TfmNetworkSetup::edIdMouseDown), .OnKeyPress = Method(this, &TfmNetworkSetup::edIdKeyPress),
         .OnEnter = Method(this, &TfmNetworkSetup::edIdEnter), .OnExit = Method(this, &TfmNetworkSetup::edIdExit)});

    gbIpSetting = Add<TGroupBox>("gbIpSetting", {16, 88, 298, 64}, {.Font = kLabelFont, .Caption = " Input IP Address"});
    const char* octetDefaults[] = {"192", "168", "1", "101"};
    for (int k = 0; k < 4; ++k) {
        // The fields start at 24, 90, 156 and 222. Each is 50 wide, which leaves a gap of 16
        // before the next one, and the dot placed at left + 55 falls into it.
        const int left = 24 + k * 66;
        edIp[k] = gbIpSetting->Add<TEdit>(
            "edIp" + std::to_string(k + 1), {left, 26, 50, 24},
            {.Tag = k, .Color = clWindow, .Font = kEditFont, .Text = octetDefaults[k], .Alignment = taCenter, .MaxLength = 3,
             .OnMouseDown = Method(this, &TfmNetworkSetup::edIp1MouseDown),
             .OnKeyPress = Method(this, &TfmNetworkSetup::edIp1KeyPress),
             .OnEnter = Method(this, &TfmNetworkSetup::edIp1Enter), .OnExit = Method(this, &TfmNetworkSetup::edIp1Exit)});
        if (k < 3) gbIpSetting->Add<TLabel>("lbDot" + std::to_string(k + 1), {left + 55, 30}, {.Font = kEditFont, .Caption = "."});
    }
    // These are second names for the same four edits, not further controls.
    edIp1 = edIp[0];
    edIp2 = edIp[1];
    edIp3 = edIp[2];
    edIp4 = edIp[3];
    // The address is always set by hand: both mode buttons stay hidden.
    rbManualSetting = gbIpSetting->Add<TRadioButton>(
        "rbManualSetting", {24, 40, 120, 18},
        {.Visible = false, .Caption = "Manual Setting", .Checked = true, .OnClick = Method(this, &TfmNetworkSetup::rbManualSettingClick)});
    rbAutoSetting = gbIpSetting->Add<TRadioButton>(
        "rbAutoSetting", {156, 40, 120, 18},
        {.Visible = false, .Caption = "Auto Setting", .OnClick = Method(this, &TfmNetworkSetup::rbAutoSettingClick)});

    bnSet = Add<TRzBmpButton>("bnSet", {50, 166, 100, 30}, dialoglook::Button("Set", Method(this, &TfmNetworkSetup::bnSetClick)));
    bnExit = Add<TRzBmpButton>("bnExit", {180, 166, 100, 30}, dialoglook::Button("Exit", Method(this, &TfmNetworkSetup::bnExitClick)));
}

void TfmNetworkSetup::FormShow(TObject*) {
    // The octets are reloaded at every showing, so digits abandoned earlier do not come back. The
    // ID field is not touched here; ShowUnitId refreshes it.
    ShowOctets(fmMain->FUnitIp);
    SetCaption(fmMain->GetLangText("SID_SET_NETWORK"));
    gbIdSetting->SetCaption(fmMain->GetLangText("SID_INPUT_ID"));
    lbMessage->SetCaption(fmMain->GetLangText("SID_NUMBER"));
    gbIpSetting->SetCaption(fmMain->GetLangText("SID_IP_ADDRESS"));
    rbManualSetting->SetCaption(fmMain->GetLangText("SID_MANU_NETWORK"));
    rbAutoSetting->SetCaption(fmMain->GetLangText("SID_AUTO_NETWORK"));
    bnSet->SetCaption(fmMain->GetLangText("SID_SET"));
    bnExit->SetCaption(fmMain->GetLangText("SID_EXIT"));
}

// Overwrites whatever is typed in the field, which is how a refused or abandoned ID is taken back.
void TfmNetworkSetup::ShowUnitId() { edId->SetText(std::to_string(fmMain->GetUnitId())); }

void TfmNetworkSetup::ShowOctets(std::uint32_t address) {
    for (int k = 0; k < 4; ++k) edIp[k]->SetText(std::to_string(octetOf(address, k)));
}

// ---- the fields

void TfmNetworkSetup::edIdEnter(TObject*) { edId->SelectAll(); }
void TfmNetworkSetup::edIdMouseDown(TObject*, TMouseButton, TShiftState, int, int) { edId->SelectAll(); }

// Leaving a field passes false, so an unchanged text is not selected. Enter passes true, so that
// the next digit typed replaces the value.
void TfmNetworkSetup::Commit(TEdit* edit, const std::string& clamped, bool selectAlways) {
    const bool changed = clamped != edit->Text();
    if (changed) edit->SetText(clamped);
    if (changed || selectAlways) edit->SelectAll();
}

// An emptied field gets back what the editor holds, so that it never shows
// a value that Set could not apply.
void TfmNetworkSetup::edIdExit(TObject*) {
    const std::string text = netsetup::DigitsValue(edId->Text()) ? netsetup::ClampIdText(edId->Text())
                                                                  : std::to_string(fmMain->GetUnitId());
    Commit(edId, text, false);
}

void TfmNetworkSetup::edIdKeyPress(TObject*, char& Key) {
    if (Key == '\r') {
        // Enter is used up here and commits the field in place; it does not press Set.
        Key = 0;
        const std::string text = netsetup::DigitsValue(edId->Text()) ? netsetup::ClampIdText(edId->Text())
                                                                      : std::to_string(fmMain->GetUnitId());
        Commit(edId, text, true);
        return;
    }
    digitsOnly(Key);
}

void TfmNetworkSetup::edIp1Enter(TObject* Sender) {
    if (auto* e = dynamic_cast<TEdit*>(Sender)) e->SelectAll();
}

void TfmNetworkSetup::edIp1MouseDown(TObject* Sender, TMouseButton, TShiftState, int, int) {
    if (auto* e = dynamic_cast<TEdit*>(Sender)) e->SelectAll();
}

void TfmNetworkSetup::edIp1Exit(TObject* Sender) {
    auto* e = dynamic_cast<TEdit*>(Sender);
    // The tag check keeps octetOf within its range of 0 to 3, and a sender that is no edit is
    // ignored.
    if (!e || e->Tag() < 0 || e->Tag() > 3) return;
    const std::string text = netsetup::DigitsValue(e->Text()) ? netsetup::ClampOctetText(e->Text())
                                                               : std::to_string(octetOf(fmMain->FUnitIp, e->Tag()));
    Commit(e, text, false);
}

void TfmNetworkSetup::edIp1KeyPress(TObject* Sender, char& Key) {
    auto* e = dynamic_cast<TEdit*>(Sender);
    if (!e || e->Tag() < 0 || e->Tag() > 3) return;
    if (Key == '\r') {
        // As in the ID field, Enter only tidies the text. Nothing reaches the main window before
        // Set is clicked.
        Key = 0;
        const std::string text = netsetup::DigitsValue(e->Text()) ? netsetup::ClampOctetText(e->Text())
                                                                   : std::to_string(octetOf(fmMain->FUnitIp, e->Tag()));
        Commit(e, text, true);
        return;
    }
    digitsOnly(Key);
}

void TfmNetworkSetup::rbManualSettingClick(TObject*) {
    for (TEdit* e : edIp) {
        e->SetEnabled(true);
        e->SetColor(clWindow);
    }
}

void TfmNetworkSetup::rbAutoSettingClick(TObject*) {
    for (TEdit* e : edIp) {
        e->SetEnabled(false);
        e->SetColor(clSilver);
    }
}

// ---- Set and Exit

void TfmNetworkSetup::bnSetClick(TObject*) {
    // Greyed by the menu (on-line over serial or network): nothing to apply.
    if (!gbIdSetting->Enabled()) {
        Close();
        return;
    }
    // This comes before any change, so a refusal leaves the ID, the address and the typed text
    // alone and the window open.
    if (fmMain->RefusedWhileLinkEnds()) return;
    const auto id = netsetup::DigitsValue(edId->Text());
    // The range is tested again because the clamps run only on leaving the field or on Enter. A
    // failed test puts the current ID back, and the address part below still runs.
    if (!id || *id < 1 || *id > 250) {
        fmMain->ShowInformation("SID_ID_NUMBER_ERROR");
        ShowUnitId();
    } else if (*id != fmMain->GetUnitId()) {
        // Addressed to the new ID: the main window's ID changes first.
        fmMain->SetUnitId(*id);
        // The cast to a byte loses nothing, as the ID has been checked to lie between 1 and 250.
        fmMain->SendCommand(CM_MCS_CMD(fmMain->GetUnitId(), CM_MCS_SET_ID, static_cast<std::uint8_t>(*id)), SendMode::Forced);
    }

    if (rbManualSetting->Checked()) {
        // All four octets are gathered before any is used, so an empty one leaves the client and
        // the stored address as they were.
        std::array<int, 4> octets{};
        for (int k = 0; k < 4; ++k) {
            const auto value = netsetup::DigitsValue(edIp[k]->Text());
            // An emptied octet cannot be applied: the field gets the address
            // the editor holds back and the window stays open on it, rather
            // than closing as if the address had been taken.
            if (!value) {
                edIp[k]->SetText(std::to_string(octetOf(fmMain->FUnitIp, k)));
                edIp[k]->SetFocus();
                edIp[k]->SelectAll();
                return;
            }
            // The remainder keeps each octet within one byte, so the parts packed below cannot
            // overlap.
            octets[k] = *value % 256;
        }
        RetargetClient(octets);
        // Packs the first octet into the top byte, the order in which octetOf and AddressText
        // unpack it. The casts come before the shifts because 192 << 24 does not fit a signed int.
        fmMain->SetUnitIp(static_cast<std::uint32_t>(octets[0]) << 24 | static_cast<std::uint32_t>(octets[1]) << 16 |
                          static_cast<std::uint32_t>(octets[2]) << 8 | static_cast<std::uint32_t>(octets[3]));
    }
    Close();
}

void TfmNetworkSetup::bnExitClick(TObject*) {
    // A typed ID must be dropped here because FormShow does not reload that field. The octets need
    // no such step.
    ShowUnitId();
    Close();
}

// ---- the address

std::string TfmNetworkSetup::GetUnitIpText() const { return netsetup::AddressText(fmMain->FUnitIp); }

// ShowOctets must run first: the octets are read back from the edits, and dereferencing the result
// of DigitsValue relies on each edit holding a number from 0 to 255.
void TfmNetworkSetup::ApplyUnitIp() {
    ShowOctets(fmMain->FUnitIp);
    std::array<int, 4> octets{};
    for (int k = 0; k < 4; ++k) octets[k] = *netsetup::DigitsValue(edIp[k]->Text()) % 256;
    RetargetClient(octets);
}

// Both callers reduce the octets to 0 to 255, so the text fits the buffer. The client is closed
// before it gets the new address, and an address of all zeros leaves it closed.
void TfmNetworkSetup::RetargetClient(const std::array<int, 4>& octets) {
    char text[20];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", octets[0], octets[1], octets[2], octets[3]);
    TClientSocket* client = fmMain->ClientSocket;
    client->SetActive(false);
    client->SetAddress(text);
    // 0.0.0.0 names no unit (the scan then skips the network); dialling it
    // would reach this very computer instead.
    if (octets != std::array<int, 4>{}) client->SetActive(true);
}
