/*
 * Gives the sound engine file access that hides where a sound lies: in the file manager's memory,
 * inside a registered archive, or loose on disk. fileHandle picks the source and records it in the
 * decoder's mFile; read, seek, tell and close then choose their route from those fields, passing
 * loose files on to nAudioDiskCb. For the other two sources mPosition is the read position,
 * counted from the start of the source and not of the member. Archives have to be registered with
 * addArchiveFile before a sound in them is opened, and install needs an existing sAudio.
 */
#include "audio/nFrameworkAudioCb.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "audio/cAudioPool.h"
#include "audio/iAudioDecoder.h"
#include "audio/nAudioDiskCb.h"
#include "audio/sAudio.h"
#include "file/cPath.h"
#include "file/cResourceArchive.h"
#include "file/sFile.h"
#include "system/sLogger.h"

namespace Vx::nFrameworkAudioCb {

namespace {

constexpr int64_t kHeadSize = sizeof(cResourceArchive::HEAD_T);
constexpr int64_t kEntrySize = sizeof(cResourceArchive::ENTRY_T);

// The registry. Archives are registered at start-up and read from the loader and mixing
// threads; the map itself changes only under this lock, and an archive record lives
// until clearArchives.
std::mutex gRegistryLock;
// Keyed by the path exactly as given to addArchiveFile, without normalising, so findArchive needs
// the same spelling. Member names inside an archive are normalised.
std::unordered_map<std::string, std::unique_ptr<ARCHIVE_T>> gArchives;

std::string normalised(const std::string& path) {
    return cPath(path).getFullPath();
}

// The file manager's entry holding the sound's bytes (or null).
cFileContents* findLoaded(const cAudioDatabase* entry) {
    // An entry counts as loaded only in STATE_RESOURCE_SETUP and with a buffer; otherwise the
    // callers turn to the disk.
    sFile* file = sFile::get();
    if (!file || !entry || entry->mPath.empty()) return nullptr;
    cFileContents* loaded = file->find(normalised(entry->mPath), cFileContents::STATE_RESOURCE_SETUP);
    return loaded && loaded->getBuffer() ? loaded : nullptr;
}

// A member's base offset includes the archive header, so it is never 0 and tells a member from a
// loose file. A decoder with nothing open also passes as a disk file, with mHandle at -1.
bool isDiskFile(const iAudioDecoder::FILE_STATE_T& file) {
    return file.mLoadedHandle < 0 && file.mBaseOffset == 0;
}

// The sound path relative to the data root: the pool's directory is the data root.
std::string memberName(const std::string& path) {
    const std::string& root = getDataRoot();
    // The '/' test keeps a longer directory name from matching: with the root "data",
    // "data/se/a.wav" becomes "se/a.wav", while "database/a.wav" keeps its whole path.
    if (!root.empty() && path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
        path[root.size()] == '/') {
        return normalised(path.substr(root.size() + 1));
    }
    return normalised(path);
}

// The codecs read a few KiB at a time; the archive is read ahead in blocks of this size.
constexpr uint64_t kReadAhead = 65536;

// Reads bytes at the file's position from an archive on disk (they are known to lie
// inside the member), through the decoder's read-ahead block.
bool readMember(iAudioDecoder::FILE_STATE_T& file, ARCHIVE_T& archive, uint8_t* out, uint64_t bytes) {
    // Works on a copy of the position; read moves mPosition only after the whole request has
    // succeeded.
    int64_t position = file.mPosition;
    const int64_t end = file.mBaseOffset + file.mSize;
    while (bytes > 0) {
        const int64_t cacheEnd = file.mCacheOffset + static_cast<int64_t>(file.mCache.size());
        // Served from the decoder's own block without the archive lock. A seek need not drop the
        // block, since the range is tested on every pass.
        if (position >= file.mCacheOffset && position < cacheEnd) {
            const uint64_t n = std::min<uint64_t>(bytes, static_cast<uint64_t>(cacheEnd - position));
            std::memcpy(out, file.mCache.data() + (position - file.mCacheOffset), n);
            out += n;
            position += static_cast<int64_t>(n);
            bytes -= n;
            continue;
        }
        std::lock_guard lock(archive.mMutex);
        // A request of a full block or more goes straight into the caller's buffer, and the cached
        // block stays valid for its own range.
        if (bytes >= kReadAhead) return nAudioDiskCb::readAt(file.mHandle, position, out, bytes);
        // Cut at the end of the member: at position 70000 of a member that ends at 100000 the
        // block is 30000 bytes. The next pass of the loop copies from it, so sixteen reads of 4096
        // bytes cost one disk read when a full block fits.
        const uint64_t fill = std::min<uint64_t>(kReadAhead, static_cast<uint64_t>(end - position));
        file.mCache.resize(fill);
        file.mCacheOffset = position;
        if (!nAudioDiskCb::readAt(file.mHandle, position, file.mCache.data(), fill)) {
            // The vector already has its new size here, so without the clear the next read would
            // take its contents for file data.
            file.mCache.clear();
            return false;
        }
    }
    return true;
}

void resetSource(iAudioDecoder::FILE_STATE_T& file) {
    file.mCache.clear();
    file.mCacheOffset = 0;
    file.mLoadedHandle = -1;
    file.mPosition = 0;
    file.mBaseOffset = 0;
    file.mSize = 0;
    file.mMemory = nullptr;
    file.mArchivePath.clear();
    file.mArchiveRef.reset();
}

}  // namespace

ARCHIVE_T::~ARCHIVE_T() {
    if (mHandle >= 0) ::close(mHandle);
}

// The data area follows the header and the directory, so the result depends on mMemberCount, which
// has to be set before the first call. Entries that addArchiveFile skips still count, as they take
// up room in the directory.
int64_t ARCHIVE_T::dataOffset(const MEMBER_T& member) const {
    return kHeadSize + kEntrySize * static_cast<int64_t>(mMemberCount) + member.mOffset;
}

uint64_t getFileSize(const std::string& path, cAudioDatabase* entry) {
    if (const cFileContents* loaded = findLoaded(entry)) return loaded->getSize();
    return nAudioDiskCb::getFileSize(path, entry);
}

// Goes by the entry's path, not the path argument. A file that is already registered with the file
// manager is not requested again.
void requestFile(const std::string& path, bool sync, cAudioDatabase* entry) {
    (void)path;
    sFile* file = sFile::get();
    if (!file || !entry || file->isRegistered(normalised(entry->mPath))) return;
    sFile::READ_PARAM_T param;
    param.mSync = sync ? 1 : 0;
    file->read(cPath(entry->mPath), param);
}

bool fileHandle(iAudioDecoder* decoder, const std::string& path, cAudioDatabase* entry) {
    iAudioDecoder::FILE_STATE_T& file = decoder->mFile;
    close(decoder);
    resetSource(file);
    // With no archive registered, an entry that names one is still looked for in memory and then
    // on disk. Once any archive is registered, such an entry is read from its archive or fails;
    // there is no fallback to a loose file.
    if (!entry || entry->mArchivePath.empty() || getArchiveCount() == 0) {
        if (const cFileContents* loaded = findLoaded(entry)) {
            file.mLoadedHandle = loaded->getHandle();
            file.mSize = static_cast<int64_t>(loaded->getSize());
            file.mMemory = loaded->getBuffer();
            return true;
        }
        return nAudioDiskCb::open(decoder, path, entry);
    }

    ARCHIVE_T* archive = findArchive(entry->mArchivePath);
    if (!archive) {
        VX_WARNING("nFrameworkAudioCb::fileHandle: Archive File Not Found. %s", entry->mArchivePath.c_str());
        return false;
    }
    // An archive that could not be opened is still registered but has no members, so the search
    // fails here before its handle of -1 can be used.
    const auto member = archive->mMembers.find(memberName(path));
    if (member == archive->mMembers.end()) {
        VX_WARNING("nFrameworkAudioCb::fileHandle: Sound File Not Found. Archive:%s, Sound:%s",
                   entry->mArchivePath.c_str(), path.c_str());
        return false;
    }
    file.mHandle = archive->mHandle;
    file.mBaseOffset = archive->dataOffset(member->second);
    // Absolute in the archive file, so the start of the sound is mBaseOffset and its end
    // mBaseOffset + mSize.
    file.mPosition = file.mBaseOffset;
    file.mSize = member->second.mSize;
    file.mArchivePath = makeFullPath(entry->mArchivePath);
    file.mArchiveRef = std::make_unique<iAudioDecoder::FILE_STATE_T::ARCHIVE_REF_T>();
    file.mArchiveRef->mArchive = archive;
    // The file manager may hold the whole archive; its bytes are read in place then.
    if (sFile* files = sFile::get()) {
        const cFileContents* whole = files->find(normalised(entry->mArchivePath), cFileContents::STATE_COMPLETE);
        // Used only if the loaded bytes cover the whole member; otherwise mFileHandle stays -1 and
        // read goes through readMember. The entry's handle is kept rather than its buffer pointer,
        // because read looks the buffer up afresh.
        if (whole && whole->getBuffer() &&
            static_cast<uint64_t>(file.mBaseOffset + file.mSize) <= whole->getSize()) {
            file.mArchiveRef->mFileHandle = whole->getHandle();
        }
    }
    return true;
}

uint64_t read(iAudioDecoder* decoder, void* buffer, uint64_t elementSize, uint64_t count) {
    iAudioDecoder::FILE_STATE_T& file = decoder->mFile;
    if (isDiskFile(file)) return nAudioDiskCb::read(decoder, buffer, elementSize, count);
    if (elementSize == 0 || count == 0) return 0;
    const int64_t end = file.mBaseOffset + file.mSize;
    if (file.mPosition < file.mBaseOffset || file.mPosition >= end) return 0;
    // Whole elements inside the sound only: with 1000 bytes left and 16-byte elements at most 62
    // are read, which is 992 bytes.
    const uint64_t n = std::min<uint64_t>(count, static_cast<uint64_t>(end - file.mPosition) / elementSize);
    const uint64_t bytes = n * elementSize;
    if (n == 0) return 0;

    const auto* ref = file.mArchiveRef.get();
    if (ref && ref->mFileHandle < 0) {
        // A failed disk read answers 0 and leaves mPosition where it was, so it looks like the end
        // of the sound to the caller.
        if (!readMember(file, *ref->mArchive, static_cast<uint8_t*>(buffer), bytes)) return 0;
        file.mPosition += static_cast<int64_t>(bytes);
        return n;
    }
    // Held in memory: the entry is looked up on every read, so bytes released meanwhile
    // read as the end of the sound.
    sFile* files = sFile::get();
    const cFileContents* source = nullptr;
    if (files) {
        source = ref ? files->findByHandle(ref->mFileHandle, cFileContents::STATE_COMPLETE)
                     : files->findByHandle(file.mLoadedHandle, cFileContents::STATE_RESOURCE_SETUP);
    }
    if (!source || !source->getBuffer() || static_cast<uint64_t>(file.mPosition) + bytes > source->getSize()) {
        return 0;
    }
    // The absolute position fits both buffers: a loaded sound has a base offset of 0, and in a
    // loaded archive the base offset is part of mPosition.
    std::memcpy(buffer, source->getBuffer() + file.mPosition, bytes);
    file.mPosition += static_cast<int64_t>(bytes);
    return n;
}

int64_t seek(iAudioDecoder* decoder, int64_t offset, Zarnik::CFilesTypes::ESeekPositionType origin) {
    iAudioDecoder::FILE_STATE_T& file = decoder->mFile;
    const bool disk = isDiskFile(file);
    int64_t current = file.mPosition;
    // Reads of a loose file move the descriptor and not mPosition, so the current position has to
    // come from the descriptor.
    if (disk) {
        if (file.mHandle < 0) return -1;
        current = ::lseek(file.mHandle, 0, SEEK_CUR);
        if (current < 0) return -1;
    }
    int64_t position;
    switch (origin) {
        case Zarnik::CFilesTypes::Begin:
            position = file.mBaseOffset + offset;
            break;
        case Zarnik::CFilesTypes::Current:
            position = current + offset;
            break;
        case Zarnik::CFilesTypes::End:
            position = file.mBaseOffset + file.mSize + offset;
            break;
        default:
            return -1;
    }
    // A target outside the sound is moved to its nearest end and still succeeds: with a base of
    // 1000 and a size of 500, Begin with 600 gives 1500, where the next read returns 0.
    position = std::clamp(position, file.mBaseOffset, file.mBaseOffset + file.mSize);
    file.mPosition = position;
    // The origin is already resolved into position, so the descriptor is moved from the start of
    // the file whatever the caller's origin was.
    if (disk && Zarnik::seekFile(file.mHandle, Zarnik::CFilesTypes::Begin, position) < 0) return -1;
    return 0;
}

void close(iAudioDecoder* decoder) {
    iAudioDecoder::FILE_STATE_T& file = decoder->mFile;
    // Only a loose file has a descriptor of its own. A member is read through the one in its
    // ARCHIVE_T, which that record's destructor closes.
    if (!isDiskFile(file)) return;
    nAudioDiskCb::close(decoder);
}

// Counted from the start of the sound for all three sources; a loaded sound needs no subtraction
// as its base offset is 0.
int64_t tell(iAudioDecoder* decoder) {
    const iAudioDecoder::FILE_STATE_T& file = decoder->mFile;
    if (file.mLoadedHandle >= 0) return file.mPosition;
    if (file.mBaseOffset != 0) return file.mPosition - file.mBaseOffset;
    return nAudioDiskCb::tell(decoder);
}

void addArchiveFile(const std::string& path) {
    std::lock_guard lock(gRegistryLock);
    // The record is made before the open is tried, so a failed archive stays registered, counts in
    // getArchiveCount and can be tried again by a later call.
    std::unique_ptr<ARCHIVE_T>& slot = gArchives[path];
    if (!slot) slot = std::make_unique<ARCHIVE_T>();
    ARCHIVE_T& archive = *slot;
    // Decoders may read the archive through the old descriptor until they are closed;
    // the record is reused, so that descriptor stays valid: only a failed first open
    // is retried.
    if (archive.mHandle >= 0) return;
    archive.mPath = path;
    archive.mMembers.clear();
    archive.mMemberCount = 0;
    archive.mHandle = cResourceArchive::openFileForStream(path, archive.mDirectory);
    if (archive.mHandle < 0) {
        VX_WARNING("nFrameworkAudioCb::addArchiveFile: Archive File Open Failed %s", path.c_str());
        return;
    }
    cResourceArchive::HEAD_T head{};
    std::memcpy(&head, archive.mDirectory.data(), sizeof(head));
    // Set before the loop, because dataOffset uses it to find the start of the data area.
    archive.mMemberCount = head.mCount;
    const uint64_t fileSize = Zarnik::fileSizeOfHandle(archive.mHandle);
    for (uint32_t i = 0; i < head.mCount; ++i) {
        cResourceArchive::ENTRY_T entry{};
        std::memcpy(&entry, archive.mDirectory.data() + kHeadSize + kEntrySize * i, sizeof(entry));
        // A name that fills its whole field has no terminating zero, so the length is bounded by
        // the field.
        const std::string name(entry.mName, strnlen(entry.mName, sizeof(entry.mName)));
        const ARCHIVE_T::MEMBER_T member{entry.mOffset, entry.mSize};
        // Only the member that reaches past the end of the file is left out; the rest of the
        // archive stays usable.
        if (static_cast<uint64_t>(archive.dataOffset(member)) + member.mSize > fileSize) {
            VX_WARNING("nFrameworkAudioCb::addArchiveFile: Member out of range %s (%s)", name.c_str(), path.c_str());
            continue;
        }
        // Normalised like the result of memberName, so that lookups match. If two entries share a
        // name, the later one replaces the earlier.
        archive.mMembers[normalised(name)] = member;
    }
}

void clearArchives() {
    std::lock_guard lock(gRegistryLock);
    gArchives.clear();
}

size_t getArchiveCount() {
    std::lock_guard lock(gRegistryLock);
    return gArchives.size();
}

ARCHIVE_T* findArchive(const std::string& path) {
    std::lock_guard lock(gRegistryLock);
    const auto it = gArchives.find(path);
    return it == gArchives.end() ? nullptr : it->second.get();
}

// Overwrites the disk hooks that the sAudio constructor set. Without an sAudio it does nothing, so
// it has to run after the engine is made; the database creation hook is left as it is.
void install() {
    sAudio* audio = sAudio::get();
    if (!audio) return;
    audio->setGetFileSizeCb(&getFileSize);
    audio->setRequestFileCb(&requestFile);
    audio->setOpenFileCb(&fileHandle);
    audio->setReadFileCb(&read);
    audio->setSeekFileCb(&seek);
    audio->setCloseFileCb(&close);
    audio->setTellFileCb(&tell);
}

}  // namespace Vx::nFrameworkAudioCb
