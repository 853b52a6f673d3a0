#include "support/FuzzSupport.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "file/sFile.h"

// Sanitizer defaults of the fuzz and replay programs; a variable in the environment wins.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=1:abort_on_error=0";
}
extern "C" const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1";
}
// libopusfile (0.12) loses the comment tags it has read when an open fails part-way through
// a chained file, about 50 bytes a time, inside the library: the caller holds nothing it
// could free. Leaks whose allocation runs through the library are not this program's.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libopusfile.so\n";
}

namespace yoha::fuzz {

namespace {

std::filesystem::path& folder() {
    static std::filesystem::path path;
    return path;
}

void removeFolder() {
    std::error_code ec;
    const std::filesystem::path& path = folder();
    if (path.empty()) return;
    std::filesystem::current_path(path.parent_path(), ec);
    std::filesystem::remove_all(path, ec);
}

}  // namespace

const std::filesystem::path& enterTempFolder() {
    std::filesystem::path& path = folder();
    if (!path.empty()) return path;
    // Message boxes and the device layer never wait for a person or a display here. The
    // video subsystem stays started (without a GPU), so the desktop queries of every
    // configuration object cost nothing.
    setenv("YOHA_NO_DIALOGS", "1", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    std::string pattern = (std::filesystem::temp_directory_path() / "yoha-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
    std::filesystem::current_path(path);
    std::filesystem::create_directories(path / "dataWin");
    Vx::setDataRoot("dataWin");
    std::atexit(removeFolder);
    return path;
}

void writeDataFile(const std::string& relative, const uint8_t* data, size_t size) {
    const std::filesystem::path file = enterTempFolder() / "dataWin" / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void removeDataFile(const std::string& relative) {
    std::error_code ec;
    std::filesystem::remove(enterTempFolder() / "dataWin" / relative, ec);
}

}  // namespace yoha::fuzz
