#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "device/Files.h"

namespace Vx {

class cAudioDatabase;
class iAudioDecoder;

// The framework's sound file hooks: a sound is read from the file manager's memory when
// it holds the file, from a member of a registered sound archive when its entry names
// one, and from disk otherwise. Start-up installs them over the engine's disk hooks.
namespace nFrameworkAudioCb {

// A registered sound archive, kept open for streaming its members.
struct ARCHIVE_T {
    struct MEMBER_T {
        uint32_t mOffset = 0;  // from the start of the data area
        uint32_t mSize = 0;
    };

    std::string mPath;
    int mHandle = -1;  // -1 when the archive could not be opened
    std::vector<uint8_t> mDirectory;  // header and directory as read at registration
    uint32_t mMemberCount = 0;
    std::unordered_map<std::string, MEMBER_T> mMembers;  // by normalised member path
    // One seek-and-read at a time on the shared descriptor.
    std::mutex mMutex;

    ~ARCHIVE_T();
    // Where a member's bytes start in the archive file.
    int64_t dataOffset(const MEMBER_T& member) const;
};

uint64_t getFileSize(const std::string& path, cAudioDatabase* entry);
void requestFile(const std::string& path, bool sync, cAudioDatabase* entry);
bool fileHandle(iAudioDecoder* decoder, const std::string& path, cAudioDatabase* entry);
uint64_t read(iAudioDecoder* decoder, void* buffer, uint64_t elementSize, uint64_t count);
int64_t seek(iAudioDecoder* decoder, int64_t offset, Zarnik::CFilesTypes::ESeekPositionType origin);
void close(iAudioDecoder* decoder);
int64_t tell(iAudioDecoder* decoder);

// Registers an archive by its data-relative path; a second call for the same path
// opens it again.
void addArchiveFile(const std::string& path);
// Forgets every archive and closes their files (at exit, once no decoder reads them).
void clearArchives();
size_t getArchiveCount();
ARCHIVE_T* findArchive(const std::string& path);

// Replaces the engine's hooks 1, 2 and 4 to 8 with the ones above.
void install();

}  // namespace nFrameworkAudioCb
}  // namespace Vx
