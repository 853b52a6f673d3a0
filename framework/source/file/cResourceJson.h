#pragma once
#include <cstddef>

#include <picojson.h>

#include "file/iResource.h"

namespace Vx {

class cFileContents;

// A parsed JSON file. A syntax error is reported with its line; the document then
// holds whatever the parser produced, so readers find the keys they need missing.
class cResourceJson : public iResource {
public:
    cResourceJson(const cFileContents* entry, const char* text, size_t size);
    ~cResourceJson() override = default;

    const picojson::value& getRoot() const { return mRoot; }
    const cFileContents* getEntry() const { return mpEntry; }

private:
    const cFileContents* mpEntry;
    picojson::value mRoot;
};

}  // namespace Vx
