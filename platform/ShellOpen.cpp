/*
 * Hands a path below a given folder to the desktop's opener. shellOpen has isPathInsideFolder
 * check the relative path, joins its normalised form to the folder and starts the opener through a
 * double fork, waiting only for the short-lived middle process.
 */
#include "platform/ShellOpen.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string_view>

namespace platform {

bool isPathInsideFolder(const std::string& relativePath) {
    // An embedded NUL would end the argument early when it is passed on as a C string, so the path
    // opened would differ from the one checked.
    if (relativePath.empty() || relativePath.find('\0') != std::string::npos) return false;
    const std::filesystem::path path(relativePath);
    if (path.is_absolute() || path.has_root_name()) return false;
    // Normalising leaves any unresolved ".." at the front, so looking at the first part is enough:
    // "a/../../b" becomes "../b" and is refused, while "a/../b" becomes "b" and passes.
    const std::filesystem::path normal = path.lexically_normal();
    if (normal.empty()) return false;
    const std::filesystem::path first = *normal.begin();
    return first != "..";
}

bool shellOpen(const std::string& folder, const std::string& relativePath) {
    if (!isPathInsideFolder(relativePath)) return false;
    std::string full = folder;
    if (!full.empty() && full.back() != '/') full += '/';
    full += std::filesystem::path(relativePath).lexically_normal().string();
    // Everything the children need is made before forking.
    std::string program = "xdg-open";
    char* const argv[] = {program.data(), full.data(), nullptr};
    // The opener runs in a grandchild so no child is left for this program to reap.
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            execvp(argv[0], argv);
            // _exit skips the exit handlers and the flushing of stdio buffers copied from the
            // parent, which would otherwise take effect a second time.
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace platform
