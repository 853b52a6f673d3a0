#pragma once
#include <cstdint>
#include <string>

#include "device/Files.h"

namespace Vx {

class cAudioDatabase;
class iAudioDecoder;

// The sound engine's own file hooks: loose files on disk, one descriptor per decoder.
// The engine installs them at construction; the framework replaces them with
// nFrameworkAudioCb's, which also read memory and archive members.
namespace nAudioDiskCb {

// The file's size; 0 when it cannot be opened.
uint64_t getFileSize(const std::string& path, cAudioDatabase* entry);
bool open(iAudioDecoder* decoder, const std::string& path, cAudioDatabase* entry);
// Whole elements only, never past the end of the file; 0 for an element size of 0.
uint64_t read(iAudioDecoder* decoder, void* buffer, uint64_t elementSize, uint64_t count);
int64_t seek(iAudioDecoder* decoder, int64_t offset, Zarnik::CFilesTypes::ESeekPositionType origin);
void close(iAudioDecoder* decoder);
int64_t tell(iAudioDecoder* decoder);

// The same operations on a bare descriptor, shared with the framework's hooks.
uint64_t readHandle(int fd, int64_t size, void* buffer, uint64_t elementSize, uint64_t count);
// Reads exactly size bytes at offset (pread); false on a short read.
bool readAt(int fd, int64_t offset, void* buffer, uint64_t size);

}  // namespace nAudioDiskCb
}  // namespace Vx
