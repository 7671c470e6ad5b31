// The network setup window: what its fields accept, what Set sends and
// what the editor then uses (its ID label, the TCP client's target, the next
// scan), and how the menu greys it while on-line over the network. Units are
// simulated on loopback addresses only.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SimConnection.h"
#include "tests/app/WindowFixture.h"
#include "tests/sim/SimFrame.h"
#include "tests/sim/SimHidBackend.h"
#include "tests/sim/SimHidDevice.h"
#include "tests/sim/SimTcpServer.h"
#include "tests/sim/SimUnit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace apptest;
using Bytes = std::vector<uint8_t>;

constexpr std::uint32_t kDefaultIp = (192u << 24) | (168u << 16) | (1u << 8) | 101u;

TEST(NetworkSetupFields, LeavingAFieldClampsItsValue) {
    const struct {
        const char* typed;
        const char* id;
        const char* octet;
    } cases[] = {{"300", "250", "255"}, {"251", "250", "251"}, {"256", "250", "255"}, {"255", "250", "255"},
                 {"250", "250", "250"}, {"0", "1", "0"},       {"1", "1", "1"},       {"007", "007", "007"}};
    for (const auto& c : cases) {
        EXPECT_EQ(netsetup::ClampIdText(c.typed), c.id) << c.typed;
        EXPECT_EQ(netsetup::ClampOctetText(c.typed), c.octet) << c.typed;
    }
    EXPECT_FALSE(netsetup::DigitsValue(""));
    EXPECT_FALSE(netsetup::DigitsValue("1a"));
    EXPECT_FALSE(netsetup::DigitsValue("-1"));
    EXPECT_EQ(netsetup::AddressText(kDefaultIp), "192.168.1.101");
}

class NetworkSetupFixture : public apptest::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        fmNetworkSetup->ShowUnitId();
    }
    void TearDown() override {
        EditorTest::TearDown();
        if (server) server->Stop();
    }

    // Opens the window through its menu item and acts on it while it is modal.
    void WithWindow(const std::function<void()>& act) {
        WhenModal open(fmNetworkSetup, act);
        EXPECT_TRUE(apptest::ChooseMainMenu({"Setting ID/IP"}));
        EXPECT_TRUE(open.Done());
        EXPECT_FALSE(fmNetworkSetup->Visible());
    }

    static void Type(TEdit* edit, const std::string& text) {
        TestDriver::Focus(edit);
        edit->SelectAll();
        TestDriver::TypeText(edit, text);
    }

    tiro::sim::SimUnit& StartUnit(const char* address) {
        unit = std::make_unique<tiro::sim::SimUnit>();
        server = std::make_unique<tiro::sim::SimTcpServer>(*unit);
        std::string error;
        EXPECT_TRUE(server->Start(address, 9761, &error)) << error;
        return *unit;
    }

    std::unique_ptr<tiro::sim::SimUnit> unit;
    std::unique_ptr<tiro::sim::SimTcpServer> server;
};

TEST_F(NetworkSetupFixture, FieldsTakeDigitsOnlyAndClampWhenLeftOrOnEnter) {
    std::string id300, idZero, idLetters, idEmpty, octet300, octetEnter, octetEmpty;
    bool enabled = false;
    WithWindow([&] {
        enabled = fmNetworkSetup->edId->Enabled() && fmNetworkSetup->edIp1->Enabled() && fmNetworkSetup->gbIdSetting->Enabled();
        Type(fmNetworkSetup->edId, "300");
        TestDriver::Tab(fmNetworkSetup->edId);
        id300 = fmNetworkSetup->edId->Text();
        Type(fmNetworkSetup->edId, "0");
        TestDriver::Tab(fmNetworkSetup->edId);
        idZero = fmNetworkSetup->edId->Text();
        Type(fmNetworkSetup->edId, "1x2.");
        idLetters = fmNetworkSetup->edId->Text();
        Type(fmNetworkSetup->edId, "");
        TestDriver::KeyDown(fmNetworkSetup->edId, VK_DELETE);
        TestDriver::Tab(fmNetworkSetup->edId);
        idEmpty = fmNetworkSetup->edId->Text();
        Type(fmNetworkSetup->edIp3, "300");
        TestDriver::Tab(fmNetworkSetup->edIp3);
        octet300 = fmNetworkSetup->edIp3->Text();
        Type(fmNetworkSetup->edIp4, "999");
        TestDriver::KeyDown(fmNetworkSetup->edIp4, VK_RETURN);
        octetEnter = fmNetworkSetup->edIp4->Text();
        Type(fmNetworkSetup->edIp2, "");
        TestDriver::KeyDown(fmNetworkSetup->edIp2, VK_DELETE);
        TestDriver::Tab(fmNetworkSetup->edIp2);
        octetEmpty = fmNetworkSetup->edIp2->Text();
        TestDriver::RenderToPng(fmNetworkSetup, outputPath("network-setup.png"));
        TestDriver::Click(fmNetworkSetup->bnExit);
    });
    EXPECT_TRUE(enabled);
    EXPECT_EQ(id300, "250");
    EXPECT_EQ(idZero, "1");
    EXPECT_EQ(idLetters, "12");
    EXPECT_EQ(idEmpty, "1");  // the current unit ID back
    EXPECT_EQ(octet300, "255");
    EXPECT_EQ(octetEnter, "255");
    EXPECT_EQ(octetEmpty, "168");  // the current octet back
    // Exit applies nothing.
    EXPECT_EQ(fmMain->GetUnitId(), 1);
    EXPECT_EQ(fmMain->FUnitIp, kDefaultIp);
    EXPECT_EQ(fmNetworkSetup->edId->Text(), "1");
}

// The frame of the example: unit ID 1 becomes 5, the address stays.
TEST_F(NetworkSetupFixture, NewIdIsSentToTheNewIdAndShownEverywhere) {
    LinkRecorder link;
    link.Attach();
    WithWindow([&] {
        Type(fmNetworkSetup->edId, "5");
        TestDriver::Click(fmNetworkSetup->bnSet);
    });
    ASSERT_EQ(link.frames.size(), 1u);
    EXPECT_EQ(link.frames[0], (Bytes{0x10, 0x02, 0x00, 0x05, 0x02, 0xBB, 0x05, 0x10, 0x03, 0xB8}));
    EXPECT_EQ(fmMain->GetUnitId(), 5);
    EXPECT_EQ(fmMain->lbShowIdNumber->Caption(), "ID : 5");
    EXPECT_EQ(fmNetworkSetup->edId->Text(), "5");
    EXPECT_EQ(fmMain->FUnitIp, kDefaultIp);
}

// An octet typed and applied without leaving its field is taken modulo 256;
// the ID field left at 0 is refused with the message, over the window the
// user acts in, and the address is still applied.
TEST_F(NetworkSetupFixture, BadIdIsRefusedButTheAddressIsStillApplied) {
    LinkRecorder link;
    link.Attach();
    std::string message;
    bool overTheSetup = false;
    WhenModal info(fmInformation, [&] {
        message = fmInformation->lbMessage->Caption();
        overTheSetup = fmNetworkSetup->Visible();
        TestDriver::Click(fmInformation->btnOK);
    });
    // A loopback address: the client dials whatever is applied.
    WithWindow([&] {
        fmNetworkSetup->edId->SetText("0");
        fmNetworkSetup->edIp1->SetText("127");
        fmNetworkSetup->edIp2->SetText("0");
        fmNetworkSetup->edIp3->SetText("0");
        fmNetworkSetup->edIp4->SetText("300");
        TestDriver::Click(fmNetworkSetup->bnSet);
    });
    EXPECT_TRUE(info.Done());
    EXPECT_EQ(message, "ID Setting Error");
    EXPECT_TRUE(overTheSetup) << "the message waited until the setup window had gone";
    EXPECT_EQ(fmMain->GetUnitId(), 1);
    EXPECT_EQ(fmNetworkSetup->edId->Text(), "1");
    ASSERT_EQ(link.frames.size(), 1u);
    const Bytes& f = link.frames[0];
    ASSERT_EQ(f.size(), 13u);
    EXPECT_EQ(f[3], 1);
    EXPECT_EQ(f[5], CM_MCS_SET_IP);
    EXPECT_EQ(Bytes(f.begin() + 6, f.begin() + 10), (Bytes{127, 0, 0, 44}));
    EXPECT_EQ(fmMain->FUnitIp, (127u << 24) | 44u);
    EXPECT_EQ(fmMain->ClientSocket->Address(), "127.0.0.44");
}

// Set with nothing changed sends nothing, yet the TCP client is closed and
// opened again towards the same address.
TEST_F(NetworkSetupFixture, UnchangedSetSendsNothingButRedialsTheUnit) {
    StartUnit("192.168.1.101");
    fmMain->ClientSocket->SetActive(true);
    ASSERT_TRUE(TestDriver::WaitFor([&] { return server->AcceptedConnections() == 1 && fmMain->ClientSocket->Connected(); }, 10000));
    LinkRecorder link;
    link.Attach();
    WithWindow([&] { TestDriver::Click(fmNetworkSetup->bnSet); });
    EXPECT_TRUE(link.frames.empty());
    EXPECT_TRUE(TestDriver::WaitFor([&] { return server->AcceptedConnections() == 2; }, 10000));
    EXPECT_EQ(fmMain->ClientSocket->Address(), "192.168.1.101");
}

// A new address is what the next scan dials: the unit is found there.
TEST_F(NetworkSetupFixture, NextScanFindsTheUnitAtTheNewAddress) {
    auto& sim = StartUnit("127.0.0.1");
    WithWindow([&] {
        Type(fmNetworkSetup->edIp1, "127");
        Type(fmNetworkSetup->edIp2, "0");
        Type(fmNetworkSetup->edIp3, "0");
        Type(fmNetworkSetup->edIp4, "1");
        TestDriver::Click(fmNetworkSetup->bnSet);
    });
    EXPECT_EQ(fmMain->FUnitIp, (127u << 24) | 1u);
    EXPECT_EQ(netsetup::AddressText(fmMain->FUnitIp), fmNetworkSetup->GetUnitIpText());
    PressLinkButton();
    ASSERT_TRUE(TestDriver::WaitFor([] { return fmMain->FLinkUp && !fmMain->Reading() && !fmProcess->Visible(); }, 15000));
    EXPECT_EQ(fmMain->lbLinkPort->Caption(), "IP : 127.0.0.1");
    ASSERT_FALSE(sim.Requests().empty());
    EXPECT_EQ(sim.Requests().front().code, 0x10);
}

// On-line over the network nothing can be edited, and Set only closes.
TEST_F(NetworkSetupFixture, OnlineOverTheNetworkEveryFieldIsGreyedAndSetSendsNothing) {
    auto& sim = StartUnit("192.168.1.101");
    PressLinkButton();
    ASSERT_TRUE(TestDriver::WaitFor([] { return fmMain->FLinkUp && !fmMain->Reading() && !fmProcess->Visible(); }, 15000));
    std::vector<bool> enabled;
    TColor idColour = clNone;
    WithWindow([&] {
        for (TControl* c : std::initializer_list<TControl*>{fmNetworkSetup->gbIdSetting, fmNetworkSetup->gbIpSetting, fmNetworkSetup->edId,
                                                           fmNetworkSetup->edIp1, fmNetworkSetup->edIp2, fmNetworkSetup->edIp3,
                                                           fmNetworkSetup->edIp4})
            enabled.push_back(c->Enabled());
        idColour = fmNetworkSetup->edId->Color();
        TestDriver::RenderToPng(fmNetworkSetup, outputPath("network-setup-online.png"));
        fmNetworkSetup->edId->SetText("9");
        TestDriver::Click(fmNetworkSetup->bnSet);
    });
    EXPECT_EQ(enabled, std::vector<bool>(7, false));
    EXPECT_EQ(idColour, clSilver);
    EXPECT_EQ(fmMain->GetUnitId(), 1);
    ASSERT_TRUE(WaitEverythingSent(sim));
    for (const auto& r : sim.Requests()) EXPECT_NE(r.code, CM_MCS_SET_ID);
    EXPECT_EQ(sim.UnitId(), 1);
}

// Over USB both can be changed while on-line: the unit takes the new ID
// (sent to that ID) before the new address, and keeps answering the editor
// under it.
TEST_F(NetworkSetupFixture, OverUsbTheUnitTakesTheNewIdThenTheNewAddress) {
    tiro::sim::SimUnit usbUnit;
    // The controller outlives the test's bus: it gets an empty one back
    // whatever the outcome.
    struct Bus {
        tiro::sim::SimHidBus bus;
        Bus() { fmMain->HidCtl->SetBackend(bus.Backend()); }
        ~Bus() {
            backOffline();
            NoUsbUnit();
        }
    } usb;
    auto& bus = usb.bus;
    auto device = std::make_shared<tiro::sim::SimHidDevice>(usbUnit);
    bus.Plug("/dev/hidraw7", device);
    fmMain->HidCtl->DeviceChange();
    ASSERT_EQ(fmMain->FHidDevice, device);
    PressLinkButton();
    ASSERT_TRUE(TestDriver::WaitFor([] { return fmMain->FLinkUp && !fmMain->Reading() && !fmProcess->Visible(); }, 15000));
    ASSERT_TRUE(fmMain->FUsbProc);
    usbUnit.ClearRequests();

    bool enabled = false;
    WithWindow([&] {
        enabled = fmNetworkSetup->gbIdSetting->Enabled() && fmNetworkSetup->edId->Enabled() && fmNetworkSetup->edIp4->Enabled();
        Type(fmNetworkSetup->edId, "7");
        Type(fmNetworkSetup->edIp1, "127");
        Type(fmNetworkSetup->edIp2, "0");
        Type(fmNetworkSetup->edIp3, "0");
        Type(fmNetworkSetup->edIp4, "3");
        TestDriver::Click(fmNetworkSetup->bnSet);
    });
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(TestDriver::WaitFor([&] { return usbUnit.UnitId() == 7 && usbUnit.Ip() == std::array<uint8_t, 4>{127, 0, 0, 3}; },
                                    10000));
    std::vector<tiro::sim::RecordedRequest> sets;
    for (const auto& r : usbUnit.Requests())
        if (r.code == CM_MCS_SET_ID || r.code == CM_MCS_SET_IP) sets.push_back(r);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].code, CM_MCS_SET_ID);
    EXPECT_EQ(sets[0].unitId, 7);
    EXPECT_EQ(sets[0].payload, Bytes{7});
    EXPECT_EQ(sets[1].code, CM_MCS_SET_IP);
    EXPECT_EQ(sets[1].unitId, 7);
    EXPECT_EQ(sets[1].payload, (Bytes{127, 0, 0, 3}));
    // Still talking, under the new ID.
    const size_t before = usbUnit.Requests().size();
    EXPECT_TRUE(TestDriver::WaitFor([&] { return usbUnit.Requests().size() >= before + 4; }, 10000));
    EXPECT_TRUE(fmMain->FLinkUp);
    EXPECT_EQ(fmMain->GetUnitId(), 7);
    EXPECT_EQ(usbUnit.Requests().back().unitId, 7);
}

// The unit's address answer (over USB, as the read asks for it) lands in
// the window and re-aims the TCP client there.
TEST_F(NetworkSetupFixture, AddressAnswerIsShownAndDialled) {
    StartUnit("127.0.0.2");
    LinkRecorder link;
    link.Attach();
    // As the unit's answer to the connect request starts it.
    ASSERT_TRUE(fmMain->StartOperation(TfmMain::Operation::Read));
    fmMain->OnDeviceAnswer(tiro::sim::BuildAnswerFrame(1, CM_MCS_READ_IP, Bytes{127, 0, 0, 2}));
    EXPECT_EQ(fmMain->FUnitIp, (127u << 24) | 2u);
    EXPECT_EQ(fmNetworkSetup->edIp1->Text(), "127");
    EXPECT_EQ(fmNetworkSetup->edIp2->Text(), "0");
    EXPECT_EQ(fmNetworkSetup->edIp3->Text(), "0");
    EXPECT_EQ(fmNetworkSetup->edIp4->Text(), "2");
    EXPECT_EQ(fmMain->ClientSocket->Address(), "127.0.0.2");
    EXPECT_TRUE(TestDriver::WaitFor([&] { return server->AcceptedConnections() == 1; }, 10000));
    // The read goes on with the preset names.
    ASSERT_EQ(link.frames.size(), 1u);
    EXPECT_EQ(link.frames[0][5], CM_MCS_READ_PRESET_NAME);
    fmMain->FinishOperation(TfmMain::Operation::Read);
}

} // namespace
