#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "file/cFileContents.h"
#include "file/cPath.h"
#include "platform/RecursiveMutex.h"
#include "system/Singleton.h"

namespace Vx {

class cDearchiveThread;
class cDebugMenuRoot;
class cFileFinalizeThread;
class cFileLoadThread;
class iFileReadCb;

// The file manager: one entry per requested file, handed out by handle and counted by
// reference. Files load on the caller's thread or on the loader threads, become
// resources through the file-kind callbacks, and archives register their members as
// ordinary entries. Processes wait on isIdle before they begin.
//
// Callers keep handles, not entry pointers, across frames; every successful read is
// balanced by one release.
class sFile : public Singleton, public GlobalInstance<sFile> {
public:
    struct READ_PARAM_T {
        uint8_t mSync = 0;   // 1: read and build before returning; 0: queue on a loader
        uint32_t mKind = 0;  // 0: the kind of the extension; otherwise asked of the callbacks
        // Files requested once this one is built, with its sync value.
        const std::vector<cPath>* mpDepend = nullptr;
    };

    // Loader and dearchive threads: the processor count of the task scheduler (1 when
    // there is none), clamped to 1..8.
    sFile();
    explicit sFile(uint32_t processorCount);
    ~sFile() override;

    // The handle of the path's entry (new or existing), or -1. An existing entry is
    // returned as it is: its options and loading are not touched.
    int32_t read(const cPath& path, const READ_PARAM_T& param);
    int32_t read(const cPath& path) { return read(path, READ_PARAM_T{}); }

    // Entries in at least the given state; no reference is taken. find hashes the text
    // exactly as passed, so it only finds normalised paths.
    cFileContents* find(const std::string& path, uint8_t minState = cFileContents::STATE_COMPLETE) const;
    cFileContents* findByPathHash(uint32_t hash, uint8_t minState = cFileContents::STATE_COMPLETE) const;
    cFileContents* findByHandle(int32_t handle, uint8_t minState = cFileContents::STATE_COMPLETE) const;
    // Every entry of a file kind (the extension's hash), in entry order.
    std::vector<cFileContents*> findByKind(uint32_t kind,
                                           uint8_t minState = cFileContents::STATE_COMPLETE) const;
    // Handle of the path's entry in any state, or -1.
    int32_t getHandle(const cPath& path) const;
    bool isRegistered(const std::string& path) const;
    bool isRegistered(const char* path) const { return isRegistered(std::string(path ? path : "")); }

    // Drops one reference. True when the entry went (or no entry has the handle),
    // false while references remain.
    bool release(int32_t handle);
    bool releaseByPath(const std::string& path);

    // Re-reads the file synchronously when it changed on disk; the same handle when not.
    int32_t reload(const std::string& path);

    // Writes a whole file under the data root (see makeFullPath), through a temporary
    // file in the same folder that replaces the old one only when every byte is on disk
    // (writeFileAtomic). Creates one missing folder level. Needs no instance: the save
    // thread writes while the manager does not exist yet or any more.
    static bool write(const std::string& path, const void* data, uint32_t size);

    // Appends a file-kind callback; the manager owns it from then on.
    void addReadCallback(iFileReadCb* callback);
    // The callbacks in the order they are asked; appended only while no read runs.
    const std::vector<iFileReadCb*>& getReadCallbacks() const { return mCallbacks; }

    // Drops every queued request and waits for the reads the loaders are in and for the
    // after-load jobs. The application calls it before the managers the file kinds build
    // into (the sound pools, the tables) go; later requests load as usual.
    void drainLoaders();

    // No read outstanding and no after-load batch running.
    bool isIdle() const;
    // Blocks until every read and after-load job is done.
    void waitIdle();
    // Queues an after-load job (see cFileFinalizeThread's priorities).
    void addJob(uint8_t priority, std::function<void()> work);

    // The loaders' bookkeeping: a queued request adds a read and a new generation; a
    // loader that has read and built (or given up on) an entry finishes it, and the last
    // one out starts the after-load jobs unless a request came in meanwhile.
    void addOutstandingRead();
    void finishOutstandingRead();
    uint32_t getOutstandingReads() const;
    uint32_t getReadGeneration() const;

    // --- used by the worker threads and the archive reader ---
    struct REGIST_T {
        // The new entry, for the thread that reads and builds it; null when the entry
        // existed (it may be gone by the time the caller looks: only the handle is safe).
        cFileContents* mpEntry = nullptr;
        int32_t mHandle = -1;  // taken under the entries lock
        bool mbNew = false;
    };
    // Finds the entry of the hash and takes one more reference, or creates it.
    REGIST_T registerEntry(const cPath& path, uint32_t hash, uint8_t sync, uint64_t size,
                           uint32_t kindOverride = 0, const std::vector<cPath>* depend = nullptr);
    // Removes the entry from the registry without deleting it.
    void unregisterEntry(cFileContents* entry);
    // Opens, reads and builds the new entry. On failure the entry is failed (failEntry):
    // the caller must not touch it again.
    bool readEntry(cFileContents* entry);
    // Runs the first callback that accepts the entry's kind, marks it complete and
    // requests its dependents. An entry whose last reference went meanwhile is deleted
    // here. A callback that throws fails the entry (false).
    bool buildResource(cFileContents* entry);
    // The thread that created an entry could not read or build it. The entry leaves the
    // registry (a later request starts afresh) and loses the creator's reference; other
    // requests of the same path may hold references too, so it is deleted only when
    // none is left: until then it waits among the failed entries, where release finds
    // it by handle.
    void failEntry(cFileContents* entry);
    // The dearchive worker for the next archive member (workers are used in turn).
    cDearchiveThread* nextDearchiveThread();

    bool isShuttingDown() const { return mbShuttingDown.load() != 0; }
    uint32_t getThreadCount() const { return static_cast<uint32_t>(mLoaders.size()); }
    cFileFinalizeThread* getFinalizeThread() const { return mpFinalize; }
    size_t getEntryCount() const;
    std::vector<uint32_t> getArchiveHandles() const;
    // Failed entries still referenced by a request (see failEntry).
    size_t getFailedCount() const;

    static uint32_t clampThreadCount(uint32_t processorCount);

    // --- the two debug overlays, drawn once a frame by the run loop while switched on ---
    // The loading display: a pulsing bar at the bottom right while loading goes on, each
    // loader's current request and its state, the outstanding count and how long it has shown.
    void drawLoadingInfo();
    // The archive list: the built archives with their sizes, 32 rows at a time (pad button
    // 0x200 held with up or down scrolls), and their total.
    void drawArchiveList();
    void setLoadingDisp(bool on) { mbLoadingDisp = on ? 1 : 0; }
    bool isLoadingDisp() const { return mbLoadingDisp != 0; }
    void setArchiveListDisp(bool on) { mbArchiveListDisp = on ? 1 : 0; }
    bool isArchiveListDisp() const { return mbArchiveListDisp != 0; }
    // The archive list's first row; 0xFFFF shows the last rows.
    int32_t getArchiveListTop() const { return mArchiveListTop; }
    static constexpr int32_t kArchiveListRows = 32;
    static constexpr int32_t kArchiveListLast = 0xFFFF;

    // --- the file tree, made at start-up with the developer switch on ---
    // Makes the tree with its one page (cFileDm), closed until opened; a second call keeps it.
    void createDebugMenu();
    cDebugMenuRoot* getDebugMenu() const { return mpDebugMenu.get(); }
    // Calls f with every registered entry in registration order, under the entries lock.
    template <class F>
    void forEachEntry(F&& f) const {
        cScopedLock lock(this);
        for (const cFileContents* entry : mEntries) f(*entry);
    }

private:
    cFileContents* findLocked(uint32_t hash) const;
    void removeLocked(cFileContents* entry);
    const iFileReadCb* findCallback(uint32_t kind) const;
    // The last reference of an entry went (entries lock held): the entry to delete once
    // the lock is left, or null when the thread loading it will delete it.
    cFileContents* dropLocked(cFileContents* entry);

    std::atomic<int32_t> mHandleCounter{0};
    std::vector<cFileContents*> mEntries;  // under the entries lock (the singleton mutex)
    std::vector<cFileContents*> mFailed;   // under the entries lock; see failEntry
    std::vector<cFileLoadThread*> mLoaders;
    std::atomic<uint32_t> mNextLoader{0};
    uint32_t mOutstandingReads = 0;
    uint32_t mReadGeneration = 0;
    mutable platform::RecursiveMutex mCountLock;  // guards the two counters together
    std::atomic<int32_t> mFinishing{0};           // loaders between finishing a read and the trigger
    std::vector<cDearchiveThread*> mDearchive;
    std::atomic<uint32_t> mNextWorker{0};
    std::vector<iFileReadCb*> mCallbacks;  // under the entries lock
    cFileFinalizeThread* mpFinalize = nullptr;
    platform::RecursiveMutex mIdleLock;
    std::atomic<uint8_t> mbShuttingDown{0};
    // The debug overlays' switches and state (main thread only).
    uint8_t mbLoadingDisp = 0;
    float mLoadingDispTime = 0.0f;
    uint8_t mbArchiveListDisp = 0;
    int32_t mArchiveListTop = 0xFFFF;
    std::vector<uint32_t> mArchiveHandles;  // under the entries lock
    std::unique_ptr<cDebugMenuRoot> mpDebugMenu;
};

// The folder every data path is relative to; start-up sets "dataWin". Set it before
// the first file is read.
void setDataRoot(const std::string& root);
const std::string& getDataRoot();

// Resolves a data-relative path: "/name" is the working folder's file (leading slashes
// never reach the file system as an absolute path), "X:..." is used as it stands, and
// anything else is "<data root>/<path>".
std::string makeFullPath(const std::string& path);
std::string makeFullPath(const char* path);

// A path under the data root spelt with other letter cases than on disk: the existing
// file whose components match ignoring ASCII case. False outside the data root or when
// no such file exists.
bool findDataFileNoCase(const std::string& fullPath, std::string& found);
// Opens a file at a full path for reading (a descriptor, or -1), through the
// case-insensitive match when the exact name is missing; opened receives the path used.
int openDataFile(const std::string& fullPath, std::string* opened = nullptr);

}  // namespace Vx
