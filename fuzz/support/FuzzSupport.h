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

}  // namespace yoha::fuzz
