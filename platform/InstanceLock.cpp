#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

InstanceLock::InstanceLock(const std::string& applicationName) : mPath(lockFilePath(applicationName)) {}

InstanceLock::~InstanceLock() {
    release();
}

std::string InstanceLock::lockFilePath(const std::string& applicationName) {
    std::string name;
    for (char c : applicationName) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.';
        name += plain ? c : '_';
    }
    if (name.empty() || name == "." || name == "..") name = "_" + name;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        std::string folder(runtime);
        if (folder.back() != '/') folder += '/';
        return folder + name + ".lock";
    }
    return "/tmp/" + name + "-" + std::to_string(getuid()) + ".lock";
}

int InstanceLock::openLockFile(bool create) const {
    // O_NOFOLLOW: in a shared folder, a planted symbolic link must not redirect the open.
    // O_CLOEXEC: a started helper program must not inherit (and so keep) the lock.
    int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | (create ? O_CREAT : 0);
    int fd;
    do {
        fd = open(mPath.c_str(), flags, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

InstanceLock::Status InstanceLock::acquire() {
    if (mFd >= 0) return Status::Acquired;
    int fd = openLockFile(true);
    if (fd < 0) return Status::Failed;
    int result;
    do {
        result = flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        int error = errno;
        close(fd);
        return error == EWOULDBLOCK ? Status::HeldByOther : Status::Failed;
    }
    mFd = fd;
    return Status::Acquired;
}

void InstanceLock::release() {
    if (mFd < 0) return;
    // The file stays: removing it could let two processes lock two different files.
    flock(mFd, LOCK_UN);
    close(mFd);
    mFd = -1;
}

bool InstanceLock::isHeldByAnotherProcess() const {
    if (mFd >= 0) return false;
    int fd = openLockFile(false);
    if (fd < 0) return false;
    // A probe on a separate open file description conflicts with every exclusive holder. It
    // is shared, so two probes never see each other; a start racing with a probe may still
    // see it, as it would see any other briefly running copy.
    bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (!held) flock(fd, LOCK_UN);
    close(fd);
    return held;
}

}  // namespace platform
