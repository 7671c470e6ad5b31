#pragma once
// The main window: owner of the device model, the text table and the unit
// ID; the first window created and the last to go. The processing windows
// know it only through its services (windows/common/MainServices.h).

#include "device/DeviceHost.h"
#include "device/Lunitcontrol.h"
#include "device/PresetFiles.h"
#include "link/LComm.h"
#include "link/LinkEnd.h"
#include "link/LinkTiming.h"
#include "link/Lnet.h"
#include "link/Lusb.h"
#include "link/HidWritePort.h"
#include "platform/io/HidController.h"
#include "platform/io/HidDevice.h"
#include "platform/ui/ClientSocket.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Vendor.h"
#include "windows/common/MainServices.h"

#include <array>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace product {
inline constexpr const char* kTitle = "Tiro47 DSP Processor Editor";
inline constexpr const char* kVersion = "V1.03";
inline constexpr const char* kDefaultUnitAddress = "192.168.1.101";
inline constexpr const char* kApplicationTitle = "Tiro47 DSP PROCESSOR Editor V1.03";
inline constexpr int kTcpPort = 9761;
} // namespace product

class TfmMain : public TForm, public LDeviceHost, public MainServices {
public:
    explicit TfmMain(TComponent* owner);
    ~TfmMain() override;

    // ---- what the model needs of its owner (also services of the windows)
    std::uint8_t GetUnitId() const override { return FUnitId; }
    bool IsLoading() const override { return FLoading != 0; }
    void SendCommand(const LCmd& cmd, SendMode mode) override;
    void SetPresetRow(PresetList list, int row, const std::string& name) override;

    // ---- unit ID, texts, refresh
    void SetUnitId(int id);
    std::string GetLangText(const std::string& key) const override;
    std::span<std::uint8_t> GetChannelName(int channel) override;
    void ApplyMenuTexts();
    void SetLoading(int loading) { FLoading = static_cast<std::uint8_t>(loading); }
    void RefreshAllFromModel(LUnitControl* model);
    int GetDantePresent() const override { return FDantePresent; }
    void FactoryDefault();
    void SetLinkTimeout(unsigned ms);
    // Shows the message window with a text of the table, the answer to
    // what the user just did: at once, over the dialog the user acts in. A
    // message already up is read first: none is overwritten unread.
    void ShowInformation(const std::string& key);
    // The same for a message that an answer of the unit or a timer raises:
    // in its turn, never over a question the user is answering, and not at
    // all once the program quits. `then` runs once it has been read.
    void ShowInformationInTurn(const std::string& key, std::function<void()> then = {});
    // A warning that a command of the user's did not reach the unit, in its
    // turn; one still waiting when the program quits is said by the quit.
    void TellLossInTurn(const std::string& text);
    // The same at once, over the dialog the user acts in, as soon as the
    // step that raised it (a link closing) is over.
    void TellLossAtOnce(const std::string& text);
    std::vector<std::string> FLossesUntold;
    // ::OpenInTurn for the main window's own windows and messages: none of
    // them comes once the program quits, whatever else `wanted` asks.
    void OpenInTurn(std::function<void()> open, std::function<bool()> wanted = {});
    // The unit's address, first octet in the top byte: a changed address is
    // taken and sent to the unit; an unchanged one sends nothing.
    void SetUnitIp(std::uint32_t address);
    // Copies one channel's processing settings onto another of its kind
    // (inputs 0..7, outputs 18..25); see app/MainCopy.cpp.
    void CopyChannel(int src, int dst, bool refresh, CopyReach reach = CopyReach::LinkGroup) override;
    void ApplyLinks() override;

    // Taps for tests that drive the main window without a unit: when set,
    // frames and answer time-outs go here instead of to the open link.
    std::function<void(const std::vector<std::uint8_t>& frame, SendMode mode)> FLinkWrite;
    std::function<void(unsigned ms)> FLinkTimeout;
    // What a tap that stands in for a link tells in its place: the kind of
    // link it plays (answers are taken and the read goes on by the kind),
    // and the code of the request the answer being handled answers. The tap
    // counts as an open link until the main window closes its link.
    std::optional<tiro::link::LinkKind> FLinkTapKind;
    std::function<std::optional<std::uint8_t>()> FLinkTapRequest;
    // And the frames its link holds waiting behind the request on the wire.
    std::function<std::vector<std::vector<std::uint8_t>>()> FLinkTapQueue;
    // The kind of the open link, or of the link the tap plays; none off-line.
    std::optional<tiro::link::LinkKind> OpenLinkKind() const;
    // Sees every frame handed to the link (or to FLinkWrite) without taking
    // it: tests record what the editor sends while the real link runs.
    std::function<void(const std::vector<std::uint8_t>& frame, SendMode mode)> FSendWatch;
    // Commands handed to SendCommand so far.
    std::uint64_t FCommandsHandedOver = 0;

    // ==== link ownership and the network socket (app/MainLink.cpp)
    bool IsConnected() const override { return FConnected != 0; }
    // The link's life, asked by everything that would send to the unit or
    // start work on it:
    //   Off            no link;
    //   Open           a link the editor talks through (being opened,
    //                  connected or on-line);
    //   Disconnecting  closing on purpose, as the texts tell the user ("The
    //                  editor is disconnecting from the unit"): from the
    //                  moment the last command on it (the link button's
    //                  disconnect, Lock Setting's new code, a download's
    //                  restart, a refused unit's disconnect) is asked for,
    //                  while it waits its turn, is written and settled,
    //                  until the link has closed;
    //   Lost           the link gave up on the unit, or the unit was
    //                  unplugged: it closes at once.
    // While it is Disconnecting or Lost nothing more is handed to it.
    // The names of this part keep to these words: Close a link, whatever
    // the reason (CloseLink, and GoOffLine, its second
    // half); Disconnect, the close on purpose that follows the user's last
    // command (DisconnectOnceSettled, DisconnectIfSettled); Lost, the close
    // because the link failed (OnLinkLost). What the link still has of a
    // request: it awaits its answer (queued, on the wire, or reported
    // unanswered: LinkAwaitsAnswer) or, narrower, it has yet to write it
    // (queued behind the one on the wire: LinkYetToWrite).
    enum class LinkLife { Off, Open, Disconnecting, Lost };
    LinkLife Life() const;
    // For what the user starts that would talk to the unit (a menu item, a
    // top-bar button, a dialog's OK): true, and the user told why, while
    // the link is Disconnecting or Lost.
    bool RefusedWhileLinkEnds() override;
    // The same, and for a dialog opened while connected, once that link has
    // ended under it (app/MainCopy.cpp).
    bool RefusedOnceLinkEnded(bool openedConnected) override;
    // Hands the last command before the link closes to the open link, which
    // writes it at once, ahead of whatever waits, and nothing after it: the
    // disconnect request when the user quits without waiting for the unit.
    void SendFinalCommand(const LCmd& cmd);
    // What the close that follows a last command does (DisconnectOnceSettled):
    // what is told when the link goes before the command was settled, and
    // what runs once it has closed.
    using LastCommandClose = tiro::link::LinkEnd::Close;
    // Hands the last command before the link closes to the open link, which
    // writes it in its turn, behind every command handed over before it, and
    // takes nothing after it. The level polling stops first and the level
    // requests still waiting are dropped: none goes ahead of the command or
    // follows it. `close`, when given, is what the close that follows it
    // does. False when there is no link of the editor's own to wait for:
    // none is open, it takes no frame any more, or a test's tap took it.
    bool SendLastCommand(const LCmd& cmd, std::optional<LastCommandClose> close = std::nullopt);
    // True once the open link has reported that it wrote the last command
    // handed to it (or the final one). Kept once seen: the link may close
    // right after writing it, a cable pulled or a port failing. The report
    // of a link closed before counts for nothing (its token is not this
    // command's).
    bool LastCommandSent() const { return FLinkEnd.Written(); }
    // True once the open link has reported that the unit answered all that
    // was written before the last command (copies of a request resent to a
    // slow unit among it), or that those answers were overdue: the unit
    // takes the command next. A link closed sooner would meet a unit still
    // answering those, and the command, written, would go unread. Kept once
    // seen, as LastCommandSent.
    bool LastCommandSettled() const { return FLinkEnd.Settled(); }
    // True while a last command handed to the open link waits to be written
    // or settled and that link can still do it.
    bool LastCommandAwaited() const;
    // The open link can still write and settle a last command: it runs and
    // has not given up on the unit.
    bool LinkCanSettle() const;
    // True while a last command that a link of the editor's own took (or
    // refused, having given up on the unit) has not been written, or was
    // written and not settled: a link closed now may leave it unread.
    bool LastCommandUnsettled() const { return FLinkEnd.Unsettled(); }
    // The least wait of the close that follows the user's last command has
    // passed (the lock dialog's tmClose, tmDisconnect after the link button,
    // a download's restart request or a unit refused for its type): the
    // link closes as soon as that command has been written and settled,
    // now if it has (or there is no link of the editor's own to wait for).
    // A link lost first ends the close as well: the user is told that the
    // command did not reach the unit, or may not have
    // (LastCommandClose::notReachedKey, unconfirmedKey).
    void DisconnectOnceSettled();
    // True while the open link awaits the answer to a request with one of
    // these codes: waiting in its queue, or on the wire with its answer not
    // handed over, or reported unanswered.
    bool LinkAwaitsAnswer(std::span<const std::uint8_t> codes) const;
    // The same for a request whose code is none of these.
    bool LinkAwaitsAnswerOtherThan(std::span<const std::uint8_t> codes) const;
    // The same for a request that changes the unit: any but the level
    // requests, the keep-alive, the read's requests and the disconnect.
    bool LinkAwaitsAnswerToAChange() const;
    // Runs `fn` on the open link (serial, else USB, else network); false
    // with none.
    template <class Fn>
    bool WithOpenLink(Fn&& fn) const {
        if (FCommProc) fn(*FCommProc);
        else if (FUsbProc) fn(*FUsbProc);
        else if (FNetProc) fn(*FNetProc);
        else return false;
        return true;
    }
    void SetLinkRetries(int count);
    void SetKeepAliveSuspended(bool suspended);
    void OpenCommLink();
    void OpenUsbLink();
    void OpenNetLink();
    // Sends the connect on a link just opened, with the time-out and the
    // resends a connect gets on it.
    void SendConnect(tiro::link::LinkBase& link, int timeoutMs, int retries);
    // Closes the link and puts the main window off-line. The close that
    // follows the last command (DisconnectOnceSettled) ends here, however
    // the link goes: with the command written it runs what follows it, and
    // with the command lost its user is told that it did not reach the
    // unit.
    void CloseLink();
    // CloseLink's second half: the link objects go, what the operation it
    // cut leaves and the changes refused while it closed are told, and the
    // main window goes off-line.
    void GoOffLine();
    // A new link: nothing of the one before is its own, no last command
    // handed over, no close waiting for one, no change it lost.
    void ForgetLinkBefore();
    // Closes and drops every link object, serial, USB, then network, and
    // nothing else: no close to end, nothing told (the program's end).
    void DropLinkObjects();
    // Closes the USB link and empties its write port.
    void CloseUsbProc();
    void SetPortName(const std::string& name) { FPortName = name; }
    bool HasHidDevice() const { return FHidDevice != nullptr; }
    bool HasUnitIp() const { return FUnitIp != 0; }
    bool AnyLinkOpen() const { return OpenLinkKind().has_value(); }
    void ConnectTcpAddress();
    // The network link's write port; runs on the link's I/O thread.
    void NetWrite(const std::uint8_t* bytes, int length);
    void ClientSocketConnecting(TObject* Sender);
    void ClientSocketConnect(TObject* Sender);
    void ClientSocketError(TObject* Sender, int& ErrorCode);
    void ClientSocketRead(TObject* Sender);
    void OnLinkEvent(int cause);
    // After a lost link: the connect window, told the link failed, in its
    // turn (OpenInTurn).
    void OfferConnectWindow();
    // The link button, its menu item and FLinkUp as when off-line.
    void ShowOffLine();
    void tmDisconnectTimer(TObject* Sender);
    void tmLinkBrokenTimer(TObject* Sender);
    void tmComScanTimer(TObject* Sender);
    intptr_t HandleMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    // Adds a line to the trace window while it is visible; any thread.
    void Trace(const std::string& line);
    // Sets a main-window timer's interval from the timing table.
    void SetTimerMs(TTimer* timer, int tableMs);

    tiro::link::LinkTiming FTiming;
    std::shared_ptr<tiro::io::HidDevice> FHidDevice;
    std::unique_ptr<tiro::link::LUsbProc> FUsbProc;
    std::unique_ptr<tiro::link::LCommProc> FCommProc;
    std::string FPortName;
    std::unique_ptr<tiro::link::LNetProc> FNetProc;
    std::uint8_t FAwaitingConnect = 0;
    // The last command handed to a link of the editor's own since it
    // opened, what the link reported of it, the close that follows it, and
    // what the link's end leaves to tell the user.
    tiro::link::LinkEnd FLinkEnd;
    // Closes the link for the disconnect that follows the last command,
    // once its least wait has passed and the command has been written and
    // settled, or the link can no longer do it.
    void DisconnectIfSettled();
    // A change of the user's (an edit, a dialog's setting) made while the
    // link was Disconnecting or Lost is not handed over, so it did not reach
    // the unit: told once the link has closed, and by the quit before then,
    // where the model holds anything the unit was not sent (FLinkEnd keeps
    // the model as it was sent, and whether the word is still unread).
    bool RefusedChangesKept() const;
    // The link was given up while connected (no answer, a failing port,
    // the unit unplugged, the operation watch): closed, what it held of the
    // user's noted for the quit, and the connect window offered in its turn.
    void OnLinkLost();
    // A dialog that talks to the unit (Copy, Link Selection) is up, opened
    // on the link that is open (or was, until it ended).
    bool DialogLeftOnLink() const;
    std::mutex FNetFrameLock;
    std::array<std::uint8_t, 70> FNetFrame{};
    std::uint8_t FNetFrameLength = 0;
    TClientSocket* ClientSocket;
    TTimer *tmDisconnect, *tmLinkBroken, *tmComScan;

    // ==== the USB unit: finding, claiming and losing it (app/MainHid.cpp)
    // Creates the HID controller on the system's devices and binds its events.
    void BuildHid();
    // The first device check and the watch for devices coming and going.
    void StartHid();
    void HidCtlDeviceChange(TObject* Sender);
    bool HidCtlEnumerate(const tiro::io::HidDeviceInfo& device, int index);
    void HidCtlDeviceData(const std::shared_ptr<tiro::io::HidDevice>& device, std::uint8_t reportId,
                          const std::uint8_t* data, int count);
    void HidCtlDeviceDataError(const std::shared_ptr<tiro::io::HidDevice>& device, int error);
    void HidCtlDeviceUnplug(const std::shared_ptr<tiro::io::HidDevice>& device);
    // The USB link's write port; runs on the link's I/O thread.
    void HidWrite(const std::uint8_t* bytes, int length);
    // FHidDevice is the user-interface thread's; the write port keeps its own
    // reference for the I/O thread, so an unplug never frees a device that a
    // write is using.
    void SetHidDevice(std::shared_ptr<tiro::io::HidDevice> device);
    // The unit's node is there but this user may not open it: said once per
    // node in the trace and on standard error, naming the udev rule.
    void ReportHidNodeDenied(const std::string& path, const std::error_code& why);
    std::set<std::string> FHidDeniedNodes;
    std::unique_ptr<tiro::io::HidController> HidCtl;
    std::shared_ptr<tiro::link::HidWritePort> FHidPort;

    // ==== connect sequence and answer dispatcher (app/MainDispatch.cpp)
    // The step an operation is at, for the unit's acknowledges: what ends
    // each one is the table in app/MainDispatch.cpp. ssReread: a copy made
    // on the unit awaits its acknowledge, then reads back; ssLinksApplied:
    // the same for a link apply, which asks with a poll. ssClosingPoll: the
    // operation has done all it had to and awaits the answer to the poll
    // it sent last, which ends it (CompleteOperation).
    enum OperationState {
        ssIdle = 0, ssRecall = 1, ssStoreName = 2, ssFactory = 3, ssUploadSelect = 4, ssDownloadBlocks = 5,
        ssReread = 6, ssLinksApplied = 7, ssUnlock = 8, ssStoreDone = 9, ssDownloadReset = 10, ssClosingPoll = 11,
    };
    void OnDeviceAnswer(const std::vector<std::uint8_t>& frame);
    void OnAcknowledge(std::uint8_t unitId);
    // The command code of the request the answer being handled answers, as
    // the open link knows it; none without a link of the editor's own.
    std::optional<std::uint8_t> AnsweredRequestCode() const;
    // Whether the acknowledge being handled ends step `state` of the
    // operation: it answers that step's own request (app/MainDispatch.cpp
    // holds the table of what ends each step).
    bool AcknowledgesStep(int state) const;
    // Whether the answer being handled, of this code, answers a request of
    // the running operation's own otherwise than the unit answers that
    // request (a plain acknowledge for a parameter block, say): the
    // operation cannot go on. The level requests' and the keep-alive's
    // answers are no operation's.
    bool AnsweredOtherwise(std::uint8_t code) const;
    // The code of the unit's answer to the operation's own request with
    // this code, at the step the operation is at; none for a request that
    // is not the operation's, or whose answer it does not act on.
    std::optional<std::uint8_t> AnswerAwaited(std::uint8_t request) const;
    // The codes of the requests the link holds waiting in its queue, behind
    // the one on the wire (or those the tap's link holds), oldest first.
    std::vector<std::uint8_t> QueuedCodes() const;
    // Whether a request with this code (or one with none of these codes)
    // waits among them: handed over, not yet written.
    bool LinkYetToWrite(std::uint8_t code) const;
    bool LinkYetToWriteOtherThan(std::span<const std::uint8_t> codes) const;
    // The unlock dialog took the right code: the read held by the unlock
    // goes on at the preset flags.
    void UnlockAccepted();
    void OnConnectAnswer(std::uint8_t unitId, const std::vector<std::uint8_t>& payload);
    void OnVersionAnswer(std::uint8_t unitId, const std::vector<std::uint8_t>& payload);
    void OnLockStatusAnswer(std::uint8_t unitId, const std::vector<std::uint8_t>& payload);
    void OnPresetFlagsAnswer(std::uint8_t unitId, const std::vector<std::uint8_t>& payload);
    void OnPresetNoAnswer(std::uint8_t unitId, int preset);
    void OnUnitIpAnswer(std::uint8_t unitId, const std::vector<std::uint8_t>& payload);
    void OnPresetNameAnswer(std::uint8_t unitId, const std::vector<std::uint8_t>& payload);
    void OnParamBlockAnswer(std::uint8_t unitId, const std::vector<std::uint8_t>& payload);
    void FollowUpCheck();
    void tmUnlockTimer(TObject* Sender);
    void tmProcessShowTimer(TObject* Sender);
    void tmUploadTimer(TObject* Sender);
    // Closes the progress window, modal or not.
    void CloseProgress();
    // The last request of a read, a recall, a store, an upload or a preset
    // file: the poll that tells the unit the operation is over. The
    // operation holds until its answer.
    void SendClosingPoll();
    // The answer to the closing poll has come (or the link went while it
    // was the only thing awaited): the operation ends, its busy window
    // goes, the level polling and the link button come back; an upload goes
    // on to its save.
    void CompleteOperation();
    // Ends whatever chain of requests runs (read, store, recall, preset
    // file): its progress window closes, its state and follow-up are reset.
    void EndOperation();
    void UseProgramFolder();

    // ==== operations, one at a time (app/MainOperations.cpp)
    // What the main window runs on the unit: chains of requests, each with
    // its busy window. One runs at a time, and holds from the user's
    // confirming click (or the unit's answer to the connect request) to the
    // answer to its own last request:
    //   Read            from the unit's answer to the connect request: the
    //                   chain, the model being filled, the preset lists, the
    //                   unlock dialog, the busy window from the flags answer
    //                   on.
    //   FactoryDefault  the unit's reset, then the read of what it holds now.
    //   ReadBack        a copy or a link apply made on the unit, then the
    //                   read of what it holds now.
    //   Store           the chain, the current preset's number and name, the
    //                   preset lists, the busy window.
    //   Recall          the chain, the model read back, the busy window.
    //   PresetFile      a preset file sent to the unit: the model, the busy
    //                   window.
    //   Upload          the chain, the unit information and presets read, the
    //                   busy window, then the unit file's save dialog.
    //   Download        the chain and the unit itself (reset, then rewritten),
    //                   the main window (disabled), the busy window beside it.
    // The request whose answer ends each one, its busy window with it:
    //   Read, FactoryDefault, ReadBack, Recall: the poll (0x12) sent once the
    //       last parameter block (block 44, asked with 0x27) was answered.
    //   Store: the poll (0x12) sent once the unit acknowledged the store
    //       itself (0x21).
    //   PresetFile: the poll (0x12) sent at the first level answer that came
    //       once the unit had answered the file's last command.
    //   Upload: the poll (0x12) sent once the last block (block 44, asked
    //       with 0x28) of the last preset in use was answered; the upload
    //       then holds on until the unit file's save dialog is done.
    //   Download: until its link closes after the restart request (0x04)
    //       was written.
    // Nothing else ends an operation but a lost link, the watch below when
    // it stands still, and for the read a unit of the wrong type or version.
    // While one runs, whatever the user starts that would talk to the unit
    // is refused and the busy window comes forward instead, and no press or
    // key reaches the main window or a processing window. The quit
    // (Quitting) comes last and holds everything. A read of any kind may be
    // cut by the quit (it only fills the editor's model); nothing else can.
    enum class Operation { None, Read, FactoryDefault, ReadBack, Store, Recall, PresetFile, Upload, Download };
    // What runs, and the step it is at; both are set by the operations
    // themselves only (StartOperation, FinishOperation and their steps).
    Operation CurrentOperation() const { return FOperation; }
    int OperationStep() const { return FOperationState; }
    // Starts `op` when nothing runs and returns true. Otherwise what runs
    // is shown instead (ShowBusy) and false is returned: `op` is refused.
    bool StartOperation(Operation op);
    // Whether an operation the user confirmed may start: the link is up and
    // not closing; the user is told to connect first otherwise.
    bool OnLineForOperation();
    // `op` has ended; the end of another than the one running changes nothing.
    void FinishOperation(Operation op);
    // ---- the watch over the running operation
    // An operation moves on with every request of its own handed to the
    // link and every answer to one; it may also wait on a question on
    // screen (the unlock dialog, the quit dialog in front of it, a save
    // dialog). One that does neither for its bound (OperationBoundMs) stands
    // still, though the link reports no missing answer. The watch cuts it
    // then as the link's report of a missing answer would: the link
    // closes, what the operation leaves is told, the connect window comes.
    // A unit that answered a request of the operation's own otherwise than
    // asked (AnsweredOtherwise), which the link counts as answered, leaves
    // it nothing to wait for: the watch cuts it at once, and the cut says
    // so (SID_CUT_OTHER_ANSWER), not that the link was lost.
    void OperationHandsOver(std::uint8_t code);
    void OperationAnswered();
    void OperationAnsweredOtherwise();
    void NoteProgress();
    bool FAnsweredOtherwise = false;
    // No less than the link takes to report a missing answer with its
    // answer time-out as it is now, and one time-out more.
    int OperationBoundMs() const;
    // The running operation waits on a question of its own: the unlock
    // dialog of a read (up, or due), the upload's save dialog, the quit
    // question.
    bool OperationAsksUser() const;
    // The upload's save dialog is up.
    bool FAskingUnitFileName = false;
    // The unlock dialog waits for its turn behind a question.
    bool FUnlockDue = false;
    void tmOperationWatchTimer(TObject* Sender);
    TTimer* tmOperationWatch = nullptr;
    std::chrono::steady_clock::time_point FLastProgress{};
    // Requests of the operation's own handed to the link whose answers
    // have not come yet, and the answers to them that came.
    int FOwnRequestsAwaited = 0;
    int FOwnAnswers = 0;
    // The requests the link held when the operation began, handed over
    // before it (their codes, oldest first, the level requests left out),
    // and how many of them have been answered since. The link answers in
    // order: their answers come first, and none of them is the
    // operation's own. A link apply's new links (0x3B) are among them.
    std::vector<std::uint8_t> FRequestsBefore;
    std::size_t FRequestsBeforeAnswered = 0;
    // What a read-back reads back after: a channel copy or new links.
    enum class ReadBackOf { Copy, Links };
    ReadBackOf FReadBackOf = ReadBackOf::Copy;
    bool OperationRuns() const { return FOperation != Operation::None; }
    // A read of the unit's parameters runs: after connecting, after a
    // factory reset, or after a copy or link apply.
    bool Reading() const {
        return FOperation == Operation::Read || FOperation == Operation::FactoryDefault ||
               FOperation == Operation::ReadBack;
    }
    // A read that takes the answers of its chain: one held by the unlock
    // takes none until the code is accepted.
    bool ReadGoesOn() const { return Reading() && FOperationState != ssUnlock; }
    // Up and download: the unit's presets travel.
    bool Transferring() const { return FOperation == Operation::Upload || FOperation == Operation::Download; }
    // The upload has read its presets and saves them when tmUpload fires.
    bool UploadSaving() const;
    // For whatever the user starts (a menu item, a top-bar button, a
    // diagram label): true, and what runs is shown, while an operation runs.
    bool RefusedWhileBusy();
    // The quit is refused while an operation that must not be cut runs:
    // everything but a read. True, and what runs is shown, then; `why`, a
    // key of the text table, is added to the busy window's line.
    bool QuitRefused(const char* why = nullptr);
    // Brings the running operation's busy window to the front, or up when
    // it is not yet (a read before its flags answer); with `why`, its line
    // tells the operation and the reason the user was shown it.
    void ShowBusy(const char* why = nullptr);
    // What the operation that runs leaves when the link goes now, for
    // CloseLink to tell once the link has closed, in its turn, ahead of the
    // connect window; empty when that is nothing worth telling (a read, an
    // upload that has read everything), or when it is told otherwise: at
    // once over the dialog the operation was started from, where the user
    // still acts (OperationDialog), or, behind a question the user is
    // answering, as a loss the quit says should the program quit first.
    // Kept as what the link's end told (FLinkEnd.Told).
    std::string WhatTheCutLeaves();
    // Its words: why the operation was cut, when not for a lost link, and
    // what it leaves (CutLeaves, as a lost link leaves it; the up- and
    // download's own: app/MainTransfer.cpp).
    std::string CutMessage() const;
    std::string CutLeaves() const;
    // The dialog the running operation was started from, while it is up:
    // the Copy dialog for a copy read back, Link Selection for new links.
    TForm* OperationDialog() const;
    std::string UploadLeaves() const;
    std::string DownloadLeaves() const;
    // A link apply's: how many of its new links the unit confirmed.
    std::string LinksLeft() const;
    // The model as it was when a read or a recall began: a read cut half-way
    // puts it back, so that it holds what the windows show.
    std::optional<PresetImage> FModelBeforeRead;

    int FFollowUp = 0;
    int FUploadPreset = 0;
    int FDownloadSlot = 0;
    TTimer *tmUnlock, *tmProcessShow, *tmUpload;

    // ==== unit upload and download (app/MainTransfer.cpp)
    // Upload reads the unit information and every user preset in use into
    // a unit file; it returns when its progress window closes. Download
    // writes a unit file back into the unit and ends with the link closed;
    // it returns once its chain has started.
    void UploadUnit();
    void DownloadUnit();
    void UploadNextPreset(int preset);
    void OnUnitInfoAnswer(const std::vector<std::uint8_t>& payload);
    void OnPresetBlockAnswer(std::uint8_t unitId, const std::vector<std::uint8_t>& payload);
    void DownloadNextSlot();
    // The download has ended, its link closed after its restart request was
    // written: its busy window has gone with the link, and the main window
    // takes the user's hand again.
    void EndDownload();
    void OnDownloadAnswer(std::uint8_t unitId, const std::vector<std::uint8_t>& payload);
    std::optional<std::string> AskUnitFileName() override;
    // The unit file being downloaded: staged unit information and slots.
    files::UnitFileRead FDownloadFile;
    int FDownloadsDone = 0;
    // What the download knows of each slot's record: whether a block of it
    // went to the link, and which of its 44 blocks the unit's answers named
    // as written. A cut download tells of each preset from these alone.
    struct SlotWritten {
        bool handedOver = false;
        std::bitset<44> acknowledged;
    };
    std::array<SlotWritten, kPresetCount> FDownloadWritten{};
    // How many commands a preset file sent to the unit.
    int FPresetFileCommands = 0;
    TOpenDialog* odOpenUnit = nullptr;
    TSaveDialog* sdSaveUnit = nullptr;

    // ==== preset store and recall, preset files (app/MainPreset.cpp)
    // Store: user preset k (0..11) under a 14-byte name; recall: preset
    // number n (0 = F00, 1..12 = U01..U12). Both return when the progress
    // window closes, and do nothing while off-line. The store returns false
    // when it was refused, the user told why (the link closes or is lost,
    // or another operation runs), or k names no user preset.
    bool StorePreset(int k, const std::array<std::uint8_t, kPresetNameSize>& name);
    void RecallPreset(int n);
    void OpenPresetFile();
    void SavePresetFile();
    TOpenDialog* odOpenPreset = nullptr;
    TSaveDialog* sdSavePreset = nullptr;

    // ---- handlers
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    // ==== quitting (app/MainQuit.cpp)
    // The quit dialog's OK, before the main window closes: the program
    // quits (BeginQuitting), and the disconnect request goes out behind the
    // edits the unit has not taken yet. Returns once it is written, at once
    // with no link open, or when the user would rather not wait for a unit
    // that does not take them. Does nothing when the program quits already.
    void DisconnectBeforeQuit();
    // Its disconnect and wait, each way ending with what the quit says of
    // the changes that did not go out.
    void SendDisconnectAndWait();
    // From the quit dialog's OK until the program ends the main window does
    // one thing: wait for its last frame. Entered here, once: whatever
    // would still act stops. Answers of the unit and link reports change
    // nothing but the link (HandleMessage), an operation's timer does
    // nothing (OperationTimer), the quit's busy window is held
    // (TForm::ShowModalUntil), so that no answer, follow-up, timer or end of
    // an operation opens, closes or covers a window or asks the unit for
    // anything more. Edits already handed to the link still go out.
    void BeginQuitting();
    bool Quitting() const { return FQuitting; }
    // How a wait for the last frame ended.
    enum class QuitWait { Settled, LinkLost, TimedOut };
    // Holds the progress window until the last command is written and
    // settled (the unit has answered all that went before it: a program
    // that ended sooner would leave a slow unit the disconnect unread), the
    // link is gone or the quit wait has run out: its own check, and nothing
    // else, ends it.
    QuitWait WaitLastCommandSettled();
    // A timer that runs a step of an operation (the read, the unlock, an
    // upload, the level polling, the scan, the start-up connect): made here
    // and nowhere else, so that the quit stops every one of them, and its
    // handler does nothing once the program quits (a tick already due).
    TTimer* AddOperationTimer(const char* name, unsigned ms, void (TfmMain::*handler)(TObject*));
    std::vector<TTimer*> FOperationTimers;
    bool FQuitting = false;
    void tmMatrixDrawTimer(TObject* Sender);
    void tmStartConnectTimer(TObject* Sender);
    void asScreenClose(TObject* Sender);
    void rzbMenuLinkClick(TObject* Sender);
    void ExitClick(TObject* Sender);
    // The close box's question: the quit dialog, modally, once the close
    // event is over.
    void AskToQuit();

    // ---- state
    std::string FLanguage;
    int FDantePresent = 0;
    std::uint32_t FUnitIp = 0;
    std::string FUnitAddress;
    int FUnitPort = 0;
    std::uint8_t FUnitId = 0;
    std::uint8_t FExitConfirmed = 0;
    std::uint8_t FLoading = 0;
    std::uint8_t FLinkUp = 0;
    std::uint8_t FConnected = 0;
    int FCurrentPreset = 0;
    // F00, U01..U12, as the preset number label shows them.
    static std::string PresetLabel(int preset);
    int FRoutingDraws = 0;

    // ---- controls
    TMainMenu* MainMenu;
    TMenuItem *File, *Open, *Save, *N1, *Upload, *Download, *N2, *FactoryDefaultItem, *N3, *Exit;
    TMenuItem *Link, *Copy, *Lock, *WorkingStatus, *Memorize, *Forget, *U01, *SettingID, *NetworkSetup;
    TMenuItem *TestTone, *ChNameList, *SubCtrl, *LanguageSel, *ChineseSimplified, *ChineseTraditional, *English;
    TMenuItem *Help, *Rs232Code, *MemoShow, *HidData, *LockSetup, *BlockDiagram, *Connect, *Connected, *ConnectHelp;
    TMenuItem* About;
    TImage *imLeftUp, *imRightUp, *imLeftDown, *imRightDown;
    TLabel *lbPstNum, *lbPstName, *lbShowIdNumber, *lbLinkPort, *lbStatus;
    TButton *bStore, *bRecall;
    TRzBmpButton* rzbMenuLink;
    TPaintBox* pbMatrix;
    TMemo *moEnglish, *moSimplified;
    TTimer *tmMatrixDraw, *tmStartConnect;
    TAdvSmoothSplashScreen* asScreen;

    // ==== field setters and link-group reloads
    // (app/MainConversions.cpp, app/MainRefresh.cpp; the pure conversions
    // live in values/Conversions.h and are reached through MainServices)
    // Writes the gain text into `text` and returns it; the mode changes nothing.
    std::string FormatGain(int position, int mode, std::string& text) const;
    void SetCompParam(int ch, int which, int value) override;
    void SetGateParam(int ch, int which, int value) override;
    int GetLinkMask(int ch) const override;
    int GetLinkGroup(int ch) const override;
    void SetLinkMask(int ch, int mask) override;
    void ReloadLinkedPeqIn(int ch) override;
    void ReloadLinkedPeqOut(int ch) override;
    void ReloadLinkedGate(int ch) override;
    void ReloadLinkedFbq(int ch) override;
    void ReloadLinkedComp(int ch) override;
    // ==== end of field setters and link-group reloads

    // ==== signal-flow diagram, level meters, main menu and status line
    // (app/MainDiagram.cpp, app/MainMeters.cpp, app/MainMenu.cpp)
    void BuildDiagram();
    void BuildMenu();

    // -- diagram
    void DrawRouting() override;
    void pbMatrixPaint(TObject* Sender, TCanvas& Canvas);
    // What the routing lines depend on, as the last paint drew them.
    struct RoutingLook {
        std::array<std::uint32_t, 16> masks{};
        bool dante = false;
        int stretch = 0, width = 0, height = 0;
        bool operator==(const RoutingLook&) const = default;
    };
    RoutingLook CurrentRouting() const;
    std::optional<RoutingLook> FPaintedRouting;
    void ShowChannelNames();
    void SetChannelName(int channel, const std::uint8_t* name) override;
    void ShowTestSignal();
    void LayoutDante();
    void FormResize(TObject* Sender);
    void lbMatrixGainInClick(TObject* Sender);
    void lbMatrixGateInClick(TObject* Sender);
    void lbMatrixPeqClick(TObject* Sender);
    void lbMatrixAuxClick(TObject* Sender);
    void lbMatrixCompAuxClick(TObject* Sender);
    void lbMatrixEffClick(TObject* Sender);
    void lbMatrixDanteInClick(TObject* Sender);
    void lbMatrixOutGainClick(TObject* Sender);
    void lbMatrixDanteOutGainClick(TObject* Sender);
    void lbMatrixCompClick(TObject* Sender);
    void lbMatrixOutDelayClick(TObject* Sender);
    void lbMatrixDanteDelayClick(TObject* Sender);
    void lbMatrixClick(TObject* Sender);
    void lbMatrixChNameClick(TObject* Sender);
    int FDiagramStretch = 0;
    int FDiagramWiden = 0;
    TRzGroupBox* rzgFftMatrix;
    TShape* spMatrix;
    TLabel *lbMatrix, *lbInSource, *lbBottomName;
    TShape* ledInSource;

    // -- level polling and meters
    void tmInLevelDetTimer(TObject* Sender);
    // Level answers 0x42 and 0x43, from the answer dispatcher.
    void ShowInputLevels(std::uint8_t unitId, const std::uint8_t* payload, std::size_t len);
    void ShowOutputLevels(std::uint8_t unitId, const std::uint8_t* payload, std::size_t len);
    void ShowInputLevels(const std::uint8_t* payload, std::size_t len) { ShowInputLevels(FUnitId, payload, len); }
    void ShowOutputLevels(const std::uint8_t* payload, std::size_t len) { ShowOutputLevels(FUnitId, payload, len); }
    void ResetMeters();
    TTimer* tmInLevelDet;
    // Level requests sent so far: an even count asks for output levels next.
    int FLevelPollCount = 0;
    std::uint8_t FDanteCheckPending = 0;

    // -- main menu and top bar
    void OpenClick(TObject* Sender);
    void SaveClick(TObject* Sender);
    void UploadClick(TObject* Sender);
    void DownloadClick(TObject* Sender);
    void FactoryDefaultClick(TObject* Sender);
    void LinkClick(TObject* Sender);
    void CopyClick(TObject* Sender);
    void LockClick(TObject* Sender);
    void MemorizeClick(TObject* Sender);
    void NetworkSetupClick(TObject* Sender);
    void TestToneClick(TObject* Sender);
    void ChNameListClick(TObject* Sender);
    void SubCtrlClick(TObject* Sender);
    void AboutClick(TObject* Sender);
    void Rs232CodeClick(TObject* Sender);
    void bStoreClick(TObject* Sender);
    void bRecallClick(TObject* Sender);
    // ==== end of diagram, meters and menu

private:
    Operation FOperation = Operation::None;
    int FOperationState = ssIdle;
};

extern TfmMain* fmMain;
