/*
 * Handles the disk side and the memory of one file entry: it opens the file, pulls its bytes into
 * a buffer, frees them again and tells later whether the file has changed. The constructor derives
 * the kind and path hash from the path, and the archive flag then decides how the buffer is
 * allocated. open must succeed before readAll, which allocates if needed, reads and closes. The
 * entry owns its descriptor, buffer and resource, and the destructor frees whatever is left.
 */
#include "file/cFileContents.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <new>

#include "device/Files.h"
#include "file/sFile.h"
#include "system/Hash.h"

namespace Vx {

namespace {

constexpr uint32_t kArchiveKind = hashStringConst("arc");

// Only the bytes A to Z change, whatever the locale, so multi-byte characters pass through intact.
std::string lowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Splits the time in UTC and undoes the offsets of struct tm: tm_year 124 becomes 2024 and tm_mon
// 0 becomes month 1. Nanoseconds are cut, not rounded, so 999999999 gives 999 ms.
void packTime(const struct timespec& when, TIME_STAMP_T* out) {
    struct tm parts {};
    const time_t seconds = when.tv_sec;
    gmtime_r(&seconds, &parts);
    out->mYear = static_cast<uint16_t>(parts.tm_year + 1900);
    out->mMonth = static_cast<uint8_t>(parts.tm_mon + 1);
    out->mDayOfWeek = static_cast<uint8_t>(parts.tm_wday);
    out->mDay = static_cast<uint8_t>(parts.tm_mday);
    out->mHour = static_cast<uint8_t>(parts.tm_hour);
    out->mMinute = static_cast<uint8_t>(parts.tm_min);
    out->mSecond = static_cast<uint8_t>(parts.tm_sec);
    out->mMilliseconds = static_cast<uint16_t>(when.tv_nsec / 1000000);
}

// mktime takes the fields as local time although packTime wrote UTC, so a result is only good for
// comparing with another one from here. A stamp that was never filled has year 0 and becomes 1
// January 1970.
time_t toCalendarTime(const TIME_STAMP_T& stamp) {
    struct tm parts {};
    if (stamp.mYear < 1900) {
        parts.tm_year = 70;
        parts.tm_mday = 1;
    } else {
        parts.tm_year = stamp.mYear - 1900;
        parts.tm_mon = stamp.mMonth - 1;
        parts.tm_mday = stamp.mDay;
        parts.tm_hour = stamp.mHour;
        parts.tm_min = stamp.mMinute;
        parts.tm_sec = stamp.mSecond;
        parts.tm_wday = stamp.mDayOfWeek;
    }
    parts.tm_isdst = 0;
    return mktime(&parts);
}

}  // namespace

cFileContents::cFileContents(const cPath& path, int32_t handle, uint8_t sync, uint64_t size)
    : mSync(sync), mHandle(handle), mPath(path), mSize(size) {
    // The extension is lowered before hashing, so ARC and arc give the same kind and both count as
    // archives.
    mKind = hashString(lowerAscii(path.getExtension()));
    mbArchive = mKind == kArchiveKind ? 1 : 0;
    mPathHash = hashPath(path.getFullPath());
}

cFileContents::~cFileContents() {
    delete mpResource;
    mpResource = nullptr;
    releaseBuffer();
    closeFile();
}

// Rounds up to whole granules: 65536 stays as it is, 100000 becomes 131072. Zero would stay zero,
// which mmap rejects, so it is raised to one granule.
size_t cFileContents::roundToGranule(uint64_t size) {
    const uint64_t rounded = (size + kArchiveGranule - 1) / kArchiveGranule * kArchiveGranule;
    return static_cast<size_t>(rounded == 0 ? kArchiveGranule : rounded);
}

bool cFileContents::open() {
    const std::string fullPath = makeFullPath(mPath.getFullPath());
    std::string opened;
    // Opening again must not leak the descriptor of an earlier open.
    closeFile();
    mFile = openDataFile(fullPath, &opened);
    if (mFile < 0) {
        VX_WARNING("cFileContents::open: File Open Error [%s]", mPath.getFullPath().c_str());
        return false;
    }
    // A data folder copied from a case-insensitive file system still loads, but the
    // wrong spelling is worth fixing at its source.
    if (opened != fullPath) {
        VX_WARNING("cFileContents::open: File path case mismatch [%s != %s]", fullPath.c_str(),
                   opened.c_str());
    }
    const uint64_t size = Zarnik::fileSizeOfHandle(mFile);
    if (size == 0) {
        VX_WARNING("cFileContents::open: File Size is Zero [%s]", mPath.getFullPath().c_str());
        closeFile();
        return false;
    }
    mSize = size;
    // The file is still open here, so the stamp is read from the same descriptor as the size.
    // isChanged compares against it later.
    getFileTime(&mFileTime);
    return true;
}

bool cFileContents::readAll() {
    if (mFile < 0) return false;
    if (!mpBuffer && !createBuffer()) return false;
    uint64_t done = 0;
    // read may deliver less than asked for, so the loop goes on from the bytes already done. A
    // call interrupted by a signal is simply repeated.
    while (done < mSize) {
        const ssize_t n = ::read(mFile, mpBuffer + done, static_cast<size_t>(mSize - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // an error, or a file that shrank since it was sized
        done += static_cast<uint64_t>(n);
    }
    closeFile();
    // From here on the size counts the bytes really read, so users of the buffer stay inside its
    // filled part.
    mSize = done;
    return done != 0;
}

void cFileContents::closeFile() {
    if (mFile >= 0) {
        ::close(mFile);
        mFile = -1;
    }
}

// A nonzero mBufferCapacity marks a mapped block and zero a block from new[]; releaseBuffer relies
// on this to choose the matching release. The old buffer goes first, which also resets the
// capacity.
bool cFileContents::createBuffer() {
    releaseBuffer();
    if (mbArchive) {
        const size_t capacity = roundToGranule(mSize);
        void* block = mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (block != MAP_FAILED) {
            mpBuffer = static_cast<uint8_t*>(block);
            mBufferCapacity = capacity;
        }
    } else if (mSize <= SIZE_MAX) {
        // With nothrow a failed allocation leaves the pointer null, so both kinds of buffer share
        // the error path below.
        mpBuffer = new (std::nothrow) uint8_t[static_cast<size_t>(mSize)];
    }
    if (!mpBuffer) {
        VX_ERROR("cFileContents::createBuffer error![%s %.2fKB]", mPath.getFullPath().c_str(),
                 static_cast<double>(mSize) / 1024.0);
        return false;
    }
    return true;
}

void cFileContents::releaseBuffer() {
    if (!mpBuffer) return;
    if (mBufferCapacity != 0) {
        munmap(mpBuffer, mBufferCapacity);
        mBufferCapacity = 0;
    } else {
        delete[] mpBuffer;
    }
    mpBuffer = nullptr;
}

bool cFileContents::getFileTime(TIME_STAMP_T* out) const {
    int fd = mFile;
    // Without an open file a temporary descriptor is used and closed again here; one that belongs
    // to the entry is left open for its reader.
    const bool ownFile = fd < 0;
    if (ownFile) {
        fd = openDataFile(makeFullPath(mPath.getFullPath()), nullptr);
        if (fd < 0) return false;
    }
    struct stat info {};
    const bool ok = fstat(fd, &info) == 0;
    if (ok && out) packTime(info.st_mtim, out);
    if (ownFile) ::close(fd);
    return ok;
}

// A file that cannot be opened or queried now counts as unchanged.
bool cFileContents::isChanged() const {
    TIME_STAMP_T now{};
    if (!getFileTime(&now)) return false;
    // A year up to 1970 means there is no usable stamp, as in an entry that was never opened. Two
    // such stamps count as equal, while one against a real date counts as a change.
    const bool oldEarly = mFileTime.mYear <= 1970;
    const bool newEarly = now.mYear <= 1970;
    if (oldEarly && newEarly) return false;
    if (oldEarly != newEarly) return true;
    // Milliseconds are not part of this comparison; the stamps must differ by at least a whole
    // second.
    return toCalendarTime(mFileTime) != toCalendarTime(now);
}

void cFileContents::setResource(iResource* resource) {
    // Storing the same pointer again must not delete the object that is being kept.
    if (mpResource != resource) delete mpResource;
    mpResource = resource;
}

// The names follow the order of STATE, so a new state needs both an entry in the table and a
// higher bound.
const char* cFileContents::getStateName(uint8_t state) {
    static const char* const kNames[] = {"", "Archive Decompress", "Archive RegistFile", "Resource Setup",
                                         "Complete"};
    return state < 5 ? kNames[state] : "";
}

}  // namespace Vx
