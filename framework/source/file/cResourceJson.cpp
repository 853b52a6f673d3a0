#include "file/cResourceJson.h"

#include "file/cFileContents.h"
#include "graphics/sPrint.h"
#include "system/JsonGetters.h"
#include "system/sLogger.h"

namespace Vx {

cResourceJson::cResourceJson(const cFileContents* entry, const char* text, size_t size) : mpEntry(entry) {
    // picojson counts lines from 1 and reports "syntax error at line %d near: " with the
    // rest of the offending line, leaving out control characters.
    std::string error;
    if (text) {
        jsonParse(mRoot, text, text + size, &error);
    } else {
        error = "syntax error at line 1 near: ";
    }
    if (!error.empty()) {
        const char* path = entry ? entry->getPath().getFullPath().c_str() : "";
        const std::string report = "Json Parse Error : " + std::string(path) + ", " + error;
        VX_ERROR("%s", report.c_str());
        if (sPrint* print = sPrint::get()) print->reportFrames(1800, 0xFFFF0000u, "%s", report.c_str());
    }
}

}  // namespace Vx
