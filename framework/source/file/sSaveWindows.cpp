#include "file/sSaveWindows.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <picojson.h>

#include <cerrno>
#include <ctime>
#include <exception>
#include <new>

#include "device/Files.h"
#include "file/AtomicWrite.h"
#include "file/cPath.h"
#include "file/sFile.h"
#include "system/JsonGetters.h"
#include "system/sLogger.h"

namespace Vx {

namespace {

// Save names come from the game, not the player, but a name that could leave the save
// folder is refused all the same.
bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::string savePath(const std::string& name) {
    return makeFullPath(std::string(sSaveWindows::getFolder()) + name);
}

// The file's last-write time as the system keeps it (not converted to local time).
TIME_STAMP_T stampOf(const struct stat& info) {
    std::tm tm{};
    const time_t seconds = info.st_mtim.tv_sec;
    gmtime_r(&seconds, &tm);
    TIME_STAMP_T stamp{};
    stamp.mYear = static_cast<uint16_t>(tm.tm_year + 1900);
    stamp.mMonth = static_cast<uint8_t>(tm.tm_mon + 1);
    stamp.mDayOfWeek = static_cast<uint8_t>(tm.tm_wday);
    stamp.mDay = static_cast<uint8_t>(tm.tm_mday);
    stamp.mHour = static_cast<uint8_t>(tm.tm_hour);
    stamp.mMinute = static_cast<uint8_t>(tm.tm_min);
    stamp.mSecond = static_cast<uint8_t>(tm.tm_sec);
    stamp.mMilliseconds = static_cast<uint16_t>(info.st_mtim.tv_nsec / 1000000);
    return stamp;
}

// Seconds of the stamp's calendar fields; years before 1900 count as the epoch.
int64_t secondsOf(const TIME_STAMP_T& stamp) {
    if (stamp.mYear < 1900) return 0;
    std::tm tm{};
    tm.tm_year = stamp.mYear - 1900;
    tm.tm_mon = stamp.mMonth - 1;
    tm.tm_mday = stamp.mDay;
    tm.tm_hour = stamp.mHour;
    tm.tm_min = stamp.mMinute;
    tm.tm_sec = stamp.mSecond;
    return static_cast<int64_t>(timegm(&tm));
}

// Strictly later, in whole seconds. Stamps of 1970 or before lose to any later year; on
// equal times the candidate listed first stays (milliseconds do not count).
bool isNewer(const TIME_STAMP_T& candidate, const TIME_STAMP_T& current) {
    if ((candidate.mYear <= 1970 || current.mYear <= 1970) && candidate.mYear != current.mYear) {
        return candidate.mYear > current.mYear;
    }
    return secondsOf(candidate) > secondsOf(current);
}

}  // namespace

sSaveWindows::~sSaveWindows() {
    stopSaveThread();
}

void sSaveWindows::readAll(const std::vector<READINFO_T*>& records) {
    for (READINFO_T* record : records) {
        if (record) readFile(*record, getFolder());
    }
}

uint8_t sSaveWindows::read(READINFO_T& record) {
    readFile(record, getFolder());
    return record.mStatus;
}

bool sSaveWindows::readRaw(std::string& fullPath, std::vector<uint8_t>& bytes, READINFO_T& record,
                           const std::string& folder) {
    bytes.clear();
    fullPath = makeFullPath(folder + record.mFileName);
    if (!isPlainName(record.mFileName) || !Zarnik::fileExists(fullPath)) return false;

    // A file that is there but cannot be opened or read ends the read with its own status.
    // Without O_NONBLOCK a pipe under a save's name would hold the save thread forever,
    // and the bytes come from the descriptor that was checked: a second open could meet
    // something else swapped in under the name meanwhile.
    int fd;
    do {
        fd = ::open(Zarnik::resolvePath(fullPath).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0) ::close(fd);
        record.mStatus = STATUS_OPEN;
        return false;
    }
    bool read = info.st_size >= 0 && static_cast<uint64_t>(info.st_size) <= UINT32_MAX;
    try {
        if (read) bytes.resize(static_cast<size_t>(info.st_size));
    } catch (const std::bad_alloc&) {
        read = false;
    }
    size_t done = 0;
    while (read && done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) read = false;
        if (n <= 0) break;  // a file that shrank since it was sized ends early
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    if (!read) {
        bytes = std::vector<uint8_t>();
        record.mStatus = STATUS_READ;
        return false;
    }
    bytes.resize(done);
    return !bytes.empty();
}

bool sSaveWindows::writeRaw(WRITEINFO_T& record, const HEADER_T*, std::span<const uint8_t> bytes) {
    if (!isPlainName(record.mFileName) || bytes.size() > UINT32_MAX) {
        VX_WARNING("sFile::write: File Open Failed. %s", savePath(record.mFileName).c_str());
        record.mStatus = STATUS_WRITE;
        return false;
    }
    if (!sFile::write(std::string(getFolder()) + record.mFileName, bytes.data(),
                      static_cast<uint32_t>(bytes.size()))) {
        record.mStatus = STATUS_WRITE;
        return false;
    }
    return record.mStatus == STATUS_SUCCESS;
}

bool sSaveWindows::remove(DELETEINFO_T& record) {
    const std::string path = savePath(record.mFileName);
    if (!isPlainName(record.mFileName) || !Zarnik::fileExists(path)) {
        record.mStatus = STATUS_NO_FILE;
        return false;
    }
    if (::unlink(Zarnik::resolvePath(path).c_str()) != 0) {
        record.mStatus = STATUS_DELETE;
        return false;
    }
    return true;
}

bool sSaveWindows::findInternal(FINDINFO_T& record) {
    const std::string folder = makeFullPath(getFolder());
    DIR* dir = ::opendir(Zarnik::resolvePath(folder).c_str());
    if (!dir) {
        record.mStatus = STATUS_NO_FILE;
        return false;
    }
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // Left by a save that was cut short; the file it was to replace is still there.
        if (isAtomicWriteTemp(name)) continue;
        struct stat info {};
        if (::fstatat(dirfd(dir), entry->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode)) continue;
        const cPath normalised(name);
        if (normalised.getFileName().empty()) continue;
        // Save files carry no extension; "game05.json" is an exported copy, not a save.
        if (normalised.getFileName().find('.') != std::string::npos) continue;
        if (!record.mFilter.empty() && normalised.getFileName().find(record.mFilter) == std::string::npos)
            continue;
        candidates.push_back(folder + normalised.getFullPath());
    }
    ::closedir(dir);

    TIME_STAMP_T newest{};
    for (const std::string& candidate : candidates) {
        const int fd = ::open(Zarnik::resolvePath(candidate).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat info {};
        if (fd < 0 || ::fstat(fd, &info) != 0) {
            if (fd >= 0) ::close(fd);
            VX_WARNING("sSaveWindows::findInternal: File open failed. %s", candidate.c_str());
            continue;
        }
        ::close(fd);
        const TIME_STAMP_T stamp = stampOf(info);
        if (isNewer(stamp, newest)) {
            newest = stamp;
            record.mFoundName = candidate;
            record.mTimeStamp = stamp;
        }
    }
    if (record.mFoundName.empty()) {
        record.mStatus = STATUS_NO_FILE;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------
// Plain JSON copies of slots

std::string sSaveWindows::getJsonPath(const std::string& key) {
    return "Savedata/" + key + ".json";
}

bool sSaveWindows::exportJson(const std::string& key, const std::string& text) {
    if (!isPlainName(key) || text.size() > UINT32_MAX) {
        VX_WARNING("sFile::write: File Open Failed. %s", makeFullPath(getJsonPath(key)).c_str());
        return false;
    }
    return sFile::write(getJsonPath(key), text.data(), static_cast<uint32_t>(text.size()));
}

bool sSaveWindows::readImportJson(const std::string& key, std::string& text) {
    text.clear();
    const std::string path = makeFullPath(getJsonPath(key));
    if (!isPlainName(key) || !Zarnik::fileExists(path)) {
        VX_WARNING("sSaveWindows::readImportJson: File not found. %s", path.c_str());
        return false;
    }
    std::vector<uint8_t> bytes;
    try {
        Zarnik::readFile(path, bytes);
    } catch (const std::exception&) {
        VX_WARNING("sSaveWindows::readImportJson: File read failed. %s", path.c_str());
        return false;
    }
    if (bytes.empty()) return false;

    const char* begin = reinterpret_cast<const char*>(bytes.data());
    picojson::value root;
    std::string error;
    jsonParse(root, begin, begin + bytes.size(), &error);
    if (!error.empty()) {
        VX_WARNING("sSaveWindows::readImportJson: Json parse error : %s (%s)", error.c_str(), path.c_str());
        return false;
    }
    if (!root.is<picojson::object>()) {
        VX_WARNING("sSaveWindows::readImportJson: Json parse error : not an object (%s)", path.c_str());
        return false;
    }
    text.assign(begin, bytes.size());
    return true;
}

}  // namespace Vx
