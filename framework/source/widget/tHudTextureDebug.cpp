// The texture widget's editor rows: five per layer the class draws.
#include <cstdio>
#include <string>

#include "debug/cDebugMenuItem.h"
#include "file/cFileContents.h"
#include "graphics/cTexture.h"
#include "graphics/sTexture.h"
#include "input/sKeyboard.h"
#include "system/Hash.h"
#include "widget/cHudDmParam.h"
#include "widget/tHudTexture.h"

namespace Vx {

namespace {

// Exactly six characters, the count applyDebugPath strips from the end of a path; the two must
// change together.
constexpr const char* kExtension = ".zktex";

// The layer and row of an id, false when the id is none of the layers'.
bool layerRow(const tHudTexture& widget, uint32_t id, uint32_t& layer, uint32_t& row) {
    // The subtraction is unsigned, so an id below the layer's hash wraps to a huge number and one
    // comparison rejects both sides. With a hash of 1000, id 1003 gives row 3 (the UV rotation),
    // while id 999 gives 0xFFFFFFFF and the search goes on.
    for (uint32_t i = 0; i < tHudTexture::LAYER_COUNT; ++i) {
        // Skips the same layers as addDebugItems, so no id resolves to a layer that has no rows.
        if (!widget.usesTextureLayer(i)) continue;
        const uint32_t k = id - hashString(tHudTexture::kLayerMembers[i]);
        if (k <= tHudTexture::DBG_LAYER_FLAG) {
            layer = i;
            row = k;
            return true;
        }
    }
    return false;
}

// While editing, only the chosen component keeps the row's colour and the other falls back to the
// default; otherwise both use the row's colour.
void printUvPair(cDebugMenuItem& item, const char* label, float a, float b, bool editing, uint32_t color) {
    char text[32];
    debug_print::text(color, label);
    std::snprintf(text, sizeof(text), "%5.2f, ", static_cast<double>(a));
    debug_print::text(!editing || item.mComponent == 0 ? color : cDebugMenuItem::kDefaultColor, text);
    std::snprintf(text, sizeof(text), "%5.2f\n", static_cast<double>(b));
    debug_print::text(!editing || item.mComponent != 0 ? color : cDebugMenuItem::kDefaultColor, text);
}

}  // namespace

void tHudTexture::addDebugItems(cHudDmParam& page) {
    tHudBase::addDebugItems(page);
    const sTexture* textures = sTexture::get();
    const uint8_t language = hudTextLanguage();
    for (uint32_t i = 0; i < LAYER_COUNT; ++i) {
        if (!usesTextureLayer(i)) continue;
        cTextureInfo& layer = mLayers[i];
        const uint32_t base = hashString(kLayerMembers[i]);
        page.addRow(base + DBG_LAYER_PATH, 0, kLayerMembers[i]);
        for (uint32_t k = DBG_LAYER_UV; k <= DBG_LAYER_FLAG; ++k) page.addRow(base + k);
        // The path comes from the current language's id alone, even when the other languages
        // differ. It is refilled on each call, so typed text that was never applied is lost here.
        // An unregistered id or a texture without a file entry shows an empty path.
        const cTexture* texture = textures ? textures->findTexture(layer.mIds[language]) : nullptr;
        layer.mDebugPath =
            texture && texture->getEntry() ? texture->getEntry()->getPath().getFullPath() : std::string();
    }
}

// An index past the last layer falls back to layer 0. Loading changes only the ids, which is why
// the view is resolved again at the end.
void tHudTexture::applyDebugPath(uint32_t index) {
    cTextureInfo& layer = mLayers[index < LAYER_COUNT ? index : 0];
    const std::string& path = layer.mDebugPath;
    if (path.empty()) {
        layer.setTexture(nullptr);
        return;
    }
    if (layer.mFlags & cTextureInfo::FLAG_LANGUAGE) {
        // The size test comes first because the subtraction would wrap for a path under six
        // characters.
        const size_t extension = path.size() >= 6 ? path.size() - 6 : std::string::npos;
        const bool hasSuffix =
            extension != std::string::npos && extension >= 2 && path.compare(extension, 6, kExtension) == 0;
        // "ui/titleEn.zktex" has 16 characters, so the extension starts at 10 and the stem is the
        // first 8, "ui/title"; the loop then tries "ui/titleJp.zktex", "ui/titleEn.zktex" and so
        // on. The two dropped characters are not checked against the language names. A path
        // without the extension is itself the stem.
        const std::string stem = hasSuffix ? path.substr(0, extension - 2) : path;
        for (size_t l = 0; l < cTextureInfo::kLanguageCount; ++l) {
            // A language whose file cannot be registered keeps the texture it had.
            if (const cTexture* texture = loadHudTexture(stem + cTextureInfo::kLanguageNames[l] + kExtension))
                layer.mIds[l] = texture->getId();
        }
    } else if (const cTexture* texture = loadHudTexture(path)) {
        // Without the language flag one file serves every language. If it cannot be registered,
        // the ids stay as they were.
        layer.mIds.fill(texture->getId());
    }
    layer.resolveView(hudTextLanguage());
}

void tHudTexture::editDebug(cHudDmParam& page) {
    tHudBase::editDebug(page);
    cDebugMenuItem* item = page.getCursorItem();
    uint32_t index = 0;
    uint32_t row = 0;
    if (!item || !layerRow(*this, static_cast<uint32_t>(item->mKind), index, row)) return;
    cTextureInfo& layer = mLayers[index];
    const int32_t s = page.getStep();
    const bool decide = page.isDecide();
    const float step = static_cast<float>(s);
    const auto add = [](cEasing<float>& e, float delta) { e.setValue(e.mCurrent + delta); };
    switch (row) {
        case DBG_LAYER_PATH:
            // The text is edited on each call while the cursor is on this row, but textures load
            // only on Enter, so half-typed paths are not looked up.
            if (sKeyboard* keyboard = sKeyboard::get())
                layer.mDebugPath = keyboard->editText(layer.mDebugPath);
            if (sKeyboard::pressedNow(sKeyboard::KEY_ENTER)) applyDebugPath(index);
            break;
        case DBG_LAYER_UV:
        case DBG_LAYER_UV_SIZE:
            // The switch comes before the step, so a step arriving in the same call already moves
            // the newly chosen component.
            if (decide) item->mComponent = item->mComponent == 0 ? 1 : 0;
            if (s != 0) {
                const bool first = item->mComponent == 0;
                if (row == DBG_LAYER_UV)
                    add(first ? layer.mTU : layer.mTV, step * 0.01f);
                else
                    add(first ? layer.mTW : layer.mTH, step * 0.01f);
            }
            break;
        case DBG_LAYER_UV_ROT:
            if (s != 0) add(layer.mUvRot, step);
            break;
        case DBG_LAYER_FLAG: {
            const int32_t count = static_cast<int32_t>(cTextureInfo::kFlagCount);
            // The item's value is the flag cursor, not the flags themselves. Leaving either end
            // jumps to the opposite one: -1 becomes 4 and 5 becomes 0. A larger overshoot is not
            // carried over, so 3 + 5 also gives 0.
            int32_t flag = item->mValue + s;
            if (flag < 0) flag = count - 1;
            if (flag >= count) flag = 0;
            item->mValue = flag;
            // Flips just the bit under the cursor and leaves the ids and the view alone.
            if (decide) layer.mFlags ^= static_cast<uint8_t>(1u << flag);
            break;
        }
        default:
            break;
    }
}

void tHudTexture::printDebug(cHudDmParam& page, cDebugMenuItem& item, uint32_t color, bool editing) {
    tHudBase::printDebug(page, item, color, editing);
    uint32_t index = 0;
    uint32_t row = 0;
    if (!layerRow(*this, static_cast<uint32_t>(item.mKind), index, row)) return;
    const cTextureInfo& layer = mLayers[index];
    switch (row) {
        case DBG_LAYER_PATH:
            debug_print::format(color, "Texture : \"%s\"\n", layer.mDebugPath.c_str());
            break;
        case DBG_LAYER_UV:
            printUvPair(item, "UV      : ", layer.mTU.mCurrent, layer.mTV.mCurrent, editing, color);
            break;
        case DBG_LAYER_UV_SIZE:
            printUvPair(item, "UV Size : ", layer.mTW.mCurrent, layer.mTH.mCurrent, editing, color);
            break;
        case DBG_LAYER_UV_ROT:
            debug_print::format(color, "UV Rot  : %0.0f\n", static_cast<double>(layer.mUvRot.mCurrent));
            break;
        case DBG_LAYER_FLAG: {
            std::string names;
            // Lists the flags that are set, then after "<<" the one under the cursor: with bits 0
            // and 2 set and the cursor on 1 the row reads "FlipU,UvScale, << FlipV".
            for (size_t i = 0; i < cTextureInfo::kFlagCount; ++i) {
                if (layer.mFlags & (1u << i)) names += std::string(cTextureInfo::kFlagNames[i]) + ",";
            }
            const int32_t flag = item.mValue >= 0 && item.mValue < 5 ? item.mValue : 0;
            debug_print::format(color, "Flag : %s << %s\n", names.c_str(), cTextureInfo::kFlagNames[flag]);
            break;
        }
        default:
            break;
    }
}

}  // namespace Vx
