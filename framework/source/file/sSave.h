#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "system/Singleton.h"
#include "system/sLogger.h"

namespace Vx {

class cSaveThread;

// The save layer: builds save files (a 64-byte header and a body, normally one LZ4 block),
// checks them when they come back, and runs save requests one after another on its own
// thread. Where the bytes are kept is a storage back-end's business (a class deriving from
// this one); the base stores nothing.
//
// Requests go through the save thread (cSaveThread, queued with the request classes of
// cSaveThread.h). The thread never touches a caller's record: a request works on its own
// copy and the results (status, read bytes, found file) are handed to the caller's record
// on the calling thread by isIdle. Callers keep their records in shared pointers; a record
// dropped while its request is pending simply gets no result.
class sSave : public Singleton, public GlobalInstance<sSave> {
public:
    // Results of save operations, kept in the records' status bytes.
    enum : uint8_t {
        STATUS_SUCCESS = 0,
        STATUS_NO_FILE = 1,
        STATUS_INVALID_SIZE = 2,
        STATUS_NO_SPACE = 3,
        STATUS_OPEN = 4,
        STATUS_READ = 5,
        STATUS_WRITE = 6,
        STATUS_DELETE = 7,
        STATUS_INVALID_HEAD = 8,
        STATUS_INVALID_VERSION = 9,
        STATUS_INVALID_CHECKSUM = 10,
        STATUS_MOUNT = 11,
        STATUS_UNMOUNT = 12,
        STATUS_COMPRESS = 13,
        STATUS_DECOMPRESS = 14,
        STATUS_NOT_DONE = 255,
    };

    // WRITEINFO_T::mFlags.
    enum : uint8_t {
        WRITE_CHECKSUM = 1,   // store the checksum of the body
        WRITE_COMPRESS = 2,   // pack the body as one LZ4 block
        WRITE_INDICATOR = 4,  // the saving indicator shows while the request is pending
    };

    // HEADER_T::mFlags.
    enum : uint32_t {
        HEAD_LZ4 = 1,
        HEAD_CHECKSUM = 2,
    };

    // The file header, little-endian, exactly as stored.
#pragma pack(push, 1)
    struct HEADER_T {
        char mIdentifier[16];  // NUL-terminated, zero after the terminator
        uint32_t mChecksum;    // XOR of the body's 32-bit words when HEAD_CHECKSUM is set
        uint32_t mVersion;     // major × 65536 + minor
        uint32_t mSize;        // unpacked body size
        uint32_t mFlags;
        TIME_STAMP_T mTime;  // local time of writing
        uint8_t mReserved[22];
    };
#pragma pack(pop)
    static_assert(sizeof(HEADER_T) == 64);
    static constexpr size_t kHeaderSize = sizeof(HEADER_T);
    // Identifiers need their terminator inside the 16-byte field.
    static constexpr size_t kMaxIdentifier = 15;
    // The largest body that is packed or unpacked. A packed body's size field is only
    // a claim (a few megabytes of LZ4 can claim gigabytes): the reader allocates for it
    // only within this bound, far above any save the program writes, and the writer
    // packs nothing larger, so every file it writes reads back.
    static constexpr uint32_t kMaxPackedBody = 256u << 20;

    // One file to write.
    struct WRITEINFO_T {
        const void* mpData = nullptr;  // the body; not owned, read only when a request is made
        uint32_t mSize = 0;            // body bytes
        uint32_t mVersion = 0;
        std::string mFileName;
        std::string mIdentifier;
        // Save metadata for back-ends that show it; the file back-end ignores them.
        std::string mTitle;
        std::string mSubTitle;
        std::string mDetail;
        uint8_t mFlags = WRITE_INDICATOR;
        uint8_t mStatus = STATUS_SUCCESS;  // result of the last write
        // Game-clock time (the timer's running time, in frames) before which the file is
        // not written; NaN writes at once.
        float mDueTime = std::nanf("");
    };

    // One file to read and the bytes it gave.
    struct READINFO_T {
        READINFO_T() = default;
        READINFO_T(const READINFO_T&) = default;
        READINFO_T& operator=(const READINFO_T&) = default;
        READINFO_T(READINFO_T&&) = default;
        READINFO_T& operator=(READINFO_T&&) = default;
        virtual ~READINFO_T() = default;

        uint32_t mVersion = 0;  // the version the file must have
        std::string mFileName;
        std::string mIdentifier;  // the identifier the file must have
        // The 64-byte header followed by the unpacked body; empty when nothing was read.
        std::vector<uint8_t> mData;
        uint8_t mStatus = STATUS_NOT_DONE;

        const HEADER_T* getHeader() const {
            return mData.size() >= kHeaderSize ? reinterpret_cast<const HEADER_T*>(mData.data()) : nullptr;
        }
        const uint8_t* getBody() const {
            return mData.size() >= kHeaderSize ? mData.data() + kHeaderSize : nullptr;
        }
        size_t getBodySize() const { return mData.size() >= kHeaderSize ? mData.size() - kHeaderSize : 0; }
    };

    struct DELETEINFO_T {
        std::string mFileName;
        uint8_t mStatus = STATUS_NOT_DONE;
    };

    // The newest file whose name contains the filter.
    struct FINDINFO_T {
        uint8_t mMode = 0;       // the caller's tag, shown in the failure line
        std::string mFilter;     // empty matches every file
        std::string mFoundName;  // full path of the newest match
        TIME_STAMP_T mTimeStamp{};
        uint8_t mStatus = STATUS_NOT_DONE;
    };

    sSave();
    ~sSave() override;

    // Once per frame from the main loop.
    virtual void update() {}
    // Storage operations, filled in by a back-end.
    virtual void readAll(const std::vector<READINFO_T*>& records);
    virtual uint8_t read(READINFO_T& record);
    // The whole stored file of the record in the folder; fullPath names it for messages.
    // A back-end that finds the file but cannot read it sets the record's status
    // (STATUS_OPEN, STATUS_READ) and returns false.
    virtual bool readRaw(std::string& fullPath, std::vector<uint8_t>& bytes, READINFO_T& record,
                         const std::string& folder);
    // Stores header and body (bytes holds both) as the record's file.
    virtual bool writeRaw(WRITEINFO_T& record, const HEADER_T* header, std::span<const uint8_t> bytes);
    virtual bool remove(DELETEINFO_T& record);
    virtual bool findInternal(FINDINFO_T& record);

    // These run on the save thread when a request executes, or on the caller's thread when
    // called directly (the start-up read).
    // Builds the file and hands it to writeRaw; sets the status.
    bool write(WRITEINFO_T& record);
    // Reads through readRaw, checks and unpacks; sets data and status, returns the status.
    uint8_t readFile(READINFO_T& record, const std::string& folder);
    void delete_(DELETEINFO_T& record);
    void find(FINDINFO_T& record);

    // No request queued or executing (or no save thread). Results of finished requests are
    // handed to their records here, so call it from the thread that owns the records.
    bool isIdle();
    // Returns once every queued request has run, polling every millisecond (shutdown).
    void waitQueueEmpty();

    // Null when the thread could not be started.
    cSaveThread* getSaveThread() const {
        return mpThread.get();
    }

    static const char* getStatusName(uint8_t status);
    // XOR of the little-endian 32-bit words; 1 to 3 trailing bytes are not covered.
    static uint32_t calcChecksum(const uint8_t* body, size_t size);
    // The largest unpacked size an LZ4 block of this many bytes can decode to: each input
    // byte yields at most 255 output bytes. Limited to LZ4's own input maximum.
    static uint64_t maxUnpackedSize(size_t packedSize);

protected:
    // Ends the save thread (queued requests are dropped). The thread calls the storage
    // operations, so the most-derived back-end calls this in its destructor, before its
    // own part of the object is gone.
    void stopSaveThread();

private:
    std::unique_ptr<cSaveThread> mpThread;
};

}  // namespace Vx
