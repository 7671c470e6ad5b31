/*
 * Plays the unit's side of the protocol, turning request frames into plans of timed chunks for a
 * transport to write. SimSession::Feed cuts incoming bytes into frames and passes them to
 * HandleFrame, which picks the failure rules in force, records the request, has Respond apply it
 * to the state, and then spoils, splits, delays or withholds the answer. The transport reports the
 * sending time back through NoteAnswered, matched by serial number. One mutex guards the state,
 * the rules and the request log, so tests can change and inspect them while a transport's thread
 * handles frames.
 */
#include "tests/sim/SimUnit.h"

#include <algorithm>
#include <utility>

namespace tiro::sim {

const char* FailureName(Failure f)
{
    // There is no default case, so a compiler that warns about unhandled enumerators points out a
    // kind added without a name.
    switch (f) {
    case Failure::Silence: return "Silence";
    case Failure::Delay: return "Delay";
    case Failure::Duplicate: return "Duplicate";
    case Failure::WrongUnitId: return "WrongUnitId";
    case Failure::WrongIdentity: return "WrongIdentity";
    case Failure::ShortLockAnswer: return "ShortLockAnswer";
    case Failure::PasswordRefused: return "PasswordRefused";
    case Failure::NameIndexAbove11: return "NameIndexAbove11";
    case Failure::NoDante: return "NoDante";
    case Failure::GarbageBefore: return "GarbageBefore";
    case Failure::SplitWrites: return "SplitWrites";
    case Failure::TwoFramesInOneWrite: return "TwoFramesInOneWrite";
    case Failure::WrongCheckByte: return "WrongCheckByte";
    case Failure::WrongEndBytes: return "WrongEndBytes";
    case Failure::Disconnect: return "Disconnect";
    case Failure::LostOnTheWay: return "LostOnTheWay";
    case Failure::Fast: return "Fast";
    case Failure::AnswerAs: return "AnswerAs";
    }
    return "?";
}

// Copies of the rules that apply to one frame. Find returns the first of its kind in the order
// added, so a second one has no effect on that frame, though its `times` is used up as well. The
// pointer is valid while the vector stays unchanged.
struct SimUnit::Active {
    std::vector<FailureRule> rules;
    const FailureRule* Find(Failure kind) const
    {
        for (const auto& r : rules)
            if (r.kind == kind)
                return &r;
        return nullptr;
    }
};

namespace {

bool Among(const std::vector<uint8_t>& codes, uint8_t code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Whether request `index` of `code` is at or past the rule's start; counts
// it where the rule counts among codes of its own.
bool Reached(FailureRule& rule, uint64_t index, uint8_t code)
{
    // Counts from the first frame received: with afterFrames 3, frames 0, 1 and 2 pass and the
    // rule holds from index 3.
    if (rule.among.empty())
        return index >= rule.afterFrames;
    // Opens for good. The frame that opens the rule is itself counted below if its code is also
    // listed in `among`.
    if (!rule.opened)
        rule.opened = rule.openedBy.empty() || Among(rule.openedBy, code);
    if (rule.opened && Among(rule.among, code))
        ++rule.counted;
    // The present frame has been counted already, hence the strict comparison: with afterFrames 2
    // the third listed frame is the first to reach the rule. From then on frames of other codes
    // reach it too, unless the rule names a code.
    return rule.counted > rule.afterFrames;
}

std::vector<Bytes> SplitIntoPieces(const Bytes& bytes, const FailureRule& rule)
{
    std::vector<size_t> sizes;
    // A tail shorter than the frame takes precedence over listed pieces. With neither, the frame
    // is halved: 9 bytes become 4 and 5.
    if (rule.tail > 0 && rule.tail < bytes.size()) {
        sizes = {bytes.size() - rule.tail, rule.tail};
    } else if (!rule.pieces.empty()) {
        size_t used = 0;
        for (size_t s : rule.pieces) {
            // Stops at a size that is zero or would use up the frame, so the remainder is never
            // empty: pieces 3, 4 and 9 on 12 bytes give 3, 4 and 5.
            if (s == 0 || used + s >= bytes.size())
                break;
            sizes.push_back(s);
            used += s;
        }
        sizes.push_back(bytes.size() - used);
    } else {
        sizes = {bytes.size() / 2, bytes.size() - bytes.size() / 2};
    }
    std::vector<Bytes> out;
    size_t at = 0;
    for (size_t s : sizes) {
        out.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                         bytes.begin() + static_cast<std::ptrdiff_t>(at + s));
        at += s;
    }
    return out;
}

} // namespace

// factory_ is copied from image_, so image_ has to be declared before it in the class, as members
// are initialised in that order.
SimUnit::SimUnit(SimUnitConfig config)
    : config_(std::move(config)), image_(FactoryDefaultImage()), factory_(image_)
{
    // The slots hold factory content but a first byte of 0, which makes them count as not in use;
    // SlotFromImage alone would mark them stored.
    for (auto& slot : presets_) {
        slot = SlotFromImage(factory_);
        slot[0] = 0;
    }
}

PresetSlot SimUnit::SlotFromImage(const Image& image) const
{
    PresetSlot slot{};
    std::copy_n(image.begin(), kPresetSlotSize, slot.begin());
    slot[0] = 0xFF;  // the unit marks a stored preset in its first header byte
    return slot;
}

AnswerPlan SimUnit::HandleFrame(std::span<const uint8_t> frame, Transport via)
{
    const auto parsed = ParseFrame(frame);
    AnswerPlan plan;
    RecordedRequest rec;
    std::function<void(const RecordedRequest&)> observer;
    {
        std::lock_guard lock(mutex_);
        // Counted before the parse result is looked at, so frames that do not parse also use up an
        // index. Serials in the log can therefore have gaps, and afterFrames includes such frames.
        const uint64_t index = framesReceived_++;
        if (!parsed)
            return plan;  // not a frame at all: nothing to answer
        rec.at = std::chrono::steady_clock::now();
        rec.serial = index;
        plan.request = index;
        rec.via = via;
        rec.unitId = parsed->byte3;
        rec.code = parsed->code;
        rec.payload = parsed->payload;
        rec.frame.assign(frame.begin(), frame.end());
        rec.checkOk = parsed->checkOk;
        rec.endOk = parsed->endOk;

        Active active;
        // Taken by reference, as Reached and the countdown must change the stored rule and not a
        // copy.
        for (auto& r : rules_) {
            // Reached comes before the code test, so a rule can count frames of other codes than
            // the one it applies to. A used-up rule stops counting altogether.
            if (r.times == 0 || !Reached(r, index, parsed->code) || (r.code && *r.code != parsed->code))
                continue;
            active.rules.push_back(r);
            if (r.times > 0)
                --r.times;
        }
        // Leaves before the request is recorded or applied: to the log and the state it never
        // arrived, though the frame count includes it.
        if (active.Find(Failure::LostOnTheWay)) {
            plan.disconnect = true;
            return plan;
        }
        // Recorded in the same locked section in which Respond changes the state, so a test let
        // through by WaitForRequests also finds the effect of the request.
        requests_.push_back(rec);

        Answer answer = Respond(*parsed, active);
        // Replaced after Respond has run, so the request still takes effect and just its answer is
        // another, with an empty payload.
        if (const auto* r = active.Find(Failure::AnswerAs)) {
            const auto listed = r->answerCodes.find(parsed->code);
            answer = Answer{listed != r->answerCodes.end() ? listed->second : r->answerCode, {}};
        }
        uint8_t answerId = config_.unitId;  // after Respond: 0xBB answers with the new ID
        // Without an ID in the rule the next one is used: 1 gives 2, and 250 wraps round to 1, so
        // it differs from the unit's own.
        if (const auto* r = active.Find(Failure::WrongUnitId))
            answerId = r->unitId != 0 ? r->unitId : static_cast<uint8_t>(config_.unitId % 250 + 1);
        Bytes f = BuildAnswerFrame(answerId, answer.code, answer.payload);
        const size_t n = f.size();
        // The check byte is worked out again over the changed bytes, so the end byte is the one
        // thing wrong with the frame.
        if (active.Find(Failure::WrongEndBytes)) {
            f[n - 2] = 0x04;
            f[n - 1] = FrameCheck(std::span<const uint8_t>(f).first(n - 1));
        }
        // Comes after the end bytes, whose step would otherwise put the check right again. A
        // complement differs from the right value whatever that is.
        if (active.Find(Failure::WrongCheckByte))
            f[n - 1] = static_cast<uint8_t>(~f[n - 1]);

        // Noise goes into this copy; `f` stays free of it for the second frame and the duplicate
        // below.
        Bytes first = f;
        if (const auto* r = active.Find(Failure::GarbageBefore)) {
            static constexpr uint8_t kNoise[] = {0xAA, 0x55, 0x00, 0xFF, 0x02};
            if (r->bytes.empty())
                first.insert(first.begin(), std::begin(kNoise), std::end(kNoise));
            else
                first.insert(first.begin(), r->bytes.begin(), r->bytes.end());
        }

        // Fast removes the configured latency but not an explicit Delay, which is added
        // afterwards.
        auto delay = active.Find(Failure::Fast) ? std::chrono::milliseconds{0} : config_.latency;
        if (const auto* r = active.Find(Failure::Delay))
            delay += r->delay;

        // Wins over Silence and the rules that shape chunks: nothing is sent. Unlike LostOnTheWay,
        // the request has been recorded and applied by now.
        if (active.Find(Failure::Disconnect)) {
            plan.disconnect = true;
        } else if (!active.Find(Failure::Silence)) {
            if (const auto* r = active.Find(Failure::SplitWrites)) {
                // The answer's delay goes on the first piece and the rule's gap on each later one.
                auto pieces = SplitIntoPieces(first, *r);
                for (size_t i = 0; i < pieces.size(); ++i)
                    plan.chunks.push_back({std::move(pieces[i]), i == 0 ? delay : r->gap});
            } else {
                plan.chunks.push_back({std::move(first), delay});
            }
            // Taken before a duplicate is added, so the answer proper ends with these chunks and
            // the extra copy is not counted in it.
            plan.answerChunks = plan.chunks.size();
            if (active.Find(Failure::TwoFramesInOneWrite))
                plan.chunks.back().bytes.insert(plan.chunks.back().bytes.end(), f.begin(), f.end());
            if (const auto* r = active.Find(Failure::Duplicate))
                plan.chunks.push_back({f, r->gap});
        }
        // Copied here and called once the lock is released, so an observer may call the unit's own
        // methods without blocking on mutex_.
        observer = observer_;
    }
    arrived_.notify_all();
    if (observer)
        observer(rec);
    return plan;
}

// Expects mutex_ to be held by the caller, since it reads and changes the state without locking.
// Requests with a payload too short or out of range mostly change nothing yet are still answered.
SimUnit::Answer SimUnit::Respond(const ParsedFrame& req, const Active& active)
{
    const Bytes& p = req.payload;
    const auto ack = Answer{};
    // A preset file carries every channel's settings and link mask, each
    // member's its own, its masks among them in channel order: applied
    // over the groups as they stand mid-file (the unit's before, or the
    // file's own as far as they came), a member would take another's
    // settings and the unit would end unlike the file. Its poll ends it.
    if (req.code == 0x68)
        loadingPresetFile_ = !p.empty() && p[0] == 1;
    else if (req.code == 0x12)
        loadingPresetFile_ = false;
    // 0x68 and 0x12 have no case of their own: they go on to the default with the flag above
    // already updated.
    switch (req.code) {
    case 0x10:
        return {0x10, {}};
    case 0x13: {
        const auto* r = active.Find(Failure::WrongIdentity);
        const std::string& text = r ? r->text : config_.identity;
        return {0x13, Bytes(text.begin(), text.end())};
    }
    case 0x14:
        return {0x14, {config_.currentPreset}};
    case 0x20:
        // 0 recalls the factory image, higher numbers a stored preset. The first two bytes are not
        // copied, as the first is the slot's in-use mark. A preset not in use leaves the image as
        // it is but still becomes the current one.
        if (!p.empty() && p[0] <= kUserPresets) {
            const uint8_t n = p[0];
            if (n == 0)
                image_ = factory_;
            else if (presets_[n - 1][0] == 0xFF)
                std::copy(presets_[n - 1].begin() + 2, presets_[n - 1].end(), image_.begin() + 2);
            config_.currentPreset = n;
        }
        return ack;
    case 0x21:
        // 0 is the factory image in a recall and cannot be overwritten, so storing starts at 1.
        if (!p.empty() && p[0] >= 1 && p[0] <= kUserPresets) {
            presets_[p[0] - 1] = SlotFromImage(image_);
            config_.currentPreset = p[0];
        }
        return ack;
    case 0x22: {
        Bytes flags;
        for (const auto& slot : presets_)
            flags.push_back(slot[0] == 0xFF ? 0xFF : 0x00);
        return {0x22, flags};
    }
    case 0x23:
        // Resets the image, the presets and the current number; unit ID, IP address, identity and
        // lock are left as they were.
        image_ = factory_;
        for (auto& slot : presets_) {
            slot = SlotFromImage(factory_);
            slot[0] = 0;
        }
        config_.currentPreset = 0;
        return ack;
    case 0x24:
        // The range check also protects the later read by 0x28, which indexes the presets with
        // this number less one.
        if (!p.empty() && p[0] >= 1 && p[0] <= kUserPresets)
            selectedPreset_ = p[0];
        return ack;
    case 0x29: {
        // Counts presets from 0, unlike the recall, store and select requests. NameIndexAbove11
        // changes the index sent back but not the name, and an index out of range gets a name of
        // zeros of the usual length.
        const uint8_t k = p.empty() ? 0xFF : p[0];
        const auto* r = active.Find(Failure::NameIndexAbove11);
        Answer a{0x29, {r ? r->index : k}};
        if (k < kUserPresets)
            a.payload.insert(a.payload.end(), presets_[k].begin() + kPresetNameOffset,
                             presets_[k].begin() + kPresetNameOffset + kPresetNameSize);
        else
            a.payload.resize(1 + kPresetNameSize, 0);
        return a;
    }
    case 0x2A:
        if (p.size() >= 2)
            CopyChannelInImage(image_, p[0], p[1]);
        return ack;
    case 0x2C: {
        Answer a{0x2C, {0}};
        a.payload.insert(a.payload.end(), config_.lockCode.begin(), config_.lockCode.end());
        a.payload.push_back(config_.locked ? 1 : 0);
        // The full answer has 6 bytes; the min lets the rule shorten it but not lengthen it.
        if (const auto* r = active.Find(Failure::ShortLockAnswer))
            a.payload.resize(std::min(r->length, a.payload.size()));
        return a;
    }
    case 0x2D: {
        const uint8_t kind = p.empty() ? 0 : p[0];
        // The size is tested first, as the comparison reads four bytes from p[1] on. A wrong code
        // leaves the lock as it is, and PasswordRefused turns down the right one too.
        const bool right = p.size() >= 5 && kind == 0 &&
                           std::equal(config_.lockCode.begin(), config_.lockCode.end(), p.begin() + 1) &&
                           !active.Find(Failure::PasswordRefused);
        if (right)
            config_.locked = false;
        return {0x2D, {kind, static_cast<uint8_t>(right ? 1 : 0)}};
    }
    case 0x2F:
        if (p.size() >= 4) {
            std::copy_n(p.begin(), 4, config_.lockCode.begin());
            config_.locked = true;
        }
        return ack;
    case 0x42:
        return {0x42, levels_.InputLevels()};
    case 0x43:
        // The rule affects this answer alone; DantePresent() goes on reporting the configured
        // value.
        return {0x43, levels_.OutputLevels(config_.dantePresent && !active.Find(Failure::NoDante))};
    case 0xB0:
        return {0xB0, Bytes(config_.ip.begin(), config_.ip.end())};
    case 0xB8:
        if (p.size() >= 4)
            std::copy_n(p.begin(), 4, config_.ip.begin());
        return ack;
    case 0xBB:
        if (!p.empty() && p[0] >= 1 && p[0] <= 250)
            config_.unitId = p[0];
        return ack;
    case 0x19:
    case 0x1A:
    case 0x25:
    case 0x27:
    case 0x28:
        return RespondTransfer(req);
    default:
        // Setters, and every request whose answer the editor does not act
        // on: the editor's link still waits for one frame, so acknowledge.
        ApplySetter(image_, req.code, p, !loadingPresetFile_);
        return ack;
    }
}

SimUnit::Answer SimUnit::RespondTransfer(const ParsedFrame& req)
{
    const Bytes& p = req.payload;
    switch (req.code) {
    case 0x19: {  // address word, length: answered with the bytes that exist
        Answer a{0x19, {}};
        if (p.size() >= 3) {
            const size_t address = ReadWord(p, 0);
            // Stops at the end of the unit info: 10 bytes asked for from 2 before the end give 2.
            // A request under 3 bytes is answered with an empty payload.
            for (size_t i = 0; i < p[2] && address + i < kUnitInfoSize; ++i)
                a.payload.push_back(config_.unitInfo[address + i]);
        }
        return a;
    }
    case 0x1A:
        if (p.size() >= 3) {
            const size_t address = ReadWord(p, 0);
            // Bounded by the data really sent: a length of 8 followed by 5 bytes writes 5.
            const size_t count = std::min<size_t>(p[2], p.size() - 3);
            for (size_t i = 0; i < count && address + i < kUnitInfoSize; ++i)
                config_.unitInfo[address + i] = p[3 + i];
        }
        return {};
    case 0x25: {  // block, preset index, data: into the stored preset's stream
        if (p.size() >= 2 && p[1] < kUserPresets) {
            auto& slot = presets_[p[1]];
            const size_t start = size_t{p[0]} * kBlockSize;
            // Bounded by the data sent, by one block and by the end of the slot. Block 0 includes
            // the slot's first byte, so its data also decides whether the preset counts as in use.
            for (size_t i = 2; i < p.size() && i - 2 < kBlockSize && start + i - 2 < kPresetSlotSize; ++i)
                slot[start + i - 2] = p[i];
        }
        // The block number is sent back even when the preset index was out of range and nothing
        // was stored.
        return {0x25, {p.empty() ? uint8_t{0} : p[0]}};
    }
    case 0x27:
    case 0x28: {
        const uint8_t block = p.empty() ? 0 : p[0];
        Answer a{static_cast<uint8_t>(req.code == 0x27 ? 0x24 : 0x28), {block}};
        // 0x27 reads the current image and is answered with code 0x24; 0x28 keeps its own code and
        // reads the preset last selected by request 0x24.
        const auto data = req.code == 0x27 ? StreamBlock(image_, block)
                                           : StreamBlock(presets_[selectedPreset_ - 1], block);
        a.payload.insert(a.payload.end(), data.begin(), data.end());
        return a;
    }
    default:
        return {};
    }
}

// These accessors each take the lock and hand out copies. Two calls in a row are not one step: a
// frame may be handled in between.
uint8_t SimUnit::UnitId() const { std::lock_guard l(mutex_); return config_.unitId; }
void SimUnit::SetUnitId(uint8_t id) { std::lock_guard l(mutex_); config_.unitId = id; }
std::string SimUnit::Identity() const { std::lock_guard l(mutex_); return config_.identity; }
void SimUnit::SetIdentity(std::string text) { std::lock_guard l(mutex_); config_.identity = std::move(text); }
std::array<uint8_t, 4> SimUnit::Ip() const { std::lock_guard l(mutex_); return config_.ip; }
void SimUnit::SetIp(std::array<uint8_t, 4> ip) { std::lock_guard l(mutex_); config_.ip = ip; }
std::array<uint8_t, kUnitInfoSize> SimUnit::UnitInfo() const { std::lock_guard l(mutex_); return config_.unitInfo; }
void SimUnit::SetUnitInfo(const std::array<uint8_t, kUnitInfoSize>& info) { std::lock_guard l(mutex_); config_.unitInfo = info; }
bool SimUnit::Locked() const { std::lock_guard l(mutex_); return config_.locked; }
std::array<uint8_t, 4> SimUnit::LockCode() const { std::lock_guard l(mutex_); return config_.lockCode; }
void SimUnit::SetLock(std::array<uint8_t, 4> code, bool locked)
{
    std::lock_guard l(mutex_);
    config_.lockCode = code;
    config_.locked = locked;
}
uint8_t SimUnit::CurrentPreset() const { std::lock_guard l(mutex_); return config_.currentPreset; }
void SimUnit::SetCurrentPreset(uint8_t preset) { std::lock_guard l(mutex_); config_.currentPreset = preset; }
bool SimUnit::DantePresent() const { std::lock_guard l(mutex_); return config_.dantePresent; }
void SimUnit::SetDantePresent(bool present) { std::lock_guard l(mutex_); config_.dantePresent = present; }
Image SimUnit::CurrentImage() const { std::lock_guard l(mutex_); return image_; }
void SimUnit::SetCurrentImage(const Image& image) { std::lock_guard l(mutex_); image_ = image; }
Image SimUnit::FactoryImage() const { std::lock_guard l(mutex_); return factory_; }
// Affects later recalls of 0 and factory resets; the current image and the stored presets keep
// their content.
void SimUnit::SetFactoryImage(const Image& image) { std::lock_guard l(mutex_); factory_ = image; }
void SimUnit::SetLatency(std::chrono::milliseconds latency) { std::lock_guard l(mutex_); config_.latency = latency; }

PresetSlot SimUnit::StoredPreset(int k) const
{
    std::lock_guard l(mutex_);
    // Presets count from 1 here. A `k` of 0 becomes a huge index after the cast, so at() throws
    // instead of reading outside the array.
    return presets_.at(static_cast<size_t>(k - 1));
}

void SimUnit::SetStoredPreset(int k, const PresetSlot& slot)
{
    std::lock_guard l(mutex_);
    // Takes the slot as given, first byte included, so it can also set up a preset that is not in
    // use; StoreImageAsPreset marks its slot as stored.
    presets_.at(static_cast<size_t>(k - 1)) = slot;
}

void SimUnit::StoreImageAsPreset(int k, const Image& image)
{
    std::lock_guard l(mutex_);
    presets_.at(static_cast<size_t>(k - 1)) = SlotFromImage(image);
}

bool SimUnit::PresetInUse(int k) const
{
    std::lock_guard l(mutex_);
    return presets_.at(static_cast<size_t>(k - 1))[0] == 0xFF;
}

Bytes SimUnit::PresetName(int k) const
{
    std::lock_guard l(mutex_);
    const auto& slot = presets_.at(static_cast<size_t>(k - 1));
    return Bytes(slot.begin() + kPresetNameOffset, slot.begin() + kPresetNameOffset + kPresetNameSize);
}

void SimUnit::ConfigureLevels(const std::function<void(LevelGenerator&)>& change)
{
    std::lock_guard l(mutex_);
    // Runs with the lock held, so `change` must not call the unit's own methods, which would wait
    // for that same lock.
    change(levels_);
}

void SimUnit::AddFailure(const FailureRule& rule) { std::lock_guard l(mutex_); rules_.push_back(rule); }
void SimUnit::ClearFailures() { std::lock_guard l(mutex_); rules_.clear(); }
void SimUnit::KeepFailures(const std::function<bool(const FailureRule&)>& keep)
{
    std::lock_guard l(mutex_);
    // `keep` is called under the lock too and has to stay clear of the unit's methods.
    std::erase_if(rules_, [&](const FailureRule& r) { return !keep(r); });
}

std::vector<RecordedRequest> SimUnit::Requests() const { std::lock_guard l(mutex_); return requests_; }
size_t SimUnit::RequestCount() const { std::lock_guard l(mutex_); return requests_.size(); }
void SimUnit::NoteAnswered(uint64_t serial, std::chrono::steady_clock::time_point at)
{
    std::lock_guard l(mutex_);
    // Searched from the newest, where a request just answered is likely to be. If ClearRequests
    // has emptied the log in the meantime, nothing matches and the time is dropped.
    for (auto r = requests_.rbegin(); r != requests_.rend(); ++r)
        if (r->serial == serial) {
            r->answeredAt = at;
            arrived_.notify_all();
            return;
        }
}

// framesReceived_ runs on, so serials are not used twice and an answer to a cleared request cannot
// be noted on a later one.
void SimUnit::ClearRequests() { std::lock_guard l(mutex_); requests_.clear(); }
uint64_t SimUnit::FramesReceived() const { std::lock_guard l(mutex_); return framesReceived_; }

bool SimUnit::WaitForRequests(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock l(mutex_);
    return arrived_.wait_for(l, timeout, [&] { return requests_.size() >= count; });
}

bool SimUnit::WaitForAnswered(size_t index, std::chrono::milliseconds timeout) const
{
    std::unique_lock l(mutex_);
    // `index` is a position in the log from 0. The size is tested first, so a request yet to
    // arrive is waited for as well.
    return arrived_.wait_for(l, timeout, [&] { return index < requests_.size() && requests_[index].answeredAt; });
}

void SimUnit::SetRequestObserver(std::function<void(const RecordedRequest&)> observer)
{
    std::lock_guard l(mutex_);
    // A frame already being handled may still call the previous observer, as it took its copy
    // under the lock.
    observer_ = std::move(observer);
}

std::vector<AnswerPlan> SimSession::Feed(std::span<const uint8_t> bytes)
{
    assembler_.Push(bytes);
    std::vector<AnswerPlan> plans;
    // One read can complete several frames or none; a part of a frame waits in the assembler for
    // the next call. The unit's state has changed for all the frames here before the caller plays
    // the first plan.
    while (auto frame = assembler_.Next())
        plans.push_back(unit_.HandleFrame(*frame, via_));
    return plans;
}

} // namespace tiro::sim
