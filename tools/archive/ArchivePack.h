#pragma once
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "archive/cArchiveWriter.h"

namespace yoha::tools {

// Models (".zkmdl", in any case) look their textures up among the members registered
// before them, so they go in the second pass; everything else in the first.
uint32_t archivePassFor(std::string_view name);

// A writer holding every regular file below the folder under its path relative to the
// folder, in byte order of those paths, so one folder always packs to the same bytes.
// Files reached through a link are packed under the link's name; linked folders are not
// entered. `exclude`, when it names an existing file, is left out (the archive being
// written into the folder it packs). Throws ToolError when the folder cannot be walked,
// a file cannot be read or the writer refuses a file.
cArchiveWriter packFolder(const std::filesystem::path& folder, ArchiveOptions options,
                          const std::filesystem::path& exclude = {});

}  // namespace yoha::tools
