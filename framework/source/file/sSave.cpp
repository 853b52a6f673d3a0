#include "file/sSave.h"

#include <lz4.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "device/debugPrint.h"
#include "file/cSaveThread.h"
#include "platform/Clock.h"
#include "system/sLogger.h"

namespace Vx {

static_assert(std::endian::native == std::endian::little, "the save header is stored as it lies in memory");

namespace {

int32_t majorOf(uint32_t version) {
    return static_cast<int32_t>(version >> 16);
}

int32_t minorOf(uint32_t version) {
    return static_cast<int32_t>(version & 0xFFFF);
}

}  // namespace

sSave::sSave() {
    auto thread = std::make_unique<cSaveThread>(*this);
    if (thread->start()) mpThread = std::move(thread);
}

sSave::~sSave() {
    stopSaveThread();
}

void sSave::stopSaveThread() {
    // The thread is joined before the pointer goes: a running request still reaches it.
    if (mpThread) mpThread->stop();
    mpThread.reset();
}

// ---------------------------------------------------------------------------------
// Storage operations of a back-end; the base stores nothing.

void sSave::readAll(const std::vector<READINFO_T*>&) {}

uint8_t sSave::read(READINFO_T&) {
    return STATUS_NOT_DONE;
}

bool sSave::readRaw(std::string&, std::vector<uint8_t>&, READINFO_T&, const std::string&) {
    return false;
}

bool sSave::writeRaw(WRITEINFO_T&, const HEADER_T*, std::span<const uint8_t>) {
    return false;
}

bool sSave::remove(DELETEINFO_T&) {
    return false;
}

bool sSave::findInternal(FINDINFO_T&) {
    return false;
}

// ---------------------------------------------------------------------------------
// Building and checking files

uint32_t sSave::calcChecksum(const uint8_t* body, size_t size) {
    uint32_t sum = 0;
    if (!body) return sum;
    for (size_t offset = 0; offset + 4 <= size; offset += 4) {
        uint32_t word;
        std::memcpy(&word, body + offset, 4);
        sum ^= word;
    }
    return sum;
}

uint64_t sSave::maxUnpackedSize(size_t packedSize) {
    return std::min<uint64_t>(static_cast<uint64_t>(packedSize) * 255u, LZ4_MAX_INPUT_SIZE);
}

bool sSave::write(WRITEINFO_T& record) {
    record.mStatus = STATUS_SUCCESS;
    const char* name = record.mFileName.c_str();
    if (!record.mpData && record.mSize > 0) {
        VX_WARNING("sSave::write: \"%s\" No Data", name);
        record.mStatus = STATUS_WRITE;
        return false;
    }

    // The identifier keeps its terminator inside its field, so a reader comparing through
    // the terminator never runs into the checksum.
    if (record.mIdentifier.size() > kMaxIdentifier) {
        VX_WARNING("sSave::write: \"%s\" Header Size Over (%s)", name, record.mIdentifier.c_str());
        record.mStatus = STATUS_INVALID_HEAD;
        return false;
    }

    // The body is packed straight behind the header's room: the file is built in one buffer.
    // The buffer is left unfilled (every byte handed on is written first): clearing a
    // megabyte only to overwrite it cost a save as much as a third of its packing.
    std::unique_ptr<uint8_t[]> file;
    size_t stored = record.mSize;
    if (record.mFlags & WRITE_COMPRESS) {
        int result = 0;
        // Nothing is packed that the reader would refuse to unpack.
        if (record.mSize <= kMaxPackedBody) {
            const int size = static_cast<int>(record.mSize);
            const int bound = LZ4_compressBound(size);
            file = std::make_unique_for_overwrite<uint8_t[]>(kHeaderSize + static_cast<size_t>(bound));
            result = LZ4_compress_default(static_cast<const char*>(record.mpData),
                                          reinterpret_cast<char*>(file.get() + kHeaderSize), size, bound);
        }
        if (result <= 0) {
            VX_WARNING("sSave::write: \"%s\" Compress Error", name);
            record.mStatus = STATUS_COMPRESS;
            return false;
        }
        stored = static_cast<size_t>(result);
    } else {
        file = std::make_unique_for_overwrite<uint8_t[]>(kHeaderSize + stored);
        if (stored > 0) std::memcpy(file.get() + kHeaderSize, record.mpData, stored);
    }

    HEADER_T header{};
    std::memcpy(header.mIdentifier, record.mIdentifier.data(), record.mIdentifier.size());
    header.mVersion = record.mVersion;
    header.mSize = record.mSize;
    getTimeStamp(&header.mTime);
    header.mFlags = (record.mFlags & WRITE_COMPRESS) ? static_cast<uint32_t>(HEAD_LZ4) : 0u;
    if (record.mFlags & WRITE_CHECKSUM) {
        header.mFlags |= HEAD_CHECKSUM;
        header.mChecksum = calcChecksum(file.get() + kHeaderSize, stored);
    }
    std::memcpy(file.get(), &header, kHeaderSize);
    return writeRaw(record, reinterpret_cast<const HEADER_T*>(file.get()),
                    std::span<const uint8_t>(file.get(), kHeaderSize + stored));
}

uint8_t sSave::readFile(READINFO_T& record, const std::string& folder) {
    std::string path;
    std::vector<uint8_t> bytes;
    // A back-end that finds the file but cannot read it puts its own status in; until the
    // read ends the record is not done (a save thread failing midway reports it so).
    record.mStatus = STATUS_NOT_DONE;
    if (!readRaw(path, bytes, record, folder) || bytes.empty()) {
        if (record.mStatus == STATUS_SUCCESS || record.mStatus == STATUS_NOT_DONE)
            record.mStatus = STATUS_NO_FILE;
        return record.mStatus;
    }
    const char* name = path.c_str();

    if (bytes.size() < kHeaderSize) {
        Zarnik::debugPrint("sSave::readFile: \"%s\" File Size Error (%zu)", name, bytes.size());
        return record.mStatus = STATUS_INVALID_SIZE;
    }
    HEADER_T header;
    std::memcpy(&header, bytes.data(), kHeaderSize);

    // The expected identifier and its terminator, within the field.
    const std::string& id = record.mIdentifier;
    if (id.size() >= sizeof(header.mIdentifier) ||
        std::memcmp(header.mIdentifier, id.c_str(), id.size() + 1) != 0) {
        Zarnik::debugPrint("sSave::readFile: \"%s\" File Header Error", name);
        return record.mStatus = STATUS_INVALID_HEAD;
    }
    if (header.mVersion != record.mVersion) {
        Zarnik::debugPrint("sSave::readFile: \"%s\" Version Error (%d.%02d → %d.%02d)", name,
                           majorOf(header.mVersion), minorOf(header.mVersion), majorOf(record.mVersion),
                           minorOf(record.mVersion));
        return record.mStatus = STATUS_INVALID_VERSION;
    }
    const uint8_t* body = bytes.data() + kHeaderSize;
    const size_t stored = bytes.size() - kHeaderSize;
    if (header.mFlags & HEAD_CHECKSUM) {
        const uint32_t sum = calcChecksum(body, stored);
        if (sum != header.mChecksum) {
            Zarnik::debugPrint("sSave::readFile: \"%s\" Checksum Error (%u, %u)", name, header.mChecksum,
                               sum);
            return record.mStatus = STATUS_INVALID_CHECKSUM;
        }
    }

    // The header's size is not trusted: a packed body cannot unpack to more than LZ4's
    // ratio allows, and a plain one is exactly as long as it claims.
    if (header.mFlags & HEAD_LZ4) {
        if (header.mSize > maxUnpackedSize(stored) || header.mSize > kMaxPackedBody ||
            stored > static_cast<size_t>(LZ4_MAX_INPUT_SIZE)) {
            Zarnik::debugPrint("sSave::readFile: \"%s\" Decompress Error", name);
            return record.mStatus = STATUS_DECOMPRESS;
        }
    } else if (header.mSize != stored) {
        Zarnik::debugPrint("sSave::readFile: \"%s\" File Size Error (%u, %zu)", name, header.mSize, stored);
        return record.mStatus = STATUS_INVALID_SIZE;
    }

    record.mData.clear();
    if (header.mFlags & HEAD_LZ4) {
        // Within the bounds the size can still be more than the machine has to give.
        try {
            record.mData.assign(kHeaderSize + header.mSize, 0);
        } catch (const std::bad_alloc&) {
            record.mData = std::vector<uint8_t>();
            Zarnik::debugPrint("sSave::readFile: \"%s\" Decompress Error", name);
            return record.mStatus = STATUS_DECOMPRESS;
        }
        const int result = LZ4_decompress_safe(reinterpret_cast<const char*>(body),
                                               reinterpret_cast<char*>(record.mData.data() + kHeaderSize),
                                               static_cast<int>(stored), static_cast<int>(header.mSize));
        // A body that unpacks to fewer bytes than the header says would leave the reader
        // parsing zeros as if they were saved data.
        if (result < 0 || static_cast<uint32_t>(result) != header.mSize) {
            Zarnik::debugPrint("sSave::readFile: \"%s\" Decompress Error", name);
            return record.mStatus = STATUS_DECOMPRESS;
        }
        std::memcpy(record.mData.data(), bytes.data(), kHeaderSize);
    } else {
        record.mData = std::move(bytes);
    }
    return record.mStatus = STATUS_SUCCESS;
}

void sSave::delete_(DELETEINFO_T& record) {
    record.mStatus = STATUS_SUCCESS;
    remove(record);
    if (record.mStatus != STATUS_SUCCESS) {
        VX_WARNING("sSave::delete_: \"%s\" Failed (%s)", record.mFileName.c_str(),
                   getStatusName(record.mStatus));
    }
}

void sSave::find(FINDINFO_T& record) {
    record.mStatus = STATUS_SUCCESS;
    record.mFoundName.clear();
    record.mTimeStamp = TIME_STAMP_T{};
    findInternal(record);
    if (record.mStatus > STATUS_NO_FILE) {
        VX_WARNING("sSave::find: Failed. (Mode:%d, %s)", record.mMode, getStatusName(record.mStatus));
    }
}

bool sSave::isIdle() {
    if (!mpThread) return true;
    // Empty first: every request finished by then is already among the finished ones.
    const bool idle = mpThread->isEmpty();
    mpThread->deliver();
    return idle;
}

void sSave::waitQueueEmpty() {
    while (!isIdle()) platform::sleepMs(1);
}

const char* sSave::getStatusName(uint8_t status) {
    static const char* const kNames[] = {
        "Success",    "NoFile",      "InvalidSize",    "NoSpace",         "Open",  "Read",    "Write",
        "Delete",     "InvalidHead", "InvalidVersion", "InvalidChecksum", "Mount", "Unmount", "Compress",
        "Decompress",
    };
    if (status < sizeof(kNames) / sizeof(kNames[0])) return kNames[status];
    if (status == STATUS_NOT_DONE) return "NotDone";
    return "Unknown";
}

}  // namespace Vx
