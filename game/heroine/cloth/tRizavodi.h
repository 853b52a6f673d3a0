#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "graphics/cBlurGauss.h"
#include "heroine/cloth/cRizavodiPoint.h"
#include "math/Color.h"
#include "math/Matrix.h"
#include "math/Vector.h"
#include "math/cRangeValue.h"
#include "system/Task.h"

namespace Zarnik {
class CRenderTarget;
class CShader;
}  // namespace Zarnik

class cRizavodiTop;
class cRizavodiTopEx;
class tCharacter;

// The cloth ribbon: a task that owns the anchor points and the two free ends of the cloth,
// steps them once a frame with shared wind, gravity and time, keeps the cloth's state and
// builds the band of vertices the ribbon is drawn with: from the tip's free end up its chain,
// along a spline through the anchors' tails, then down the far end's chain.
//
// Its owner (a character's cloth component or a doll) makes it, appends one point per anchor
// and adds it to the task manager; the ribbon kills itself once its owner's task finishes.
class tRizavodi : public Vx::Task {
public:
    enum : uint8_t { STATE_STOWED = 0, STATE_OUT = 1, STATE_RETURNING = 2 };
    // mFlag bits chosen at creation: the scene under the band goes to the lit shaders; half
    // colour (with FLAG_OWN_TARGET); the band's own target with its glow; a shadow pass.
    enum : uint8_t {
        FLAG_CAPTURE = 0x01,
        FLAG_HALF_COLOR = 0x02,
        FLAG_OWN_TARGET = 0x04,
        FLAG_SHADOW = 0x08
    };
    // mFlag bits the owner sets later.
    enum : uint8_t { FLAG_HIDDEN = 0x10, FLAG_BURST = 0x20 };
    static constexpr uint8_t kTaskList = 3;
    static constexpr uint16_t kDefaultPriority = 0x1040;
    static constexpr uint32_t kMaxVertices = 576;
    // A first anchor that moves this far in one frame snaps the whole cloth onto the owner.
    static constexpr float kSnapDistance = 300.0f;
    // A free end's last pair.
    static constexpr uint32_t kClearColor = 0x00FFFFFFu;
    static constexpr uint32_t kWhite = 0xFFFFFFFFu;

    // What the owner hands the ribbon. Absent callables count as visible, opaque white and no
    // position; without a matrix the ribbon works in world space (identity).
    struct PARAM_T {
        Vx::Task* mOwner = nullptr;
        std::function<const Vx::Vec3&()> mPositionFunc;
        std::function<const Vx::Matrix&()> mMatrixFunc;
        std::function<bool()> mVisibleFunc;
        std::function<Vx::Color()> mColorFunc;
        // The character test leaves out the owner's team and the band fades near its head.
        uint32_t mSkipOwnTeam = 0;
    };

    struct VERTEX_T {
        Vx::Vec3 mPosition;
        uint32_t mColor = 0;
        float mU = 0.0f;
        float mV = 0.0f;
    };

    tRizavodi(const PARAM_T& param, uint8_t flag);
    ~tRizavodi() override;

    void start() override;
    void updateA() override;
    void updateB() override;
    void updateC() override {}
    void kill() override;

    // Before the ribbon starts: one anchor point more. Refused once the ends hang from the
    // points.
    bool addPoint(const RIZAVODI_ANCHOR_T& anchor);
    // Both ends learn of the change, then the state is taken and its clock restarts.
    void setState(uint8_t state);
    // Rebuilds mVertices, mVertexCount and the bounds.
    void buildBand();

    // The owner's world matrix, the identity without a matrix callable.
    const Vx::Matrix& getMatrix() const;
    // The owner's position, or null without a position callable.
    const Vx::Vec3* getPosition() const;
    bool isVisible() const { return !mVisibleFunc || mVisibleFunc(); }
    // The band colour: alpha, red, green, blue from the top byte down; white without a colour
    // callable.
    uint32_t getBandColor() const;
    // Whether the drawing leaves the ribbon out this frame: hidden by its flag, by its owner,
    // or, for a ribbon shown on the current camera, while the game hides every character.
    bool isHidden() const;
    // The owner when it is a character, else null.
    tCharacter* getOwnerCharacter() const;
    float getStretch() const;

    // --- drawing (tRizavodiDraw.cpp) ---

    // Shader variant bits: the shadow received, the scene under the band, point lights.
    enum : uint8_t { VARIANT_SR = 1, VARIANT_ST = 2, VARIANT_PL = 4 };
    static constexpr uint32_t kShaderCount = 9;
    static constexpr uint32_t kShadowShader = 8;
    static const char* const kShaderPaths[kShaderCount];
    // The variant code of shaders 0-7.
    static const uint8_t kShaderCodes[kShaderCount - 1];
    static constexpr const char* kTexturePath = "Model/Character/PC/Yorune/Common/Rizavodi_Diffuse.zktex";
    // Position, colour, u and v: 24 bytes.
    static constexpr int32_t kBandVertexFormat = 12;
    static constexpr uint32_t kBandConstantBytes = 32;
    static constexpr uint32_t kShadowConstantBytes = 64;
    static constexpr uint8_t kMainLayer = 2;
    static constexpr uint8_t kGlowLayer = 3;
    static constexpr uint8_t kShadowLayer = 9;
    static constexpr uint32_t kGlowSize = 128;
    static constexpr uint32_t kGlowSmallSize = 32;

    // The nine shaders and the two constant buffers, loaded once by the game effect manager's
    // set-up (a shader that does not load stays empty and logs); nothing without a GPU.
    static void loadShaders();
    static void releaseShaders();
    static bool hasShaders();
    static const Zarnik::CShader* getShader(uint32_t index);
    // The table position of a variant code, -1 for none.
    static int32_t findShader(uint8_t code);
    // The variant the band draws with: 0 without FLAG_CAPTURE; with it ST, plus PL with a
    // point light near, plus SR with shadows on.
    static uint8_t selectVariant(uint8_t flag, bool pointLights, bool shadows);
    // The colour's hue turned by the turns (a whole turn is 1); saturation, value and alpha
    // kept.
    static Vx::ColorF shiftHue(const Vx::ColorF& color, float turns);
    // Shadows on: the shadow system's switch, the configuration's and at least one cascade.
    static bool areShadowsOn();

    // The task's draw slot: the passes of this frame by mFlag (the band is built first).
    void draw() override;
    // The draw entries of this frame's passes, for the ribbon's camera mask.
    void registerPasses();
    // The band block: the colour factor, then the target's width and height.
    void fillBandConstants(float (&out)[kBandConstantBytes / 4], float width, float height) const;
    // The band's vertices as the strip draws them; the bytes written.
    uint32_t writeBand(void* out) const;
    // The draw callbacks, each given the ribbon.
    static void drawMain(void* object);
    static void drawGlow(void* object);
    static void drawShadow(void* object);
    // The shader, textures and strip of the band into the bound target; false when no shader
    // variant matched and nothing was drawn.
    bool drawBand();

    // The band's colour factor this frame: burst glow cycles the hues, half colour halves the
    // red, green and blue.
    Vx::ColorF getColorFactor() const;
    // The glow's blur widening: 2 near the camera, up to 2.5 from 1000 units away.
    float getGlowRadiusFactor() const;
    // The band's box projected by the current camera to pixels of a target of the size,
    // widened by the margin when asked, clamped to the target.
    Vx::cRangeValue<Vx::Vec2> getScreenRect(float width, float height, bool margin) const;
    Vx::cRangeValue<Vx::Vec2> getScreenRect(const Zarnik::CRenderTarget* target, bool margin) const;
    // The same divided by the target's size and clamped to 0..1.
    Vx::cRangeValue<Vx::Vec2> getScreenTexRect(float width, float height, bool margin) const;
    Vx::cRangeValue<Vx::Vec2> getScreenTexRect(const Zarnik::CRenderTarget* target, bool margin) const;
    // The own target and the four blur targets, sized for the ribbon's camera.
    void createTargets();

    Vx::Task* mOwner;
    std::function<const Vx::Vec3&()> mPositionFunc;
    std::function<const Vx::Matrix&()> mMatrixFunc;
    std::function<bool()> mVisibleFunc;
    std::function<Vx::Color()> mColorFunc;
    uint32_t mSkipOwnTeam;
    uint8_t mFlag;
    uint32_t mCameraMask = 0;
    uint16_t mPriority = kDefaultPriority;
    std::vector<cRizavodiPoint> mPoints;
    std::unique_ptr<cRizavodiTop> mFarEnd;
    std::unique_ptr<cRizavodiTopEx> mTip;
    float mWindStrength = 0.0f;
    float mWindScale = 1.0f;
    float mWindRate = 0.3f;
    float mGravity = 0.2f;
    float mTime = 0.0f;
    float mTimePrev = 0.0f;
    uint8_t mState = STATE_STOWED;
    uint8_t mStatePrev = STATE_STOWED;
    float mStateTime = 0.0f;
    VERTEX_T mVertices[kMaxVertices];
    uint32_t mVertexCount = 0;
    Vx::Vec3 mBoundsMin;
    Vx::Vec3 mBoundsMax;
    // Called once when the ribbon is killed, so that an owner holding the ribbon lets go of it
    // before the task manager deletes it.
    std::function<void()> mOnKill;

    // Drawing: the band texture's id (0 when it is not registered), the band's own target and
    // the glow's 128 x 128 pair, then its 32 x 32 pair, and the glow's blur.
    uint32_t mTextureId = 0;
    std::shared_ptr<Zarnik::CRenderTarget> mTarget;
    std::shared_ptr<Zarnik::CRenderTarget> mBlurTargets[4];
    Vx::cBlurGauss mBlur;
    // Whether the last drawBand found its shader (for the passes after it).
    bool mbBandDrawn = false;

private:
    // Every point and both ends back onto the anchors.
    void snap();
    bool mbStarted = false;
    // The band overflow is reported once per ribbon.
    bool mbOverflowWarned = false;
};
