#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/Color.h"
#include "math/Matrix.h"
#include "math/Vector.h"
#include "math/cAttachment.h"
#include "math/cEasing.h"
#include "system/Task.h"

#include <picojson.h>

namespace Vx {

class cDebugMenuItem;
class cHudDmParam;
class cHudGroup;

// Channel-wise product of two packed colours: c * b / 255 for red, green, blue and alpha.
Color modulateColor(const Color& c, const Color& by);

// The base of every HUD widget: a task with a transform built from easings, colours that go
// down the parent chain, and a flat coloured quad as its own drawing. A child is placed one
// task list after its parent, so the parent's values of the frame are final when it computes.
class tHudBase : public Task {
public:
    // An inner widget of an owner, written inside the owner's object under its key
    // (hashString(owner's name) + index).
    struct INNER_HUD_T {
        tHudBase* mpWidget;
        uint32_t mKey;
    };
    // What writeJsonCommon writes into.
    struct JSON_WRITE_STATE_T {
        std::string* mpText = nullptr;
        uint8_t mDepth = 2;
        bool mbForce = false;
        uint32_t mInnerKey = 0;
        std::vector<std::string>* mpTexturePaths = nullptr;
    };
    // The "HudF" names, bit 0 first.
    static const char* const kHudFlagNames[18];

    // Display flags ("HudF"), as layout files name them.
    enum HudFlag : uint32_t {
        HUDF_HIDE = 1u << 0,
        HUDF_FHD = 1u << 1,
        HUDF_3D = 1u << 2,
        HUDF_BBD = 1u << 3,
        HUDF_YBBD = 1u << 4,
        HUDF_BBD_NOSCALE = 1u << 5,
        HUDF_ZTEST = 1u << 6,
        HUDF_NOZWRITE = 1u << 7,
        HUDF_HSV = 1u << 8,
        HUDF_MOVEEND = 1u << 9,
        HUDF_SCALEEND = 1u << 10,
        HUDF_ALPHAEND = 1u << 11,
        HUDF_HIDE_BEHIND = 1u << 12,
        HUDF_2DPOSYREV = 1u << 13,
        HUDF_3DATTACH2D = 1u << 14,
        HUDF_SYNC_PARENT_DRAW_PRIORITY_OFFSET = 1u << 15,
        HUDF_RTHUD = 1u << 16,
        HUDF_MOUSEOVER_DISABLE = 1u << 17,
    };
    // State bits (never saved).
    enum StateBit : uint32_t {
        STATE_STARTED = 1u << 0,
        STATE_BEHIND = 1u << 1,
        STATE_WINDOW_FRAME = 1u << 3,
        STATE_FOUR_COLORS = 1u << 8,
        STATE_NO_DRAW = 1u << 9,
        STATE_GENERATED = 1u << 10,
        STATE_MADE_PAUSED = 1u << 11,
        // Bits 1, 2, 4, 5, 6, 7: hidden by the widget itself or by the widget owning it.
        STATE_HIDDEN_MASK = 0xF6u,
    };
    enum Align : uint8_t { LT = 0, CT, RT, LC, CC, RC, LB, CB, RB };
    static constexpr int16_t kNoRelativeSize = 0x7FFF;
    static constexpr uint16_t kDefaultPriority = 4096;
    // Renderer layer of each draw pass: "Screen", "ScreenPost", "Main", "Main(Opacity)".
    static constexpr uint8_t kPassLayers[4] = {5, 6, 3, 2};

    // What a caller of hitTest hands in and gets back.
    struct HIT_QUERY_T {
        bool mbAny = false;          // any widget, mouse target or not (the editor)
        tHudBase* mpBest = nullptr;  // best so far, and the result
        float mBestDistance = 0.0f;
        const Vec3* mpCorners = nullptr;  // four corners to test instead of the widget's
        const Vec2* mpCursor = nullptr;   // a cursor to test instead of the mouse manager's
        Vec3 mCorners[4];                 // the winner's corners
        float mDistance = 0.0f;           // the winner's distance from its centre
        // Filled by hitTest from the best so far before the quad test.
        tHudBase* mpCompare = nullptr;
        float mCompareDistance = 0.0f;
    };

    tHudBase();
    ~tHudBase() override;

    // Task
    void start() override { setup(); }
    void updateA() override;
    void updateC() override;
    void draw() override;
    void kill() override;

    virtual const char* typeName() const { return "Base"; }
    virtual void onCreated() {}
    virtual void setup() { mState |= STATE_STARTED; }
    virtual bool isDrawable() const;
    virtual void render();
    virtual void collectChildren(std::vector<tHudBase*>& list) { (void)list; }
    virtual void refresh(uint8_t code) { (void)code; }
    virtual void reloadTextures() {}
    // The editor page's slots: the rows a class adds (after its base's), the edit of the
    // page's cursor row, a per-frame step while the widget is selected, and one row's print.
    virtual void addDebugItems(cHudDmParam& page);
    virtual void editDebug(cHudDmParam& page);
    virtual void updateDebug(cHudDmParam& page) { (void)page; }
    virtual void printDebug(cHudDmParam& page, cDebugMenuItem& item, uint32_t color, bool editing);
    virtual bool advanceText(bool speedUp, uint32_t buttons, float rate) {
        (void)speedUp;
        (void)buttons;
        (void)rate;
        return false;
    }
    virtual bool isMouseTarget() const {
        return (mHudF & HUDF_MOUSEOVER_DISABLE) == 0 && mpMouseOverCode && !mpMouseOverCode->empty();
    }
    virtual bool hitTest(HIT_QUERY_T& query);
    virtual void collectTexturePaths(std::vector<std::string>& list) { (void)list; }
    // A class's own layout keys, after the common ones; writeJson lists its inner widgets.
    virtual void writeJson(std::string& text, uint8_t depth, std::vector<INNER_HUD_T>& inner) {
        (void)text;
        (void)depth;
        (void)inner;
    }
    virtual void readJson(const picojson::object& object) { (void)object; }

    // The common layout keys, then (with classKeys) readJson. Nothing for an inner widget
    // unless forced.
    void readJsonCommon(const picojson::object& object, bool force, bool classKeys = true);
    // One widget object, its inner widgets inside it.
    void writeJsonCommon(JSON_WRITE_STATE_T& state);

    // Render pixels per layout unit: the renderer's render height over the layout height of
    // 720, 1 without a renderer. Every widget class scales its screen geometry by it.
    static float getDisplayScale();
    // The world matrix a widget draws with: scaled by getDisplayScale unless it is 3D.
    Matrix getDisplayMatrix() const;

    void inheritParentDisplay();
    tHudBase* getParent() const { return mpParent; }
    void setParent(tHudBase* parent) { mpParent = parent; }
    float getChainBrightness() const;
    void setMouseOverCode(const std::string& text);
    const std::string* getMouseOverCode() const { return mpMouseOverCode.get(); }
    uint32_t getMouseOverHash() const { return mMouseOverHash; }
    void calcLocalMatrix();
    void calcWorldMatrix();
    Vec3 getAttachPoint(uint8_t place) const;
    void calcLocalCorners(Vec3 corners[4]) const;
    void calcWorldCorners(Vec3 corners[4]) const;
    void calcBounds(Vec3* min, Vec3* max) const;
    bool hitTestQuad(HIT_QUERY_T& query);
    // Position and colour of four vertices (left-top, left-bottom, right-top, right-bottom),
    // 16 bytes each, or the same first 16 bytes of 24-, 32- or 40-byte vertices. Returns bit 0
    // when the top edge is at most 1 long, bit 1 when the left edge is.
    uint32_t buildColorQuad(void* vertices) const;
    uint32_t buildQuadVertices(void* vertices, uint32_t stride) const;
    void setTaskListRecursive(uint8_t list);
    // Puts the widget at the point at once: each axis's position easing starts, stands and ends
    // there, stopped.
    void setPositionNow(const Vec3& position);
    // Clears bits of the display flags (HudF).
    void clearFlags(uint32_t mask) { mHudF &= ~mask; }
    // Starts a shake; 255 frames shakes until another start.
    void startShake(uint8_t frames, uint8_t amplitude);
    // The size easing, made on demand at the current size.
    cEasing<Vec2>& getSizeEasing();
    bool hasSizeEasing() const { return mpSizeEasing != nullptr; }
    // The shake offset at a running time t (zero when not shaking).
    Vec3 getShakeOffset(float t) const;

    uint32_t getId() const { return mId; }
    uint32_t getCreationFrame() const { return mCreationFrame; }
    float getAge() const { return mAge; }
    const Matrix& getLocalMatrix() const { return mLocalMatrix; }
    const Matrix& getWorldMatrix() const { return mWorldMatrix; }
    Color getFinalColor() const { return mFinalColor; }
    uint32_t getExtraFlags() const { return mExtraFlags; }
    bool is3d() const { return (mHudF & HUDF_3D) != 0; }
    uint8_t getLayer() const { return kPassLayers[mDrawPass & 3]; }

    // The renderer's callback.
    static void drawEntry(void* widget);
    void applyRenderState();

    // Editor rows of the base: kDebugBaseId + k.
    static constexpr uint32_t kDebugBaseId = 0xC516F2B5u;
    enum DebugRow : uint32_t {
        DBG_NAME = 0,
        DBG_POS,
        DBG_SIZE,
        DBG_SCALE,
        DBG_ROT,
        DBG_COLOR,
        DBG_ALPHA,
        DBG_BLEND,
        DBG_PASS,
        DBG_PRIORITY,
        DBG_CAMERA,
        DBG_PARENT,
        DBG_ATTACH,
        DBG_REL_WIDTH,
        DBG_REL_HEIGHT,
        DBG_ALIGN,
        DBG_MOUSEOVER,
        DBG_HUDF,
        DBG_COUNT
    };
    static const char* const kBlendNames[14];
    static const char* const kPassNames[4];
    static const char* const kPlaceNames[9];
    // True when the widget is this one or hangs below it.
    bool isSelfOrAncestorOf(const tHudBase* widget) const;

    // Renames the widget; its group's searches by name see the new name at once.
    void setName(std::string name);

private:
    // Everything a local matrix is made of when it hangs on nothing outside the widget (no
    // attachment target, no screen projection, no shake), compared bit for bit.
    struct LOCAL_INPUTS_T {
        float mRot[3];
        float mScale[3];
        float mPos[3];
        float mOffset[3];
        uint32_t mFlags;
    };
    void buildLocalMatrix(bool attach2d);
    // The local matrix without rotation, attachment target, screen projection or shake.
    void buildUnrotated();
    Vec3 localTranslation(const Vec3& shake) const;
    void applyBillboard();
    // Shift + mouse moves and turns the widget; Insert copies its script lines.
    void editDebugMouse(bool rotation);
    void editDebugParent(cHudDmParam& page, int32_t step, bool decide);

    // The members are laid out by how often a frame reads them. Every widget's phase A, phase C
    // and draw read the first block, so it fills the object's first two cache lines instead of
    // a line here and there; the eased values follow, and what only loading, saving, editing and
    // the GPU draw read comes last.
protected:
    tHudBase* mpParent = nullptr;

public:
    // The group listing the widget; cleared when the group lets it go.
    cHudGroup* mpGroup = nullptr;
    uint32_t mState = 0;
    uint32_t mHudF = 0;
    uint32_t mExtraFlagCode = 0;
    uint32_t mExtraFlags = 0;
    uint16_t DrawPriority = kDefaultPriority;
    uint16_t mPriorityOffset = 0;
    uint32_t mCameraFlag = 0;
    float mAge = 0.0f;
    float mShakeTime = 0.0f;
    float mWidth = 128.0f;
    float mHeight = 128.0f;
    float mBrightness = 1.0f;
    Color mFinalColor{0xFFFFFFFFu};
    uint8_t mAlign = CC;
    uint8_t mAttachPlace = CC;
    uint8_t mShakeDuration = 0;
    uint8_t mShakeAmplitude = 0;
    uint8_t mDrawPass = 0;
    uint8_t mBlend = 2;
    uint8_t mPreset = 0;
    int16_t mParentRelativeWidth = kNoRelativeSize;
    int16_t mParentRelativeHeight = kNoRelativeSize;

private:
    bool mbLocalInputsValid = false;
    // The last brightness applied to a colour, and the result.
    Color mScaledFrom{0xFFFFFFFFu};
    float mScaledBy = 1.0f;
    Color mScaledColor{0xFFFFFFFFu};

protected:
    std::unique_ptr<cEasing<Vec2>> mpSizeEasing;

public:
    // An object with a world matrix that frames a widget without a parent.
    const Matrix* mpExternalTransform = nullptr;
    cAttachment mAttachment;

private:
    // The inputs the local matrix was last made from: the same inputs give it again.
    LOCAL_INPUTS_T mLocalInputs{};

public:
    Matrix mLocalMatrix;
    Matrix mWorldMatrix;
    // Read by the children too (the chain's alpha).
    cEasing<float> mAlpha;
    std::array<cEasing<float>, 3> mPos;
    std::array<cEasing<float>, 3> mRot;
    std::array<cEasing<float>, 3> mScale;
    // Corner colours "LT", "LB", "RT", "RB".
    std::array<cEasing<Color>, 4> mColor;

    uint32_t mId = 0;
    uint32_t mCreationFrame = 0;
    uint32_t mHash = 0;
    std::string mName;
    float mDensity = 1.0f;
    float mContrast = 1.0f;
    Vec2 mCenterOffset;
    uint32_t mParentHash = 0;

protected:
    std::unique_ptr<std::string> mpMouseOverCode;
    uint32_t mMouseOverHash = 0;
    // Set while an "RTHUD" draw has the HUD render target bound in place of the screen one.
    bool mbTargetSwitched = false;
};

}  // namespace Vx
