/*
 * Carries a file request from its path to a finished resource and keeps the registry of what is
 * loaded. A read registers an entry under its path's hash, then reads and builds it on the
 * caller's thread or queues it on the loaders in turn; building runs a file-kind callback, marks
 * the entry complete and requests its dependents. The singleton's lock guards the entry lists,
 * mCountLock the read counters, and mIdleLock the decision to start the after-load jobs. A release
 * and a loading thread agree through the entry's state and orphan flag on which of them deletes
 * it.
 */
#include "file/sFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "debug/cDebugMenuRoot.h"
#include "device/Files.h"
#include "file/AtomicWrite.h"
#include "file/cDearchiveThread.h"
#include "file/cFileFinalizeThread.h"
#include "file/cFileLoadThread.h"
#include "file/cFileReadCb.h"
#include "file/iFileReadCb.h"
#include "system/Hash.h"
#include "system/ThreadGuard.h"
#include "system/sLogger.h"
#include "system/sTask.h"

namespace Vx {

namespace {

// Built on first use, so the root exists whichever static initialiser asks first. No lock guards
// it, which is why it has to be set before other threads resolve paths.
std::string& dataRoot() {
    static std::string root = "dataWin";
    return root;
}

void sleepOneMs() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

uint32_t schedulerProcessorCount() {
    const sTask* task = sTask::get();
    return task ? task->getProcessorCount() : 1;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Paths

void setDataRoot(const std::string& root) {
    dataRoot() = root;
}

// The reference is to the live string: a later setDataRoot changes what its holder sees.
const std::string& getDataRoot() {
    return dataRoot();
}

// With the root "dataWin", "tex/a.bin" becomes "dataWin/tex/a.bin", "//save/a.bin" becomes
// "save/a.bin", "C:/a.bin" stays as it is, and an empty path gives "dataWin/".
std::string makeFullPath(const std::string& path) {
    if (!path.empty() && path[0] == '/') {
        // Relative to the working folder: every leading slash goes, so "//etc" cannot
        // become an absolute path.
        const size_t start = path.find_first_not_of('/');
        // For a path of slashes alone the search returns npos, and substr would throw on it, so
        // the result is an empty string.
        return start == std::string::npos ? std::string() : path.substr(start);
    }
    if (path.size() >= 2 && path[1] == ':') return path;
    return dataRoot() + "/" + path;
}

// A null pointer counts as an empty path, since a std::string must not be built from null.
std::string makeFullPath(const char* path) {
    return makeFullPath(std::string(path ? path : ""));
}

namespace {

// Opens an existing regular file for reading; -1 when it is missing, unreadable or a
// folder.
int openRegularFile(const std::string& resolved) {
    int fd;
    // A signal can interrupt open before it has done anything; that is no failure of the file, so
    // the call is repeated.
    do {
        fd = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat info {};
    // Opening a folder read-only succeeds, so the type has to be checked as well. Asking the
    // descriptor rather than the path checks the very file that was opened.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// Tries the exact spelling first, because the search by letter case may have to scan folders. The
// path reported in opened is the one before resolvePath, and it is written only on success.
int openDataFile(const std::string& fullPath, std::string* opened) {
    int fd = openRegularFile(Zarnik::resolvePath(fullPath));
    if (fd >= 0) {
        if (opened) *opened = fullPath;
        return fd;
    }
    std::string other;
    if (!findDataFileNoCase(fullPath, other)) return -1;
    fd = openRegularFile(Zarnik::resolvePath(other));
    if (fd >= 0 && opened) *opened = other;
    return fd;
}

// Walks down from the root one component at a time, correcting each to its spelling on disk. If
// the disk holds "dataWin/tex/a.bin", a request for "dataWin/Tex/A.BIN" first turns "Tex" into
// "tex", then looks for "A.BIN" inside "dataWin/tex". The result is written only when the whole
// path matched.
bool findDataFileNoCase(const std::string& fullPath, std::string& found) {
    const std::string& root = dataRoot();
    // The slash test keeps a sibling such as "dataWinOld/a" from passing as a path under
    // "dataWin". The length test asks for at least one character after that slash.
    if (root.empty() || fullPath.size() <= root.size() + 1 || fullPath.compare(0, root.size(), root) != 0 ||
        fullPath[root.size()] != '/') {
        return false;
    }
    std::string current = root;
    size_t start = root.size() + 1;
    // The bound includes the size itself: after a trailing slash one empty component remains,
    // which is skipped. The last component sets start to size + 1, which ends the loop.
    while (start <= fullPath.size()) {
        size_t slash = fullPath.find('/', start);
        if (slash == std::string::npos) slash = fullPath.size();
        const std::string_view component(fullPath.data() + start, slash - start);
        start = slash + 1;
        if (component.empty() || component == "." || component == "..") {
            if (component == "..") return false;  // never leave the data root
            continue;
        }
        std::string exact = current + "/" + std::string(component);
        struct stat info {};
        // An exact match wins over the scan, so of two names that differ only in case the one
        // asked for is taken. Without one, the first match readdir returns is used.
        if (stat(Zarnik::resolvePath(exact).c_str(), &info) == 0) {
            current = std::move(exact);
            continue;
        }
        DIR* folder = opendir(Zarnik::resolvePath(current).c_str());
        if (!folder) return false;
        bool matched = false;
        while (const dirent* item = readdir(folder)) {
            if (equalsNoCase(item->d_name, component)) {
                // The name is copied before closedir, because the directory item belongs to the
                // open folder.
                current += "/";
                current += item->d_name;
                matched = true;
                break;
            }
        }
        closedir(folder);
        if (!matched) return false;
    }
    // A path equal to the request is reported as not found, since openDataFile has already tried
    // that spelling. The last component may also have matched something other than a file, hence
    // the check.
    if (current == fullPath || !Zarnik::fileExists(current)) return false;
    found = current;
    return true;
}

// ---------------------------------------------------------------------------------
// Construction and destruction

uint32_t sFile::clampThreadCount(uint32_t processorCount) {
    // The lower bound matters to read, which takes a counter modulo the number of loaders: 0
    // processors still give 1 loader, and 16 give 8.
    return std::clamp<uint32_t>(processorCount, 1, 8);
}

sFile::sFile() : sFile(schedulerProcessorCount()) {}

sFile::sFile(uint32_t processorCount) {
    // Up to 4096 entries are registered without the list having to move in memory.
    mEntries.reserve(4096);
    const uint32_t count = clampThreadCount(processorCount);
    // Loaders and dearchive workers come in equal numbers: a count of 4 starts 4 of each.
    for (uint32_t i = 0; i < count; ++i) {
        mLoaders.push_back(new cFileLoadThread(*this));
        mDearchive.push_back(new cDearchiveThread(*this));
    }
    VX_LOG("File Load Thread Count %d", static_cast<int>(count));
    mpFinalize = new cFileFinalizeThread();
    registerEngineReadCallbacks(*this);
}

// The order matters. Draining comes first, while mpFinalize still exists, because isIdle asks it
// whether a batch is running. The loader and dearchive objects go next, before the entries they
// work on.
sFile::~sFile() {
    drainLoaders();

    for (cFileLoadThread* loader : mLoaders) delete loader;
    mLoaders.clear();
    for (cDearchiveThread* worker : mDearchive) delete worker;
    mDearchive.clear();

    // An archive's resource releases its members as it goes, which takes them off the
    // list before the loop reaches them.
    for (;;) {
        cFileContents* entry;
        {
            cScopedLock lock(*this);
            if (mEntries.empty()) break;
            entry = mEntries.front();
            // The entry leaves the list before it is deleted, so a release made during its
            // destruction cannot find it again. Erasing the handle does nothing for an entry that
            // is not an archive.
            mEntries.erase(mEntries.begin());
            std::erase(mArchiveHandles, static_cast<uint32_t>(entry->getHandle()));
        }
        delete entry;
    }

    {
        cScopedLock lock(*this);
        // These entries still have references that were not released; they are deleted whatever
        // their count.
        for (cFileContents* entry : mFailed) delete entry;
        mFailed.clear();
    }
    for (iFileReadCb* callback : mCallbacks) delete callback;
    mCallbacks.clear();
    delete mpFinalize;
    mpFinalize = nullptr;
}

// Each pass waits for a loader to finish its current entry, then discards what is still queued
// there. The final wait covers the last loader's bookkeeping and the after-load batch.
void sFile::drainLoaders() {
    mbShuttingDown.store(1);

    // A loader that is still building may request dependents on a loader already
    // drained, so passes repeat until one finds every loader idle and empty.
    for (bool again = true; again;) {
        again = false;
        for (cFileLoadThread* loader : mLoaders) {
            while (loader->isBusy()) sleepOneMs();
            const std::vector<cFileContents*> queued = loader->takeQueued();
            if (queued.empty()) continue;
            again = true;
            {
                platform::ScopedLock lock(mCountLock);
                const uint32_t n = static_cast<uint32_t>(queued.size());
                // Discarded requests never reach finishOutstandingRead, so they are taken off the
                // count here, or isIdle would stay false. The subtraction stops at 0 instead of
                // wrapping round.
                mOutstandingReads = mOutstandingReads > n ? mOutstandingReads - n : 0;
            }
            for (cFileContents* entry : queued) {
                // The entry goes whatever its reference count. One already orphaned by a release
                // has left the registry, so this call does nothing for it and the delete below is
                // its only one.
                unregisterEntry(entry);
                delete entry;
            }
        }
    }
    while (!isIdle()) sleepOneMs();
    mbShuttingDown.store(0);
}

// ---------------------------------------------------------------------------------
// Registry

cFileContents* sFile::findLocked(uint32_t hash) const {
    // The hash alone stands for the path and no text is compared, so a lookup must hash the same
    // spelling the entry was registered with. The caller holds the entries lock.
    for (cFileContents* entry : mEntries) {
        if (entry->mPathHash == hash) return entry;
    }
    return nullptr;
}

void sFile::removeLocked(cFileContents* entry) {
    auto at = std::find(mEntries.begin(), mEntries.end(), entry);
    // An entry may already be off the list, for instance when it was orphaned and its load then
    // failed.
    if (at == mEntries.end()) return;
    mEntries.erase(at);
    if (entry->isArchive()) std::erase(mArchiveHandles, static_cast<uint32_t>(entry->getHandle()));
}

// The lookup and the insertion share one lock, so two threads asking for the same path at once get
// one entry: the first creates it and the second adds a reference.
sFile::REGIST_T sFile::registerEntry(const cPath& path, uint32_t hash, uint8_t sync, uint64_t size,
                                     uint32_t kindOverride, const std::vector<cPath>* depend) {
    cScopedLock lock(*this);
    if (cFileContents* existing = findLocked(hash)) {
        // Once the lock is left, the thread loading the entry may fail and drop it: the
        // handle is read here, and the entry is not handed out.
        existing->mRefCount.fetch_add(1);
        return {nullptr, existing->getHandle(), false};
    }
    // The counter starts at 0 and one is added to its old value, so the first handle is 1 and -1
    // stays free to mean no entry.
    auto* entry = new cFileContents(path, mHandleCounter.fetch_add(1) + 1, sync, size);
    entry->mKindOverride = kindOverride;
    if (depend) entry->mDepend = *depend;
    mEntries.push_back(entry);
    if (entry->isArchive()) mArchiveHandles.push_back(static_cast<uint32_t>(entry->getHandle()));
    return {entry, entry->getHandle(), true};
}

void sFile::failEntry(cFileContents* entry) {
    entry->closeFile();
    cFileContents* victim = nullptr;
    {
        cScopedLock lock(*this);
        removeLocked(entry);
        // An orphan's count was already used up by the release that orphaned it, so it must not be
        // lowered again.
        if (entry->mbOrphan) {
            // Every reference went while it loaded.
            victim = entry;
        } else if (entry->mRefCount.fetch_sub(1) > 1) {
            // fetch_sub returns the value before the subtraction: from 3, two references remain
            // and the entry waits here; from 1, nobody holds it and it is deleted.
            mFailed.push_back(entry);
        } else {
            victim = entry;
        }
    }
    // Deleted after the lock is left; a null victim, meaning the entry was kept, does nothing.
    delete victim;
}

void sFile::unregisterEntry(cFileContents* entry) {
    cScopedLock lock(*this);
    removeLocked(entry);
}

cFileContents* sFile::find(const std::string& path, uint8_t minState) const {
    return findByPathHash(hashPath(path), minState);
}

// An entry below minState gives null, just like a missing one. The pointer is used after the lock
// is left, so the caller needs a reference of its own to keep the entry alive.
cFileContents* sFile::findByPathHash(uint32_t hash, uint8_t minState) const {
    cScopedLock lock(*this);
    cFileContents* entry = findLocked(hash);
    return entry && entry->getState() >= minState ? entry : nullptr;
}

cFileContents* sFile::findByHandle(int32_t handle, uint8_t minState) const {
    cScopedLock lock(*this);
    for (cFileContents* entry : mEntries) {
        // A handle belongs to one entry, so the search ends here even when the state is too low.
        if (entry->getHandle() == handle) return entry->getState() >= minState ? entry : nullptr;
    }
    return nullptr;
}

std::vector<cFileContents*> sFile::findByKind(uint32_t kind, uint8_t minState) const {
    cScopedLock lock(*this);
    std::vector<cFileContents*> found;
    for (cFileContents* entry : mEntries) {
        if (entry->getKind() == kind && entry->getState() >= minState) found.push_back(entry);
    }
    return found;
}

int32_t sFile::getHandle(const cPath& path) const {
    cScopedLock lock(*this);
    const cFileContents* entry = findLocked(hashPath(path.getFullPath()));
    return entry ? entry->getHandle() : -1;
}

bool sFile::isRegistered(const std::string& path) const {
    // Normalised through cPath before hashing, unlike find, so the spelling matches the one read
    // registers.
    const cPath normalised(path);
    cScopedLock lock(*this);
    return findLocked(hashPath(normalised.getFullPath())) != nullptr;
}

size_t sFile::getEntryCount() const {
    cScopedLock lock(*this);
    return mEntries.size();
}

std::vector<uint32_t> sFile::getArchiveHandles() const {
    cScopedLock lock(*this);
    // Returns a copy, which the caller can walk without the lock; an archive in it may be released
    // meanwhile.
    return mArchiveHandles;
}

size_t sFile::getFailedCount() const {
    cScopedLock lock(*this);
    return mFailed.size();
}

// ---------------------------------------------------------------------------------
// Reading

int32_t sFile::read(const cPath& path, const READ_PARAM_T& param) {
    if (path.empty()) {
        VX_WARNING("sFile::read: Path is empty");
        return -1;
    }
    const REGIST_T regist =
        registerEntry(path, hashPath(path.getFullPath()), param.mSync, 0, param.mKind, param.mpDepend);
    const int32_t handle = regist.mHandle;
    // An existing entry may still be loading on another thread, and even a synchronous request
    // does not wait for it. Its state tells whether it can be used.
    if (!regist.mbNew) return handle;
    cFileContents* entry = regist.mpEntry;

    if (param.mSync == 0) {
        // Counted before it is queued: a fast loader could otherwise finish the read before it was
        // added and find the count at 0. Synchronous reads are not counted.
        addOutstandingRead();
        // Takes the loaders in turn: with 4 of them, counter values 0 to 5 pick loaders 0, 1, 2,
        // 3, 0, 1.
        cFileLoadThread* loader = mLoaders[mNextLoader.fetch_add(1) % mLoaders.size()];
        loader->enqueue(entry);
        return handle;
    }
    // The entry may be deleted inside this call, so from here on only the handle and the caller's
    // path are used.
    if (readEntry(entry)) return handle;
    VX_WARNING("sFile::read: SyncRead Failed [%s]", path.getFullPath().c_str());
    return -1;
}

bool sFile::readEntry(cFileContents* entry) {
    bool read = false;
    // The flag stays false when open or readAll fails and also when either throws, so both cases
    // take the same failure path.
    runGuarded("a file read", [&] { read = entry->open() && entry->readAll(); });
    if (!read) {
        failEntry(entry);
        return false;
    }
    return buildResource(entry);
}

// The first callback to accept the kind wins, so the order in which they were added decides
// between two that accept the same one.
const iFileReadCb* sFile::findCallback(uint32_t kind) const {
    cScopedLock lock(*this);
    for (const iFileReadCb* callback : mCallbacks) {
        if (callback->accepts(kind)) return callback;
    }
    return nullptr;
}

bool sFile::buildResource(cFileContents* entry) {
    entry->setState(cFileContents::STATE_RESOURCE_SETUP);
    const uint32_t kind = entry->getKindOverride() != 0 ? entry->getKindOverride() : entry->getKind();
    // Without a callback for its kind the entry still completes, with no resource built by this
    // step.
    if (const iFileReadCb* callback = findCallback(kind)) {
        if (!runGuarded("a file build", [&] { callback->build(*entry); })) {
            VX_WARNING("sFile: Resource Setup Failed [%s]", entry->getPath().getFullPath().c_str());
            failEntry(entry);
            return false;
        }
    }

    // Once complete, another thread may release and delete the entry: what the
    // dependents need is taken before.
    std::vector<cPath> depend;
    uint8_t sync;
    bool orphan;
    {
        // The orphan flag is read and the state set under one lock, the same one dropLocked's
        // callers hold. Either the release came first and the flag is seen here, or it comes
        // later, sees STATE_COMPLETE and deletes the entry itself. Done apart, both sides or
        // neither could delete it.
        cScopedLock lock(*this);
        depend = entry->mDepend;
        sync = entry->mSync;
        orphan = entry->mbOrphan;
        entry->setState(cFileContents::STATE_COMPLETE);
    }
    if (orphan) {
        // Nobody wants the file any more, so its dependents are not requested either. The result
        // is still true, because the build did not fail.
        delete entry;
        return true;
    }
    READ_PARAM_T param;
    // Dependents inherit only the sync value: with 1 they are read and built inside this call,
    // with 0 they go to the loaders. The kind override is not passed on.
    param.mSync = sync;
    for (const cPath& path : depend) {
        // Guarded one by one, so a request that throws does not keep the remaining ones from being
        // made.
        runGuarded("a dependent file request", [&] { read(path, param); });
    }
    return true;
}

// ---------------------------------------------------------------------------------
// Releasing

cFileContents* sFile::dropLocked(cFileContents* entry) {
    removeLocked(entry);
    // Still being read or built: the thread doing it deletes the entry when done.
    if (entry->getState() != cFileContents::STATE_COMPLETE) {
        // buildResource or failEntry picks the flag up under the same lock; for a request still
        // queued, drainLoaders may delete the entry instead.
        entry->mbOrphan = true;
        return nullptr;
    }
    return entry;
}

bool sFile::release(int32_t handle) {
    cFileContents* victim = nullptr;
    {
        cScopedLock lock(*this);
        const auto byHandle = [handle](const cFileContents* entry) { return entry->getHandle() == handle; };
        auto at = std::find_if(mEntries.begin(), mEntries.end(), byHandle);
        if (at == mEntries.end()) {
            // A failed entry has left the registry, but requests that joined it still hold its
            // handle and give it back here.
            auto failed = std::find_if(mFailed.begin(), mFailed.end(), byHandle);
            if (failed == mFailed.end()) return true;
            if ((*failed)->mRefCount.fetch_sub(1) > 1) return false;
            victim = *failed;
            mFailed.erase(failed);
        } else {
            // The old value is compared: from 2 one reference remains and the result is false,
            // from 1 this was the last.
            if ((*at)->mRefCount.fetch_sub(1) > 1) return false;
            victim = dropLocked(*at);
        }
    }
    delete victim;
    return true;
}

bool sFile::releaseByPath(const std::string& path) {
    cFileContents* victim = nullptr;
    {
        cScopedLock lock(*this);
        // The text is hashed as passed, so it must be the normalised path. Failed entries are not
        // searched here; they go by handle.
        cFileContents* entry = findLocked(hashPath(path));
        if (!entry) return true;
        if (entry->mRefCount.fetch_sub(1) > 1) return false;
        victim = dropLocked(entry);
    }
    delete victim;
    return true;
}

int32_t sFile::reload(const std::string& path) {
    int32_t handle = -1;
    {
        cScopedLock lock(*this);
        cFileContents* entry = findLocked(hashPath(path));
        // A missing entry, or one that is not complete, leaves the handle at -1 and goes straight
        // to the read below.
        if (entry && entry->getState() == cFileContents::STATE_COMPLETE) {
            handle = entry->getHandle();
            entry->mRefCount.fetch_add(1);  // held while the file is looked at
        }
    }
    if (handle != -1) {
        const cFileContents* entry = findByHandle(handle, cFileContents::STATE_COMPLETE);
        const bool changed = entry && entry->isChanged();
        release(handle);
        if (!changed) return handle;
        // The first release gave back the reference held for the check; this one drops the
        // caller's. With a single holder the count goes 1, 2, 1, 0, the entry is deleted, and the
        // read below makes a new one under a new handle.
        release(handle);
    }
    READ_PARAM_T param;
    param.mSync = 1;
    const int32_t result = read(cPath(path), param);
    if (result == -1) {
        VX_WARNING("sFile::reload: Failed [%s]", path.c_str());
    } else {
        VX_LOG("sFile::reload: Success [%s]", path.c_str());
    }
    return result;
}

// ---------------------------------------------------------------------------------
// Writing

bool sFile::write(const std::string& path, const void* data, uint32_t size) {
    const cPath full(makeFullPath(path));
    if (full.empty() || full.getFileName().empty()) {
        VX_WARNING("sFile::write: File Open Failed. %s", path.c_str());
        return false;
    }
    // Empty data is refused before anything is touched, so an existing file keeps its content.
    if (!data || size == 0) {
        VX_WARNING("sFile::write: No Data. %s", full.getFullPath().c_str());
        return false;
    }
    if (!full.getFolder().empty()) {
        std::string folder = full.getFolder();
        // Removes the separator at the folder's end, so the name passed on is the bare folder.
        folder.pop_back();
        const auto makeFolder = [&folder] {
            const std::string resolved = Zarnik::resolvePath(folder);
            // EEXIST counts as success, because something else may have made the folder between
            // the check and mkdir.
            return Zarnik::isDirectory(folder) || mkdir(resolved.c_str(), 0777) == 0 || errno == EEXIST;
        };
        // The save thread writes before the manager exists and after it has gone.
        bool made = false;
        if (const sFile* self = get()) {
            cScopedLock lock(*self);
            made = makeFolder();
        } else {
            made = makeFolder();
        }
        if (!made) {
            VX_WARNING("sFile::write: Directory Make Failed. %s", folder.c_str());
            return false;
        }
    }

    bool writeFailed = false;
    // writeFailed only selects the warning: set, the file was opened but could not be written;
    // clear, it could not be opened.
    if (!writeFileAtomic(Zarnik::resolvePath(full.getFullPath()), data, size, &writeFailed)) {
        if (writeFailed) {
            VX_WARNING("sFile::write: Write Failed. %s", full.getFullPath().c_str());
        } else {
            VX_WARNING("sFile::write: File Open Failed. %s", full.getFullPath().c_str());
        }
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------
// Callbacks, idle state and after-load jobs

void sFile::addReadCallback(iFileReadCb* callback) {
    if (!callback) return;
    cScopedLock lock(*this);
    mCallbacks.push_back(callback);
}

// The count says how many reads are open, while the generation only moves forward. It shows that a
// request came in even when the count is back at the same value.
void sFile::addOutstandingRead() {
    platform::ScopedLock lock(mCountLock);
    ++mOutstandingReads;
    ++mReadGeneration;
}

void sFile::finishOutstandingRead() {
    // Between the count reaching 0 and the batch starting, the manager is not idle yet:
    // a process must not begin before the after-load jobs it relies on.
    mFinishing.fetch_add(1);
    // Lowers mFinishing on each way out, the early returns included. It is declared before the
    // idle lock and so destroyed after it, which keeps the manager busy until the trigger has been
    // made.
    struct Done {
        std::atomic<int32_t>& mCounter;
        ~Done() { mCounter.fetch_sub(1); }
    } done{mFinishing};
    uint32_t count;
    uint32_t generation;
    {
        platform::ScopedLock lock(mCountLock);
        if (mOutstandingReads == 0) {
            VX_ERROR("sFile: a read finished while none was outstanding");
            return;
        }
        count = --mOutstandingReads;
        // Taken under the same lock as the count, so it belongs to the moment the count reached 0.
        generation = mReadGeneration;
    }
    if (count != 0) return;
    // A request made between the count reaching 0 and this point postpones the jobs.
    platform::ScopedLock idle(mIdleLock);
    // If the count reached 0 at generation 7 and a new request made it 8, this trigger is skipped
    // and the finish of that later read decides again. mIdleLock keeps waitIdle from making the
    // same decision at the same time.
    if (getReadGeneration() == generation) mpFinalize->trigger();
}

uint32_t sFile::getOutstandingReads() const {
    platform::ScopedLock lock(mCountLock);
    return mOutstandingReads;
}

uint32_t sFile::getReadGeneration() const {
    platform::ScopedLock lock(mCountLock);
    return mReadGeneration;
}

bool sFile::isIdle() const {
    // In this order: a count of 0 means a finishing loader has announced itself, and one
    // that is no longer finishing has already started the batch.
    return getOutstandingReads() == 0 && mFinishing.load() == 0 && !mpFinalize->isRunning();
}

void sFile::waitIdle() {
    for (;;) {
        if (getOutstandingReads() != 0) {
            while (!isIdle()) sleepOneMs();
        }
        // Compared again once the idle lock is held: a request that slipped in between sends the
        // loop round again.
        const uint32_t before = getReadGeneration();
        platform::ScopedLock idle(mIdleLock);
        if (getReadGeneration() != before || getOutstandingReads() != 0) continue;
        // Triggered even when nothing was being read, so jobs added while the manager was idle run
        // as well.
        mpFinalize->trigger();
        while (mpFinalize->isRunning()) sleepOneMs();
        return;
    }
}

// The job waits for the next trigger, from the last outstanding read or from waitIdle; adding it
// does not start a batch.
void sFile::addJob(uint8_t priority, std::function<void()> work) {
    mpFinalize->addJob(priority, std::move(work));
}

cDearchiveThread* sFile::nextDearchiveThread() {
    // Empty once the destructor has deleted the workers, and a modulo by 0 must not happen.
    if (mDearchive.empty()) return nullptr;
    return mDearchive[mNextWorker.fetch_add(1) % mDearchive.size()];
}

}  // namespace Vx
