#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/sGraphics.h"
#include "math/Vector.h"
#include "math/cEasing.h"
#include "widget/tHudMsgBox.h"

namespace Zarnik {
class CViewBase;
}
namespace Vx {
class cDebugMenuItem;
class cHudDmParam;
class tCamera;
class tHudTexture;
}  // namespace Vx
class tCharacter;

// The speech balloon: a message box with a name plate, a wait icon and a beak pointing at
// its speaker. It floats above the speaker's projected anchor with a lag, keeps inside the
// screen, slides away from the points the character manager asks it to keep clear of, pops
// open when its text is set (after its open delay) and fades out when closed.
//
// Coordinates are HUD units, y downwards; the beak base is kept in render pixels.
class tHudFukidashi : public Vx::tHudMsgBox {
public:
    // mBalloonFlags bits.
    static constexpr uint8_t FLAG_BEHIND = 1u << 0;      // the anchor lies behind the camera
    static constexpr uint8_t FLAG_SCREEN = 1u << 1;      // the anchor is a screen position
    static constexpr uint8_t FLAG_NO_SPEAKER = 1u << 2;  // no beak
    static constexpr uint8_t FLAG_SWORD = 1u << 3;       // the beak points at the heroine's "Sword" joint
    // Move mask bits: the sides the balloon may be pushed towards.
    static constexpr uint8_t MOVE_UP = 1u << 0;
    static constexpr uint8_t MOVE_DOWN = 1u << 1;
    static constexpr uint8_t MOVE_LEFT = 1u << 2;
    static constexpr uint8_t MOVE_RIGHT = 1u << 3;
    // Beak sides: the window edge the beak leaves from.
    enum BeakSide : uint8_t { BEAK_BOTTOM = 0, BEAK_TOP = 1, BEAK_RIGHT = 2, BEAK_LEFT = 3 };
    // Push sides in the order they are tried.
    enum PushSide : uint8_t { PUSH_DOWN = 0, PUSH_UP = 1, PUSH_RIGHT = 2, PUSH_LEFT = 3, PUSH_NONE = 255 };
    static constexpr float kOpenFrames = 24.0f;
    static constexpr float kCloseFrames = 10.0f;
    // Frames after a push during which only the pushed side may push again.
    static constexpr float kSideLockFrames = 10.0f;
    static constexpr float kMaxSideShift = 96.0f;
    static constexpr uint16_t kDrawPriority = 4128;
    static constexpr const char* kNamePlateTexture = "Hud/Window/FukidashiTitle.zktex";
    // Editor rows: hashString("Fukidashi") + k.
    enum DebugRow : uint32_t { DBG_BEAK_OFFSET = 0, DBG_BEAK_SIZE, DBG_BEAK_UVWH, DBG_SCREEN_POS, DBG_COUNT };
    static const uint32_t kDebugId;

    using VERTEX_T = Vx::sGraphics::TEXTURED_VERTEX_T;

    // A text with one entry per text language; a language change shows the new one.
    struct TEXT_RECORD_T {
        std::string mTexts[6];
    };

    tHudFukidashi() = default;
    ~tHudFukidashi() override;
    const char* typeName() const override { return "Fukidashi"; }

    void onCreated() override;
    void setup() override;
    // Speaker, beak target, facing and the character manager's balloon flag; the box sizes
    // itself to its text.
    void updateA() override;
    // Placement, avoidance, opening and the beak; a closing balloon dies on a camera cut.
    void updateC() override;
    void render() override;
    void kill() override;
    void collectChildren(std::vector<Vx::tHudBase*>& list) override;
    void refresh(uint8_t code) override;
    void addDebugItems(Vx::cHudDmParam& page) override;
    void editDebug(Vx::cHudDmParam& page) override;
    void printDebug(Vx::cHudDmParam& page, Vx::cDebugMenuItem& item, uint32_t color, bool editing) override;

    // Each sets the text child's text and starts the open easing.
    void setText(const std::string& text) override;
    void setTextFromCsv(const std::string& path, const std::string& code) override;
    // The record's text of the present text language; kept for language changes.
    void setTextRecord(const TEXT_RECORD_T* record);
    // Fades out over 10 frames; the framework ends the widget when the fade is done.
    void close();
    // The speaker's line and name at once (speech queues); the line types out by itself.
    void setTexts(std::string text, std::string subText);

    const std::string& getText() const { return mText; }
    const std::string& getSubText() const { return mSubText; }
    // Characters of the line (UTF-8 sequences, not bytes).
    uint32_t getTextLength() const { return mTextLength; }
    // Characters of the line shown so far.
    uint32_t getShownCount() const;
    // The line or the text child is still revealing.
    bool isTyping() const;
    // The text child's answer to a reveal step with the decide buttons (see tHudFont).
    bool isRevealing(uint32_t buttons);
    // The wait icon shown or hidden (the "InputWaitIcon" child, else the box's decide icon).
    void showWaitIcon(bool show);
    const std::vector<Vx::Vec3>& getMouthPoints() const { return mMouthPoints; }

    // Screen geometry, exposed for the placement's callers and tests.
    static float hudWidth();
    static float hudHeight();
    // The beak side for the angle O in degrees (0: balloon straight above the beak target).
    static uint8_t beakSideForAngle(float degrees);
    // The beak's four strip vertices; false when no beak is drawn.
    bool buildBeakVertices(VERTEX_T out[4]) const;

    Vx::tHudBase* getNameFont() const { return mpNameFont; }
    Vx::tHudBase* getNamePlate() const { return mpNamePlate; }
    Vx::tHudBase* getWaitIcon() const { return mpWaitIcon; }

    uint8_t mBalloonFlags = 0;
    uint8_t mMoveMask = 0xFF;
    int32_t mSpeakerId = 0;
    uint16_t mOpenDelay = 0;
    Vx::cEasing<float> mOpen;
    const Zarnik::CViewBase* mpBeakTexture = nullptr;
    Vx::Vec3 mBeakBase{NAN, NAN, NAN};
    Vx::Vec2 mBeakOffset{0.0f, -5.0f};
    Vx::Vec2 mBeakSize{25.0f, 25.0f};
    float mBeakUv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    Vx::Vec2 mAnchor{NAN, NAN};
    Vx::Vec2 mTarget{NAN, NAN};
    Vx::Vec2 mOffset{NAN, NAN};
    Vx::Vec3 mBeakTarget;
    bool mbFacesAway = true;
    uint8_t mBeakSide = BEAK_BOTTOM;
    uint8_t mLastPushSide = PUSH_NONE;
    float mPushTimer = -1.0f;
    const TEXT_RECORD_T* mpTextRecord = nullptr;
    // Typing of a line given by setTexts: position in characters and characters per frame.
    float mRevealPos = 0.0f;
    float mScrollSpd = 1.0f;
    bool mbTyping = false;
    // The screen position the editor sets, in percent of the HUD size; it moves the anchor
    // once its squared length reaches 1e-5.
    Vx::Vec2 mScreenPercent;
    bool mbScreenPercentSet = false;
    // The world points to keep clear of, copied from the character manager's list each frame
    // it has rebuilt it.
    std::vector<Vx::Vec3> mMouthPoints;

private:
    void startOpening();
    tCharacter* findSpeaker() const;
    // The world point the anchor hangs on (attachment point or stored offset).
    Vx::Vec3 anchorPoint() const;
    // Push sides and their box tests (step 5 of the placement).
    void avoid(const Vx::tCamera& camera, float t, float B);
    void placeBeak(const Vx::tCamera* camera);
    void applyScreenPercent();

    Vx::tHudBase* mpNameFont = nullptr;
    Vx::tHudTexture* mpNamePlate = nullptr;
    Vx::tHudBase* mpWaitIcon = nullptr;
    std::string mText;
    std::string mSubText;
    uint32_t mTextLength = 0;
};
