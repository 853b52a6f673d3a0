// HUD font records: the bytes as the value of a preset file's "FontData" member, read by the
// font manager through the preset reader (which logs a value of the wrong shape), with one
// registered font file for "Font" to find; then every record's text units walked.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <picojson.h>

#include "file/sFile.h"
#include "font/cBmFontWriter.h"
#include "support/FuzzSupport.h"
#include "system/JsonGetters.h"
#include "widget/iHudPreset.h"
#include "widget/sFont.h"

namespace {

// The file manager with "Font/Main.fnt" loaded, made once for the process.
struct FILES_T {
    FILES_T() {
        yoha::fuzz::enterTempFolder();
        yoha::tools::BmFontDesc desc;
        desc.chars = {{'A', 0, 0, 10, 20, 0, 6, 12}};
        const std::vector<uint8_t> bytes = yoha::tools::writeBmFont(desc);
        yoha::fuzz::writeDataFile("Font/Main.fnt", bytes.data(), bytes.size());
        mFile = std::make_unique<Vx::sFile>(1);
        Vx::sFile::READ_PARAM_T param;
        param.mSync = 1;
        mFile->read("Font/Main.fnt", param);
    }
    std::unique_ptr<Vx::sFile> mFile;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FILES_T files;
    picojson::value value;
    std::string error;
    Vx::jsonParse(value, reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size,
                  &error);
    picojson::object root;
    root["FontData"] = value;
    Vx::sFont fonts;
    std::vector<std::unique_ptr<Vx::iHudPreset>> presets;
    Vx::readHudPresets(picojson::value(root), "Param/Hud/Preset.json", presets,
                       [&fonts](const picojson::value& member) { fonts.readFontData(member); });
    uint64_t sum = 0;
    for (const auto& font : fonts.mFonts) {
        const std::string_view name = font->mName;
        for (size_t at = 0; at < name.size();) {
            const uint32_t unit = Vx::sFont::getCharLength(name.substr(at));
            sum += unit;
            at += unit;
        }
        for (const Vx::cFontData& variant : font->mData)
            sum += variant.mTextureId + (variant.getFont() ? 1u : 0u);
    }
    volatile uint64_t sink = sum;
    (void)sink;
    return 0;
}
