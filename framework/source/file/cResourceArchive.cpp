/*
 * Unpacks an archive image and registers its members with the file manager, either on the
 * dearchive threads or on the calling one. readLayout checks the header, directory and member
 * ranges and decodes LZ4 data; regist and inspect both build on it, so they accept the same
 * members. regist then works through two passes, finishing the first before it starts the second.
 * The resource keeps the handles added to it and releases them when it is destroyed.
 * openFileForStream is separate: it reads just the header and directory and leaves the file open.
 */
#include "file/cResourceArchive.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <lz4.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "device/Files.h"
#include "file/cDearchiveThread.h"
#include "file/cFileContents.h"
#include "file/sFile.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"

namespace Vx {

namespace {

constexpr size_t kHeadSize = sizeof(cResourceArchive::HEAD_T);
constexpr size_t kEntrySize = sizeof(cResourceArchive::ENTRY_T);

// The unpacked data area: whole granules straight from virtual memory, returned to
// the system as soon as the members are registered.
class Block {
public:
    Block() = default;
    ~Block() { reset(); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    bool allocate(size_t size) {
        reset();
        const size_t capacity = cFileContents::roundToGranule(size);
        // MAP_POPULATE brings the pages in up front, so the decoder does not fault on each one as
        // it writes.
        void* block = mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (block == MAP_FAILED) return false;
        mpData = static_cast<uint8_t*>(block);
        mCapacity = capacity;
        return true;
    }
    void reset() {
        // The rounded capacity is what was mapped, so that size, not the requested one, must be
        // unmapped.
        if (mpData) munmap(mpData, mCapacity);
        mpData = nullptr;
        mCapacity = 0;
    }
    uint8_t* data() const { return mpData; }

private:
    uint8_t* mpData = nullptr;
    size_t mCapacity = 0;
};

// One read may return fewer bytes than asked, so this goes on until size bytes are in. An
// interrupted call is repeated; the end of the file before that point counts as failure.
bool readFully(int fd, void* out, size_t size) {
    auto* bytes = static_cast<uint8_t*>(out);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// One valid member and where its bytes are.
struct cResourceArchive::LAYOUT_T {
    struct MEMBER_T {
        uint32_t mIndex;
        uint32_t mOffset;
        uint32_t mSize;
        uint8_t mPass;
    };
    HEAD_T mHead{};
    size_t mDirectorySize = 0;  // header and directory
    // Points just past the header, inside the image given to readLayout. That image must outlive
    // the layout, unless the pointer is moved to a copy as regist does.
    const uint8_t* mpDirectory = nullptr;
    const uint8_t* mpData = nullptr;
    uint64_t mDataSize = 0;
    Block mBlock;  // the decoded data area of an LZ4 archive
    std::vector<MEMBER_T> mMembers;
    // A refused member does not stop the others: regist carries on with the valid ones, while
    // inspect returns false.
    bool mbMemberRefused = false;

    const ENTRY_T* entry(uint32_t index) const {
        return reinterpret_cast<const ENTRY_T*>(mpDirectory + kEntrySize * index);
    }
};

// ---------------------------------------------------------------------------------
// Validation and unpacking, shared by regist and inspect

bool cResourceArchive::HEAD_T::check(std::string* message) const {
    if (std::memcmp(mMagic, kMagic, sizeof(kMagic)) != 0) {
        if (message) *message = "cResourceArchive::HEAD_T::isValid: Invalid Header";
        return false;
    }
    if (mVersion != kVersion) {
        if (message) {
            *message = formatString("cResourceArchive::HEAD_T::isValid: Old Version %d -> %d",
                                    static_cast<int>(mVersion), static_cast<int>(kVersion));
        }
        return false;
    }
    return true;
}

bool cResourceArchive::HEAD_T::isValid() const {
    std::string message;
    if (check(&message)) return true;
    VX_ERROR("%s", message.c_str());
    return false;
}

// Fills out from the image and reports each problem through report, whose first argument is true
// for an error and false for a warning. mpData ends up either inside the image or in mBlock,
// depending on FLAG_LZ4. The members' bytes are not unscrambled here.
cResourceArchive::LayoutResult cResourceArchive::readLayout(const uint8_t* bytes, size_t size,
                                                            const std::string& where, LAYOUT_T& out,
                                                            const Report& report) {
    if (!bytes || size < kHeadSize) {
        report(true, "cResourceArchive::HEAD_T::isValid: Invalid Header");
        return LayoutResult::Refused;
    }
    std::memcpy(&out.mHead, bytes, kHeadSize);
    std::string message;
    if (!out.mHead.check(&message)) {
        report(true, message);
        return LayoutResult::Refused;
    }
    const uint32_t count = out.mHead.mCount;
    // An archive without entries is no error, so nothing is reported: inspect succeeds with an
    // empty list, while regist returns false.
    if (count == 0) return LayoutResult::Empty;

    // Computed in 64 bits, since a large count times the entry size could wrap in 32 bits and slip
    // past the size test.
    const uint64_t directorySize = kHeadSize + static_cast<uint64_t>(kEntrySize) * count;
    if (directorySize > size) {
        report(false, formatString("cResourceArchive::regist: directory of %u entries is past the end. %s",
                                   count, where.c_str()));
        return LayoutResult::Refused;
    }
    out.mDirectorySize = static_cast<size_t>(directorySize);
    out.mpDirectory = bytes + kHeadSize;

    const uint8_t* packed = bytes + out.mDirectorySize;
    const uint64_t packedSize = size - out.mDirectorySize;
    if (out.mHead.mFlags & FLAG_LZ4) {
        const uint64_t unpacked = out.mHead.mUnpackSize;
        // Checked before allocating, so a damaged header cannot ask for a block out of proportion
        // to the packed bytes.
        if (unpacked > packedSize * kMaxLz4Ratio) {
            report(false,
                   formatString("cResourceArchive::regist: unpacked size %u is too large for %llu packed "
                                "bytes. %s",
                                out.mHead.mUnpackSize, static_cast<unsigned long long>(packedSize),
                                where.c_str()));
            return LayoutResult::Refused;
        }
        // The decoder takes int sizes; anything larger cannot be decoded in one block.
        const bool fits = packedSize <= INT_MAX && unpacked <= INT_MAX;
        if (!fits || !out.mBlock.allocate(static_cast<size_t>(unpacked))) {
            report(false, formatString("cResourceArchive::regist: decompress failed. %s", where.c_str()));
            return LayoutResult::Refused;
        }
        const int decoded = LZ4_decompress_safe(reinterpret_cast<const char*>(packed),
                                                reinterpret_cast<char*>(out.mBlock.data()),
                                                static_cast<int>(packedSize), static_cast<int>(unpacked));
        // A short result is refused as well: the members are checked against the full unpacked
        // size and could otherwise reach bytes the decoder never wrote.
        if (decoded < 0 || static_cast<uint64_t>(decoded) != unpacked) {
            out.mBlock.reset();
            report(false, formatString("cResourceArchive::regist: decompress failed. %s", where.c_str()));
            return LayoutResult::Refused;
        }
        out.mpData = out.mBlock.data();
        out.mDataSize = unpacked;
    } else {
        out.mpData = packed;
        out.mDataSize = packedSize;
    }

    for (uint32_t i = 0; i < count; ++i) {
        const ENTRY_T* entry = out.entry(i);
        ENTRY_T fields;
        std::memcpy(&fields, entry, kEntrySize);
        // The name must end inside its field before it is used as a C string, as the next warning
        // does.
        if (!std::memchr(fields.mName, 0, kNameSize)) {
            report(false, formatString("cResourceArchive::regist: member %u has no end to its name. %s", i,
                                       where.c_str()));
            out.mbMemberRefused = true;
            continue;
        }
        // The sum is taken in 64 bits: offset 0xFFFFFFF0 with size 0x20 gives 0x100000010 and is
        // refused, where 32 bits would wrap to 0x10 and pass.
        if (static_cast<uint64_t>(fields.mOffset) + fields.mSize > out.mDataSize) {
            report(false, formatString("cResourceArchive::regist: member %s lies outside the data area. %s",
                                       fields.mName, where.c_str()));
            out.mbMemberRefused = true;
            continue;
        }
        out.mMembers.push_back({i, fields.mOffset, fields.mSize,
                                static_cast<uint8_t>((fields.mFlags & ENTRY_FLAG_PASS1) ? 1 : 0)});
    }
    return LayoutResult::Ready;
}

// Lists the members without registering them. An LZ4 archive is still decoded in full, because the
// member ranges can only be checked against the unpacked data. All messages are gathered in
// message, one per line.
bool cResourceArchive::inspect(const uint8_t* bytes, size_t size, std::vector<MEMBER_INFO_T>& out,
                               std::string* message) {
    out.clear();
    if (message) message->clear();
    const Report collect = [message](bool, const std::string& text) {
        if (!message) return;
        if (!message->empty()) message->push_back('\n');
        message->append(text);
    };
    LAYOUT_T layout;
    const LayoutResult result = readLayout(bytes, size, "", layout, collect);
    if (result == LayoutResult::Refused) return false;
    for (const LAYOUT_T::MEMBER_T& member : layout.mMembers) {
        out.push_back({layout.entry(member.mIndex)->mName, member.mSize, member.mPass});
    }
    return !layout.mbMemberRefused;
}

// ---------------------------------------------------------------------------------
// Registration

cResourceArchive::cResourceArchive(cFileContents* entry)
    : mpEntry(entry), mHandle(static_cast<uint32_t>(entry ? entry->getHandle() : -1)) {}

cResourceArchive::~cResourceArchive() {
    std::vector<uint32_t> members;
    {
        std::lock_guard<std::mutex> lock(mMembersLock);
        // The list is taken out under the lock and released after it, so mMembersLock is not held
        // while the file manager works.
        members.swap(mMembers);
    }
    if (sFile* file = sFile::get()) {
        for (uint32_t handle : members) file->release(static_cast<int32_t>(handle));
    }
}

void cResourceArchive::addMember(uint32_t handle) {
    std::lock_guard<std::mutex> lock(mMembersLock);
    mMembers.push_back(handle);
}

std::vector<uint32_t> cResourceArchive::getMembers() const {
    std::lock_guard<std::mutex> lock(mMembersLock);
    return mMembers;
}

// Returns true once both passes have run, even if single members were refused or could not be
// registered; false means that no member was handled.
bool cResourceArchive::regist() {
    sFile* file = sFile::get();
    if (!mpEntry || !file) return false;
    cFileContents& archive = *mpEntry;
    const std::string& where = archive.getPath().getFullPath();
    const Report log = [](bool isError, const std::string& text) {
        if (isError) {
            VX_ERROR("%s", text.c_str());
        } else {
            VX_WARNING("%s", text.c_str());
        }
    };

    archive.setState(cFileContents::STATE_ARCHIVE_DECOMPRESS);
    LAYOUT_T layout;
    if (readLayout(archive.getBuffer(), static_cast<size_t>(archive.getSize()), where, layout, log) !=
        LayoutResult::Ready) {
        return false;
    }

    // The members are copied out of the unpacked block, so the file's own bytes can go
    // now; only header and directory are kept.
    std::vector<uint8_t> directory;
    uint8_t* data;
    if (layout.mHead.mFlags & FLAG_LZ4) {
        // The directory lies in the archive's buffer, so it has to be copied before releaseBuffer,
        // and mpDirectory moved to the copy, because the jobs below point at its entries.
        directory.assign(archive.getBuffer(), archive.getBuffer() + layout.mDirectorySize);
        archive.releaseBuffer();
        layout.mpDirectory = directory.data() + kHeadSize;
        data = layout.mBlock.data();
    } else {
        // Without LZ4 the members stay in the archive's own buffer, which must therefore be kept,
        // and unscrambling changes it in place.
        data = archive.getBuffer() + layout.mDirectorySize;
    }

    archive.setState(cFileContents::STATE_ARCHIVE_REGIST);
    // Members handed out use this resource and the unpacked block: should anything
    // below throw, no worker may still be on them when the failed archive goes.
    struct WaitForMembers {
        // Declared after layout and directory, so it is destroyed before them: the wait ends while
        // the block and the entries that the jobs point to still exist.
        uint32_t mHandle;
        ~WaitForMembers() { cDearchiveThread::waitMembers(mHandle); }
    } waitOnExit{mHandle};
    // A worker that waits below cannot serve its own queue, so on a worker thread the members are
    // registered directly instead of being queued.
    const bool runInline = cDearchiveThread::isWorkerThread();
    // Pass 0 takes the entries without ENTRY_FLAG_PASS1 and pass 1 those with it, whatever their
    // order in the directory.
    for (uint8_t pass = 0; pass < 2; ++pass) {
        std::vector<cDearchiveThread::JOB_T> jobs;
        for (const LAYOUT_T::MEMBER_T& member : layout.mMembers) {
            if (member.mPass != pass) continue;
            jobs.push_back({this, layout.entry(member.mIndex), data + member.mOffset, member.mSize});
        }
        // Every member of the pass is unscrambled before any is handed out, so no worker
        // reads bytes that are still being changed (even where members overlap).
        if (layout.mHead.mFlags & FLAG_SCRAMBLE) {
            for (const LAYOUT_T::MEMBER_T& member : layout.mMembers) {
                if (member.mPass != pass) continue;
                uint8_t* bytes = data + member.mOffset;
                for (uint32_t i = 0; i < member.mSize; ++i) bytes[i] ^= kScrambleByte;
            }
        }
        for (const cDearchiveThread::JOB_T& job : jobs) {
            cDearchiveThread* worker = runInline ? nullptr : file->nextDearchiveThread();
            if (worker) {
                worker->add(job);
            } else {
                // Also reached when there is no worker to take the job. A result of -1 means no
                // handle, so nothing is added for the destructor to release.
                const int32_t handle = cDearchiveThread::registerMember(*file, job);
                if (handle != -1) addMember(static_cast<uint32_t>(handle));
            }
        }
        // Holds back the next pass until the members handed out in this one are done.
        cDearchiveThread::waitMembers(mHandle);
    }
    return true;
}

// On success the caller owns the returned descriptor and must close it. It stands just past the
// directory, at the first byte of the data area. Here directory starts with the header, so the
// first entry is at kHeadSize. On failure the result is -1 and directory is empty.
int cResourceArchive::openFileForStream(const std::string& path, std::vector<uint8_t>& directory) {
    directory.clear();
    int fd = openDataFile(makeFullPath(path));
    if (fd < 0) {
        VX_WARNING("cResourceArchive::openFileForStream: File Open Failed [%s]", path.c_str());
        return -1;
    }
    // Zeroed so that mCount has a defined value in the size calculation below even when the read
    // fails.
    HEAD_T head{};
    bool valid = readFully(fd, &head, kHeadSize) && head.isValid();
    const uint64_t directorySize = kHeadSize + static_cast<uint64_t>(kEntrySize) * head.mCount;
    // Compared with the real file size before the resize, so a wrong count cannot cause a huge
    // allocation.
    valid = valid && directorySize <= Zarnik::fileSizeOfHandle(fd);
    if (valid) {
        directory.resize(static_cast<size_t>(directorySize));
        // Goes back to the start because the header is read a second time, as the first part of
        // directory.
        valid = lseek(fd, 0, SEEK_SET) == 0 && readFully(fd, directory.data(), directory.size());
    }
    if (!valid) {
        VX_WARNING("cResourceArchive::openFileForStream: Invalid Header [%s]", path.c_str());
        directory.clear();
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace Vx
