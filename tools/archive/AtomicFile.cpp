#include "archive/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>

#include "archive/cArchiveWriter.h"

namespace yoha::tools {

namespace {

std::string reason(int error) {
    return std::strerror(error);
}

// A name nobody else uses at the moment: O_EXCL refuses a clash and we try again.
// Opening it ourselves (rather than mkstemp's 0600) lets the umask give the file its
// ordinary mode.
int createTemporary(const std::filesystem::path& target, std::filesystem::path& temporary) {
    static std::atomic<uint32_t> serial{0};
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target;
        temporary += ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(serial++) + "-" +
                     std::to_string(entropy() % 1000000);
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

void writeFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes) {
    const std::string what = "cannot write " + target.string() + ": ";
    std::filesystem::path temporary;
    const int fd = createTemporary(target, temporary);
    if (fd < 0) throw ToolError(what + reason(errno));

    auto fail = [&](const std::string& why) {
        close(fd);
        unlink(temporary.c_str());
        throw ToolError(what + why);
    };

    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) fail(reason(errno));
        // write() returning 0 for a non-empty request never progresses: treat it as the
        // short write it is.
        if (written == 0)
            fail("short write (" + std::to_string(done) + " of " + std::to_string(bytes.size()) + " bytes)");
        done += static_cast<size_t>(written);
    }
    if (fsync(fd) != 0) fail(reason(errno));
    if (close(fd) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        throw ToolError(what + reason(error));
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        throw ToolError(what + reason(error));
    }
}

}  // namespace yoha::tools
