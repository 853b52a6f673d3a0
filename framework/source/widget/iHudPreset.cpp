/*
 * Reads the shared looks and sounds of widgets from a JSON document into preset objects.
 * readHudPresets walks the document's members, picks a kind from each key's prefix, and has
 * iHudPreset::create make one object per array element, which then reads itself. loadHudPresets
 * wraps this for a file: it reads into a local list and moves the result into the HUD manager
 * under its lock. Wrongly shaped data surfaces as an exception, caught in readHudPresets, which
 * keeps the presets finished before it.
 */
#include "widget/iHudPreset.h"

#include <cstring>
#include <exception>

#include "file/cJsonUtil.h"
#include "file/sFile.h"
#include "graphics/sTexture.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/sLogger.h"
#include "widget/sHud.h"

namespace Vx {

namespace {

// Takes the first element of the array stored under the key and ignores the rest. A missing key or
// an empty array leaves the part as it was.
void readBarPart(cHudPresetWindow::BAR_PART_T& part, const picojson::object& object, const char* key) {
    const picojson::value* list = jsonFind(object, key);
    if (!list) return;
    const picojson::array& elements = jsonGetArray(*list);
    if (elements.empty()) return;
    const picojson::object& first = elements.front().get<picojson::object>();
    jsonGetVec2(part.mBegin, first, "mBegin");
    jsonGetFloat(part.mW, first, "mW");
    jsonGetFloat(part.mH_Cap, first, "mH_Cap");
    jsonGetFloat(part.mH_Body, first, "mH_Body");
}

// Callers check for "TexturePath" first, so that a preset without the key keeps its texture id.
uint32_t textureIdOf(const picojson::object& object) {
    std::string path;
    jsonGetString(path, object, "TexturePath");
    return sTexture::nameToId(path);
}

}  // namespace

// Takes a plain int32_t so that the -1 of hudPresetKindOfKey is a valid question, answered with
// null.
std::unique_ptr<iHudPreset> iHudPreset::create(int32_t kind) {
    switch (kind) {
        case KIND_SOUND:
            return std::make_unique<cHudPresetSound>();
        case KIND_TEXTURE:
            return std::make_unique<cHudPresetTexture>();
        case KIND_WINDOW:
            return std::make_unique<cHudPresetWindow>();
        case KIND_SELECT:
            return std::make_unique<cHudPresetSelect>();
        default:
            return nullptr;
    }
}

// The keys are the ones readJson looks for, so a written preset reads back the same. The other
// kinds keep the base version, which writes nothing.
void cHudPresetSound::writeJson(std::string& text, uint8_t depth) {
    jsonWriteS32(text, "mCursor", mCursor, depth);
    jsonWriteS32(text, "mDecide", mDecide, depth);
    jsonWriteS32(text, "mCancel", mCancel, depth);
}

void cHudPresetSound::readJson(const picojson::object& object) {
    jsonGetS32(mCursor, object, "mCursor");
    jsonGetS32(mDecide, object, "mDecide");
    jsonGetS32(mCancel, object, "mCancel");
}

void cHudPresetTexture::readJson(const picojson::object& object) {
    if (jsonFind(object, "TexturePath")) mTextureId = textureIdOf(object);
}

void cHudPresetSelect::readJson(const picojson::object& object) {
    if (jsonFind(object, "TexturePath")) mTextureId = textureIdOf(object);
    int32_t frames = 0;
    if (jsonGetS32(frames, object, "mColorAnm")) mColorAnm = static_cast<uint8_t>(frames);
    // Seeded with the present colours and copied back only when the getter reports a pair, so a
    // missing key changes nothing.
    uint32_t colours[2] = {mColor[0].value, mColor[1].value};
    if (jsonGetU32Pair(colours, object, "mColor")) {
        mColor[0] = Color(colours[0]);
        mColor[1] = Color(colours[1]);
    }
}

// Multiplies in place, so it may run just once for each set of 1080-line values: a corner size of
// 64 becomes about 42.67, and a second pass would shrink it to about 28.44. Margins, offsets,
// title and scroll bar values stay as given.
void cHudPresetWindow::scaleSizes() {
    mFrameCornerSize *= kLayoutScale;
    mFrameSideSize = mFrameSideSize * kLayoutScale;
    mFrameOutSize *= kLayoutScale;
    mFukidashiBeakWH = mFukidashiBeakWH * kLayoutScale;
}

// Reads the settings, scales the four sizes, then derives the texture ids. Since the scaling also
// covers sizes whose keys are missing, reading a second object into the same preset would scale
// those again.
void cHudPresetWindow::readJson(const picojson::object& object) {
    std::string base;
    std::string bgPath;
    std::string beakPath;
    jsonGetString(base, object, "TexturePath");
    jsonGetString(bgPath, object, "TextureBgPath");
    jsonGetString(beakPath, object, "TextureBeak");

    jsonGetFloat(mFrameCornerSize, object, "mFrameCornerSize");
    jsonGetVec2(mFrameSideSize, object, "mFrameSideSize");
    jsonGetFloat(mFrameOutSize, object, "mFrameOutSize");
    jsonGetVec2(mFrameMargin, object, "mFrameMargin");
    uint32_t colour = mFontColor.value;
    if (jsonGetU32(colour, object, "mFontColor")) mFontColor = Color(colour);
    colour = mFontOutlineColor.value;
    if (jsonGetU32(colour, object, "mFontOutlineColor")) mFontOutlineColor = Color(colour);
    jsonGetFloat(mTitleBgHeight, object, "mTitleBgHeight");
    jsonGetVec2(mTitleBgTVH, object, "mTitleBgTVH");
    jsonGetFloat(mTitleTextOffset, object, "mTitleTextOffset");
    jsonGetFloat(mTitleTextScale, object, "mTitleTextScale");
    jsonGetFloat(mScrollBarWidth, object, "mScrollBarWidth");
    jsonGetFloat(mScrollBarMargin, object, "mScrollBarMargin");
    jsonGetFloat(mScrollBarCapHeight, object, "mScrollBarCapHeight");
    jsonGetVec2(mFukidashiNameOffset, object, "mFukidashiNameOffset");
    jsonGetVec2(mFukidashiBeakOffset, object, "mFukidashiBeakOffset");
    jsonGetVec2(mFukidashiBeakWH, object, "mFukidashiBeakWH");
    Vec4 uvwh(mFukidashiBeakUVWH[0], mFukidashiBeakUVWH[1], mFukidashiBeakUVWH[2], mFukidashiBeakUVWH[3]);
    if (jsonGetVec4(uvwh, object, "mFukidashiBeakUVWH")) {
        mFukidashiBeakUVWH[0] = uvwh.x;
        mFukidashiBeakUVWH[1] = uvwh.y;
        mFukidashiBeakUVWH[2] = uvwh.z;
        mFukidashiBeakUVWH[3] = uvwh.w;
    }
    // Given for a 1080-line screen, kept in 720-line units (the defaults too).
    scaleSizes();
    readBarPart(mScrollBarBg, object, "ScrollBarBg");
    readBarPart(mScrollBarBody, object, "ScrollBarBody");

    // Texture names are the base path plus a suffix: "ui/Win" gives "ui/Win_Bg.zktex". Only the
    // background and the beak can be named by a path of their own. Unlike the settings above,
    // these ids are set anew on every read.
    mBgTexture = sTexture::nameToId(!bgPath.empty() ? bgPath : base + "_Bg.zktex");
    mMaskCornerTexture = sTexture::nameToId(base + "_MaskCorner.zktex");
    mMaskSideUTexture = sTexture::nameToId(base + "_MaskSideU.zktex");
    mMaskSideVTexture = sTexture::nameToId(base + "_MaskSideV.zktex");
    mFrameCornerTexture = sTexture::nameToId(base + "_FrameCorner.zktex");
    mFrameSideUTexture = sTexture::nameToId(base + "_FrameSideU.zktex");
    mFrameSideVTexture = sTexture::nameToId(base + "_FrameSideV.zktex");
    mScrollBarTexture = sTexture::nameToId(base + "_ScrollBar.zktex");
    mTitleBgTexture = sTexture::nameToId(base + "_TitleBg.zktex");
    mBeakTexture = sTexture::nameToId(!beakPath.empty() ? beakPath : base + "_Beak.zktex");
}

// The position in kPrefixes is the Kind value, so the two must keep the same order. rfind from
// position 0 tests only the start of the key: "Window2" gives 2.
int32_t hudPresetKindOfKey(const std::string& key) {
    static const char* const kPrefixes[] = {"Sound", "Texture", "Window", "Select"};
    for (int32_t kind = 0; kind < 4; ++kind) {
        if (key.rfind(kPrefixes[kind], 0) == 0) return kind;
    }
    if (key.rfind("Fukidashi", 0) == 0) return iHudPreset::KIND_SOUND;
    return -1;
}

bool readHudPresets(const picojson::value& root, const char* path, std::vector<std::unique_ptr<iHudPreset>>& out,
                    const std::function<void(const picojson::value&)>& fontData) {
    // Pushed before the document is touched, so the list holds this preset even when the root
    // isn't an object.
    auto builtIn = std::make_unique<cHudPresetSound>();
    builtIn->mCursor = 833;
    builtIn->mDecide = 859;
    builtIn->mCancel = 831;
    out.push_back(std::move(builtIn));
    try {
        // picojson keeps an object's members in a sorted map, so presets come in string order, not
        // file order: "Select10" is read before "Select2".
        for (const auto& [key, member] : root.get<picojson::object>()) {
            if (key == "FontData") {
                if (fontData) fontData(member);
                continue;
            }
            const int32_t kind = hudPresetKindOfKey(key);
            if (kind < 0) continue;
            for (const picojson::value& element : jsonGetArray(member)) {
                const picojson::object& object = element.get<picojson::object>();
                std::unique_ptr<iHudPreset> preset = iHudPreset::create(kind);
                // No null check is needed: kind is 0-3 here, and create makes an object for each
                // of those.
                preset->read(object);
                // Added only after its read succeeded, so an element that throws halfway leaves no
                // partly filled preset in the list.
                out.push_back(std::move(preset));
            }
        }
    } catch (const std::exception& error) {
        VX_WARNING("readHudPresets: %s (%s)", error.what(), path ? path : "");
        return false;
    }
    return true;
}

// Parsing and the font callable run before the lock is taken, which covers just the moves into
// mPresets. The presets are appended, so a second load adds to the first instead of replacing it.
bool loadHudPresets(const std::function<void(const picojson::value&)>& fontData, const char* path) {
    sHud* hud = sHud::get();
    if (!hud) return false;
    const cJsonUtil file(path);
    if (!file.getJson()) {
        VX_WARNING("readHudPresets: File not found %s", path ? path : "");
        std::vector<std::unique_ptr<iHudPreset>> builtIn;
        // An empty object has no members, so this yields just the built-in sound preset, and the
        // font callable isn't called. Widgets thus have their default sounds without a file.
        readHudPresets(picojson::value(picojson::object()), path, builtIn, fontData);
        cScopedLock lock(hud);
        for (auto& preset : builtIn) hud->mPresets.push_back(std::move(preset));
        return false;
    }
    std::vector<std::unique_ptr<iHudPreset>> read;
    const bool whole = readHudPresets(file.getJson()->getRoot(), path, read, fontData);
    // Presets read before an error are still handed over; only the return value tells that the
    // file wasn't read whole.
    cScopedLock lock(hud);
    for (auto& preset : read) hud->mPresets.push_back(std::move(preset));
    return whole;
}

}  // namespace Vx
