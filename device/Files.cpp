#include "device/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "device/CFileException.h"
#include "platform/Paths.h"

namespace Zarnik {

namespace {

constexpr std::string_view kDocumentsPrefix = "documents:";
constexpr std::string_view kCommonDocumentsPrefix = "commondocuments:";
constexpr uint64_t kLargestReadableFile = 0xFFFFFFFFull;

bool statPath(const std::string& path, struct stat& info) {
    return stat(resolvePath(path).c_str(), &info) == 0;
}

// Opens an existing file for reading; a directory counts as unopenable.
int openForReading(const std::string& path) {
    std::string resolved = resolvePath(path);
    int fd;
    do {
        fd = open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw CFileException(path);
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        close(fd);
        throw CFileException(path);
    }
    return fd;
}

class ScopedFd {
public:
    explicit ScopedFd(int fd) : mFd(fd) {}
    ~ScopedFd() { close(mFd); }
    ScopedFd(const ScopedFd&) = delete;
    ScopedFd& operator=(const ScopedFd&) = delete;
    int get() const { return mFd; }

private:
    int mFd;
};

}  // namespace

std::string resolvePath(const std::string& path) {
    // The folders are looked up on every call: an environment read is cheap, and the
    // current value is the one a user expects.
    if (path.starts_with(kDocumentsPrefix)) {
        return platform::getDocumentsFolder() + path.substr(kDocumentsPrefix.size());
    }
    if (path.starts_with(kCommonDocumentsPrefix)) {
        return platform::getCommonDocumentsFolder() + path.substr(kCommonDocumentsPrefix.size());
    }
    return path;
}

bool fileExists(const std::string& path) {
    struct stat info {};
    return statPath(path, info) && !S_ISDIR(info.st_mode);
}

bool isDirectory(const std::string& path) {
    struct stat info {};
    return statPath(path, info) && S_ISDIR(info.st_mode);
}

uint64_t fileSize(const std::string& path) {
    ScopedFd file(openForReading(path));
    return fileSizeOfHandle(file.get());
}

uint64_t fileSizeOfHandle(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0) return 0;
    return info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

int64_t seekFile(int fd, CFilesTypes::ESeekPositionType origin, int64_t distance) {
    int whence;
    switch (origin) {
        case CFilesTypes::Begin:
            whence = SEEK_SET;
            break;
        case CFilesTypes::Current:
            whence = SEEK_CUR;
            break;
        case CFilesTypes::End:
            whence = SEEK_END;
            break;
        default:
            errno = EINVAL;
            return -1;
    }
    off_t position = lseek(fd, static_cast<off_t>(distance), whence);
    return position < 0 ? -1 : static_cast<int64_t>(position);
}

void readFile(const std::string& path, std::vector<uint8_t>& bytes) {
    ScopedFd file(openForReading(path));
    // Neither a failed size query nor a size that does not fit in 32 bits may pass as a
    // smaller (or empty) file.
    struct stat info {};
    if (fstat(file.get(), &info) != 0 || info.st_size < 0 ||
        static_cast<uint64_t>(info.st_size) > kLargestReadableFile) {
        throw CFileException(path);
    }
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = read(file.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A read error, or a file that shrank since its size was read.
        if (n <= 0) {
            bytes.clear();
            throw CFileException(path);
        }
        done += static_cast<size_t>(n);
    }
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    readFile(path, bytes);
    return bytes;
}

}  // namespace Zarnik
