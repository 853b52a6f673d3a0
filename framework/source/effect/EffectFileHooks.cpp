/*
 * Adapts the file manager and the texture registry to the plain function pointers that the effect
 * manager calls. Installing only stores addresses; the functions that need a manager instance look
 * it up on every call, so the hooks can be installed before those managers exist.
 */
#include "effect/EffectFileHooks.h"

#include <string>

#include "effect/sEffect.h"
#include "file/cPath.h"
#include "file/sFile.h"
#include "graphics/sTexture.h"

namespace Vx {

namespace {

// Building a std::string from a null pointer is undefined, so a null path becomes the empty string
// here.
std::string textOf(const char* path) {
    return path ? std::string(path) : std::string();
}

}  // namespace

const Zarnik::CViewBase* effectGetTextureView(int32_t id) {
    const sTexture* texture = sTexture::get();
    return texture ? texture->getTextureView(static_cast<uint32_t>(id)) : nullptr;
}

bool effectRequestFileWithMode(const char* path, int32_t sync) {
    sFile* file = sFile::get();
    if (!file || file->isRegistered(path)) return false;
    sFile::READ_PARAM_T param;
    param.mSync = static_cast<uint8_t>(sync);
    param.mKind = 0;
    param.mpDepend = nullptr;
    return file->read(cPath(path), param) != -1;
}

bool effectRequestFile(const char* path) {
    return effectRequestFileWithMode(path, 1);
}

bool effectReloadFile(const char* path) {
    sFile* file = sFile::get();
    if (!file || !file->isRegistered(path)) return false;
    return file->reload(textOf(path)) != -1;
}

const uint8_t* effectGetFileData(const char* path) {
    const sFile* file = sFile::get();
    const cFileContents* entry = file ? file->find(textOf(path), cFileContents::STATE_RESOURCE_SETUP) : nullptr;
    return entry ? entry->getBuffer() : nullptr;
}

uint64_t effectGetFileSize(const char* path) {
    const sFile* file = sFile::get();
    // STATE_NEW accepts an entry earlier than effectGetFileData does, so a size can be known while
    // the data pointer is still null.
    const cFileContents* entry = file ? file->find(textOf(path), cFileContents::STATE_NEW) : nullptr;
    return entry ? entry->getSize() : 0;
}

bool effectReleaseFile(const char* path) {
    sFile* file = sFile::get();
    // Without a file manager there is nothing to release and the answer is true, whereas the
    // requests and the reload answer false.
    return file ? file->releaseByPath(textOf(path)) : true;
}

bool effectWriteFile(const char* path, const void* data, uint32_t size) {
    return sFile::write(textOf(path), data, size);
}

void installEffectFileHooks(sEffect& effect) {
    effect.getTextureView = &effectGetTextureView;
    effect.requestFile = &effectRequestFile;
    effect.reloadFile = &effectReloadFile;
    effect.requestFileWithMode = &effectRequestFileWithMode;
    effect.getFileData = &effectGetFileData;
    effect.getFileSize = &effectGetFileSize;
    effect.releaseFile = &effectReleaseFile;
    effect.writeFile = &effectWriteFile;
}

}  // namespace Vx
