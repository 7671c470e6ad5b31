// The main window's link: at most one open link to the unit (serial, USB or
// network), the one send entry, the link's settings and events, and the TCP
// client through which the network link talks.

#include "app/FMain.h"

#include "app/Globals.h"
#include "app/MainLevels.h"
#include "platform/ui/Dialogs.h"
#include "device/McsCommands.h"
#include "app/ConnectWindow.h"
#include "link/LinkMessages.h"
#include "app/NetworkSetup.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <unistd.h>

using namespace tiro;

namespace {
std::string hexBytes(const std::uint8_t* bytes, int count) {
    std::string out;
    char b[4];
    for (int i = 0; i < count; ++i) {
        std::snprintf(b, sizeof b, "%02X ", bytes[i]);
        out += b;
    }
    return out;
}
} // namespace

void TfmMain::SetTimerMs(TTimer* timer, int tableMs) {
    long long real = std::chrono::duration_cast<std::chrono::milliseconds>(FTiming.Real(tableMs)).count();
    timer->SetInterval(static_cast<unsigned>(std::max<long long>(1, real)));
}

// ---- the send entry and the link's settings

namespace {
// Hands the packet of `cmd` over: to the send watch, then to a test's tap
// when one is set, else by `hand` to the open link. True when the link took
// it (`hand` tells); false too for an empty packet, the tap or no link.
template <class Hand>
bool handOver(TfmMain& main, const LCmd& cmd, SendMode mode, Hand hand) {
    const std::vector<std::uint8_t> packet = cmd.GetPacket();
    if (packet.empty()) return false;
    if (main.FSendWatch) main.FSendWatch(packet, mode);
    if (main.FLinkWrite) {
        main.FLinkWrite(packet, mode);
        return false;
    }
    bool taken = false;
    main.WithOpenLink([&](auto& link) { taken = hand(link, packet); });
    return taken;
}
} // namespace

namespace {
// Requests that ask the unit, or end the link, and change nothing on it.
constexpr std::uint8_t kChangesNothing[] = {
    CM_MCS_READ_IN_LEVEL, CM_MCS_READ_OUT_LEVEL,    CM_MCS_POLL,              CM_MCS_CONNECT,
    CM_MCS_READ_VERSION,  CM_MCS_READ_LOCK,         CM_MCS_READ_PRESET_FLAGS, CM_MCS_READ_PRESET_NO,
    CM_MCS_READ_IP,       CM_MCS_READ_PRESET_NAME,  CM_MCS_READ_BLOCK,        CM_MCS_DISCONNECT};

bool changesTheUnit(std::uint8_t code) {
    return std::find(std::begin(kChangesNothing), std::end(kChangesNothing), code) == std::end(kChangesNothing);
}
} // namespace

TfmMain::LinkLife TfmMain::Life() const {
    // A test's tap stands in for a link of its own.
    if (!AnyLinkOpen() && !FLinkWrite) return LinkLife::Off;
    bool gaveUp = false;
    WithOpenLink([&](const auto& link) { gaveUp = link.ReportedLost(); });
    if (gaveUp || tmLinkBroken->Enabled()) return LinkLife::Lost;
    if (FLinkEnd.Disconnecting() || tmDisconnect->Enabled()) return LinkLife::Disconnecting;
    return LinkLife::Open;
}

bool TfmMain::RefusedWhileLinkEnds() {
    switch (Life()) {
    case LinkLife::Disconnecting: ShowInformation("SID_LINK_DISCONNECTING"); return true;
    case LinkLife::Lost: ShowInformation("SID_LINK_LOST"); return true;
    case LinkLife::Off:
    case LinkLife::Open: break;
    }
    return false;
}

void TfmMain::SendCommand(const LCmd& cmd, SendMode mode) {
    // Nothing more goes to a link that is disconnecting or lost: a change of the user's made
    // meanwhile stays in the model, and the user learns, once the link has
    // closed, that it did not reach the unit. What an operation asks for
    // then goes nowhere either; its cut says what it left.
    if (const LinkLife life = Life(); life == LinkLife::Disconnecting || life == LinkLife::Lost) {
        // An operation's own requests are none of the user's; once one
        // awaits only the answer to its closing poll, its busy window may
        // be gone and what is sent is the user's.
        const bool users = !OperationRuns() || FOperationState == ssClosingPoll;
        if (users && changesTheUnit(cmd.GetCode()))
            FLinkEnd.ChangeRefused(life == LinkLife::Disconnecting ? link::LinkEnd::Going::Disconnecting
                                                                   : link::LinkEnd::Going::Lost);
        Trace("not sent, the link " + std::string(life == LinkLife::Disconnecting ? "is disconnecting" : "is lost") + ": " +
              hexBytes(cmd.GetPacket().data(), static_cast<int>(cmd.GetPacket().size())));
        return;
    }
    ++FCommandsHandedOver;
    OperationHandsOver(cmd.GetCode());
    if (FUnitControl) FLinkEnd.ModelHandedOver(FUnitControl->GetImageBytes());
    const bool force = mode == SendMode::Forced;
    // A frame the link refuses (after the quit's last frame, say) is traced
    // by the link; nothing here would send it otherwise.
    handOver(*this, cmd, mode, [force](auto& link, const auto& packet) { return link.Send(packet, force); });
}

void TfmMain::SendFinalCommand(const LCmd& cmd) {
    // The link reports the frame written, as it does the last one, and it
    // stands for the last one: the one its report names.
    const std::uintptr_t token = FLinkEnd.FinalToken();
    handOver(*this, cmd, SendMode::Forced, [token](auto& link, const auto& packet) { return link.SendFinal(packet, token); });
}

bool TfmMain::SendLastCommand(const LCmd& cmd, std::optional<LastCommandClose> close) {
    // The last the unit hears on this link: no level request goes out ahead
    // of it, and none is asked for after it.
    tmInLevelDet->SetEnabled(false);
    WithOpenLink([](auto& link) { link.DropQueued(levels::kRequestCodes); });
    const bool earlierAwaited = LastCommandAwaited();
    // A token of its own: the report of a link closed before, or of a last
    // command before this one, never counts for it.
    const std::uintptr_t token = FLinkEnd.Begin(std::move(close));
    const bool taken = handOver(*this, cmd, SendMode::Forced,
                                [token](auto& link, const auto& packet) { return link.SendLast(packet, token); });
    // A test's tap is no link of the editor's own to wait for.
    const bool ownLink = !FLinkWrite && WithOpenLink([](const auto&) {});
    FLinkEnd.Handed(token, taken, ownLink, earlierAwaited);
    return taken;
}

bool TfmMain::LinkCanSettle() const {
    bool can = false;
    WithOpenLink([&](const auto& link) { can = link.Running() && !link.ReportedLost(); });
    return can;
}

bool TfmMain::LastCommandAwaited() const { return FLinkEnd.Awaited(LinkCanSettle()); }


// ---- the close that follows the user's last command

void TfmMain::DisconnectOnceSettled() {
    if (FQuitting) return;
    FLinkEnd.MarkDue();
    DisconnectIfSettled();
}

void TfmMain::DisconnectIfSettled() {
    if (FQuitting) return;
    switch (FLinkEnd.Next(LinkCanSettle(), FConnected != 0)) {
    // The link's report that the command was written and settled closes it.
    case link::LinkEnd::Step::None:
    case link::LinkEnd::Step::Wait: break;
    // A link that has given up on the unit with the command unwritten or
    // unsettled goes as a link lost.
    case link::LinkEnd::Step::CloseAsLost: OnLinkLost(); break;
    case link::LinkEnd::Step::Close: CloseLink(); break;
    }
}

bool TfmMain::LinkAwaitsAnswer(std::span<const std::uint8_t> codes) const {
    bool holds = false;
    WithOpenLink([&](const auto& link) { holds = link.Holds(codes); });
    return holds;
}

bool TfmMain::LinkAwaitsAnswerOtherThan(std::span<const std::uint8_t> codes) const {
    bool holds = false;
    WithOpenLink([&](const auto& link) { holds = link.HoldsOtherThan(codes); });
    return holds;
}

bool TfmMain::LinkAwaitsAnswerToAChange() const { return LinkAwaitsAnswerOtherThan(kChangesNothing); }

std::optional<link::LinkKind> TfmMain::OpenLinkKind() const {
    if (FLinkTapKind) return FLinkTapKind;
    if (FCommProc) return link::LinkKind::Comm;
    if (FUsbProc) return link::LinkKind::Usb;
    if (FNetProc) return link::LinkKind::Net;
    return std::nullopt;
}

void TfmMain::SetUnitId(int id) {
    if (id == FUnitId || id <= 0 || id > 250) return;
    FUnitId = static_cast<std::uint8_t>(id);
    lbShowIdNumber->SetCaption("ID : " + std::to_string(id));
    if (FCommProc) FCommProc->SetUnitId(id);
    if (FUsbProc) FUsbProc->SetUnitId(id);
    if (FNetProc) FNetProc->SetUnitId(id);
    if (fmNetworkSetup) fmNetworkSetup->ShowUnitId();
}

void TfmMain::SetUnitIp(std::uint32_t address) {
    if (address == FUnitIp) return;
    FUnitIp = address;
    FUnitAddress = netsetup::AddressText(address);
    SendCommand(CM_MCS_CMD(FUnitId, CM_MCS_SET_IP, static_cast<std::uint8_t>(address >> 24),
                           static_cast<std::uint8_t>(address >> 16), static_cast<std::uint8_t>(address >> 8),
                           static_cast<std::uint8_t>(address)),
                SendMode::Forced);
}

void TfmMain::SetLinkTimeout(unsigned ms) {
    if (FLinkTimeout) {
        FLinkTimeout(ms);
        return;
    }
    if (FCommProc) FCommProc->SetTimeout(static_cast<int>(ms));
    else if (FUsbProc) FUsbProc->SetTimeout(static_cast<int>(ms));
    else if (FNetProc) FNetProc->SetTimeout(static_cast<int>(ms));
}

void TfmMain::SetLinkRetries(int count) {
    if (FCommProc) FCommProc->SetRetries(count);
    else if (FUsbProc) FUsbProc->SetRetries(count);
    else if (FNetProc) FNetProc->SetRetries(count);
}

void TfmMain::SetKeepAliveSuspended(bool suspended) {
    if (FCommProc) FCommProc->SetPollSuspended(suspended);
    else if (FUsbProc) FUsbProc->SetPollSuspended(suspended);
    else if (FNetProc) FNetProc->SetPollSuspended(suspended);
}

// ---- opening and closing

namespace {
// The links' own trace lines go to the trace window; any thread.
link::TraceFn traceTo(TfmMain& main) {
    return [&main](const std::string& line) { main.Trace(line); };
}

// Closes a link and drops it. That it wrote its last frame reaches the
// main window as a message the link posted as it wrote it, handled after
// the link has gone.
template <class Link>
void closeAndForget(std::unique_ptr<Link>& link) {
    if (!link) return;
    link->Close();
    link.reset();
}
} // namespace

void TfmMain::DropLinkObjects() {
    closeAndForget(FCommProc);
    closeAndForget(FUsbProc);
    closeAndForget(FNetProc);
}

void TfmMain::CloseUsbProc() {
    closeAndForget(FUsbProc);
    // The write port serves the open USB link only: a closed link leaves no
    // device in it, so a unit that has gone is not kept, and a device handed
    // over for one attempt ends with that attempt.
    FHidPort->SetDevice(nullptr);
}

void TfmMain::OpenCommLink() {
    FConnected = 0;
    tmDisconnect->SetEnabled(false);
    ForgetLinkBefore();
    closeAndForget(FCommProc);
    FCommProc = std::make_unique<link::LCommProc>(MessagesShared(), FUnitId, FTiming);
    FCommProc->SetTrace(traceTo(*this));
    // The port comes from the connect window's list: a device path here.
    // 8 data bits, no parity (0), one stop bit (0).
    if (!FCommProc->Open(FPortName, 115200, 8, 0, 0)) {
        closeAndForget(FCommProc);
        fmNetwork->LinkFailed();
        return;
    }
    SendConnect(*FCommProc, FTiming.serialOpenTimeoutMs, FTiming.serialOpenRetries);
}

void TfmMain::OpenUsbLink() {
    FConnected = 0;
    tmDisconnect->SetEnabled(false);
    ForgetLinkBefore();
    CloseUsbProc();
    // The scan offers USB only for a claimed unit, but the unit may have gone
    // since: without a device the attempt fails at once.
    if (!FHidDevice) {
        fmNetwork->SetLinkResult(false);
        return;
    }
    FHidPort->SetDevice(FHidDevice);
    FUsbProc = std::make_unique<link::LUsbProc>(
        MessagesShared(), [this](std::span<const std::uint8_t> frame) { HidWrite(frame.data(), static_cast<int>(frame.size())); },
        FUnitId, FTiming);
    FUsbProc->SetTrace(traceTo(*this));
    if (!FUsbProc->Open()) {
        CloseUsbProc();
        fmNetwork->SetLinkResult(false);
        return;
    }
    SendConnect(*FUsbProc, FTiming.usbOpenTimeoutMs, FTiming.usbOpenRetries);
}

void TfmMain::SendConnect(link::LinkBase& link, int timeoutMs, int retries) {
    link.SetTimeout(timeoutMs);
    link.SetRetries(retries);
    // A slow unit may still answer the last command of a link closed just
    // before over the same port or device: that is no answer to the connect.
    link.ExpectOpeningAnswer(CM_MCS_CONNECT);
    FAwaitingConnect = 1;
    SendCommand(CM_MCS_CMD(FUnitId, CM_MCS_CONNECT), SendMode::Forced);
}

void TfmMain::OpenNetLink() {
    FConnected = 0;
    tmDisconnect->SetEnabled(false);
    ForgetLinkBefore();
    closeAndForget(FNetProc);
    FNetProc = std::make_unique<link::LNetProc>(
        MessagesShared(), [this](std::span<const std::uint8_t> frame) { NetWrite(frame.data(), static_cast<int>(frame.size())); },
        FUnitId, FTiming);
    // The socket is read on this thread: each answer is handled as it is
    // read, and the next request written at once, with no round through the
    // link's thread.
    FNetProc->HandOverOn(std::this_thread::get_id());
    FNetProc->SetTrace(traceTo(*this));
    if (!FNetProc->Open()) {
        closeAndForget(FNetProc);
        fmNetwork->SetLinkResult(false);
        return;
    }
    SendConnect(*FNetProc, FTiming.netOpenTimeoutMs, FTiming.netOpenRetries);
}

bool TfmMain::RefusedChangesKept() const {
    return FUnitControl ? FLinkEnd.RefusedChangesKept(FUnitControl->GetImageBytes()) : false;
}

void TfmMain::ForgetLinkBefore() {
    FLinkEnd.Forget();
    // An unplug noted for the link before is not this one's.
    tmLinkBroken->SetEnabled(false);
}

void TfmMain::CloseLink() {
    // The close that follows the last command ends with the link, however
    // the link goes: due, lost, or closed by a scan. A command the link took
    // and never wrote did not reach the unit.
    const link::LinkEnd::Ending end = FLinkEnd.End();
    if (end.settled && !FQuitting) end.settled();
    GoOffLine();
    if (!end.hadClose || FQuitting) return;
    // After what a cut operation left, before the connect window.
    if (!end.tell.empty()) TellLossInTurn(GetLangText(end.tell));
    if (end.closed) end.closed();
}

void TfmMain::GoOffLine() {
    // Read before the link goes: how much of a preset file it still held.
    const std::string cutLeaves = FQuitting ? std::string() : WhatTheCutLeaves();
    if (FCommProc) closeAndForget(FCommProc);
    else if (FUsbProc) CloseUsbProc();
    else if (FNetProc) closeAndForget(FNetProc);
    // The connection goes with the link, and also where no network link
    // holds it any more: an attempt ended by another unit's answer, or a
    // link that could not start over it, would leave it open, the unit that
    // answered held by an editor that is off-line and never says goodbye.
    ClientSocket->SetActive(false);
    FLinkTapKind.reset();
    // Whatever the attempt's outcome, a closed link is neither connected nor
    // awaited: a later store, recall or download must not wait on it, and
    // one that was running ends with it.
    FConnected = 0;
    FAwaitingConnect = 0;
    // A close still due for this link (after a wrong version, a download or
    // the user's disconnect), or an unplug noted while it was open, would
    // otherwise close the next one.
    tmDisconnect->SetEnabled(false);
    tmLinkBroken->SetEnabled(false);
    // The program is ending: what the link ran ends with it, and the
    // windows stay as they are under the quit's busy window; only the link
    // button says that the editor is off-line now.
    if (FQuitting) {
        if (FLinkUp) ShowOffLine();
        return;
    }
    EndOperation();
    // Told first, in its turn: the connect window that follows a lost link
    // comes after it.
    if (!cutLeaves.empty())
        OpenInTurn([cutLeaves, title = GetLangText("SID_INFO_TITLE")] { MessageBox(cutLeaves, title, MB_OK | MB_ICONWARNING); });
    if (FUnitControl)
        if (const auto how = FLinkEnd.RefusedChangesToTell(FUnitControl->GetImageBytes()))
            ShowInformationInTurn(*how == link::LinkEnd::Going::Disconnecting ? "SID_DISCONNECTING_NOT_SENT"
                                                                               : "SID_LOST_NOT_SENT",
                                  [this] { FLinkEnd.RefusedChangesRead(); });
    if (!fmNetwork->GetLinkResult()) return;

    UseProgramFolder();
    // A unit plugged in while another link was open is claimed now.
    HidCtl->DeviceChange();
    ShowOffLine();
    SetCaption(std::string(product::kTitle) + " " + product::kVersion);
    rzbMenuLink->SetEnabled(true);
    Connect->SetEnabled(true);
    SetEnabled(true);
    tmInLevelDet->SetEnabled(false);
    ResetMeters();
    lbLinkPort->SetCaption("");
}

void TfmMain::UseProgramFolder() {
    // Called for every block of a read: the folder is looked up once.
    static const std::filesystem::path folder = [] {
        char self[4096];
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0) return std::filesystem::path();
        self[n] = 0;
        return std::filesystem::path(self).parent_path();
    }();
    if (folder.empty()) return;
    std::error_code ec;
    std::filesystem::current_path(folder, ec);
}

// ---- events of the links

intptr_t TfmMain::HandleMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (msg == link::WM_LINK_FRAME) {
        // While the program quits an answer moves nothing on: the read or
        // store it belongs to asks for nothing more, and no window opens or
        // closes for it. The link still takes it and writes what waits.
        if (FQuitting) return 0;
        if (const auto* frame = reinterpret_cast<const std::vector<std::uint8_t>*>(wParam)) OnDeviceAnswer(*frame);
        return 0;
    }
    if (msg == link::WM_LINK_EVENT) {
        OnLinkEvent(static_cast<int>(wParam));
        return 0;
    }
    if (msg == link::WM_LINK_LAST_WRITTEN || msg == link::WM_LINK_LAST_SETTLED) {
        // Only the reports of the last command handed over count; those of a
        // link closed before come with a token of their own.
        const bool counts = msg == link::WM_LINK_LAST_WRITTEN ? FLinkEnd.ReportWritten(wParam)
                                                              : FLinkEnd.ReportSettled(wParam, lParam != 0);
        if (counts) DisconnectIfSettled();
        return 0;
    }
    return TForm::HandleMessage(msg, wParam, lParam);
}

void TfmMain::OnLinkEvent(int cause) {
    // While the program quits a failing link is closed and nothing more:
    // the quit's wait sees it gone and tells what the unit may have missed.
    if (FQuitting) {
        if (AnyLinkOpen()) CloseLink();
        return;
    }
    if (cause == link::kCauseNoAnswer && FAwaitingConnect) {
        if (FCommProc) closeAndForget(FCommProc);
        else if (FUsbProc) CloseUsbProc();
        else if (FNetProc) closeAndForget(FNetProc);
        FLinkTapKind.reset();
        FAwaitingConnect = 0;
        fmNetwork->SetLinkResult(false);
    }
    if (FConnected) {
        OnLinkLost();
    } else if (FLinkEnd.Disconnecting() && AnyLinkOpen()) {
        // A unit refused for its type: its disconnect can no longer go out,
        // and the close that waits for it ends now.
        CloseLink();
    }
}

void TfmMain::OnLinkLost() {
    // What the link still held of the user's never reached the unit, or
    // may not have: until the user sees the link lost, the quit says so.
    if (LinkAwaitsAnswerToAChange()) FLinkEnd.LostHoldingChanges();
    CloseLink();
    // The program is ending: the connect window would only stand in the
    // way of the quit, which tells what the unit may have missed.
    if (FQuitting) return;
    // A dialog opened on this link and left up (Copy, Link Selection)
    // would otherwise learn of the loss only at its next press, the
    // connect window waiting behind it: the user is told over it at once,
    // unless the cut of its own operation has just been.
    if (FLinkEnd.Told().empty() && DialogLeftOnLink()) TellLossAtOnce(GetLangText("SID_LINK_LOST"));
    OfferConnectWindow();
}

bool TfmMain::DialogLeftOnLink() const {
    return (fmCopy && fmCopy->Visible() && fmCopy->OpenedConnected()) ||
           (fmLinkSel && fmLinkSel->Visible() && fmLinkSel->OpenedConnected());
}

void TfmMain::ShowOffLine() {
    Connected->SetCaption(GetLangText("SID_CONNECT"));
    rzbMenuLink->SetCaption(GetLangText("SID_OFFLINE"));
    rzbMenuLink->SetDown(false);
    FLinkUp = 0;
}

void TfmMain::OfferConnectWindow() {
    fmNetwork->pbScan->SetPosition(0);
    fmNetwork->LinkFailed();
    // In its turn: never over a question the user is answering, and not at
    // all once the program quits or a unit is found meanwhile. A link lost
    // during a scan (the unit answered the connect request, then nothing)
    // finds the connect window up already: it goes on there.
    OpenInTurn(
        [this] {
            FLinkEnd.LostSeen();
            fmNetwork->ShowModalOrRaise();
        },
        [this] { return !FConnected; });
}

void TfmMain::rzbMenuLinkClick(TObject*) {
    // A disconnect would cut what runs; a new scan would open a second link.
    // A link that closes or was lost goes by itself: the connect window
    // comes after a lost one.
    if (RefusedWhileBusy() || RefusedWhileLinkEnds()) return;
    rzbMenuLink->SetEnabled(false);
    Connect->SetEnabled(false);
    rzbMenuLink->SetDown(false);
    if (FLinkUp) {
        // The link closes once the disconnect has been written, no sooner
        // than the disconnect delay.
        SendLastCommand(CM_MCS_CMD(FUnitId, CM_MCS_DISCONNECT),
                        LastCommandClose{.notReachedKey = "SID_DISCONNECT_NOT_REACHED",
                                         .unconfirmedKey = "SID_DISCONNECT_UNCONFIRMED",
                                         .unansweredKey = "SID_DISCONNECT_UNANSWERED",
                                         .closed = [] { fmNetwork->LinkFailed(); }});
        Connected->SetCaption(GetLangText("SID_CONNECT"));
        SetTimerMs(tmDisconnect, FTiming.disconnectMs);
        tmDisconnect->SetEnabled(true);
        return;
    }
    fmNetwork->btnOK->Click();
    Connected->SetCaption(GetLangText("SID_DISCONNECT"));
    fmNetwork->ShowModal();
}

void TfmMain::tmDisconnectTimer(TObject*) {
    tmDisconnect->SetEnabled(false);
    DisconnectOnceSettled();
}

void TfmMain::tmLinkBrokenTimer(TObject*) {
    tmLinkBroken->SetEnabled(false);
    OnLinkLost();
}

void TfmMain::tmComScanTimer(TObject*) {
    tmComScan->SetEnabled(false);
    if (!fmNetwork->Visible()) return;
    if (FCommProc) {
        closeAndForget(FCommProc);
        fmNetwork->SetLinkResult(false);
    }
    if (FUsbProc) {
        CloseUsbProc();
        fmNetwork->SetLinkResult(false);
    }
    if (FNetProc) {
        closeAndForget(FNetProc);
        fmNetwork->SetLinkResult(false);
    }
    if (FLinkTapKind) {
        FLinkTapKind.reset();
        fmNetwork->SetLinkResult(false);
    }
}

// ---- the TCP client

void TfmMain::ConnectTcpAddress() { ClientSocket->SetActive(true); }

void TfmMain::NetWrite(const std::uint8_t* bytes, int length) {
    if (!bytes || length <= 0) return;
    {
        std::lock_guard lock(FNetFrameLock);
        FNetFrameLength = static_cast<std::uint8_t>(std::min<int>(length, static_cast<int>(FNetFrame.size())));
        std::copy(bytes, bytes + FNetFrameLength, FNetFrame.begin());
    }
    ClientSocket->SendBuf(bytes, length);
    Trace("NET W " + hexBytes(bytes, length));
}

void TfmMain::ClientSocketConnecting(TObject*) { fmNetwork->lblScan->SetCaption("Network Connecting"); }

void TfmMain::ClientSocketConnect(TObject*) {
    fmNetwork->lblScan->SetCaption("Connecting IP:" + ClientSocket->RemoteAddress());
}

void TfmMain::ClientSocketError(TObject*, int& ErrorCode) { ErrorCode = 0; }

void TfmMain::ClientSocketRead(TObject*) {
    std::uint8_t buffer[100];
    int n = ClientSocket->ReceiveBuf(buffer, sizeof buffer);
    // The line shows one frame's worth (its length byte plus the 8 bytes
    // around the payload), and never more than was read.
    if (n > 0) Trace("NET R " + hexBytes(buffer, n >= 5 ? std::min(n, buffer[4] + 8) : n));
    // A frame is at least 9 bytes, so 5 or fewer never hold one on their own.
    // TCP may still split a frame anywhere: a short read that continues a
    // frame being assembled belongs to it. Only a short read with nothing
    // pending means the unit wants the last request again.
    if (FNetProc && (n > 5 || (n > 0 && FNetProc->AssemblingFrame()))) {
        FNetProc->Received(buffer, n);
        return;
    }
    std::uint8_t frame[70];
    int length = 0;
    {
        std::lock_guard lock(FNetFrameLock);
        length = FNetFrameLength;
        std::copy(FNetFrame.begin(), FNetFrame.begin() + length, frame);
    }
    if (length == 0) return;
    ClientSocket->SendBuf(frame, length);
    Trace("NET RW " + hexBytes(frame, length));
}

void TfmMain::Trace(const std::string& line) {
    if (!fmHidData) return;
    std::string copy = line;
    auto show = [copy] {
        if (fmHidData && fmHidData->Visible()) fmHidData->AddTrace(copy);
    };
    if (Application && Application->OnUiThread()) show();
    else if (Application) Application->Post(show);
}
