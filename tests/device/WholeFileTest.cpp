/*
 * Tests that saving a file either replaces the old one completely or leaves it as it was, with no
 * temporary file behind. Failures are provoked with a lowered file size limit, a folder as the
 * target, a missing folder and a read-only folder. The last test takes the same path through the
 * model's unit file save and checks the error it reports.
 */
#include "TempFolder.h"

#include "device/Lunitcontrol.h"
#include "device/WholeFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using Bytes = std::vector<std::uint8_t>;

namespace {

// Lets the process write files of at most `limit` bytes while it lives, so
// a write fails halfway as it would on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // SIGXFSZ ends the process by default. Once ignored, a write past the limit fails with an
        // error instead, so this has to come before the limit is lowered.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        // Only the soft limit changes, so the destructor can raise it again without special
        // rights.
        lowered.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        // Restored after the limit is lifted, so that no write meets the low limit with the
        // default action in place.
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

// The sizes fit the 4096-byte limit used below: the old content stays under it and the new one
// runs into it.
const Bytes kOld(3000, 'o');
const Bytes kNew(5000, 'n');

} // namespace

TEST(WholeFile, ReplacesTheFileLeavesNothingElseAndKeepsItsPermissions)
{
    TempFolder dir;
    const auto target = dir / "show.prs";
    WriteAll(target, kOld);
    ::chmod(target.c_str(), 0640);

    ASSERT_FALSE(files::WriteWholeFile(target, kNew));
    EXPECT_EQ(ReadAll(target), kNew);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"show.prs"});
    struct stat st {};
    ::stat(target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    ASSERT_FALSE(files::WriteWholeFile(dir / "fresh.prs", Bytes{}));
    EXPECT_TRUE(std::filesystem::exists(dir / "fresh.prs"));
    EXPECT_EQ(std::filesystem::file_size(dir / "fresh.prs"), 0u);
}

TEST(WholeFile, AFailedSaveNeverDestroysTheFileThatWasThere)
{
    struct Case {
        const char* what;
        std::function<std::filesystem::path(const TempFolder&)> prepare; // gives the target
        std::function<void()> during;                                    // set up just before the write
    };
    // Declared outside the table because the first case fills it by reference.
    std::unique_ptr<FileSizeLimit> limit;
    const std::vector<Case> cases = {
        {"the disk fills up halfway",
         [](const TempFolder& d) {
             WriteAll(d / "show.prs", kOld);
             return d / "show.prs";
         },
         [&] { limit = std::make_unique<FileSizeLimit>(4096); }},
        {"the target is a folder",
         [](const TempFolder& d) {
             std::filesystem::create_directory(d / "show.prs");
             WriteAll(d / "show.prs" / "inside", kOld);
             return d / "show.prs";
         },
         [] {}},
        {"the folder does not exist",
         [](const TempFolder& d) { return d / "gone" / "show.prs"; },
         [] {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const auto target = c.prepare(dir);
        const auto before = dir.Entries();
        c.during();
        const std::error_code ec = files::WriteWholeFile(target, kNew);
        // The limit applies to the whole process, so it is lifted before the checks can write any
        // output.
        limit.reset();
        EXPECT_TRUE(ec);
        EXPECT_EQ(dir.Entries(), before) << "no temporary file is left behind";
        // In the missing-folder case the target is neither a file nor a folder, so both content
        // checks are skipped.
        if (std::filesystem::is_regular_file(target)) {
            EXPECT_EQ(ReadAll(target), kOld);
        }
        if (std::filesystem::is_directory(target)) {
            EXPECT_EQ(ReadAll(target / "inside"), kOld);
        }
    }
}

TEST(WholeFile, ReadOnlyFolderKeepsTheOldFile)
{
    TempFolder dir;
    const auto target = dir / "show.prs";
    WriteAll(target, kOld);
    ::chmod(dir.path().c_str(), 0500);
    // Root may write in spite of the 0500 mode, and then the failure cannot be provoked.
    if (::access(dir.path().c_str(), W_OK) == 0)
        GTEST_SKIP() << "this user may write into read-only folders";
    // The old file itself is still writable, so the expected failure also shows that the save does
    // not fall back to overwriting it in place.
    EXPECT_TRUE(files::WriteWholeFile(target, kNew));
    EXPECT_EQ(ReadAll(target), kOld);
}

TEST(WholeFile, AUnitFileThatCannotBeWrittenLeavesTheOldOneAndSaysWhy)
{
    TempFolder dir;
    LUnitControl m;
    const auto target = dir / "rack.unt";
    WriteAll(target, kOld);
    LUnitControl::SaveResult r;
    {
        // The block ends the limit before the checks, while r outlives it.
        FileSizeLimit limit(10000); // less than the 26483 bytes of a unit file
        r = m.SaveUnitFileAs((dir / "rack").string());
    }
    EXPECT_EQ(r.outcome, LUnitControl::SaveOutcome::Failed);
    EXPECT_EQ(r.error, std::errc::file_too_large);
    EXPECT_EQ(ReadAll(target), kOld);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"rack.unt"});
}
