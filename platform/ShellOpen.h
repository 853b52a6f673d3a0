#pragma once
#include <string>

namespace platform {

// Opens a file or folder inside `folder` with the user's program for it: `xdg-open` (found
// on PATH) started with the joined path as its single argument, never through a shell, and
// not waited for. A relative path that is absolute or climbs out of the folder ("..") is
// refused. False when refused or when the program could not be started.
bool shellOpen(const std::string& folder, const std::string& relativePath);

// Whether shellOpen accepts the path: relative, non-empty and, taken lexically, inside the
// folder.
bool isPathInsideFolder(const std::string& relativePath);

}  // namespace platform
