// HUD preset files: the bytes as "Param/Hud/Preset.json", read through the file manager into
// the HUD manager's list (every member kind by its key's prefix, "FontData" handed to a
// callable that walks it as a font table), every preset of every kind looked up and written
// out; then the same document read again into a list of its own. The manager's list is
// emptied for the next input.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <picojson.h>

#include "file/cResourceJson.h"
#include "file/sFile.h"
#include "support/FuzzSupport.h"
#include "widget/iHudPreset.h"
#include "widget/sHud.h"

namespace {

constexpr const char* kPath = "Param/Hud/Preset.json";

struct Harness {
    Harness() {
        yoha::fuzz::enterTempFolder();
        mFile = std::make_unique<Vx::sFile>(1);
        mHud = std::make_unique<Vx::sHud>();
    }
    std::unique_ptr<Vx::sFile> mFile;
    std::unique_ptr<Vx::sHud> mHud;
};

// A font table as the font manager reads one: objects with a name and a data path.
size_t walkFonts(const picojson::value& value) {
    size_t names = 0;
    if (!value.is<picojson::array>()) return names;
    for (const picojson::value& font : value.get<picojson::array>()) {
        if (!font.is<picojson::object>()) continue;
        const picojson::object& object = font.get<picojson::object>();
        for (const char* key : {"Name", "Data"}) {
            const auto it = object.find(key);
            if (it != object.end() && it->second.is<std::string>())
                names += it->second.get<std::string>().size();
        }
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness* harness = new Harness;
    Vx::sFile& file = *harness->mFile;
    Vx::sHud& hud = *harness->mHud;

    yoha::fuzz::writeDataFile(kPath, data, size);
    size_t fonts = 0;
    const auto fontData = [&fonts](const picojson::value& value) { fonts += walkFonts(value); };
    Vx::loadHudPresets(fontData, kPath);

    std::string text;
    size_t found = 0;
    for (uint8_t kind = 0; kind <= Vx::iHudPreset::KIND_SELECT + 1; ++kind) {
        for (uint32_t n = 0; Vx::iHudPreset* preset = hud.getPreset(kind, n); ++n) {
            if (preset->getKind() != kind) __builtin_trap();
            preset->writeJson(text, 1);
            ++found;
        }
    }
    // The built-in sound preset comes first whatever the file holds.
    if (found == 0 || hud.getPreset(Vx::iHudPreset::KIND_SOUND, 0) == nullptr) __builtin_trap();

    // The document read directly gives the same presets.
    const Vx::cResourceJson json(nullptr, reinterpret_cast<const char*>(data), size);
    std::vector<std::unique_ptr<Vx::iHudPreset>> direct;
    Vx::readHudPresets(json.getRoot(), kPath, direct, fontData);
    if (direct.size() != found) __builtin_trap();

    {
        Vx::cScopedLock lock(hud);
        hud.mPresets.clear();
    }
    (void)file;
    return 0;
}
