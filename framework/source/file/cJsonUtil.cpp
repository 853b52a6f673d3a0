/*
 * Fetches a parsed JSON data file through the file manager and hands out arrays from its root
 * object. The constructor stores what getJsonFile yields, getObject reads from that document, and
 * the destructor gives back the reference if one was taken. An array from a loaded document is
 * part of it, so it must not be used after the document goes.
 */
#include "file/cJsonUtil.h"

#include "file/sFile.h"
#include "system/APP_SETUP_T.h"
#include "system/sLogger.h"

namespace Vx {

void getJsonFile(const char* path, uint32_t* handle, cResourceJson** resource) {
    uint32_t heldHandle = cJsonUtil::kNoHandle;
    cResourceJson* json = nullptr;
    sFile* file = sFile::get();
    if (file && path) {
        if (const cFileContents* entry = file->find(path, cFileContents::STATE_COMPLETE)) {
            json = entry->getResource<cResourceJson>();
        } else {
            sFile::READ_PARAM_T param;
            param.mSync = 1;
            const int32_t read = file->read(cPath(path), param);
            // A failed read gives -1, which casts to 0xFFFFFFFF and so equals kNoHandle; the
            // destructor then has nothing to release.
            heldHandle = static_cast<uint32_t>(read);
            if (read != -1) {
                if (const cFileContents* loaded = file->findByHandle(read, cFileContents::STATE_COMPLETE)) {
                    json = loaded->getResource<cResourceJson>();
                }
            }
        }
    }
    if (handle) *handle = heldHandle;
    if (resource) *resource = json;
}

cJsonUtil::cJsonUtil(const char* path) {
    getJsonFile(path, &mHandle, &mpJson);
}

cJsonUtil::~cJsonUtil() {
    if (mHandle != kNoHandle) {
        if (sFile* file = sFile::get()) file->release(static_cast<int32_t>(mHandle));
    }
}

const picojson::array& cJsonUtil::getObject(const char* name) const {
    // Static because the function returns a reference, which has to outlive the call.
    static const picojson::array kEmpty;
    static const picojson::value kMissing;
    if (!mpJson) return kEmpty;
    const picojson::object& root = mpJson->getRoot().get<picojson::object>();
    auto member = root.find(name ? name : "");
    if (member == root.end()) {
        if (gAppSetup.mbDevelop) VX_ERROR("オブジェクトが存在しない \"%s\"", name ? name : "");
        // A missing member fails as one of the wrong type does.
        return kMissing.get<picojson::array>();
    }
    return member->second.get<picojson::array>();
}

}  // namespace Vx
