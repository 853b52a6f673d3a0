/*
 * Reads loose files from disk for the decoders through plain POSIX descriptors. open stores a
 * descriptor and the file's size in the decoder's mFile, read, seek and tell work on that
 * descriptor, and close gives it up. The position is the descriptor's own: mFile.mPosition is set
 * to 0 by open and not kept up to date here. readHandle and readAt take a bare descriptor and
 * touch no decoder.
 */
#include "audio/nAudioDiskCb.h"

#include <unistd.h>

#include <cerrno>

#include "audio/iAudioDecoder.h"
#include "file/sFile.h"

namespace Vx::nAudioDiskCb {

uint64_t getFileSize(const std::string& path, cAudioDatabase* entry) {
    (void)entry;
    const int fd = openDataFile(path);
    if (fd < 0) return 0;
    const uint64_t size = Zarnik::fileSizeOfHandle(fd);
    ::close(fd);
    return size;
}

bool open(iAudioDecoder* decoder, const std::string& path, cAudioDatabase* entry) {
    (void)entry;
    iAudioDecoder::FILE_STATE_T& file = decoder->mFile;
    // Closed first, so opening a second file on the same decoder does not leak the first
    // descriptor; if the new file cannot be opened, mHandle stays -1.
    close(decoder);
    const int fd = openDataFile(path);
    if (fd < 0) return false;
    file.mHandle = fd;
    file.mLoadedHandle = -1;
    file.mBaseOffset = 0;
    file.mPosition = 0;
    file.mMemory = nullptr;
    file.mSize = static_cast<int64_t>(Zarnik::fileSizeOfHandle(fd));
    return true;
}

// pread leaves the descriptor's position alone, so several decoders can share one descriptor. A
// signal restarts the read; an error or the end of the file before size bytes gives false.
bool readAt(int fd, int64_t offset, void* buffer, uint64_t size) {
    auto* out = static_cast<uint8_t*>(buffer);
    while (size > 0) {
        const ssize_t got = ::pread(fd, out, size, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        out += got;
        offset += got;
        size -= static_cast<uint64_t>(got);
    }
    return true;
}

uint64_t readHandle(int fd, int64_t size, void* buffer, uint64_t elementSize, uint64_t count) {
    if (fd < 0 || elementSize == 0 || count == 0) return 0;
    const off_t position = ::lseek(fd, 0, SEEK_CUR);
    if (position < 0 || position >= size) return 0;
    // Rounded down to whole elements: with 10 bytes left and 4-byte elements at most 2 are read,
    // and the last 2 bytes stay unread.
    const uint64_t n = std::min<uint64_t>(count, static_cast<uint64_t>(size - position) / elementSize);
    if (n == 0) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    uint64_t left = n * elementSize;
    uint64_t done = 0;
    while (left > 0) {
        const ssize_t got = ::read(fd, out + done, left);
        if (got < 0 && errno == EINTR) continue;
        // An error or an early end keeps what has arrived; the division below then counts the
        // complete elements.
        if (got <= 0) break;
        done += static_cast<uint64_t>(got);
        left -= static_cast<uint64_t>(got);
    }
    return done / elementSize;
}

uint64_t read(iAudioDecoder* decoder, void* buffer, uint64_t elementSize, uint64_t count) {
    return readHandle(decoder->mFile.mHandle, decoder->mFile.mSize, buffer, elementSize, count);
}

// Answers 0 for success and not the new position; tell gives that.
int64_t seek(iAudioDecoder* decoder, int64_t offset, Zarnik::CFilesTypes::ESeekPositionType origin) {
    if (decoder->mFile.mHandle < 0) return -1;
    return Zarnik::seekFile(decoder->mFile.mHandle, origin, offset) < 0 ? -1 : 0;
}

void close(iAudioDecoder* decoder) {
    if (decoder->mFile.mHandle >= 0) ::close(decoder->mFile.mHandle);
    decoder->mFile.mHandle = -1;
}

int64_t tell(iAudioDecoder* decoder) {
    const off_t position = decoder->mFile.mHandle >= 0 ? ::lseek(decoder->mFile.mHandle, 0, SEEK_CUR) : -1;
    return position < 0 ? -1 - decoder->mFile.mBaseOffset : position - decoder->mFile.mBaseOffset;
}

}  // namespace Vx::nAudioDiskCb
