/*
 * Finds the program's own location through /proc and the user's folders through the environment,
 * with the password database as a fallback for the home folder. The documents folder builds on the
 * home folder unless its own variable is usable. Results are neither cached nor checked for
 * existence, so a change in the environment shows in the next call.
 */
#include "platform/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform {

namespace {

// "/home/u//" becomes "/home/u"; the size test keeps a path made only of slashes from shrinking
// below "/".
std::string withoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::string getExecutablePath() {
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return std::string();
        if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(n));
        // readlink truncates silently; only a result shorter than the buffer is whole.
        buffer.resize(buffer.size() * 2);
    }
}

std::string getExecutableFolder() {
    std::string path = getExecutablePath();
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    // A program directly in the root folder needs its slash kept, since an empty result means the
    // folder is unknown.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string getHomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return withoutTrailingSeparators(home);
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no limit, hence the fixed size as a fallback.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, leaving found null, so both are
    // tested. The strings of the entry lie in buffer, which has to outlive their use.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        *found->pw_dir) {
        return withoutTrailingSeparators(found->pw_dir);
    }
    return ".";
}

std::string getDocumentsFolder() {
    // A relative value is ignored, as the XDG base-directory rules ask.
    const char* documents = std::getenv("XDG_DOCUMENTS_DIR");
    if (documents && documents[0] == '/') return withoutTrailingSeparators(documents);
    std::string home = getHomeFolder();
    // Keeps a home of "/" from giving "//Documents".
    return home == "/" ? "/Documents" : home + "/Documents";
}

std::string getCommonDocumentsFolder() {
    return getDocumentsFolder();
}

}  // namespace platform
