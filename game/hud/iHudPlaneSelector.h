#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "math/Vector.h"
#include "math/cEasing.h"

namespace Vx {
class cHudGroup;
class tHudBase;
}  // namespace Vx

// A carousel of small HUD groups (planes) that the pause menu's equipment, enchantment, skill
// and quest pages and the cooking list slide through: each plane shows one entry of a list
// taken from the game state, the one in the middle is the current entry. The pad, the mouse
// wheel and clicks slide it; the game's main loop updates it once a frame on the main thread.
class iHudPlaneSelector {
public:
    enum State : int32_t { STATE_NONE = 0, STATE_MOVED = 1, STATE_DECIDED = 2, STATE_CANCELLED = 3 };
    enum Kind : uint8_t { KIND_EQUIP = 0, KIND_ENCHANT = 1, KIND_SKILL = 2, KIND_COOKING = 3, KIND_QUEST = 4 };
    // The list a selector is made for.
    enum ListCode : uint8_t {
        LIST_COOKING = 2,
        LIST_WEAPON = 3,
        LIST_ARMOR = 4,
        LIST_ENCHANT = 5,
        LIST_SKILL = 7,
        LIST_QUEST = 9,
    };
    // A close timer below this has run out; a plane this transparent may go.
    static constexpr float kCloseEpsilon = 1e-5f;
    // Frames a slide between entries takes, and its curve.
    static constexpr float kSlideFrames = 15.0f;
    static constexpr uint8_t kSlideCurve = 2;
    static constexpr float kSlideParam = 3.0f;
    // Input bits: the mouse's frame flags, the pad's repeat and pressed words.
    static constexpr uint32_t kMouseLeftPressed = 1u << 3;
    static constexpr uint32_t kWheelBack = 1u << 9;
    static constexpr uint32_t kWheelForward = 1u << 10;
    static constexpr uint32_t kRepeatPrev = 1u << 15;
    static constexpr uint32_t kRepeatNext = 1u << 16;
    static constexpr uint32_t kRepeatPagePrev = 1u << 17;
    static constexpr uint32_t kRepeatPageNext = 1u << 18;
    static constexpr uint32_t kPressedDecide = 1u << 27;
    static constexpr uint32_t kPressedCancel = 1u << 28;

    // What the factory makes a selector from.
    struct CREATE_T {
        // The page's group: it holds the template widget "Bg" and, as its user object, the
        // entry to select first.
        Vx::cHudGroup* mpOwner = nullptr;
        uint8_t mListCode = 0;
        uint8_t mFilter = 255;
        // Handed to the plane filler: an equipment slot, an enchant slot, a skill slot.
        uint8_t mParam = 0;
        // The text widget that shows the current entry's name, or null.
        Vx::tHudBase* mpNameHud = nullptr;
        // How many planes show on each side of the middle one.
        uint8_t mHalfWidth = 0;
    };

    // One plane: a HUD group of the kind's layout showing the entry at mIndex.
    struct PLANE_T {
        int32_t mId = 0;
        iHudPlaneSelector* mpSelector = nullptr;
        int32_t mIndex = 0;
        int32_t mGroupId = 0;
        uint32_t mBgHash = 0;
    };

    // Makes the selector of the record's list code and sets it up (the entry list, the first
    // planes); null for another list code.
    static std::unique_ptr<iHudPlaneSelector> create(const CREATE_T& record);

    // Takes the next id of the process-wide counter (the first selector gets 1).
    iHudPlaneSelector();
    // Kills the widgets of every plane group and lets the cursor widget go.
    virtual ~iHudPlaneSelector();
    iHudPlaneSelector(const iHudPlaneSelector&) = delete;
    iHudPlaneSelector& operator=(const iHudPlaneSelector&) = delete;

    // Which list the selector shows (Kind).
    virtual uint8_t getKind() const = 0;
    // Fills a plane's group with the entry at the index.
    virtual void fillPlane(Vx::cHudGroup& group, int32_t index);
    // The index of the entry the value stands for; -1 when there is none.
    virtual int32_t findEntry(const void* value) const;
    // Whether the list starts with the null entry that stands for choosing nothing.
    virtual bool hasEmptyEntry() const { return false; }
    // Appends the kind's entries to the list.
    virtual void collectEntries() {}
    // With the flag set, the name widget shows the current entry's name.
    virtual void showName(bool isCurrent);

    // Once a frame on the main thread: eases, reads input, lays the planes out, drops the
    // planes that have faded out of range and counts the close timer down. False once the
    // timer has run out: the owner then deletes the selector.
    bool update();

    int32_t getId() const { return mId; }
    int32_t getState() const { return mState; }
    // A positive value starts the count-down; -1 keeps the selector open.
    void setCloseTimer(float frames) { mCloseTimer = frames; }
    float getCloseTimer() const { return mCloseTimer; }
    void setActive(bool active) { mbActive = active; }
    bool isActive() const { return mbActive; }
    void setDirection(const Vx::Vec3& direction) { mDirection = direction; }
    // The layout's scale, at once or eased from where it is.
    void setSpread(float spread) { mSpread.setValue(spread); }
    // Eases the spread with an easing play mode (Vx::iEasing), length, curve and its parameter.
    void easeSpread(uint8_t mode, float frames, uint8_t curve, float param, float spread);
    float getSpread() const { return mSpread.mCurrent; }
    float getScrollOffset() const { return mScroll.mCurrent; }
    // The widget that follows the middle plane (by its hash; null: none).
    void setCursorHud(const Vx::tHudBase* widget);
    // Fills every plane whose group lives again, or one plane.
    void refillPlanes();
    void refillPlane(const PLANE_T& plane);

    uint8_t getListCode() const { return mListCode; }
    uint8_t getFilter() const { return mFilter; }
    uint8_t getParam() const { return mParam; }
    uint8_t getHalfWidth() const { return mHalfWidth; }
    const std::string& getName() const { return mName; }
    // The id of the name widget (0: none).
    uint32_t getNameHash() const { return mNameHash; }
    uint32_t getCursorHash() const { return mCursorHash; }
    int32_t getOwnerGroupId() const { return mOwnerGroupId; }
    int32_t getInitialIndex() const { return mInitialIndex; }
    int32_t getCurrentIndex() const { return mCurrentIndex; }
    const std::vector<const void*>& getEntries() const { return mEntries; }
    // The entry at an index; null outside the list.
    const void* getEntry(int32_t index) const;
    // The entry of the plane in the middle; null for the empty entry and outside the list.
    virtual const void* getCurrentEntry() const { return getEntry(mCurrentIndex); }
    const std::deque<std::unique_ptr<PLANE_T>>& getPlanes() const { return mPlanes; }
    // The plane of the current index, or null.
    const PLANE_T* getCenterPlane() const;
    const PLANE_T* findPlane(int32_t planeId) const;
    // The first plane whose index is inside the list and whose entry is the value.
    const PLANE_T* findPlaneOfEntry(const void* entry) const;

protected:
    // Reads the owner's template and the record's fields, collects the list, finds the first
    // entry and makes the first planes.
    void setup(const CREATE_T& record);
    // The layout of the kind's planes; null makes no planes.
    virtual const char* getLayoutPath() const { return nullptr; }

    uint8_t mListCode = 0;
    uint8_t mFilter = 255;
    uint8_t mParam = 0;
    int32_t mState = STATE_NONE;
    std::vector<const void*> mEntries;

private:
    // Makes the plane of an entry index, at the front of the queue or at its back.
    void makePlane(int32_t index, bool front);
    void readInput();
    void layoutPlanes();
    void removeFadedPlanes();
    // The cursor widget hangs under the middle plane's "Bg" widget.
    void relinkCursor();
    Vx::cHudGroup* planeGroup(const PLANE_T& plane) const;

    int32_t mId;
    float mCloseTimer = -1.0f;
    int32_t mOwnerGroupId = 0;
    uint32_t mNameHash = 0;
    uint32_t mCursorHash = 0;
    uint32_t mTemplateHash = 0;
    std::string mName;
    std::deque<std::unique_ptr<PLANE_T>> mPlanes;
    uint8_t mHalfWidth = 0;
    Vx::Vec3 mBase;
    Vx::Vec3 mDirection{0.0f, 0.0f, 1.0f};
    Vx::cEasing<float> mSpread;
    Vx::cEasing<float> mScroll;
    int32_t mInitialIndex = 0;
    int32_t mCurrentIndex = 0;
    bool mbActive = true;
    bool mbRelink = true;
    bool mbClicked = false;
};
