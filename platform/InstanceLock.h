#pragma once
#include <string>

namespace platform {

// Keeps a second copy of the program from running: an exclusive flock on a lock file
// named after the application. The kernel drops the lock when the holding process
// ends, however it ends, so a crash never leaves the program unable to start.
class InstanceLock {
public:
    enum class Status {
        Acquired,     // this object holds the lock now (or already did)
        HeldByOther,  // another process (or another InstanceLock) holds it
        Failed,       // the lock file could not be opened; nothing is held
    };

    explicit InstanceLock(const std::string& applicationName);
    // Releases the lock when it is held.
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Never blocks.
    Status acquire();
    void release();
    bool isHeld() const { return mFd >= 0; }
    // True when some other holder has the lock right now; false while this object holds it.
    bool isHeldByAnotherProcess() const;

    const std::string& getPath() const { return mPath; }

    // "<name>.lock" in $XDG_RUNTIME_DIR, else "<name>-<uid>.lock" in /tmp (shared by all
    // users, so the user id keeps one user's lock from stopping another's program).
    // Characters other than letters, digits, '-', '_' and '.' in the name become '_'.
    static std::string lockFilePath(const std::string& applicationName);

private:
    int openLockFile(bool create) const;

    std::string mPath;
    int mFd = -1;
};

}  // namespace platform
