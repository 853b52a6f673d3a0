#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/sGraphics.h"
#include "math/Vector.h"
#include "math/cEasing.h"
#include "widget/tHudBase.h"

#include <picojson.h>

namespace Zarnik {
class CViewBase;
}

namespace Vx {

class cTexture;

// The picture widget: the widget's rectangle textured by up to three layers. Layer 0 is the
// picture; layers 1 (a mask) and 2 (a flow field) switch to the masked 2D shaders. Windows,
// gauges, numbers and the game's own picture widgets derive from it.
class tHudTexture : public tHudBase {
public:
    enum Layer : uint32_t { LAYER_BASE = 0, LAYER_MASK, LAYER_FLOW, LAYER_COUNT };
    // The layout members of the three layers.
    static const char* const kLayerMembers[LAYER_COUNT];

    // One texture layer: its texture per text language and its eased UV window.
    class cTextureInfo {
    public:
        enum Flag : uint8_t {
            FLAG_FLIP_U = 1u << 0,
            FLAG_FLIP_V = 1u << 1,
            FLAG_UV_SCALE = 1u << 2,
            FLAG_UV_SCALE_CENTER = 1u << 3,
            FLAG_LANGUAGE = 1u << 4,
        };
        static constexpr size_t kFlagCount = 5;
        static const char* const kFlagNames[kFlagCount];
        static constexpr size_t kLanguageCount = 6;
        // The text languages' names, in id order.
        static const char* const kLanguageNames[kLanguageCount];

        cTextureInfo();

        // In use while it has a view.
        bool isUsed() const { return mpView != nullptr; }
        // A registered texture for every language; null empties the layer.
        void setTexture(const cTexture* texture);
        void setTexture(const Zarnik::CViewBase* view, uint32_t id);
        // The registered view of the language's id (null when it names nothing registered).
        void resolveView(uint8_t language);
        // Reads a layer member (an array holding one object). Throws the JSON reader's type
        // error for a member of another shape; an empty array changes nothing.
        void readInternal(const picojson::value& member);
        // Writes the layer as a member of that name; nothing while it is not in use.
        void writeInternal(std::string& out, const char* name, uint8_t depth) const;
        void update(float delta);

        uint8_t mFlags = 0;
        // Looked up in the texture registry, never owned.
        const Zarnik::CViewBase* mpView = nullptr;
        std::array<uint32_t, kLanguageCount> mIds{};
        cEasing<float> mTU;
        cEasing<float> mTV;
        cEasing<float> mTW;
        cEasing<float> mTH;
        cEasing<float> mUvRot;
        // The editor's path entry.
        std::string mDebugPath;
    };

    tHudTexture() = default;
    ~tHudTexture() override = default;

    void updateA() override;
    const char* typeName() const override { return "Texture"; }
    bool isDrawable() const override;
    void render() override;
    void refresh(uint8_t code) override;
    void reloadTextures() override;
    void writeJson(std::string& text, uint8_t depth, std::vector<INNER_HUD_T>& inner) override;
    void readJson(const picojson::object& object) override;
    void collectTexturePaths(std::vector<std::string>& list) override;
    // Which layers the class draws and offers for editing.
    virtual bool usesTextureLayer(uint32_t index) const { return index < LAYER_COUNT; }
    void addDebugItems(cHudDmParam& page) override;
    void editDebug(cHudDmParam& page) override;
    void printDebug(cHudDmParam& page, cDebugMenuItem& item, uint32_t color, bool editing) override;
    // Rows of a layer: hashString(its member name) + k.
    enum DebugRow : uint32_t {
        DBG_LAYER_PATH = 0,
        DBG_LAYER_UV,
        DBG_LAYER_UV_SIZE,
        DBG_LAYER_UV_ROT,
        DBG_LAYER_FLAG
    };
    // The editor's Enter on a layer's path: an empty path empties the layer; with "Language"
    // the path's two characters before ".zktex" are replaced by each language's name in turn.
    void applyDebugPath(uint32_t layer);

    // The texture coordinates of a layer for the four vertices (left-top, left-bottom,
    // right-top, right-bottom).
    void calcLayerUv(uint32_t layer, Vec2 uv[4]) const;
    // Shows one decimal digit of the value through the base layer, whose texture holds the
    // digits 0-9 row by row in cells of its current TW x TH, `columns` cells a row. Place 1
    // is the units. With suppressZero a place above the value's leading digit hides the
    // widget.
    void setDigitUv(uint32_t value, uint8_t place, uint8_t columns, const Vec2& base, bool suppressZero);

    // The drawing parameters of the layers: tint, contrast, the masked shaders' constants and
    // the three UV rotations.
    sGraphics::PARAM_T makeShaderParams() const;
    // Binds the shader of the layers in use with their textures and the blend mode; returns
    // its kind: 13 with a mask and no flow, 14 with a flow, else the plain texture kind.
    int32_t bindLayerShader(sGraphics& graphics, const sGraphics::PARAM_T& param) const;
    // Bytes per vertex for a kind: 32 for 13, 40 for 14, else 24.
    static uint32_t vertexStride(int32_t kind);
    // The four vertices of a kind: position and colour, then one UV set per layer the kind
    // reads.
    void buildVertices(void* vertices, int32_t kind) const;
    bool hasLayerInUse() const;

    std::array<cTextureInfo, LAYER_COUNT> mLayers;
};

// The registered texture of a texture file path. One not yet registered is read at once;
// the HUD manager keeps its file handle until it goes. Null when it cannot be registered.
cTexture* loadHudTexture(const std::string& path);

// The current text language (0 "Jp" ... 5 "Sp"); English without a configuration or for a
// value outside the table.
uint8_t hudTextLanguage();

}  // namespace Vx
