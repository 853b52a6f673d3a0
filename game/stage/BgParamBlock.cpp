/*
 * Walks one named array of a JSON file's root and passes each object element to a callback. The
 * checks and the walk all happen between getting the file and releasing it, so the callback works
 * on the loaded document itself.
 */
#include "stage/BgParamBlock.h"

#include "file/cJsonUtil.h"
#include "file/sFile.h"
#include "system/JsonGetters.h"
#include "system/sLogger.h"

void readBgParamBlock(const std::string& path, const char* block, const char* who,
                      const std::function<void(const picojson::object&)>& apply) {
    uint32_t handle = Vx::cJsonUtil::kNoHandle;
    Vx::cResourceJson* json = nullptr;
    Vx::getJsonFile(path.c_str(), &handle, &json);
    if (json) {
        const picojson::value& root = json->getRoot();
        if (!root.is<picojson::object>()) {
            VX_ERROR("%s: Json type error : the root is not an object (%s)", who, path.c_str());
        } else if (const picojson::value* found = Vx::jsonFind(root.get<picojson::object>(), block)) {
            if (!found->is<picojson::array>()) {
                VX_ERROR("%s: Json type error : \"%s\" is not an array (%s)", who, block, path.c_str());
            } else {
                for (const picojson::value& element : found->get<picojson::array>()) {
                    if (!element.is<picojson::object>()) {
                        VX_ERROR("%s: Json type error : a \"%s\" element is not an object (%s)", who, block,
                                 path.c_str());
                        continue;
                    }
                    // The reference points into the loaded document, which is released below, so
                    // the callback must copy what it keeps.
                    apply(element.get<picojson::object>());
                }
            }
        }
    }
    // With no handle but a resource, the release goes by path; with neither there is nothing to
    // give back.
    if (Vx::sFile* files = Vx::sFile::get()) {
        if (handle != Vx::cJsonUtil::kNoHandle) {
            files->release(static_cast<int32_t>(handle));
        } else if (json) {
            files->releaseByPath(path);
        }
    }
}
