// Every processing window over a model of bytes nobody chose: random bytes
// from fixed seeds, all 0xFF and all 0x00, read from the simulated unit as a
// connect reads it. Each window is opened from the diagram as the user opens
// it, reloaded by the main window, edited through real events (clicks,
// keys, typing, drags) and activated again after the edits. What reaches the
// unit is held against what the model stored: every frame well formed, of
// the commands the action may send, naming the edited channel or a linked
// member; the model changed only in the edited field of those channels; and
// the unit, which applies what it receives, agrees with the model except
// where a link group copied the edit to members the unit was not told of, or
// the model keeps bytes the command does not carry (SweepFields.h). After
// each action the window on screen shows what the model holds. Opening and
// activating a window stores and sends nothing, but for the gate and
// compressor windows, whose load outside the main window's refresh stores and
// sends again each value whose control it moves.
//
// The edits take their strips, bands and values from a generator seeded per
// model case; the seed is printed, and each case writes its table of
// windows, edits, frames and what opening them did to the test output.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/OperationSteps.h"
#include "tests/app/SimConnection.h"
#include "tests/app/WindowFixture.h"
#include "tests/app/SweepEdits.h"
#include "tests/app/SweepFields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace apptest;
using namespace sweep;
using Image = tiro::sim::Image;
using Bytes = std::vector<std::uint8_t>;

struct ModelCase {
    std::string name;
    std::function<Image()> make;
    std::uint32_t editSeed;
};
void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }

Image Filled(std::uint8_t b) {
    Image img;
    img.fill(b);
    return img;
}

Image Random(std::uint32_t seed) {
    std::mt19937 rng(seed);
    Image img;
    for (auto& b : img) b = static_cast<std::uint8_t>(rng());
    return img;
}

// The processing windows the program created, in creation order.
std::vector<TModelWindow*> ProcessingWindows() {
    std::vector<TModelWindow*> out;
    for (const auto& c : Application->Components())
        if (auto* w = dynamic_cast<TModelWindow*>(c.get())) out.push_back(w);
    return out;
}

Bytes ImageBytes() {
    const auto bytes = Model().GetImageBytes();
    return {bytes.begin(), bytes.end()};
}

// The read took the unit's bytes 2..2207 as they are, and filling the
// windows from them stored nothing back.
void ExpectModelHolds(const Image& image) {
    const auto model = Model().GetImageBytes();
    for (std::size_t i = 2; i < kPresetImageSize; ++i) EXPECT_EQ(image[i], model[i]) << "image byte " << i;
}

// ---- what one action did

// Nothing handed to the link waits or is unanswered: the unit has received
// and applied every frame the action sent.
bool LinkAtRest() {
    const auto* link = fmMain->FNetProc.get();
    return link && !link->IsBusy() && link->QueuedCount() == 0;
}

struct Snapshot {
    Bytes model;
    Image unit;
};

Snapshot Take(tiro::sim::SimUnit& unit) {
    // The requests from here on are the action's.
    unit.ClearRequests();
    return {ImageBytes(), unit.CurrentImage()};
}

// The requests but the keep-alive and the level polling.
std::vector<tiro::sim::RecordedRequest> ParameterFrames(const tiro::sim::SimUnit& unit) {
    std::vector<tiro::sim::RecordedRequest> out;
    for (const auto& r : unit.Requests())
        if (r.code != CM_MCS_POLL && r.code != CM_MCS_READ_IN_LEVEL && r.code != CM_MCS_READ_OUT_LEVEL) out.push_back(r);
    return out;
}

std::string Hex(std::uint8_t b) {
    static const char* digits = "0123456789ABCDEF";
    return std::string("0x") + digits[b >> 4] + digits[b & 15];
}

// "2 x 0x3E" for the table; "-" for nothing.
std::string Describe(const std::vector<tiro::sim::RecordedRequest>& frames) {
    if (frames.empty()) return "-";
    std::map<std::uint8_t, int> counts;
    for (const auto& r : frames) ++counts[r.code];
    std::string out;
    for (const auto& [code, n] : counts) out += (out.empty() ? "" : ", ") + std::to_string(n) + " x " + Hex(code);
    return out;
}

// What an action may do.
struct Allowed {
    std::vector<std::uint8_t> codes;  // none: nothing may be sent
    std::vector<int> channels;        // the channels a frame may name
    Spans mayChange;                  // where the model may change
    Spans mayDiverge;                 // where the model may come to differ from the unit
    bool mustSend = false;
};

// The edit's field for the edited channel and its linked members; only the
// members' copies are kept from the unit, which is told of the edited channel.
Allowed ForEdit(const Edit& edit, int ch) {
    Allowed a{edit.codes, MembersOf(ch), {}, {}, edit.mustSend};
    const auto add = [&](int c, bool told) {
        const Spans field = edit.field(c);
        EXPECT_FALSE(field.empty()) << "channel " << c << " has no such field";
        a.mayChange.insert(a.mayChange.end(), field.begin(), field.end());
        if (!told) a.mayDiverge.insert(a.mayDiverge.end(), field.begin(), field.end());
    };
    for (int c : a.channels) add(c, c == ch || edit.eachMember);
    return a;
}

// Waits until the action's frames have reached the unit, then holds them and
// both images against what the action may do. Returns the frames.
std::vector<tiro::sim::RecordedRequest> Settle(tiro::sim::SimUnit& unit, const Snapshot& before, Allowed a) {
    EXPECT_TRUE(TestDriver::WaitFor(LinkAtRest, 10000)) << "the link did not come to rest";
    const auto frames = ParameterFrames(unit);
    const Bytes model = ImageBytes();
    const Image image = unit.CurrentImage();

    if (a.mustSend) {
        EXPECT_FALSE(frames.empty()) << "the unit received nothing";
    }
    for (const auto& r : frames) {
        EXPECT_TRUE(r.checkOk && r.endOk) << "a frame of " << Hex(r.code) << " is not well formed";
        EXPECT_NE(std::find(a.codes.begin(), a.codes.end(), r.code), a.codes.end()) << Hex(r.code) << " was sent";
        if (NamesChannel(r.code) && !r.payload.empty()) {
            EXPECT_NE(std::find(a.channels.begin(), a.channels.end(), r.payload[0]), a.channels.end())
                << Hex(r.code) << " names channel " << int(r.payload[0]);
        }
        const Spans uncarried = UncarriedOf(r.code, r.payload.empty() ? -1 : r.payload[0]);
        a.mayDiverge.insert(a.mayDiverge.end(), uncarried.begin(), uncarried.end());
    }
    // Compared bit by bit: a mute, bypass or route word holds several
    // channels' bits, and a link group may have set some the unit was not told of.
    bool reported = false;
    const auto fail = [&](const std::string& what) {
        if (!reported) ADD_FAILURE() << what;
        reported = true;
    };
    for (std::size_t i = 0; i < model.size(); ++i) {
        const int m0 = before.model[i], m = model[i], u0 = before.unit[i], u = image[i];
        const std::string at = " at byte " + std::to_string(i) + ": model " + std::to_string(m0) + " -> " +
                               std::to_string(m) + ", unit " + std::to_string(u0) + " -> " + std::to_string(u);
        if (m != m0 && !AnyHolds(a.mayChange, i)) fail("the model changed outside the edited field" + at);
        // The bytes before the preset name are the unit's own.
        if (i < 2) continue;
        if (u != u0 && !AnyHolds(a.mayChange, i)) fail("the unit was set outside the edited field" + at);
        if (AnyHolds(a.mayDiverge, i)) continue;
        if (((u ^ u0) & (u ^ m)) != 0) fail("the unit took what the model does not hold" + at);
        if (((m ^ m0) & (u ^ m)) != 0) fail("the model's change did not reach the unit" + at);
    }
    return frames;
}

// ---- opening and activating a window

// Opens the window as the user does, by its label on the diagram; the window
// system then makes it the active window. Windows the diagram does not offer
// are shown by the program.
void Open(const Family& family, TForm* w) {
    const std::string name = family.label(w);
    if (!name.empty()) {
        auto* label = fmMain->Find<TLabel>(name);
        EXPECT_NE(label, nullptr) << name << " is not on the diagram";
        if (label) {
            EXPECT_EQ(TestDriver::Click(label), TestDriver::Reach::Target) << name;
        }
    }
    ShowWindow(w);
}

// What an activation must do, worked out before it from the model, the
// window's reload flag and what its controls show.
struct ActivationPlan {
    bool flagged = false;
    std::optional<ReStore> reStore;
    Bytes model;  // afterwards
    int stores = 0;
    Bytes lastPayload;
};

std::uint16_t Word(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); }
void PutWord(Bytes& b, std::size_t at, int v) {
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

ActivationPlan PlanActivation(const Family& family, TForm* w) {
    ActivationPlan plan;
    plan.model = ImageBytes();
    plan.flagged = family.reloadFlag && *family.reloadFlag(w) != 0;
    if (!plan.flagged || !family.reStore) return plan;
    plan.reStore = family.reStore(w);
    const ReStore& r = *plan.reStore;
    const Span at = r.record(r.channel).front();
    Bytes record(plan.model.begin() + static_cast<long>(at.begin), plan.model.begin() + static_cast<long>(at.begin + at.size));
    // A control asked for a position other than its own moves, held to its
    // range, and its handler stores that into the record and sends it.
    for (const Mover& m : r.order) {
        const int asked = Word(record, m.word) + m.offset;
        if (asked == m.control->Position()) continue;
        PutWord(record, m.word, std::clamp(asked, m.control->Min(), m.control->Max()) - m.offset);
        ++plan.stores;
    }
    if (plan.stores == 0) return plan;
    for (int c : MembersOf(r.channel)) std::copy(record.begin(), record.end(), plan.model.begin() + static_cast<long>(r.record(c).front().begin));
    plan.lastPayload = record;
    plan.lastPayload.insert(plan.lastPayload.begin(), static_cast<std::uint8_t>(r.channel));
    return plan;
}

// Checks an activation against its plan; returns what it did, for the table.
std::string ExpectActivation(tiro::sim::SimUnit& unit, const Snapshot& before, const ActivationPlan& plan,
                             const Family& family, TForm* w) {
    Allowed a;
    if (plan.stores > 0) {
        const ReStore& r = *plan.reStore;
        a = {{r.code}, {r.channel}, {}, {}, true};
        for (int c : MembersOf(r.channel)) {
            const Spans record = r.record(c);
            a.mayChange.insert(a.mayChange.end(), record.begin(), record.end());
            if (c != r.channel) a.mayDiverge.insert(a.mayDiverge.end(), record.begin(), record.end());
        }
    }
    const auto frames = Settle(unit, before, a);
    const Bytes model = ImageBytes();
    const auto differs = std::mismatch(model.begin(), model.end(), plan.model.begin());
    if (differs.first != model.end())
        ADD_FAILURE() << "model byte " << (differs.first - model.begin()) << " is " << int(*differs.first)
                      << " where the load should leave " << int(*differs.second);
    if (plan.stores > 0) {
        // Each moved control sends; the link keeps only the newest of those waiting.
        EXPECT_LE(static_cast<int>(frames.size()), plan.stores);
        if (!frames.empty()) {
            EXPECT_EQ(frames.back().payload, plan.lastPayload) << "the last record sent";
        }
    }
    if (plan.flagged && plan.stores == 0) {
        EXPECT_EQ(*family.reloadFlag(w), 0) << "the reload flag stayed set";
    }
    if (!plan.flagged) return "nothing";
    if (plan.stores == 0) return "reloaded, nothing sent";
    return "reloaded, " + std::to_string(plan.stores) + " moved, sent " + Describe(frames);
}

// ---- the table

struct TableRow {
    std::string window, family, opened, reloaded;
    std::vector<std::string> edits;
    std::string afterEdits, again;
};

void WriteTable(const std::string& name, std::uint32_t seed, const std::vector<TableRow>& rows) {
    std::ofstream out(outputPath("sweep-" + name + ".txt"));
    out << "model " << name << ", edit seed " << seed << "\n";
    for (const TableRow& r : rows) {
        out << r.window << " (" << r.family << ")\n  opened: " << r.opened << "\n  reloaded: " << r.reloaded << "\n";
        for (const std::string& e : r.edits) out << "  edit: " << e << "\n";
        out << "  activated after the edits: " << r.afterEdits << "\n  activated again: " << r.again << "\n";
    }
}

class RandomModelSweep : public OnlineTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(RandomModelSweep, EveryWindowOpensReloadsTakesEditsAndActivates) {
    const ModelCase& c = GetParam();
    std::cout << "[ sweep    ] " << c.name << ": edit seed " << c.editSeed << std::endl;
    RecordProperty("edit_seed", static_cast<int>(c.editSeed));
    const Image image = c.make();
    // The simulated unit shares a loaded machine with the sanitizers: an
    // answer may take longer than the second the editor waits before it
    // writes a request again, and the second copy would reach the unit during
    // the next action. The editor waits longer here; what it sends is the same.
    fmMain->FTiming.otherTypeCheckedTimeoutMs = 15000;
    auto& unit = sim.Start();
    unit.SetCurrentImage(image);
    sim.PressLinkButton();
    ASSERT_TRUE(SimConnection::WaitReadComplete()) << "the read of the model did not end";
    ExpectModelHolds(image);
    // The first output levels tell that the unit has its Dante channels; the
    // polling then stops, so that only the sweep's own frames travel.
    ASSERT_TRUE(TestDriver::WaitFor([] { return fmMain->GetDantePresent() != 0; }, 10000));
    fmMain->tmInLevelDet->SetEnabled(false);
    ASSERT_TRUE(TestDriver::WaitFor(LinkAtRest, 10000));

    std::mt19937 rng(c.editSeed);
    std::vector<TableRow> table;
    const auto windows = ProcessingWindows();
    ASSERT_EQ(windows.size(), 60u);
    for (TModelWindow* w : windows) {
        SCOPED_TRACE(w->Name());
        const Family* family = FamilyOf(w);
        ASSERT_NE(family, nullptr) << w->Name() << " is in no family of the sweep";
        TableRow row{w->Name(), family->name, "", "", {}, "", ""};

        auto activate = [&](const char* when) {
            SCOPED_TRACE(when);
            const ActivationPlan plan = PlanActivation(*family, w);
            const Snapshot before = Take(unit);
            Open(*family, w);
            EXPECT_TRUE(w->Visible());
            return ExpectActivation(unit, before, plan, *family, w);
        };
        // After each action the window on screen shows what the model holds.
        const auto expectShows = [&] {
            if (family->shows) {
                EXPECT_EQ(family->shows(w), "");
            }
        };
        row.opened = activate("opened from the diagram");
        expectShows();

        {
            SCOPED_TRACE("reloaded by the main window");
            const Snapshot before = Take(unit);
            fmMain->RefreshAllFromModel(&Model());
            row.reloaded = Describe(Settle(unit, before, {}));
            expectShows();
        }

        for (const Edit& edit : family->edits) {
            if (edit.applies && !edit.applies(w)) continue;
            SCOPED_TRACE(edit.what);
            const Snapshot before = Take(unit);
            const int ch = edit.act(w, rng);
            const Allowed allowed = ForEdit(edit, ch);
            const auto frames = Settle(unit, before, allowed);
            row.edits.push_back(edit.what + " (channel " + std::to_string(ch) + "): " + Describe(frames));
            expectShows();
            // The windows of the other members show the change when next activated.
            if (family->flagOf && !frames.empty())
                for (std::size_t k = 1; k < allowed.channels.size(); ++k)
                    if (int* flag = family->flagOf(allowed.channels[k])) {
                        EXPECT_EQ(*flag, 1) << "the window of linked channel " << allowed.channels[k] << " was not flagged";
                    }
        }

        ShowWindow(fmMain);
        row.afterEdits = activate("activated after the edits");
        expectShows();
        ShowWindow(fmMain);
        row.again = activate("activated again");
        expectShows();
        w->Hide();
        table.push_back(row);
    }
    WriteTable(c.name, c.editSeed, table);
}

// Closes whatever modal window an answer opened (progress, information,
// password), as a user giving up would, so that the storm never waits.
class ModalCloser {
public:
    ModalCloser() : FOwner(nullptr) {
        FTimer = FOwner.Own<TTimer>(&FOwner);
        FTimer->Apply({.Enabled = true, .Interval = 5, .OnTimer = [](TObject*) {
                           for (TForm* f : {static_cast<TForm*>(fmProcess), static_cast<TForm*>(fmInformation),
                                            static_cast<TForm*>(fmLockPassWord)})
                               if (f->Modal()) f->SetModalResult(mrCancel);
                       }});
    }
    ~ModalCloser() { FTimer->SetEnabled(false); }

private:
    TComponent FOwner;
    TTimer* FTimer;
};

// The main window's answer handling at every step each operation makes
// (reached through the program), handed answers of the codes it knows with
// payloads of any length and bytes, and frames of any code: whatever it
// sends must be well formed, and once the operation is ended the next read
// of a unit works.
using AnswerStorm = OnlineTest;

TEST_F(AnswerStorm, AnyAnswerInAnyStateLeavesTheNextReadWorking) {
    const std::uint8_t codes[] = {CM_MCS_ACK, CM_MCS_CONNECT, CM_MCS_READ_VERSION, CM_MCS_READ_PRESET_NO,
                                  mcs_code::kReadEeprom, CM_MCS_READ_PRESET_FLAGS, 0x24, CM_MCS_READ_PRESET_NAME,
                                  CM_MCS_READ_LOCK, 0x2D, CM_MCS_READ_IN_LEVEL, CM_MCS_READ_OUT_LEVEL,
                                  CM_MCS_READ_IP, mcs_code::kDownload, CM_MCS_READ_PRESET_BLOCK};
    // The unit's address answer re-aims the next connect, as it should; the
    // storm's addresses are not the simulated unit's.
    const std::uint32_t ip = fmMain->FUnitIp;
    const std::string address = fmMain->FUnitAddress;
    std::mt19937 rng(36);
    const auto byte = [&] { return static_cast<std::uint8_t>(rng()); };
    {
        std::vector<std::vector<std::uint8_t>> frames;
        ModalCloser closer;
        // Every step each operation makes, reached through the program.
        for (const StepCase& c : kSteps) {
            SCOPED_TRACE(c.name);
            RunAtStep(c, [&](Scene& scene) {
                scene.link.onFrame = [&](const std::vector<std::uint8_t>& f) { frames.push_back(f); };
                for (int n = 0; n < 60; ++n) {
                    std::vector<std::uint8_t> payload(rng() % 64);
                    for (auto& b : payload) b = byte();
                    const std::uint8_t code = n % 8 == 7 ? byte() : codes[rng() % std::size(codes)];
                    auto answer = frame::BuildAnswer(n % 16 == 15 ? byte() : 1, code, payload);
                    // Now and then a frame whose end or length is wrong.
                    if (n % 10 == 9) answer[answer.size() - 2 - rng() % 3] ^= 0x5A;
                    fmMain->OnDeviceAnswer(answer);
                    TestDriver::Wait(1);
                }
            });
            TestDriver::Wait(10);
        }
        for (const auto& f : frames)
            EXPECT_EQ(frame::Check::Ok, frame::CheckReceived(f)) << "a request of " << f.size() << " bytes";
    }
    fmMain->EndOperation();
    fmMain->CloseLink();
    // A user's pause before the link button: the timers the last answers
    // started (a disconnect after a wrong version, the password prompt) run
    // out, however late a loaded machine runs them.
    {
        ModalCloser closer;
        EXPECT_TRUE(TestDriver::WaitFor([] { return !fmMain->tmDisconnect->Enabled() && !fmMain->tmUnlock->Enabled(); },
                                        10000));
    }
    fmMain->FUnitIp = ip;
    fmMain->FUnitAddress = address;
    fmNetworkSetup->ApplyUnitIp();

    auto& unit = sim.Start();
    const Image image = Random(36);
    unit.SetCurrentImage(image);
    sim.PressLinkButton();
    EXPECT_TRUE(SimConnection::WaitReadComplete()) << "the read after the storm did not end";
    ExpectModelHolds(image);
}

INSTANTIATE_TEST_SUITE_P(Models, RandomModelSweep,
                         ::testing::Values(ModelCase{"seed1", [] { return Random(1); }, 101},
                                           ModelCase{"seed2", [] { return Random(2); }, 102},
                                           ModelCase{"seed1234", [] { return Random(1234); }, 103},
                                           ModelCase{"seed20261212", [] { return Random(20261212); }, 104},
                                           ModelCase{"allFF", [] { return Filled(0xFF); }, 105},
                                           ModelCase{"all00", [] { return Filled(0x00); }, 106}),
                         [](const auto& info) { return info.param.name; });

} // namespace
