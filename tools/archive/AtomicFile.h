#pragma once
#include <cstdint>
#include <filesystem>
#include <span>

namespace yoha::tools {

// Writes the bytes to a new file in the target's folder and renames it over the target,
// so the target is either the old file or the complete new one. A failed or short write
// removes the temporary file and throws ToolError naming the target and the reason.
void writeFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes);

}  // namespace yoha::tools
