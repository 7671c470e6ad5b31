#include "tests/app/randomuser/Truth.h"

#include "app/Globals.h"
#include "app/MainLevels.h"
#include "device/McsCommands.h"
#include "platform/ui/Dialogs.h"
#include "tests/app/randomuser/FileLayout.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace randomuser {

namespace {

using namespace std::chrono_literals;

// How long a difference must last, the editor settled, before it stands:
// longer than any value takes on its way once the link holds nothing.
constexpr auto kLasting = 2000ms;
// How long the look before the way out waits for the editor to settle.
constexpr auto kWayOutLook = 8000ms;

constexpr int kDownloadBlocks = 44;
constexpr int kDownloadBlockSize = 50;
constexpr int kDownloadBytes = 2191;  // record bytes 1..2191

MessageTexts messageTexts() {
    const auto t = [](const char* key) { return fmMain->GetLangText(key); };
    return {.cutDownload = t("SID_CUT_DOWNLOAD"), .cutDownloadEarly = t("SID_CUT_DOWNLOAD_EARLY"),
            .cutWritten = t("SID_CUT_WRITTEN"), .cutInPart = t("SID_CUT_IN_PART"), .cutNotWritten = t("SID_CUT_NOT_WRITTEN"),
            .cutNoneWritten = t("SID_CUT_NONE_WRITTEN"), .cutStore = t("SID_CUT_STORE"), .cutRecall = t("SID_CUT_RECALL"),
            .cutPresetFile = t("SID_CUT_PRESET_FILE"), .cutUpload = t("SID_CUT_UPLOAD"),
            .cutCopyUnconfirmed = t("SID_CUT_COPY_UNCONFIRMED"), .cutCopyReadBack = t("SID_CUT_COPY_READ_BACK"),
            .cutLinksUnconfirmed = t("SID_CUT_LINKS_UNCONFIRMED"), .cutLinksReadBack = t("SID_CUT_LINKS_READ_BACK"),
            .cutLinksInPart = t("SID_CUT_LINKS_IN_PART"),
            .cutFactoryEarly = t("SID_CUT_FACTORY_EARLY"), .cutFactory = t("SID_CUT_FACTORY"),
            .cutOtherAnswer = t("SID_CUT_OTHER_ANSWER"), .cutOtherFactoryEarly = t("SID_CUT_OTHER_FACTORY_EARLY"),
            .cutOtherFactory = t("SID_CUT_OTHER_FACTORY"), .cutOtherCopyUnconfirmed = t("SID_CUT_OTHER_COPY_UNCONFIRMED"),
            .cutOtherCopyReadBack = t("SID_CUT_OTHER_COPY_READ_BACK"),
            .cutOtherLinksUnconfirmed = t("SID_CUT_OTHER_LINKS_UNCONFIRMED"),
            .cutOtherLinksReadBack = t("SID_CUT_OTHER_LINKS_READ_BACK"), .cutOtherLinksInPart = t("SID_CUT_OTHER_LINKS_IN_PART"),
            .lockNotReached = t("SID_LOCK_NOT_REACHED"), .disconnectNotReached = t("SID_DISCONNECT_NOT_REACHED"),
            .quitNotReached = t("SID_QUIT_NOT_REACHED"), .lockUnconfirmed = t("SID_LOCK_UNCONFIRMED"),
            .disconnectUnconfirmed = t("SID_DISCONNECT_UNCONFIRMED"), .linkClosing = t("SID_LINK_DISCONNECTING"), .linkLost = t("SID_LINK_LOST"),
            .closingNotSent = t("SID_DISCONNECTING_NOT_SENT"), .lostNotSent = t("SID_LOST_NOT_SENT")};
}

// A text of the table, or nothing where the table has none: a key the
// table lacks must not match every message.
std::vector<std::string> present(std::initializer_list<std::string> texts) {
    std::vector<std::string> out;
    for (const std::string& t : texts)
        if (!t.empty() && t.rfind("SID_", 0) != 0) out.push_back(t);
    return out;
}

} // namespace

Truth::Truth(const UnitVariant& unit, Seam& seam, Record& record, Acting acting, std::function<std::vector<Frame>()> received)
    : FReplica(unit), FSeam(seam), FRecord(record), FActing(std::move(acting)), FReceived(std::move(received)),
      FLasting(kLasting) {
    // The unit file every download takes, as the unit must receive it:
    // the unit information, then each record in use, block by block, into
    // the preset its first byte names.
    // Read with the random user's own reader, not the editor's.
    const layout::UnitFile file = layout::ReadUnitFile(UnitFileBytes()).value();
    FDownloadNeeds.push_back({CM_MCS_FACTORY_RESET, {}});
    std::vector<std::uint8_t> info{1, 0, 18};
    info.insert(info.end(), file.info.begin() + 1, file.info.begin() + 19);
    FDownloadNeeds.push_back({mcs_code::kWriteEeprom, info});
    for (int slot = 1; slot <= kUserPresets; ++slot) {
        const auto& record = file.records[static_cast<std::size_t>(slot - 1)];
        if (record[1] != layout::kInUse) continue;
        const std::uint8_t index = static_cast<std::uint8_t>(record[0] >= 1 && record[0] <= kUserPresets ? record[0] - 1 : slot - 1);
        FFilePresets.push_back({PresetLabel(index + 1), index});
        for (int b = 0; b < kDownloadBlocks; ++b) {
            std::vector<std::uint8_t> payload{static_cast<std::uint8_t>(b), index};
            const int first = 1 + b * kDownloadBlockSize;
            const int last = std::min(first + kDownloadBlockSize, kDownloadBytes + 1);
            payload.insert(payload.end(), record.begin() + first, record.begin() + last);
            FDownloadNeeds.push_back({mcs_code::kDownload, payload});
        }
        std::vector<std::uint8_t> stream(record.begin() + 1, record.begin() + 1 + kDownloadBytes);
        stream.resize(kPresetSlotSize);
        FFileSlots[index] = stream;
    }
    FDownloadNeeds.push_back({mcs_code::kMcuReset, {}});
    FPresetFile = PresetFileFrames();
    FRecord.OnHanded = [this](const Frame& f) { Handed(f); };
    DialogSeam::SetObserver([this](const DialogSeam::Shown& shown) {
        if (shown.kind != "file") return;
        FFileDialogAt.push_back(Clock::now());
        SaveAsked(FFileDialogAt.size() - 1, shown);
    });
}

Truth::~Truth() { DialogSeam::SetObserver({}); }

// ---- settled: the moments the unit must hold what the editor holds

bool Truth::Settled(bool busyElsewhere) const {
    if (busyElsewhere || TestDriver::HandHolds() || !EditorOnLine()) return false;
    if (fmMain->CurrentOperation() != TfmMain::Operation::None) return false;
    // The link awaits no answer but the background's: every edit handed
    // over has been answered, so the unit has taken it.
    return !fmMain->LinkAwaitsAnswerOtherThan(levels::kBackgroundCodes);
}

EditorHoldings Truth::Editor() const {
    EditorHoldings e;
    const auto bytes = fmMain->FUnitControl->GetImageBytes();
    e.image.assign(bytes.begin(), bytes.end());
    for (int k = 0; k < kUserPresets; ++k) {
        const std::size_t i = static_cast<std::size_t>(k);
        e.presetUsed[i] = fmMain->FUnitControl->IsPresetUsed(k);
        e.storeList[i] = fmStorePreset->PresetName(k);
        e.recallList[i] = fmRecallPreset->PresetName(k + 1);
    }
    return e;
}

// ---- what the editor put into the unit's presets

void Truth::Handed(const Frame& f) {
    SeeLinkButton(f.at);
    // Off-line a frame goes nowhere: an edit made then is the model's only.
    const bool online = EditorOnLine();
    // What the model holds by its own rules and this command does not
    // tell the unit, until the editor reads the unit again.
    if (online) {
        const auto bytes = fmMain->FUnitControl->GetImageBytes();
        for (const Allowance& a : ModelOnly({f.code, f.payload}, {bytes.begin(), bytes.end()})) {
            // A preset file's commands set each channel from the file: the
            // model copies no edit over a group then.
            if (f.running == OpKind::PresetFile && a.why == Apart::LinkedMembers) continue;
            const bool known = std::any_of(FApart.begin(), FApart.end(), [&](const Allowance& b) {
                return b.offset == a.offset && b.size == a.size && b.bits == a.bits;
            });
            if (!known) FApart.push_back(a);
        }
    }
    // A store stores the unit's image, which is the editor's by then: the
    // model as the store goes out is what the preset must hold.
    if (f.code == CM_MCS_STORE_PRESET && !f.payload.empty()) {
        const auto bytes = fmMain->FUnitControl->GetImageBytes();
        FStores.push_back({f.payload[0], f.at, {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kPresetSlotSize)}, FApart});
    }
}

void Truth::TakeReceived(const Evidence& run) {
    FReplica.Feed(run.received);
    for (; FReceivedTaken < run.received.size(); ++FReceivedTaken) {
        const Frame& f = run.received[FReceivedTaken];
        switch (f.code) {
        case CM_MCS_FACTORY_RESET:
            // A factory default's or a download's: no user preset in use.
            for (PresetClaim& c : FClaims) c = {PresetClaim::Kind::NotInUse, {}, "the factory reset"};
            FDownloading.clear();
            break;
        case CM_MCS_STORE_PRESET: {
            if (f.payload.empty() || f.payload[0] < 1 || f.payload[0] > kUserPresets) break;
            const int k = f.payload[0];
            const StoreHanded* store = nullptr;
            for (const StoreHanded& s : FStores)
                if (s.slot == k && s.at <= f.at) store = &s;
            FClaims[static_cast<std::size_t>(k - 1)] =
                store ? PresetClaim{PresetClaim::Kind::Content, store->bytes, "the store to " + PresetLabel(k), store->apart}
                      : PresetClaim{};
            break;
        }
        case mcs_code::kDownload:
            if (f.payload.size() < 2 || f.payload[1] >= kUserPresets) break;
            // Written in part until the download ends: its message tells.
            FClaims[f.payload[1]] = {};
            FDownloading.insert(f.payload[1]);
            break;
        case mcs_code::kMcuReset:
            for (std::uint8_t index : FDownloading) {
                const auto file = FFileSlots.find(index);
                if (file != FFileSlots.end()) FClaims[index] = {PresetClaim::Kind::Content, file->second, "the download"};
            }
            FDownloading.clear();
            break;
        case CM_MCS_CONNECT: FDownloading.clear(); break;
        case CM_MCS_READ_BLOCK:
            // The editor reads the unit's parameters whole: what its model
            // held apart is the unit's again.
            if (!f.payload.empty() && f.payload[0] == 44) FApart.clear();
            break;
        default: break;
        }
    }
}

// ---- the looks

void Truth::Look(const Evidence& run, bool busyElsewhere, Checks& checks) {
    TakeReceived(run);
    JudgeWritten(checks);
    if (!Settled(busyElsewhere)) return;
    ++FSettledLooks;
    const auto stood = FLasting.Look(Clock::now(), Differences(FReplica.Holdings(), Editor(), FClaims, FApart));
    if (const auto v = UnitDiffers(stood, "with the editor settled")) checks.Note(*v);
}

bool Truth::BeforeTheWayOut(const Evidence& run, bool asking, bool settling, Checks& checks) {
    if (FWayOutFrom == Clock::time_point{}) FWayOutFrom = Clock::now();
    Look(run, asking || settling, checks);
    if (!EditorOnLine() || Clock::now() - FWayOutFrom > kWayOutLook) return false;
    // A difference seen stands or goes first.
    if (FLasting.Pending()) return true;
    // Waited for only while it settles by itself: a question up, or an
    // operation under way, is the way out's to deal with.
    if (asking || fmMain->CurrentOperation() != TfmMain::Operation::None) return false;
    return !Settled(asking || settling);
}

void Truth::Watch() {
    SeeLinkButton();
    if (!FClickActing) SeeLinkEnd();
    NoticeFiles();
    // A message that says changes were kept in the editor only, against
    // what the editor then held that the unit did not.
    const auto& messages = FRecord.Messages();
    for (; FMessagesSeen < messages.size(); ++FMessagesSeen) {
        const Message& m = messages[FMessagesSeen];
        bool kept = false;
        for (const std::string* t : {&FTexts.closingNotSent, &FTexts.lostNotSent, &FTexts.quitNotReached})
            kept = kept || (!t->empty() && FindTelling(*t, m.text));
        if (!kept) continue;
        FReplica.Feed(FReceived());
        FEditorHeldMore.push_back({m.at, Editor().image != FReplica.Image()});
    }
}

std::vector<Intent> Truth::Confirmed(const Evidence& run, bool undone) const {
    const LinkSeen links(run, FUser);
    std::vector<Intent> meant;
    for (const Confirmation& c : FConfirmed) {
        const Intent& i = c.intent;
        if (c.quit) {
            // The quit says goodbye on a link that still takes frames, unless
            // a last command is on its way: it waits for that one. A read
            // may be cut; nothing else runs then.
            const auto holds = links.Holds(i.at, i.step);
            if (links.Quitting(i.at) || !links.OnLine(i.at) || links.GivenUp(i.at) || (holds && !ReadsTheUnit(*holds))) continue;
        } else if (!links.Meant(i.at, i.step) || (c.fileAsked && !links.Meant(*c.fileAsked, i.step))) {
            continue;
        }
        meant.push_back(i);
    }
    // A step that changed the model, meant for the unit, and handed nothing
    // over for it: the change stayed in the editor.
    // One the user undid before the link ended left nothing to tell.
    for (const Kept& k : FKept)
        if ((undone || !k.undone) && links.Meant(k.at, k.step))
            meant.push_back({.kind = Intent::Kind::Edit, .step = k.step, .at = k.at,
                             .what = "the edit kept in the editor", .keptInTheModel = true});
    return meant;
}

std::vector<Intent> Truth::Intents(const Evidence& run) const {
    std::vector<Intent> all = Confirmed(run);
    // Edits are what went to a link that was up.
    const LinkSeen links(run, FUser);
    Evidence online = run;
    for (Frame& h : online.handed)
        if (!links.Up(h.at)) h.step = -1;
    // A step that confirmed a command hands over that command's frames
    // (a link selection's masks): they are the command's, not edits.
    for (const Intent& edit : EditsOfSteps(online))
        if (!FCommandSteps.contains(edit.step)) all.push_back(edit);
    return all;
}

// ---- the files the program wrote

void Truth::SaveAsked(std::size_t dialog, const DialogSeam::Shown& shown) {
    if (shown.caption != "Save") return;
    std::string path = FSeam.PathOfFileDialog(dialog);
    if (path.empty()) return;
    Written w;
    w.unitFile = shown.text.find(".unt") != std::string::npos;
    if (!w.unitFile && shown.text.find(".prs") == std::string::npos) return;
    // The name given, with the extension of its kind unless it ends so.
    const std::string ext = w.unitFile ? ".unt" : ".prs";
    if (path.size() < ext.size() || path.compare(path.size() - ext.size(), ext.size(), ext) != 0) path += ext;
    w.path = path;
    w.messagesBefore = FSeam.Shown().size();
    if (w.unitFile) {
        FReplica.Feed(FReceived());
        const UnitHoldings unit = FReplica.Holdings();
        const auto info = FReplica.UnitInfo();
        std::copy(info.begin(), info.end(), w.unit.info.begin());
        for (int p = 1; p <= layout::kRecords; ++p) {
            const UnitPreset& preset = unit.presets[static_cast<std::size_t>(p - 1)];
            w.unit.records[static_cast<std::size_t>(p - 1)] =
                layout::RecordOf(p, preset.inUse ? std::optional<std::vector<std::uint8_t>>(preset.slot) : std::nullopt);
        }
    } else {
        const auto bytes = fmMain->FUnitControl->GetImageBytes();
        w.image.assign(bytes.begin(), bytes.end());
    }
    FWritten.push_back(std::move(w));
}

void Truth::JudgeWritten(Checks& checks) {
    for (Written& w : FWritten) {
        if (std::exchange(w.judged, true)) continue;
        const std::string what = w.unitFile ? "the upload's unit file" : "the saved preset file";
        const std::string name = std::filesystem::path(w.path).filename().string();
        std::ifstream in(w.path, std::ios::binary);
        if (!in) {
            // Not written: the program must have said so.
            const auto& shown = FSeam.Shown();
            const bool told = std::any_of(shown.begin() + static_cast<std::ptrdiff_t>(std::min(w.messagesBefore, shown.size())),
                                          shown.end(), [](const DialogSeam::Shown& s) {
                                              return s.kind == "message" && s.text.find("could not be saved") != std::string::npos;
                                          });
            if (!told)
                checks.Note({rule::kFileDiffers, what + " was not written to " + name + ", and the user was not told",
                             what + " not written"});
            continue;
        }
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const auto differs = w.unitFile ? layout::UnitFileDiffers(w.unit, bytes) : layout::PresetFileDiffers(w.image, bytes);
        w.held = !differs;
        if (differs)
            checks.Note({rule::kFileDiffers,
                         what + " " + name + " differs from " + (w.unitFile ? "the unit it was read from" : "the editor's model") +
                             ": " + *differs,
                         what});
    }
}

void Truth::AtTheEnd(const Evidence& run, Checks& checks) {
    NoticeFiles();
    JudgeWritten(checks);
    TakeReceived(run);
    for (const Violation& v : NotReached(Intents(run), run, FTellings)) checks.Note(v);
    // A number shown as typed must have gone to a link that took frames.
    const LinkSeen links(run, FUser);
    for (const Typed& t : FTyped)
        if (links.Meant(t.began, t.entry.step) && links.OnLine(t.taken) && !links.GivenUp(t.taken))
            if (const auto v = ShownNotSent(t.entry, run)) checks.Note(*v);
    MessageContext context{.intents = Confirmed(run, true), .download = FFilePresets, .editorHeldMore = FEditorHeldMore};
    for (const Violation& v : UntrueMessages(run, FTexts, context)) checks.Note(v);
}

Tally Truth::Counted(const Evidence& run) const {
    Tally t = Count(Intents(run), run, FTellings);
    for (const Written& w : FWritten) {
        t.files += w.judged;
        t.filesHeld += w.held;
    }
    return t;
}

std::string Truth::Summary() const {
    return "the unit was held to the editor at " + std::to_string(FSettledLooks) + " settled looks; " +
           std::to_string(FApart.size()) + " fields held apart at the end";
}

void Truth::Start() {
    FTexts = messageTexts();
    const auto t = [](const char* key) { return fmMain->GetLangText(key); };
    using K = Intent::Kind;
    // The cut of an operation whose unit answered otherwise than asked,
    // and a link lost under the quit question, tell that what the link
    // held may not have reached the unit, as a link lost does.
    FTellings.any = present({t("SID_LINK_DISCONNECTING"), t("SID_LINK_LOST"), t("SID_DISCONNECTING_NOT_SENT"), t("SID_LOST_NOT_SENT"),
                             t("SID_INFO_CON_FIRST"), t("SID_QUIT_NOT_REACHED"), t("SID_QUIT_LINK_LOST"),
                             t("SID_CUT_OTHER_ANSWER")});
    // An edit handed to a link that was then lost: the program tells the
    // user of the loss by the connect window coming back, and counts the
    // edits it held as seen then (LinkEnd::LostSeen).
    FTellings.of[K::Edit] = {fmNetwork->Name() + ": "};
    FTellings.of[K::Store] = present({FTexts.cutStore});
    FTellings.of[K::Recall] = present({FTexts.cutRecall});
    FTellings.of[K::FactoryDefault] =
        present({FTexts.cutFactoryEarly, FTexts.cutFactory, FTexts.cutOtherFactoryEarly, FTexts.cutOtherFactory});
    FTellings.of[K::Lock] = present({FTexts.lockNotReached, FTexts.lockUnconfirmed});
    FTellings.of[K::LinkSelection] =
        present({FTexts.cutLinksUnconfirmed, FTexts.cutLinksReadBack, FTexts.cutLinksInPart, FTexts.cutOtherLinksUnconfirmed,
                 FTexts.cutOtherLinksReadBack, FTexts.cutOtherLinksInPart});
    FTellings.of[K::Copy] =
        present({FTexts.cutCopyUnconfirmed, FTexts.cutCopyReadBack, FTexts.cutOtherCopyUnconfirmed, FTexts.cutOtherCopyReadBack});
    FTellings.of[K::PresetFile] = present({FTexts.cutPresetFile});
    FTellings.of[K::Download] = present({FTexts.cutDownloadEarly, FTexts.cutDownload});
    FTellings.of[K::Disconnect] = present({FTexts.disconnectNotReached, FTexts.disconnectUnconfirmed});
    WatchButtons();
}

} // namespace randomuser
