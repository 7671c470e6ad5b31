// The unit's hidraw node is there but this user may not open it, as on a
// fresh system without the editor's udev rule: the editor says so once,
// naming the rule, and the scan goes on to the network as without a unit.
// The node is a file of mode 000 in a folder of the test's own, listed by
// the real hidapi back end; the test's thread gives up its power to override
// file modes for the time, so the file is refused to root as well.

#include "app/Globals.h"
#include "link/UsbUnit.h"
#include "platform/io/HidController.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/SimConnection.h"
#include "tests/app/WindowFixture.h"
#include "tests/device/TempFolder.h"
#include "tests/sim/SimHidBackend.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using tiro::link::kUnitProductId;
using tiro::link::kUnitUdevRule;
using tiro::link::kUnitVendorId;

// Drops the capabilities that let root open any file from this thread's
// effective set while it lives; they stay permitted and come back after.
class NoFileModeOverride {
public:
    NoFileModeOverride() {
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        dropped_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~NoFileModeOverride() {
        if (dropped_) ::syscall(SYS_capset, &header_, saved_);
    }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};

size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

class UsbPermissionFixture : public apptest::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        node = (folder / "hidraw7").string();
        std::ofstream(node).put('\0');
        std::filesystem::permissions(node, std::filesystem::perms::none);
        fmMain->HidCtl->SetBackend(tiro::io::MakeHidapiBackend([this] {
            return std::vector<tiro::io::HidDeviceInfo>{{node, kUnitVendorId, kUnitProductId}};
        }));
        fmHidData->hbHidData->Clear();
        apptest::ShowWindow(fmHidData);
    }
    void TearDown() override {
        // Closing the link checks the devices again: the node must be gone
        // from the list by then, as the test's thread may open it once more.
        apptest::NoUsbUnit();
        conn.Stop();
        EditorTest::TearDown();
        apptest::NoUsbUnit();
        fmMain->FHidDeniedNodes.clear();
    }

    TempFolder folder;
    std::string node;
    apptest::SimConnection conn;
};

TEST_F(UsbPermissionFixture, NodeTheUserMayNotOpenIsReportedOnceAndTheScanGoesOnToTheNetwork) {
    NoFileModeOverride asAUser;
    if (std::ifstream(node).is_open()) GTEST_SKIP() << "this process opens files whatever their mode";

    ::testing::internal::CaptureStderr();
    // The start-up check, then two more as the device watch would run them.
    for (int i = 0; i < 3; ++i) fmMain->HidCtl->DeviceChange();
    auto& unit = conn.Connect();
    const std::string said = ::testing::internal::GetCapturedStderr();

    EXPECT_FALSE(fmMain->HasHidDevice());
    EXPECT_EQ(occurrences(said, "the unit at " + node + " cannot be opened"), 1u) << said;
    EXPECT_EQ(occurrences(said, kUnitUdevRule), 1u) << said;
    const auto lines = fmHidData->hbHidData->Items();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find(kUnitUdevRule) != std::string::npos; }),
              1);

    // The scan went on without the node: the unit answered over the network.
    EXPECT_TRUE(fmMain->FLinkUp);
    EXPECT_EQ(fmMain->lbLinkPort->Caption(), "IP : 192.168.1.101");
    EXPECT_FALSE(unit.Requests().empty());

    // The rule the message names is the one the editor installs.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(TIRO_SOURCE_DIR) / "packaging" / kUnitUdevRule));
}

} // namespace
