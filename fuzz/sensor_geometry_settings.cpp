// The sensor areas' draw settings: the bytes as "Param/Bg/EvComSensorGeometry.json", read by the
// draw styles' set-up (both styles made afresh), written back by the styles' writer, and that
// text read again by fresh styles, which must write the same text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "event/cEvComSG_Polygon.h"
#include "file/sFile.h"
#include "support/FuzzSupport.h"

namespace {

struct Harness {
    Harness() {
        yoha::fuzz::enterTempFolder();
        mFile = std::make_unique<Vx::sFile>(1);
    }
    std::unique_ptr<Vx::sFile> mFile;
};

void readFile(const std::string& text) {
    yoha::fuzz::writeDataFile(cEvComSG_Polygon::kSettingsPath, reinterpret_cast<const uint8_t*>(text.data()),
                              text.size());
    cEvComSG_Polygon::setupDrawData();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness* harness = new Harness;
    if (!harness->mFile) return 0;

    readFile(std::string(reinterpret_cast<const char*>(data), size));
    const std::string written = cEvComSG_Polygon::writeDrawSettings();
    readFile(written);
    const std::string again = cEvComSG_Polygon::writeDrawSettings();
    readFile(again);
    if (cEvComSG_Polygon::writeDrawSettings() != again) __builtin_trap();
    cEvComSG_Polygon::releaseDrawData();
    return 0;
}
