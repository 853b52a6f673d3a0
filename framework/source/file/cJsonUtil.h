#pragma once
#include <cstdint>

#include <picojson.h>

#include "file/cResourceJson.h"

namespace Vx {

// The parsed document of a data file. A file already complete under exactly this text
// is used as it is (handle 0xFFFFFFFF: no reference taken); otherwise the path is
// normalised and read synchronously, and the caller holds the reference in handle.
// resource is null when the read failed.
void getJsonFile(const char* path, uint32_t* handle, cResourceJson** resource);

// A JSON data file held for the lifetime of the object.
class cJsonUtil {
public:
    static constexpr uint32_t kNoHandle = 0xFFFFFFFFu;

    explicit cJsonUtil(const char* path);
    virtual ~cJsonUtil();
    cJsonUtil(const cJsonUtil&) = delete;
    cJsonUtil& operator=(const cJsonUtil&) = delete;

    // The array held by the named member of the root object. A root that is not an
    // object, or a member that is missing or not an array, raises picojson's type error
    // (std::runtime_error). A file that could not be read gives an empty array.
    const picojson::array& getObject(const char* name) const;

    cResourceJson* getJson() const { return mpJson; }
    uint32_t getHandle() const { return mHandle; }

private:
    cResourceJson* mpJson = nullptr;
    uint32_t mHandle = kNoHandle;
};

}  // namespace Vx
