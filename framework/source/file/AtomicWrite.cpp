#include "file/AtomicWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace Vx {

namespace {

std::atomic<AtomicWriteHook> sHook{nullptr};
std::atomic<uint32_t> sTempCounter{0};

constexpr std::string_view kTempMark = ".tmp";

// Writes every byte, retrying after interruptions and partial writes.
bool writeAll(int fd, const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string folderOf(const std::string& target) {
    const size_t slash = target.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return target.substr(0, slash);
}

}  // namespace

bool writeFileAtomic(const std::string& target, const void* data, size_t size, bool* writeFailed) {
    if (writeFailed) *writeFailed = false;
    if (target.empty() || (!data && size > 0)) return false;

    // A name no other writer (thread or process) is using: pid and a counter, and O_EXCL
    // in case a dead process left one behind.
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = target + std::string(kTempMark) + std::to_string(getpid()) + "_" +
               std::to_string(sTempCounter.fetch_add(1));
        do {
            fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return false;

    const auto* bytes = static_cast<const uint8_t*>(data);
    bool written = true;
    if (const AtomicWriteHook hook = sHook.load()) {
        const size_t half = size / 2;
        written = writeAll(fd, bytes, half);
        hook(temp.c_str());
        written = written && writeAll(fd, bytes + half, size - half);
    } else {
        written = writeAll(fd, bytes, size);
    }
    // The bytes must be on disk before the rename makes them the file: otherwise a power
    // cut could leave the new name on an empty or partial file.
    written = written && fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(temp.c_str(), target.c_str()) != 0) {
        if (writeFailed) *writeFailed = !written || !closed;
        unlink(temp.c_str());
        return false;
    }
    // The rename itself is made durable too, as far as the folder allows.
    const int dir = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        ::close(dir);
    }
    return true;
}

bool isAtomicWriteTemp(std::string_view name) {
    // "<name>.tmp<pid>_<counter>"
    const size_t mark = name.rfind(kTempMark);
    if (mark == std::string_view::npos) return false;
    std::string_view rest = name.substr(mark + kTempMark.size());
    const size_t underscore = rest.find('_');
    if (underscore == 0 || underscore == std::string_view::npos || underscore + 1 == rest.size())
        return false;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (i == underscore) continue;
        if (rest[i] < '0' || rest[i] > '9') return false;
    }
    return true;
}

void setAtomicWriteHook(AtomicWriteHook hook) {
    sHook.store(hook);
}

}  // namespace Vx
