#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "file/cPath.h"
#include "file/iResource.h"
#include "system/sLogger.h"

namespace Vx {

// One registered file of the file manager: its path and keys, its load state, the
// raw bytes while they are needed and the resource built from them. The manager
// creates, counts and deletes entries; one thread at a time reads and builds an
// entry, and other threads use it only once it is complete.
class cFileContents {
public:
    enum STATE : uint8_t {
        STATE_NEW = 0,  // queued or being read
        STATE_ARCHIVE_DECOMPRESS = 1,
        STATE_ARCHIVE_REGIST = 2,
        STATE_RESOURCE_SETUP = 3,
        STATE_COMPLETE = 4,  // the only usable state
    };

    cFileContents(const cPath& path, int32_t handle, uint8_t sync, uint64_t size);
    virtual ~cFileContents();
    cFileContents(const cFileContents&) = delete;
    cFileContents& operator=(const cFileContents&) = delete;

    // Opens the file for reading and stores its size and time stamp. A data file not
    // found under its exact name is looked for ignoring letter case inside the data root.
    bool open();
    // Reads the whole open file into a new buffer and closes it; false when nothing
    // could be read.
    bool readAll();
    void closeFile();
    // Allocates the raw buffer for the current size.
    bool createBuffer();
    void releaseBuffer();
    // The file's current last-write time (UTC).
    bool getFileTime(TIME_STAMP_T* out) const;
    // Whether the file on disk has another time stamp than when it was opened.
    bool isChanged() const;

    static const char* getStateName(uint8_t state);

    int32_t getHandle() const { return mHandle; }
    const cPath& getPath() const { return mPath; }
    uint32_t getPathHash() const { return mPathHash; }
    uint32_t getKind() const { return mKind; }
    uint32_t getKindOverride() const { return mKindOverride; }
    uint8_t getSync() const { return mSync; }
    bool isArchive() const { return mbArchive != 0; }
    bool isFromArchive() const { return mbFromArchive != 0; }
    uint8_t getState() const { return mState.load(std::memory_order_acquire); }
    void setState(uint8_t state) { mState.store(state, std::memory_order_release); }
    int32_t getRefCount() const { return mRefCount.load(); }

    // The bytes [getBuffer(), getBuffer() + getSize()) while loading, or kept when no
    // callback took the kind.
    uint8_t* getBuffer() const { return mpBuffer; }
    uint64_t getSize() const { return mSize; }
    const TIME_STAMP_T& getStoredFileTime() const { return mFileTime; }

    iResource* getResource() const { return mpResource; }
    template <class T>
    T* getResource() const {
        return dynamic_cast<T*>(mpResource);
    }
    // Takes ownership; a resource stored before is deleted.
    void setResource(iResource* resource);

    const std::vector<cPath>& getDepend() const { return mDepend; }

    // Archive buffers come in whole granules straight from virtual memory.
    static constexpr size_t kArchiveGranule = 65536;
    static size_t roundToGranule(uint64_t size);

private:
    friend class sFile;
    friend class cDearchiveThread;

    uint8_t mbArchive = 0;
    uint8_t mSync = 0;
    std::atomic<uint8_t> mState{STATE_NEW};
    int mFile = -1;
    int32_t mHandle = -1;
    cPath mPath;
    uint32_t mPathHash = 0;
    uint32_t mKind = 0;
    uint32_t mKindOverride = 0;
    uint64_t mSize = 0;
    TIME_STAMP_T mFileTime{};
    std::atomic<int32_t> mRefCount{1};
    uint8_t* mpBuffer = nullptr;
    size_t mBufferCapacity = 0;  // the mapped length of an archive buffer
    iResource* mpResource = nullptr;
    uint8_t mbFromArchive = 0;
    std::vector<cPath> mDepend;
    // Set (under the entries lock) when the last reference went while the entry was
    // still loading: the thread building it deletes it when done.
    bool mbOrphan = false;
};

}  // namespace Vx
