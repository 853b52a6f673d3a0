#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <picojson.h>

#include "math/Color.h"
#include "math/Vector.h"

namespace Vx {

// Settings shared by widgets of one look, named by their preset number within a kind.
class iHudPreset {
public:
    enum Kind : uint8_t { KIND_SOUND = 0, KIND_TEXTURE = 1, KIND_WINDOW = 2, KIND_SELECT = 3 };

    // A preset of kind 0-3 with its defaults; null for any other kind.
    static std::unique_ptr<iHudPreset> create(int32_t kind);

    virtual uint8_t getKind() const = 0;
    virtual ~iHudPreset() = default;
    // Missing keys keep their values.
    void read(const picojson::object& object) { readJson(object); }
    virtual void writeJson(std::string& text, uint8_t depth) {
        (void)text;
        (void)depth;
    }
    virtual void readJson(const picojson::object& object) = 0;
};

// Sound numbers of the game's sound database; -1 plays nothing.
class cHudPresetSound : public iHudPreset {
public:
    uint8_t getKind() const override { return KIND_SOUND; }
    void writeJson(std::string& text, uint8_t depth) override;
    void readJson(const picojson::object& object) override;

    int32_t mCursor = -1;
    int32_t mDecide = -1;
    int32_t mCancel = -1;
};

class cHudPresetTexture : public iHudPreset {
public:
    uint8_t getKind() const override { return KIND_TEXTURE; }
    void readJson(const picojson::object& object) override;

    uint32_t mTextureId = 0;
};

// The look of a framed window or a speech balloon. The four sizes hold 1080-line units until
// read, which turns them (read or default) into 720-line ones.
class cHudPresetWindow : public iHudPreset {
public:
    struct BAR_PART_T {
        Vec2 mBegin;
        float mW = 0.0f;
        float mH_Cap = 0.0f;
        float mH_Body = 0.0f;
    };
    static constexpr float kLayoutScale = 0.6666667f;

    uint8_t getKind() const override { return KIND_WINDOW; }
    void readJson(const picojson::object& object) override;

    uint32_t mBgTexture = 0;
    uint32_t mMaskCornerTexture = 0;
    uint32_t mMaskSideUTexture = 0;
    uint32_t mMaskSideVTexture = 0;
    uint32_t mFrameCornerTexture = 0;
    uint32_t mFrameSideUTexture = 0;
    uint32_t mFrameSideVTexture = 0;
    uint32_t mScrollBarTexture = 0;
    uint32_t mTitleBgTexture = 0;
    uint32_t mBeakTexture = 0;
    float mFrameCornerSize = 64.0f;
    Vec2 mFrameSideSize{64.0f, 64.0f};
    float mFrameOutSize = 32.0f;
    Vec2 mFrameMargin{8.0f, 8.0f};
    Color mFontColor{0xFFFFFFFFu};
    Color mFontOutlineColor{0xFF000000u};
    float mTitleBgHeight = 0.0f;
    Vec2 mTitleBgTVH;
    float mTitleTextOffset = 0.0f;
    float mTitleTextScale = 1.0f;
    float mScrollBarWidth = 16.0f;
    float mScrollBarMargin = 4.0f;
    float mScrollBarCapHeight = 4.0f;
    BAR_PART_T mScrollBarBg;
    BAR_PART_T mScrollBarBody;
    Vec2 mFukidashiNameOffset;
    Vec2 mFukidashiBeakOffset{0.0f, -5.0f};
    Vec2 mFukidashiBeakWH{25.0f, 25.0f};
    float mFukidashiBeakUVWH[4] = {0.0f, 0.0f, 1.0f, 1.0f};

private:
    void scaleSizes();
};

// The look of a selection highlight.
class cHudPresetSelect : public iHudPreset {
public:
    uint8_t getKind() const override { return KIND_SELECT; }
    void readJson(const picojson::object& object) override;

    uint32_t mTextureId = 0;
    uint8_t mColorAnm = 0;
    Color mColor[2] = {Color(0xFFFFFFFFu), Color(0xFFFFFFFFu)};
};

// The kind a preset file member holds, by the prefix of its key; -1 for none.
int32_t hudPresetKindOfKey(const std::string& key);

// Reads a preset file's document into a preset list: the built-in sound preset (833, 859, 831)
// first, then every member's presets in key order. "FontData" goes to the callable. A file of
// the wrong shape is logged with its path and the reading stops there; the presets read so far
// stay. False then.
bool readHudPresets(const picojson::value& root, const char* path, std::vector<std::unique_ptr<iHudPreset>>& out,
                    const std::function<void(const picojson::value&)>& fontData);
// The same for the file "Param/Hud/Preset.json" (or another path) into the HUD manager's list.
bool loadHudPresets(const std::function<void(const picojson::value&)>& fontData,
                    const char* path = "Param/Hud/Preset.json");

}  // namespace Vx
