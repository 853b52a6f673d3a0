#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Zarnik {

struct CFilesTypes {
    // Origin of seekFile's distance.
    enum ESeekPositionType : int32_t {
        Begin = 0,
        Current = 1,
        End = 2,
    };
};

// Expands a leading "documents:" or "commondocuments:" into the documents folder,
// followed directly by the rest of the path (the caller writes the '/' after the prefix).
// Any other path comes back unchanged.
std::string resolvePath(const std::string& path);

// True when the resolved path exists and is not a directory.
bool fileExists(const std::string& path);
// True when the resolved path exists and is a directory.
bool isDirectory(const std::string& path);
// The same query under the name the file manager uses.
inline bool directoryExists(const std::string& path) {
    return isDirectory(path);
}

// Size of the file at the resolved path; 0 when the size cannot be read.
// Throws CFileException when the file cannot be opened.
uint64_t fileSize(const std::string& path);

// The handles below are POSIX file descriptors opened by the caller.
// Size of the open file; 0 on failure (with errno set).
uint64_t fileSizeOfHandle(int fd);
// Moves the file position; the new position from the beginning, or -1 on failure (errno set).
int64_t seekFile(int fd, CFilesTypes::ESeekPositionType origin, int64_t distance);

// Replaces the vector's contents with the whole file at the resolved path. Throws
// CFileException when the file cannot be opened, is a directory, is 4 GiB or larger, or
// cannot be read whole.
void readFile(const std::string& path, std::vector<uint8_t>& bytes);
std::vector<uint8_t> readFile(const std::string& path);

}  // namespace Zarnik
