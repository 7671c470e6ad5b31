// The main window's answer handling as a link drives it: answers of any
// code, unit ID and payload, each handed over the way the link hands it
// (on the user-interface thread, naming the request it answers, the next
// request written only after it was handled), at every step of every
// operation, between operations started as the menus start them and
// brought on by a simulated unit's answers, the main window's timers
// running out and the link going and coming back. The operation and its
// step are only ever set by the program. A modal window an answer or a
// timer opens does not stop the run: the records go on from inside its
// loop, as answers and timers do in the editor.
//
// Input: tests/fuzz/DispatcherInput.h.
// Rules, after every record: the operation state is one the main window
// defines, the follow-up, preset and slot cursors and the unit ID are in
// their ranges; every frame handed to the link is well formed (start and
// end bytes, LEN, check byte) and carries the current unit ID (a block read
// goes on with the ID of the answer it continues), which is a unit's ID.
// After the input: with the link closed, nothing runs on (no operation,
// transfer, modal window or disabled main window), and a clean connect and
// read of a simulated unit over the same kind of link takes the unit's
// parameters whole and ends on-line with level polling.
//
// Runs the real windows (QT_QPA_PLATFORM=offscreen) and, through the unit
// address answer, the TCP client: run it isolated (tools/isolate.sh).

#include "tests/fuzz/DispatcherInput.h"
#include "tests/fuzz/FuzzCheck.h"

#include "app/Globals.h"
#include "device/Lcmd.h"
#include "device/McsCommands.h"
#include "device/PresetFiles.h"
#include "link/FrameAssembler.h"
#include "link/LinkMessages.h"
#include "platform/ui/Dialogs.h"
#include "tests/sim/SimHidBackend.h"
#include "tests/sim/SimUnit.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <unistd.h>

namespace {

using namespace fuzz::dispatcher;
using tiro::link::LinkKind;

// Table milliseconds become this many times longer: no main-window timer
// runs out by itself during a run; timer records run them out instead.
constexpr double kSlowTime = 1e4;
// A clean read of a unit is some 65 requests; far more means it loops.
constexpr int kReadRequestLimit = 400;

TfmMain& Main() { return *fmMain; }

std::uint8_t CodeOf(const Bytes& frame) { return frame[5]; }

// The link the main window talks to: it checks each frame handed to it,
// keeps one request on the wire and queues the rest behind it, and hands
// answers over as the link's thread does.
class StandInLink {
public:
    void Open(LinkKind kind)
    {
        FQueue.clear();
        FBusy = false;
        FWire.reset();
        Main().FLinkWrite = [this](const Bytes& frame, SendMode) { Written(frame); };
        Main().FLinkTimeout = [](unsigned ms) { FUZZ_CHECK(ms >= 100 && ms <= 10000); };
        Main().FLinkTapRequest = [this] { return FNamed; };
        Main().FLinkTapQueue = [this] { return std::vector<Bytes>(FQueue.begin(), FQueue.end()); };
        Main().FLinkTapKind = kind;
        // What opening a link does before the first request.
        Main().FConnected = 0;
        Main().tmDisconnect->SetEnabled(false);
        Main().ForgetLinkBefore();
        Main().FAwaitingConnect = 1;
        Main().SendCommand(CM_MCS_CMD(Main().FUnitId, CM_MCS_CONNECT), SendMode::Forced);
    }

    // The main window closed it (CloseLink and the failed attempts).
    bool IsOpen() const { return Main().FLinkTapKind.has_value(); }
    bool Busy() const { return FBusy; }
    // The main window handles an answer now: no other can be handed over.
    bool Answering() const { return FAnswering; }
    const Bytes& OnWire() const { return FOnWire; }

    // The link's thread is blocked while the main window handles an answer
    // (a message box shown from the handler holds it): no second answer can
    // come meanwhile, and the next request goes out once the handler is done.
    // The answer names the request on the wire, none (the link reported that
    // request missing), or, against the link's word, some other request.
    enum class Naming { Wire, None, Given };
    void Deliver(Bytes frame, Naming naming = Naming::Wire, std::uint8_t given = 0)
    {
        if (!IsOpen() || FAnswering) return;
        if (naming == Naming::None) FWire.reset();
        FNamed = naming == Naming::Given ? std::optional<std::uint8_t>(given) : FWire;
        FAnswering = true;
        FAnswerUnitId = frame.size() > 2 ? frame[2] : 0;
        Main().HandleMessage(tiro::link::WM_LINK_FRAME, reinterpret_cast<std::uintptr_t>(&frame), 0);
        FAnswering = false;
        FNamed.reset();
        if (!IsOpen()) return;
        if (FQueue.empty()) {
            FBusy = false;
            return;
        }
        PutOnWire(FQueue.front());
        FQueue.pop_front();
    }

    // The link reports that the request on the wire was never answered.
    void ReportMissing()
    {
        if (!IsOpen() || FAnswering) return;
        FWire.reset();
        Main().HandleMessage(tiro::link::WM_LINK_EVENT, tiro::link::kCauseNoAnswer, 0);
    }

private:
    void Written(const Bytes& f)
    {
        FUZZ_CHECK(f.size() >= frame::kMinSize && f.size() <= frame::kMaxSize);
        FUZZ_CHECK(f[0] == frame::kStart0 && f[1] == frame::kStart1 && f[2] == 0);
        FUZZ_CHECK(frame::SizeFromLen(f[4]) == f.size());
        FUZZ_CHECK(f[f.size() - 3] == frame::kEnd0 && f[f.size() - 2] == frame::kEnd1);
        FUZZ_CHECK(frame::ChecksumMatches(f));
        const std::uint8_t id = f[3];
        FUZZ_CHECK(id >= 1 && id <= 250);
        FUZZ_CHECK(id == Main().FUnitId || (FAnswering && CodeOf(f) == CM_MCS_READ_BLOCK && id == FAnswerUnitId));
        if (!IsOpen()) return;
        if (!FBusy) {
            FBusy = true;
            PutOnWire(f);
        } else {
            FQueue.push_back(f);
        }
    }

    void PutOnWire(const Bytes& f)
    {
        FOnWire = f;
        FWire = CodeOf(f);
    }

    std::deque<Bytes> FQueue;
    Bytes FOnWire;
    bool FBusy = false;
    // The code of the request last written; an answer names it until the
    // link reports it missing.
    std::optional<std::uint8_t> FWire;
    std::optional<std::uint8_t> FNamed;
    bool FAnswering = false;
    std::uint8_t FAnswerUnitId = 0;
};

StandInLink gLink;
fuzz::Input* gInput = nullptr;
Header gHeader;
// The unit that answers the requests of the operations the run starts,
// and how many of them it still answers.
std::unique_ptr<tiro::sim::SimUnit> gUnit;
int gUnitAnswers = 0;
// The operation the header starts, once the records run (-1: none).
int gHeaderStart = -1;
bool gPumping = false;
std::filesystem::path gCallerFolder;

LinkKind KindOf(Link link)
{
    switch (link) {
    case Link::Usb: return LinkKind::Usb;
    case Link::Net: return LinkKind::Net;
    default: return LinkKind::Comm;
    }
}

TTimer* TimerOf(int which)
{
    switch (which) {
    case kUnlock: return Main().tmUnlock;
    case kProgressShow: return Main().tmProcessShow;
    case kUpload: return Main().tmUpload;
    case kOtherUnit: return Main().tmComScan;
    case kDisconnect: return Main().tmDisconnect;
    default: return Main().tmInLevelDet;
    }
}

// A timer that runs: what its handler does when its time is up.
void RunOut(int which)
{
    TTimer* timer = TimerOf(which);
    if (!timer->Enabled()) return;
    switch (which) {
    case kUnlock: Main().tmUnlockTimer(timer); break;
    case kProgressShow: Main().tmProcessShowTimer(timer); break;
    case kUpload: Main().tmUploadTimer(timer); break;
    case kOtherUnit: Main().tmComScanTimer(timer); break;
    case kDisconnect: Main().tmDisconnectTimer(timer); break;
    default: Main().tmInLevelDetTimer(timer); break;
    }
}

std::vector<TForm*> Forms()
{
    std::vector<TForm*> out;
    for (const auto& c : Application->Components())
        if (auto* f = dynamic_cast<TForm*>(c.get())) out.push_back(f);
    return out;
}

bool AnyModal()
{
    for (TForm* f : Forms())
        if (f->Modal()) return true;
    return false;
}

void EndModals()
{
    for (TForm* f : Forms())
        if (f->Modal()) f->SetModalResult(mrCancel);
}

const std::filesystem::path& Scratch(const char* name)
{
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("tiro-fuzz-dispatcher-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    static std::filesystem::path path;
    path = dir / name;
    return path;
}

std::string WriteScratch(const char* name, const Bytes& bytes)
{
    const std::filesystem::path& path = Scratch(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
}

// A unit file with the given slots in use; the first slot in use names its
// preset by `firstNumber`.
Bytes UnitFile(std::uint16_t inUse, std::uint8_t firstNumber)
{
    std::array<std::uint8_t, kPresetCount> used{};
    std::array<PresetCell, kPresetCount> cells{};
    bool first = true;
    for (std::size_t k = 0; k < kPresetCount; ++k) {
        used[k] = (inUse >> k) & 1;
        cells[k].Number = std::uint8_t(k + 1);
        for (std::size_t i = 0; i < kPresetSlotSize; ++i) cells[k].Slot[i] = std::uint8_t(k * 31 + i);
        cells[k].Slot[0] = files::kPresetInUse;
        if (used[k] && first) {
            cells[k].Number = firstNumber;
            first = false;
        }
    }
    const std::array<std::uint8_t, kUnitInfoSize> info{'T', 'I', 'R', 'O', '4', '7'};
    return files::BuildUnitFile(info, used, cells);
}

// No dialog waits for anyone: one with no answer given cancels.
void ResetDialogs()
{
    DialogSeam::Reset();
    DialogSeam::SetHeadless(true);
}

void CheckState()
{
    const TfmMain& m = Main();
    FUZZ_CHECK(std::find(std::begin(kOperationStates), std::end(kOperationStates), m.OperationStep()) !=
               std::end(kOperationStates));
    FUZZ_CHECK(m.FFollowUp == 0 || m.FFollowUp == 12);
    FUZZ_CHECK(m.FCurrentPreset >= 0 && m.FCurrentPreset <= int(kPresetCount));
    FUZZ_CHECK(m.FUploadPreset >= 0 && m.FUploadPreset <= int(kPresetCount) + 1);
    FUZZ_CHECK(m.FDownloadSlot >= 0 && m.FDownloadSlot <= int(kPresetCount) + 1);
    FUZZ_CHECK(m.FUnitId >= 1 && m.FUnitId <= 250);
    for (std::uint8_t f : m.FUnitControl->PresetUsedFlags()) FUZZ_CHECK(f <= 1);
}

void Step(fuzz::Input& in);

// The unit's answer frames to one request, as the link assembles them.
std::vector<Bytes> AnswersOf(tiro::sim::SimUnit& unit, const Bytes& request)
{
    tiro::link::FrameAssembler assembler;
    std::vector<Bytes> frames;
    for (const auto& chunk : unit.HandleFrame(request).chunks)
        for (std::uint8_t b : chunk.bytes)
            if (assembler.Push(b)) frames.push_back(assembler.Frame());
    return frames;
}

// Runs in whatever event loop turns: inside a modal window's loop it goes on
// with the input, and once the input is used up it ends the modal windows.
void Tick()
{
    if (!gPumping) return;
    Application->Post(Tick);
    if (!AnyModal()) return;
    if (!gInput->Empty()) Step(*gInput);
    else EndModals();
}

void Answer(fuzz::Input& in)
{
    const std::uint8_t how = in.Byte();
    const int naming = how & 3;
    const std::uint8_t given = naming == kNamesGiven ? in.Byte() : 0;
    const std::uint8_t unitId = (how & kGivenUnitId) ? in.Byte() : Main().FUnitId;
    const std::uint8_t code = in.Byte();
    const auto payload = in.Bytes(std::min<std::size_t>(in.Byte(), frame::kMaxPayload));
    Bytes f = frame::BuildAnswer(unitId, code, payload);
    if (how & kBrokenEnd) f[f.size() - 3] ^= 0x5A;
    if (how & kBrokenCheck) f.back() ^= 0xFF;
    using Naming = StandInLink::Naming;
    gLink.Deliver(std::move(f), naming == kNamesNone ? Naming::None : naming == kNamesGiven ? Naming::Given : Naming::Wire,
                  given);
}

// Starts operation `which` as its menu or dialog does, its arguments taken
// one byte at a time from `arg`.
void Start(int which, const std::function<std::uint8_t()>& arg)
{
    TfmMain& m = Main();
    switch (which % kStarts) {
    case kStore: {
        const int k = arg() % 14 - 1;
        std::array<std::uint8_t, kPresetNameSize> name{};
        for (auto& b : name) b = arg();
        m.StorePreset(k, name);
        break;
    }
    case kRecall: m.RecallPreset(arg() % 15 - 1); break;
    case kUploadUnit: m.UploadUnit(); break;
    case kDownloadUnit: {
        const std::uint16_t inUse = std::uint16_t(arg() | arg() << 8);
        const std::uint8_t number = arg();
        DialogSeam::SetNextFileName(WriteScratch("unit.unt", UnitFile(inUse, number)));
        m.DownloadUnit();
        ResetDialogs();
        break;
    }
    case kOpenPreset: {
        Bytes file = files::PresetFileBytes(m.FUnitControl->BuildPresetFile());
        const int patches = arg() % 16;
        for (int p = 0; p < patches; ++p) {
            const std::size_t at = std::size_t(arg() | arg() << 8) % file.size();
            file[at] = arg();
        }
        DialogSeam::SetNextFileName(WriteScratch("preset.prs", file));
        m.OpenPresetFile();
        ResetDialogs();
        break;
    }
    case kFactory: m.FactoryDefault(); break;
    case kCopy: {
        const int src = arg() % channel::kCount, dst = arg() % channel::kCount;
        m.CopyChannel(src, dst, arg() & 1);
        break;
    }
    default: m.ApplyLinks(); break;
    }
}

void StartOperation(fuzz::Input& in)
{
    const int which = in.Byte();
    Start(which, [&] { return in.Byte(); });
}

// Arguments drawn from a seed: for the operations a run starts without
// spelling them out.
std::function<std::uint8_t()> ArgsFrom(std::uint32_t seed)
{
    auto rng = std::make_shared<std::mt19937>(seed);
    return [rng] { return std::uint8_t((*rng)()); };
}

// The simulated unit answers the request on the wire, one after the other,
// as long as it still has answers to give in this run.
void UnitAnswers()
{
    while (gUnitAnswers > 0 && gUnit && gLink.IsOpen() && gLink.Busy() && !gLink.Answering()) {
        --gUnitAnswers;
        std::vector<Bytes> answers = AnswersOf(*gUnit, gLink.OnWire());
        if (answers.empty()) break;
        for (Bytes& a : answers) gLink.Deliver(std::move(a));
    }
}

void LinkEvent(fuzz::Input& in)
{
    switch (in.Byte() % kLinkEvents) {
    case kLost: gLink.ReportMissing(); break;
    case kReopened:
        if (!gLink.IsOpen()) gLink.Open(KindOf(gHeader.link));
        break;
    default: {
        // The user closes the message or the code dialog on top; the
        // progress window has no close box.
        for (TForm* f : {static_cast<TForm*>(fmInformation), static_cast<TForm*>(fmLockPassWord),
                         static_cast<TForm*>(fmNetwork)})
            if (f->Modal()) {
                f->Close();
                break;
            }
        break;
    }
    }
}

// An operation started as the menus start it, which the simulated unit then
// answers for as many requests as the record gives: the steps deep inside
// an operation are reached through the program, never set.
void StartAnswered(fuzz::Input& in)
{
    const std::uint8_t which = in.Byte();
    const std::uint8_t answers = in.Byte();
    gUnitAnswers += answers;
    if (!AnyModal()) Start(which, ArgsFrom(std::uint32_t(which) << 8 | answers));
}

void Step(fuzz::Input& in)
{
    UnitAnswers();
    // The header's operation, once nothing modal stands in its way.
    if (gHeaderStart >= 0 && !AnyModal()) {
        const int which = std::exchange(gHeaderStart, -1);
        Start(which, ArgsFrom(gHeader.seed | std::uint32_t(gHeader.currentPreset) << 8));
        CheckState();
        return;
    }
    const int kind = in.Byte() % kRecordKinds;
    if (kind < kTimer) Answer(in);
    else if (kind == kTimer) RunOut(in.Byte() % kTimers);
    // The menus and buttons that start an operation are out of reach while
    // a modal window is up.
    else if (kind == kStart) {
        if (!AnyModal()) StartOperation(in);
    }
    else if (kind == kLinkEvent) LinkEvent(in);
    else StartAnswered(in);
    CheckState();
}

tiro::sim::Image UnitImage(std::uint8_t seed)
{
    tiro::sim::Image image;
    std::mt19937 rng(seed);
    for (auto& b : image) b = std::uint8_t(rng());
    return image;
}

// Off-line with nothing running, the model at its defaults; the scene of
// the header set up on top, through the program: the link opened, the unit
// answering the connect (and, on-line, the whole read), and an operation
// started as the menus start it, which the unit answers for a number of
// requests.
void SetScene(const Header& h)
{
    TfmMain& m = Main();
    m.CloseLink();
    // An upload that read every preset saves them first (its dialog is
    // cancelled): nothing else is left running by a closed link.
    if (m.UploadSaving()) m.tmUploadTimer(m.tmUpload);
    ResetDialogs();
    fmNetwork->SetLinkResult(false);
    for (int t = 0; t < kTimers; ++t) TimerOf(t)->SetEnabled(false);
    for (TTimer* t : {fmNetwork->tmConnect, fmNetwork->tmWatchDog, fmNetwork->tmRunNetConnect,
                      fmNetwork->tmRunComConnect, fmNetwork->tmLinkBroken, m.tmLinkBroken})
        t->SetEnabled(false);
    FUZZ_CHECK(!m.OperationRuns());
    m.FDownloadFile = {};
    m.FDownloadsDone = 0;
    m.FLinkUp = 0;
    m.FLevelPollCount = 0;
    m.FDanteCheckPending = 0;
    m.SetEnabled(true);
    m.ClientSocket->SetActive(false);
    m.FUnitIp = (192u << 24) | (168u << 16) | (1u << 8) | 101u;
    m.FUnitAddress = product::kDefaultUnitAddress;
    m.SetUnitId(h.unitId);
    m.SetLoading(1);
    m.FUnitControl->LoadDefaults();
    m.SetLoading(0);
    for (std::size_t k = 0; k < kPresetCount; ++k) m.FUnitControl->PresetUsedFlags()[k] = (h.presetFlags >> k) & 1;

    gUnit = std::make_unique<tiro::sim::SimUnit>(tiro::sim::SimUnitConfig{.unitId = h.unitId});
    for (int k = 1; k <= int(kPresetCount); ++k)
        if ((h.presetFlags >> (k - 1)) & 1) gUnit->StoreImageAsPreset(k, UnitImage(h.seed));
    gUnit->SetCurrentPreset(h.currentPreset);
    gUnitAnswers = 0;
    gHeaderStart = -1;
    gLink.Open(KindOf(h.link));
    if (h.phase == Phase::Identify) {
        for (Bytes& a : AnswersOf(*gUnit, gLink.OnWire())) gLink.Deliver(std::move(a));
    } else if (h.phase == Phase::Online) {
        // As the read of a unit leaves it: on-line, idle, level polling.
        gUnitAnswers = kReadRequestLimit;
        UnitAnswers();
        gUnitAnswers = 0;
        gHeaderStart = h.state % (kStarts + 1) - 1;
    }
    gUnitAnswers = h.transfer;
}

Header ReadHeader(fuzz::Input& in)
{
    Header h;
    h.link = Link(in.Byte() % kLinkKinds);
    h.phase = Phase(in.Byte() % kPhases);
    h.state = in.Byte();
    h.transfer = in.Byte();
    const std::uint8_t b = in.Byte();
    h.followUp = b & 1;
    h.currentPreset = std::uint8_t((b >> 1) % (kPresetCount + 1));
    h.presetFlags = std::uint16_t(in.Byte() | in.Byte() << 8);
    h.downloadSlot = in.Byte();
    h.unitId = std::uint8_t(1 + in.Byte() % 250);
    h.seed = in.Byte();
    return h;
}

// The link is lost and the user, after a pause, connects again: whatever
// the input left, the editor reads the unit whole.
void CleanReadAfter()
{
    TfmMain& m = Main();
    m.CloseLink();
    // The pause: every timer still running runs out.
    for (int t = 0; t < kTimers; ++t) RunOut(t);
    FUZZ_CHECK(!AnyModal());
    FUZZ_CHECK(m.OperationStep() == TfmMain::ssIdle);
    FUZZ_CHECK(!m.OperationRuns());
    FUZZ_CHECK(m.FConnected == 0 && m.FFollowUp == 0);
    FUZZ_CHECK(m.Enabled());
    FUZZ_CHECK(!fmProcess->Visible());

    tiro::sim::SimUnit unit({.unitId = m.FUnitId});
    const tiro::sim::Image image = UnitImage(gHeader.seed);
    unit.SetCurrentImage(image);
    unit.StoreImageAsPreset(1 + gHeader.seed % kPresetCount, image);
    unit.SetCurrentPreset(std::uint8_t(gHeader.seed % (kPresetCount + 1)));
    gLink.Open(KindOf(gHeader.link));
    int requests = 0;
    while (gLink.IsOpen() && gLink.Busy() && requests++ < kReadRequestLimit) {
        std::vector<Bytes> answers = AnswersOf(unit, gLink.OnWire());
        FUZZ_CHECK(!answers.empty());
        for (Bytes& a : answers) gLink.Deliver(std::move(a));
    }
    FUZZ_CHECK(requests < kReadRequestLimit);
    FUZZ_CHECK(gLink.IsOpen() && m.FConnected && m.FLinkUp);
    FUZZ_CHECK(m.OperationStep() == TfmMain::ssIdle && !m.OperationRuns());
    FUZZ_CHECK(m.tmInLevelDet->Enabled());
    const auto model = m.FUnitControl->GetImageBytes();
    FUZZ_CHECK(std::equal(image.begin() + 2, image.end(), model.begin() + 2));
    for (int k = 1; k <= int(kPresetCount); ++k)
        FUZZ_CHECK(m.FUnitControl->PresetUsedFlags()[std::size_t(k - 1)] == (unit.PresetInUse(k) ? 1 : 0));
    FUZZ_CHECK(m.FCurrentPreset == unit.CurrentPreset());
    // The progress window that the read's timer would show: the read has
    // ended, so nothing opens.
    RunOut(kProgressShow);
    FUZZ_CHECK(!AnyModal() && !fmProcess->Visible());
    m.CloseLink();
}

void Initialise()
{
    gCallerFolder = std::filesystem::current_path();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "tiro-fuzz-dispatcher";
    static char* argv[] = {name, nullptr};
    // Lives as long as the process: the windows outlive every run.
    auto* app = new TApplication;
    app->Initialize(argc, argv);
    app->SetTitle(product::kApplicationTitle);
    DialogSeam::SetHeadless(true);
    // No answer, timer or link event may show a window modally a second
    // time, or over a held one.
    SetModalRefusalHandler([](const std::string& what) {
        std::fprintf(stderr, "refused: %s\n", what.c_str());
        FUZZ_CHECK(!"a window operation was refused");
    });
    CreateAllForms(*app);
    static tiro::sim::SimHidBus noDevices;
    fmMain->HidCtl->SetBackend(noDevices.Backend());
    fmMain->FTiming = tiro::link::LinkTiming::Scaled(kSlowTime);
    for (int t = 0; t < kTimers; ++t) TimerOf(t)->SetInterval(1u << 30);
    fmMain->tmMatrixDraw->SetEnabled(false);
}

} // namespace

// The windows are made once, before the first input (libFuzzer calls this
// first; the replay of kept inputs does not, and the first input makes them).
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static const bool ready = (Initialise(), true);
    return ready ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    LLVMFuzzerInitialize(nullptr, nullptr);
    fuzz::Input in(data, size);
    gHeader = ReadHeader(in);
    SetScene(gHeader);
    CheckState();

    gInput = &in;
    gPumping = true;
    Application->Post(Tick);
    while (!in.Empty()) Step(in);
    EndModals();
    // A window that waits its turn (a message an answer raised) comes now;
    // the input is used up, so Tick ends it as soon as it is up.
    do Application->ProcessMessages();
    while (TurnsWaiting() > 0 || AnyModal());
    // Nothing of the input's link goes on unpumped: a cut the program makes
    // at once (a unit that answered otherwise) fires in real time, and its
    // connect window would wait where nothing ends it. Its windows and
    // those of the close come now, and go.
    Main().CloseLink();
    do Application->ProcessMessages();
    while (TurnsWaiting() > 0 || AnyModal());
    gPumping = false;
    Application->ProcessMessages();
    gInput = nullptr;

    CleanReadAfter();
    // The main window makes its program's folder the current one (after a
    // block, a file dialog); the fuzzer's paths are the caller's.
    std::error_code ec;
    std::filesystem::current_path(gCallerFolder, ec);
    return 0;
}
