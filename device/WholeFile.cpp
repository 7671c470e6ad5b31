/*
 * Replaces a file in one step, and reads the start of a file up to a limit. A write goes to a
 * temporary file that is flushed, closed and only then renamed over the target, so the old
 * contents stay in place until the new ones are complete. System call failures come back as error
 * codes taken from errno.
 */
#include "device/WholeFile.h"

#include <atomic>
#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

// Has to run right after the failing call, because a later close or unlink may overwrite errno.
std::error_code lastError()
{
    return std::error_code(errno, std::generic_category());
}

// write may take fewer bytes than asked, so the loop goes on from done. On false, errno holds the
// reason.
bool writeAll(int fd, std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            // A write of 0 bytes sets no errno, and a left-over 0 would make lastError report
            // success.
            errno = EIO;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

// A name nobody else picks: the process and a counter, created exclusively
// so an existing file of that name is never touched.
int createTemporary(const std::filesystem::path& folder, const std::string& base, std::filesystem::path& made)
{
    // Shared by the whole process and atomic, so two threads saving the same name draw different
    // numbers.
    static std::atomic<unsigned> counter{0};
    // Keep the name well inside the 255-byte limit of a file name.
    const std::string stem = "." + base.substr(0, 160) + ".tmp-" + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        made = folder / (stem + std::to_string(counter.fetch_add(1)));
        const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already taken is worth another try; an error such as a missing folder would
        // just repeat.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

void syncFolder(const std::filesystem::path& folder)
{
    // Makes the rename itself durable; the new file is complete either way,
    // so a failure here is not worth failing the save for.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

std::error_code WriteWholeFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes)
{
    const std::string base = target.filename().string();
    if (base.empty() || base == "." || base == "..")
        return std::make_error_code(std::errc::is_a_directory);
    // The temporary file goes into the target's own folder because rename cannot cross file
    // systems. A bare file name has an empty parent, which stands for the current folder.
    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";

    std::filesystem::path temporary;
    const int fd = createTemporary(folder, base, temporary);
    if (fd < 0)
        return lastError();

    // The error code is an argument, so it is captured before close and unlink can change errno.
    const auto fail = [&](std::error_code ec) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return ec;
    };

    // The rename puts a new file in place of the old one, so the old permission bits are carried
    // over to it first.
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);

    if (!writeAll(fd, bytes))
        return fail(lastError());
    // The contents must reach storage before the rename, or a crash could leave the target name on
    // an incomplete file.
    if (::fsync(fd) != 0)
        return fail(lastError());
    // This failure does not go through fail, because Linux releases the descriptor even when close
    // reports an error. A second close could hit a descriptor another thread has just opened.
    if (::close(fd) != 0) {
        const std::error_code ec = lastError();
        ::unlink(temporary.c_str());
        return ec;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const std::error_code ec = lastError();
        ::unlink(temporary.c_str());
        return ec;
    }
    syncFolder(folder);
    return {};
}

SaveResult SaveWholeFile(const std::string& path, std::span<const std::uint8_t> bytes)
{
    SaveResult result;
    result.path = path;
    result.error = WriteWholeFile(path, bytes);
    result.outcome = result.error ? SaveOutcome::Failed : SaveOutcome::Saved;
    return result;
}

BoundedRead ReadFileStart(const std::filesystem::path& path, std::size_t maxBytes)
{
    BoundedRead result;
    // Non-blocking so that opening a pipe cannot hang the editor; regular
    // files ignore the flag.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result.error = lastError();
        return result;
    }
    struct stat st {};
    // Asks about the open descriptor and not the path, so the checks apply to the very file that
    // is read below.
    if (::fstat(fd, &st) != 0) {
        result.error = lastError();
        ::close(fd);
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.error = std::make_error_code(S_ISDIR(st.st_mode) ? std::errc::is_a_directory
                                                                : std::errc::invalid_argument);
        ::close(fd);
        return result;
    }
    // The full size, which may exceed maxBytes; the bytes alone could not show that.
    result.fileSize = std::uint64_t(st.st_size);
    result.bytes.resize(maxBytes);
    std::size_t done = 0;
    while (done < maxBytes) {
        const ssize_t n = ::read(fd, result.bytes.data() + done, maxBytes - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result.error = lastError();
            break;
        }
        if (n == 0)
            break;
        done += std::size_t(n);
    }
    // Trims the buffer to what arrived. After a read error the bytes so far stay in the result, so
    // callers test error first.
    result.bytes.resize(done);
    ::close(fd);
    return result;
}

} // namespace files
