#include "tests/app/randomuser/Untrue.h"

#include "device/McsCommands.h"
#include "link/LinkTiming.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

namespace randomuser {

namespace {

// Blocks 0..43 of a preset go to the unit in a download.
constexpr int kDownloadBlocks = 44;
constexpr std::uint8_t kLastPresetBlock = 44;

// The unit confirmed a request: it answered it with an answer the editor
// takes. One it answered with a frame of another code confirms nothing.
bool confirms(const Frame& f) { return f.answered.has_value() && !f.otherAnswer; }

// The frames a message speaks of: from an operation's first frame to the
// next connect (the new link's) or the message.
struct Span {
    std::size_t from = 0, to = 0;  // [from, to) of the received frames
};

Span spanOf(const Operation& op, const Evidence& run, Clock::time_point until) {
    Span s{op.first, op.first};
    while (s.to < run.received.size() && run.received[s.to].at <= until &&
           (s.to == op.first || run.received[s.to].code != CM_MCS_CONNECT))
        ++s.to;
    return s;
}

// The last operation of the kind that began before `at`.
const Operation* lastOp(const Parse& parse, const Evidence& run, OpKind kind, Clock::time_point at) {
    const Operation* found = nullptr;
    for (const Operation& op : parse.ops)
        if (op.kind == kind && run.received[op.first].at <= at) found = &op;
    return found;
}

// The last frame of the code handed over before `at`.
const Frame* lastHanded(const Evidence& run, std::uint8_t code, Clock::time_point at) {
    const Frame* found = nullptr;
    for (const Frame& h : run.handed)
        if (h.code == code && h.at <= at) found = &h;
    return found;
}

// The first frame of the code the unit received at or after `from`.
const Frame* firstReceived(const Evidence& run, std::uint8_t code, Clock::time_point from) {
    for (const Frame& f : run.received)
        if (f.code == code && f.at >= from) return &f;
    return nullptr;
}

// The shortest answer time-out of a network link once the unit has
// answered its connect. A unit that answers every request sooner has given
// the link no cause to be lost: a link closed meanwhile was closed by the
// editor.
constexpr auto kLeastAnswerWait = std::chrono::milliseconds(tiro::link::LinkTiming{}.otherTypeCheckedTimeoutMs);

bool answeredInTime(const Frame& f) { return f.answered && !f.otherAnswer && *f.answered - f.at < kLeastAnswerWait; }

// Whether the unit was failing the link opened at `from` at the moment `at`:
// it had dropped it, or answered a request with a frame of another code
// (which leaves what asked standing still until it is cut), or left one
// unanswered for an answer time-out and had not answered a request in time
// since (the link's retry of it, say), which set the link going again. A
// unit once late that answered in time afterwards gave no cause for a loss
// later on.
bool failingAt(const Evidence& run, Clock::time_point from, Clock::time_point at) {
    if (std::any_of(run.drops.begin(), run.drops.end(), [&](Clock::time_point d) { return d >= from && d <= at; }))
        return true;
    const auto recovered = [&](std::size_t i) {
        for (std::size_t j = i + 1; j < run.received.size() && run.received[j].at <= at; ++j)
            if (answeredInTime(run.received[j]) && *run.received[j].answered <= at) return true;
        return false;
    };
    for (std::size_t i = 0; i < run.received.size() && run.received[i].at <= at; ++i) {
        const Frame& f = run.received[i];
        if (f.at < from) continue;
        if (f.otherAnswer) {
            if (*f.answered <= at) return true;
            continue;
        }
        const Clock::time_point failed = f.at + kLeastAnswerWait;
        if (failed > at || (f.answered && *f.answered <= at)) continue;
        if (!recovered(i)) return true;
    }
    return false;
}

// When the link opened at `from` went, as the unit saw it, or `until`.
Clock::time_point linkEnd(const Evidence& run, Clock::time_point from, Clock::time_point until) {
    Clock::time_point end = until;
    for (const auto* ends : {&run.closures, &run.hangUps, &run.drops})
        for (Clock::time_point e : *ends)
            if (e >= from && e < end) end = e;
    return end;
}

std::vector<std::string> labels(const std::string& list) {
    std::vector<std::string> out;
    std::istringstream in(list);
    for (std::string item; std::getline(in, item, ',');) {
        const std::size_t b = item.find_first_not_of(' '), e = item.find_last_not_of(' ');
        if (b != std::string::npos) out.push_back(item.substr(b, e - b + 1));
    }
    return out;
}

class Judge {
public:
    Judge(const Evidence& run, const MessageTexts& texts, const MessageContext& context)
        : FRun(run), FTexts(texts), FContext(context), FParse(ParseOperations(run.received, run.AsRead())) {}

    std::vector<Violation> Run() {
        for (std::size_t i = 0; i < FRun.messages.size(); ++i)
            if (!Repeated(i)) Message_(FRun.messages[i]);
        return std::move(FOut);
    }

private:
    void Untrue(const Message& m, const std::string& says, const std::string& truth, const std::string& detail) {
        FOut.push_back({rule::kUntrueMessage, "the message \"" + says + "\" is not true: " + truth, detail});
        (void)m;
    }

    // Calls `judge` with the places' values when the message holds `text`.
    template <class Fn>
    void On(const Message& m, const std::string& text, Fn judge) {
        if (text.empty()) return;
        if (const auto values = FindTelling(text, m.text)) judge(*values);
    }

    void Message_(const Message& m) {
        Download(m);
        On(m, FTexts.cutStore, [&](const auto& v) { CutPreset(m, v, Intent::Kind::Store, "store"); });
        On(m, FTexts.cutRecall, [&](const auto& v) { CutPreset(m, v, Intent::Kind::Recall, "recall"); });
        On(m, FTexts.cutPresetFile, [&](const auto& v) { PresetFile(m, v); });
        On(m, FTexts.cutUpload, [&](const auto& v) { Upload(m, v); });
        Confirmation(m, FTexts.cutCopyUnconfirmed, FTexts.cutCopyReadBack, CopyAnswered(m.at), "the copy (0x2A)");
        Confirmation(m, FTexts.cutOtherCopyUnconfirmed, FTexts.cutOtherCopyReadBack, CopyAnswered(m.at), "the copy (0x2A)");
        Links(m, FTexts.cutLinksUnconfirmed, FTexts.cutLinksReadBack, FTexts.cutLinksInPart);
        Links(m, FTexts.cutOtherLinksUnconfirmed, FTexts.cutOtherLinksReadBack, FTexts.cutOtherLinksInPart);
        Confirmation(m, FTexts.cutFactoryEarly, FTexts.cutFactory, FactoryResetAnswered(m.at),
                     "the factory reset (0x23)");
        Confirmation(m, FTexts.cutOtherFactoryEarly, FTexts.cutOtherFactory, FactoryResetAnswered(m.at),
                     "the factory reset (0x23)");
        for (const std::string* t : {&FTexts.cutOtherAnswer, &FTexts.cutOtherFactoryEarly, &FTexts.cutOtherFactory,
                                     &FTexts.cutOtherCopyUnconfirmed, &FTexts.cutOtherCopyReadBack, &FTexts.cutOtherLinksUnconfirmed,
                                     &FTexts.cutOtherLinksReadBack, &FTexts.cutOtherLinksInPart})
            On(m, *t, [&](const auto&) { AnsweredOtherwise(m, *t); });
        NotReachedText(m, FTexts.lockNotReached, mcs_code::kSetLock, "the lock code (0x2F)");
        NotReachedText(m, FTexts.disconnectNotReached, CM_MCS_DISCONNECT, "the disconnect (0x11)");
        On(m, FTexts.quitNotReached, [&](const auto&) { QuitNotReached(m); });
        On(m, FTexts.linkClosing, [&](const auto&) { LinkClosing(m); });
        for (const std::string* t : {&FTexts.closingNotSent, &FTexts.lostNotSent})
            On(m, *t, [&](const auto&) { KeptInTheEditor(m, *t); });
        // Each of these says the link was lost.
        for (const std::string* t : {&FTexts.linkLost, &FTexts.lostNotSent, &FTexts.lockNotReached, &FTexts.disconnectNotReached,
                                     &FTexts.lockUnconfirmed, &FTexts.disconnectUnconfirmed})
            On(m, *t, [&](const auto&) { LinkLost(m, *t); });
    }

    // Whether the message repeats one told before it with nothing reaching
    // the unit in between: a press refused once the link has ended tells
    // again what the link's end told, of what ran then, not of the
    // operation the refused press was for. It was judged when first told.
    bool Repeated(std::size_t i) const {
        const Message& m = FRun.messages[i];
        for (std::size_t j = 0; j < i; ++j) {
            const Message& before = FRun.messages[j];
            if (before.text != m.text) continue;
            const bool between = std::any_of(FRun.received.begin(), FRun.received.end(),
                                              [&](const Frame& f) { return f.at > before.at && f.at <= m.at; });
            if (!between) return true;
        }
        return false;
    }

    // The operation a message at `at` speaks of: the last of the kind the
    // unit received the first frame of, not before the user last chose
    // one (an earlier one's frames are not this one's). None when the
    // chosen one's first frame never reached the unit.
    const Operation* Chosen(OpKind kind, Intent::Kind chosen, Clock::time_point at) const {
        const Operation* op = lastOp(FParse, FRun, kind, at);
        return op && FRun.received[op->first].at >= LastChosen(chosen, at) ? op : nullptr;
    }
    // When the user last chose a command of the kind before `at`.
    Clock::time_point LastChosen(Intent::Kind chosen, Clock::time_point at) const {
        Clock::time_point since{};
        for (const Intent& i : FContext.intents)
            if (i.kind == chosen && i.at <= at) since = i.at;
        return since;
    }

    // ---- a cut download, preset by preset

    struct Written {
        std::set<int> received, answered;
    };

    void Download(const Message& m) {
        const bool early = !FTexts.cutDownloadEarly.empty() && FindTelling(FTexts.cutDownloadEarly, m.text);
        const bool cut = !FTexts.cutDownload.empty() && FindTelling(FTexts.cutDownload, m.text);
        if (!early && !cut) return;
        const Operation* op = Chosen(OpKind::Download, Intent::Kind::Download, m.at);
        // A link lost before the reset left: the early cut says no more
        // than that.
        if (!op) return early ? void() : Untrue(m, m.text, "no download reached the unit", "a download cut");
        const Span span = spanOf(*op, FRun, m.at);
        const Frame& reset = FRun.received[op->first];
        std::map<std::uint8_t, Written> written;
        bool restarted = false;
        for (std::size_t i = span.from; i < span.to; ++i) {
            const Frame& f = FRun.received[i];
            if (f.code == mcs_code::kMcuReset) restarted = true;
            if (f.code != mcs_code::kDownload || f.payload.size() < 2) continue;
            written[f.payload[1]].received.insert(f.payload[0]);
            if (confirms(f)) written[f.payload[1]].answered.insert(f.payload[0]);
        }
        if (early) {
            // An answer that went out only once the link it came on had
            // ended (the editor had hung up on a unit that answered too
            // late), or after the message, confirmed nothing to the editor.
            if (confirms(reset) && *reset.answered <= linkEnd(FRun, reset.at, m.at))
                Untrue(m, FTexts.cutDownloadEarly, "the unit had answered the download's reset", "an early download cut");
            if (!written.empty()) Untrue(m, FTexts.cutDownloadEarly, "a block of a preset had reached the unit", "an early download cut");
            return;
        }
        if (!confirms(reset)) Untrue(m, FTexts.cutDownload, "the unit had not answered the download's reset", "a download cut");
        if (restarted) Untrue(m, FTexts.cutDownload, "the restart (0x04) had reached the unit", "a download cut");
        const auto indexOf = [&](const std::string& label) -> std::optional<std::uint8_t> {
            for (const auto& p : FContext.download)
                if (p.label == label) return p.index;
            return std::nullopt;
        };
        const auto whole = [&](std::uint8_t index) { return static_cast<int>(written[index].answered.size()) == kDownloadBlocks; };
        On(m, FTexts.cutWritten, [&](const auto& v) {
            for (const std::string& label : labels(v[0])) {
                const auto index = indexOf(label);
                if (!index || !whole(*index))
                    Untrue(m, "Presets written whole: " + v[0],
                           "the unit answered " + std::to_string(index ? written[*index].answered.size() : 0) + " of the " +
                               std::to_string(kDownloadBlocks) + " blocks of " + label,
                           "a preset written whole");
            }
        });
        On(m, FTexts.cutNotWritten, [&](const auto& v) {
            for (const std::string& label : labels(v[0])) {
                const auto index = indexOf(label);
                if (index && !written[*index].received.empty())
                    Untrue(m, "Presets not written: " + v[0],
                           "the unit received " + std::to_string(written[*index].received.size()) + " blocks of " + label,
                           "a preset not written");
            }
        });
        if (!FTexts.cutNoneWritten.empty() && FindTelling(FTexts.cutNoneWritten, m.text))
            for (const auto& p : FContext.download)
                if (whole(p.index))
                    Untrue(m, FTexts.cutNoneWritten, "the unit answered every block of " + p.label, "no preset written whole");
    }

    // ---- the preset a cut store or recall names: the one the user chose

    void CutPreset(const Message& m, const std::vector<std::string>& values, Intent::Kind kind, const char* word) {
        const Intent* chosen = nullptr;
        for (const Intent& i : FContext.intents)
            if (i.kind == kind && i.at <= m.at) chosen = &i;
        if (!chosen || values.empty() || values[0] == PresetLabel(chosen->preset)) return;
        Untrue(m, m.text.substr(0, 60), std::string("the user chose ") + PresetLabel(chosen->preset) + " for the " + word,
               std::string("the ") + word + "'s preset");
    }

    // ---- how many of a preset file's settings the unit confirmed

    void PresetFile(const Message& m, const std::vector<std::string>& values) {
        if (values.size() < 2) return;
        // A link lost before the file's first frame left gives the unit
        // none of it: confirmed 0.
        const Operation* op = Chosen(OpKind::PresetFile, Intent::Kind::PresetFile, m.at);
        // Each of the file's frames once, as the parser took them: a frame
        // sent again counts once, answered if either time was.
        const Span span = op ? spanOf(*op, FRun, m.at) : Span{};
        const auto& file = FRun.presetFile;
        // Once the unit has answered one otherwise, the editor cuts the
        // file as that answer comes: a command the link wrote meanwhile may
        // be answered after the cut, and left out of the count.
        std::size_t at = 0;
        int answered = 0, afterOther = 0;
        bool counted = false, other = false;
        const auto take = [&] {
            ++answered;
            afterOther += other;
        };
        for (std::size_t i = span.from; i < span.to && at <= file.size(); ++i) {
            const Frame& f = FRun.received[i];
            if (at > 0 && Request{f.code, f.payload} == file[at - 1]) {
                if (confirms(f) && !counted) take(), counted = true;
                other = other || f.otherAnswer;
                continue;
            }
            if (at < file.size() && Request{f.code, f.payload} == file[at]) {
                ++at;
                counted = confirms(f);
                if (counted) take();
                other = other || f.otherAnswer;
            }
        }
        const int said = std::atoi(values[0].c_str()), of = std::atoi(values[1].c_str());
        if (said > answered || said < answered - afterOther)
            Untrue(m, m.text, "the unit answered " + std::to_string(answered) + " of the file's commands before the cut",
                   "the preset file's count");
        if (of != static_cast<int>(file.size()))
            Untrue(m, m.text, "the file has " + std::to_string(file.size()) + " commands", "the preset file's count");
    }

    // ---- how many presets a cut upload read

    void Upload(const Message& m, const std::vector<std::string>& values) {
        if (values.empty()) return;
        const Operation* op = lastOp(FParse, FRun, OpKind::Upload, m.at);
        if (!op) return;
        const Span span = spanOf(*op, FRun, m.at);
        int read = 0;
        for (std::size_t i = span.from; i < span.to; ++i) {
            const Frame& f = FRun.received[i];
            read += f.code == CM_MCS_READ_PRESET_BLOCK && !f.payload.empty() && f.payload[0] == kLastPresetBlock && confirms(f);
        }
        if (std::atoi(values[0].c_str()) > read)
            Untrue(m, m.text, "the unit answered the last block of " + std::to_string(read) + " presets", "the upload's count");
    }

    // ---- whether the unit confirmed what a cut operation began with

    void Confirmation(const Message& m, const std::string& unconfirmed, const std::string& confirmed,
                      std::optional<bool> answered, const std::string& what) {
        const bool saysNot = !unconfirmed.empty() && FindTelling(unconfirmed, m.text);
        const bool saysSo = !confirmed.empty() && FindTelling(confirmed, m.text);
        if (!saysNot && !saysSo) return;
        const bool was = answered.value_or(false);
        if (saysNot && was) Untrue(m, unconfirmed, "the unit had answered " + what, what + " unconfirmed");
        if (saysSo && !was) Untrue(m, confirmed, "the unit had not answered " + what, what + " confirmed");
    }

    std::optional<bool> CopyAnswered(Clock::time_point at) const {
        const Clock::time_point since = LastChosen(Intent::Kind::Copy, at);
        const Frame* copy = nullptr;
        for (const Frame& f : FRun.received)
            if (f.code == CM_MCS_COPY_CHANNEL && f.at <= at && f.at >= since) copy = &f;
        if (!copy) return std::nullopt;
        return confirms(*copy);
    }

    // A cut link apply: whether the unit took the new links is what it
    // answered of their link masks (0x3B), those of the last link selection
    // the user confirmed; none said, none known.
    struct Masks {
        std::size_t all = 0, answered = 0;
    };
    std::optional<Masks> LinkMasks(Clock::time_point at) const {
        const Intent* chosen = nullptr;
        for (const Intent& i : FContext.intents)
            if (i.kind == Intent::Kind::LinkSelection && i.at <= at) chosen = &i;
        if (!chosen) return std::nullopt;
        Masks masks;
        for (const Request& need : chosen->needs) {
            if (need.code != mcs_code::kLink) continue;
            ++masks.all;
            masks.answered += std::any_of(FRun.received.begin(), FRun.received.end(), [&](const Frame& f) {
                return f.at >= chosen->at && f.at <= at && Request{f.code, f.payload} == need && confirms(f);
            });
        }
        if (masks.all == 0) return std::nullopt;
        return masks;
    }

    void Links(const Message& m, const std::string& unconfirmed, const std::string& readBack, const std::string& inPart) {
        const std::optional<Masks> masks = LinkMasks(m.at);
        const std::optional<bool> all = masks ? std::optional<bool>(masks->answered == masks->all) : std::nullopt;
        Confirmation(m, unconfirmed, readBack, all, "every new link (0x3B)");
        On(m, inPart, [&](const auto& v) {
            if (!masks || v.size() < 2) return;
            const std::string truth = "the unit answered " + std::to_string(masks->answered) + " of the " +
                                      std::to_string(masks->all) + " new links (0x3B)";
            if (std::atoi(v[0].c_str()) != static_cast<int>(masks->answered) || std::atoi(v[1].c_str()) != static_cast<int>(masks->all))
                Untrue(m, m.text, truth, "the new links' count");
        });
    }

    std::optional<bool> FactoryResetAnswered(Clock::time_point at) const {
        const Operation* op = Chosen(OpKind::FactoryDefault, Intent::Kind::FactoryDefault, at);
        if (!op) return std::nullopt;
        return confirms(FRun.received[op->first]);
    }

    // ---- that a last command did not reach the unit

    void NotReachedText(const Message& m, const std::string& text, std::uint8_t code, const std::string& what) {
        On(m, text, [&](const auto&) {
            const Frame* handed = lastHanded(FRun, code, m.at);
            if (!handed) return;
            if (const Frame* arrived = firstReceived(FRun, code, handed->at); arrived && arrived->at <= m.at)
                Untrue(m, text, what + " had reached the unit", what + " not reached");
        });
    }

    // "The last changes may not have reached the unit": one at least, handed
    // over, was not answered by the unit.
    void QuitNotReached(const Message& m) {
        static constexpr std::uint8_t kChangesNothing[] = {
            CM_MCS_READ_IN_LEVEL, CM_MCS_READ_OUT_LEVEL,     CM_MCS_POLL,           CM_MCS_CONNECT,
            CM_MCS_READ_VERSION,  CM_MCS_READ_LOCK,          CM_MCS_READ_PRESET_FLAGS, CM_MCS_READ_PRESET_NO,
            CM_MCS_READ_IP,       CM_MCS_READ_PRESET_NAME,   CM_MCS_READ_BLOCK,     CM_MCS_DISCONNECT};
        for (const Frame& h : FRun.handed) {
            if (h.at > m.at) break;
            if (std::find(std::begin(kChangesNothing), std::end(kChangesNothing), h.code) != std::end(kChangesNothing)) continue;
            const bool taken = std::any_of(FRun.received.begin(), FRun.received.end(),
                                           [&](const Frame& f) { return f.at >= h.at && f.Same(h) && f.answered; });
            if (!taken) return;
        }
        if (KeptBefore(m.at) || HeldMore(m.at)) return;
        Untrue(m, FTexts.quitNotReached, "the unit received and answered every change handed over", "the quit's changes");
    }

    // An edit was kept in the editor while the link ended, before `at`.
    bool KeptBefore(Clock::time_point at) const {
        return std::any_of(FContext.intents.begin(), FContext.intents.end(),
                           [&](const Intent& i) { return i.keptInTheModel && i.at <= at; });
    }
    // The editor held what the unit did not as the message at `at` came.
    bool HeldMore(Clock::time_point at) const {
        for (const auto& [seen, more] : FContext.editorHeldMore)
            if (seen >= at) return more;
        return false;
    }

    // "The editor is disconnecting": a last command went to the link since
    // it was opened.
    void LinkClosing(const Message& m) {
        const Frame* last = nullptr;
        for (const Frame& h : FRun.handed) {
            if (h.at > m.at) break;
            if (h.code == CM_MCS_CONNECT) last = nullptr;
            else if (h.code == CM_MCS_DISCONNECT || h.code == mcs_code::kSetLock || h.code == mcs_code::kMcuReset) last = &h;
        }
        if (!last) Untrue(m, FTexts.linkClosing, "no last command had gone to the link since it opened", "disconnecting");
    }

    // "The link ... was lost": the unit was failing the link (failingAt)
    // as it went, or as the message came while it still stood. A link the
    // editor closed while the unit still answered in time was not lost,
    // whatever the editor then left unsent; nor was one whose unit, late
    // once, had since answered in time again.
    void LinkLost(const Message& m, const std::string& text) {
        const Frame* connect = lastHanded(FRun, CM_MCS_CONNECT, m.at);
        const Clock::time_point from = connect ? connect->at : Clock::time_point{};
        if (!failingAt(FRun, from, linkEnd(FRun, from, m.at)))
            Untrue(m, text, "the unit was not failing the link as it went: it had answered in time, and not dropped it",
                   "the link lost");
    }

    // "The unit answered otherwise than asked": on the link the message
    // speaks of, the unit answered a request with a frame of another code
    // before the message came.
    void AnsweredOtherwise(const Message& m, const std::string& text) {
        const Frame* connect = lastHanded(FRun, CM_MCS_CONNECT, m.at);
        const Clock::time_point from = connect ? connect->at : Clock::time_point{};
        const bool was = std::any_of(FRun.received.begin(), FRun.received.end(), [&](const Frame& f) {
            return f.at >= from && f.otherAnswer && f.answered && *f.answered <= m.at;
        });
        if (!was) Untrue(m, text, "the unit had answered every request of the link with its own code", "answered otherwise");
    }

    void KeptInTheEditor(const Message& m, const std::string& text) {
        if (KeptBefore(m.at) || HeldMore(m.at)) return;
        Untrue(m, text, "no change was kept in the editor, and it held nothing the unit did not", "changes kept in the editor");
    }

    const Evidence& FRun;
    const MessageTexts& FTexts;
    const MessageContext& FContext;
    const Parse FParse;
    std::vector<Violation> FOut;
};

} // namespace

std::string PresetLabel(int preset) {
    char text[8];
    std::snprintf(text, sizeof text, preset == 0 ? "F%02d" : "U%02d", preset);
    return text;
}

std::vector<Violation> UntrueMessages(const Evidence& run, const MessageTexts& texts, const MessageContext& context) {
    return Judge(run, texts, context).Run();
}

} // namespace randomuser
