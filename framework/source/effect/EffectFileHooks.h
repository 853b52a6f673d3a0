#pragma once
#include <cstdint>

namespace Zarnik {
class CViewBase;
}

namespace Vx {

class sEffect;

// The services through which the effect manager reads and writes files and finds textures.
// Each is one call to the file manager or the texture registry with fixed options; none
// keeps state or takes a lock of its own. Without the manager they stand for, each answers
// as for a file that is not there.

// The view of a registered texture, or null.
const Zarnik::CViewBase* effectGetTextureView(int32_t id);
// A synchronous read of a path the file manager does not know yet: false, with nothing read
// and no reference added, when the path has an entry in any state; otherwise whether the
// read gave a handle.
bool effectRequestFile(const char* path);
// A reload of a registered path; false for a path that was never read.
bool effectReloadFile(const char* path);
// As effectRequestFile with the given sync value (0 queues the read on a loader thread).
bool effectRequestFileWithMode(const char* path, int32_t sync);
// The raw bytes of the path's entry once it is at least being set up: the file's contents
// when no file-kind callback took it; null when there is no entry or no buffer any more.
const uint8_t* effectGetFileData(const char* path);
// The byte size of the path's entry in any state; 0 when there is none.
uint64_t effectGetFileSize(const char* path);
// Drops one reference of the path's entry.
bool effectReleaseFile(const char* path);
// Writes a whole file under the data root.
bool effectWriteFile(const char* path, const void* data, uint32_t size);

// Fills the effect manager's eight slots, texture view first, then read, reload, read with
// sync value, bytes, size, release and write.
void installEffectFileHooks(sEffect& effect);

}  // namespace Vx
