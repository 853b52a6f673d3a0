#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace Vx {

// Replaces the file at a resolved path (one that reaches open() as it stands) with the
// bytes. They go to a new temporary file in the same folder, are flushed to disk, and only
// then is the temporary file renamed over the old one, so a crash, a kill or a full disk
// leaves either the old file or the new one whole, never a mixture. Any failing step (a
// short write included) gives false, removes the temporary file and leaves the old file
// untouched. The folder must exist. When given, writeFailed tells the two kinds of failure
// apart: true when the file was made but its bytes did not all reach it, false when the
// file could not be made or put in place.
bool writeFileAtomic(const std::string& target, const void* data, size_t size, bool* writeFailed = nullptr);

// Whether a folder entry is a temporary file of writeFileAtomic: one is only left behind
// when the process died mid-write, and readers that list a folder skip it.
bool isAtomicWriteTemp(std::string_view name);

// Tests stop a write half-way through with this: when set, it is called with the temporary
// file's path once the first half of the bytes is in it. Null (the default) for none.
using AtomicWriteHook = void (*)(const char* tempPath);
void setAtomicWriteHook(AtomicWriteHook hook);

}  // namespace Vx
