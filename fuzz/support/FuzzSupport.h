#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// Helpers shared by the fuzz targets (fuzz/<name>.cpp).
namespace yoha::fuzz {

// The process's scratch folder: made on the first call under the system temp folder, made
// the working folder, with an empty data root "dataWin" set as the file manager's root,
// and removed with everything in it when the process exits normally. Targets never write
// anywhere else, and every relative path the program resolves lands inside it.
const std::filesystem::path& enterTempFolder();

// Writes a whole file under the data root (creating its folders).
void writeDataFile(const std::string& relative, const uint8_t* data, size_t size);
inline void writeDataFile(const std::string& relative, std::string_view bytes) {
    writeDataFile(relative, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
void removeDataFile(const std::string& relative);

// The input as text, for readers that take characters.
inline std::string_view asText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Inputs that stand for several files hold them one after another, split at this line; the
// files past the input's last part are removed, so a shorter input tests missing files.
inline constexpr std::string_view kFileSeparator = "\n--next--\n";
template <typename Paths>
void writeDataFiles(const uint8_t* data, size_t size, const Paths& paths) {
    std::string_view rest = asText(data, size);
    for (const auto& path : paths) {
        if (rest.data() == nullptr) {
            removeDataFile(path);
            continue;
        }
        const size_t cut = rest.find(kFileSeparator);
        writeDataFile(path, rest.substr(0, cut));
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + kFileSeparator.size());
    }
}

}  // namespace yoha::fuzz
