#pragma once
#include <cstdint>
#include <vector>

#include "flow/cResourceCsvWMLandmark.h"

class iDatabase;
class tScriptCmdWorldMap;
namespace Vx {
class cHudGroup;
class tCamera;
class tHudBase;
}  // namespace Vx

// One landmark of the world map: its row of the landmark table, which of its floors the
// heroine has reached, its name plate (a HUD group at the landmark) and its map marker. The
// world-map screen keeps one per row and names the selected one to the in-game process.
class cLandmark {
public:
    // Floor bits are kept for this many floors.
    static constexpr size_t kMaxFloors = 32;
    enum MARKER : uint8_t { MARKER_NONE = 0, MARKER_GOD = 1, MARKER_CURE = 2 };

    cLandmark() = default;
    // The floor bits are read at once: bit 0 when it has floors, bit j when floor j's stage
    // was reached. A landmark of more than kMaxFloors floors keeps bits for the first ones
    // and is logged.
    cLandmark(tScriptCmdWorldMap* owner, const cResourceCsvWMLandmark::LANDMARK_T* data);
    // Kills the plate group and the marker effect.
    virtual ~cLandmark();
    cLandmark(cLandmark&& other) noexcept;
    cLandmark& operator=(cLandmark&& other) noexcept;
    cLandmark(const cLandmark&) = delete;
    cLandmark& operator=(const cLandmark&) = delete;

    // Whether floor j (0-31) is unlocked; floors past 31 never are.
    bool isFloorUnlocked(size_t floor) const {
        return floor < kMaxFloors && (mFloorBits & (1u << floor)) != 0;
    }

    // Reads whether the event state lists the landmark as open (state 2); an open landmark
    // gets its plate and marker, a closed one loses them. With the effect, the appearance
    // effect and sound play.
    void show(bool effect);
    // What the plates' updates read once a frame: the camera they are culled with (null:
    // nothing is culled), the owner's frame delta, and the HUD manager with its count of made
    // and deleted groups.
    struct FRAME_T {
        const Vx::tCamera* mpCamera = nullptr;
        float mDelta = 1.0f;
        const void* mpHud = nullptr;
        uint32_t mGroupLife = 0;
    };
    static FRAME_T currentFrame(tScriptCmdWorldMap* owner);

    // The plate for this frame: hidden out of view, greyed when the map mode leaves the
    // landmark inactive, its name fading toward full (or faint while another is selected).
    void update();
    // The same for a frame the screen read once for all its landmarks.
    void update(const FRAME_T& frame);
    // The camera the plates are culled with: the active one, else the current one.
    static const Vx::tCamera* findCullCamera();
    // Fills and opens the owner's info panel for this landmark (only when shown).
    void openInfo();
    // Slides the panel away (only when shown).
    void closeInfo();
    // What can be found here, each item once, in item order: a collecting place's yields, or
    // the drop items of the floors' stages. Pollution cures stay out before chapter 6 unless
    // in free play.
    std::vector<const iDatabase*> getItems() const;
    // Whether the landmark is shown and the owner's map mode allows its type.
    bool isActive() const;
    const Vx::Vec3& getPosition() const { return mpData ? mpData->mPosition : kOrigin; }

    tScriptCmdWorldMap* mpOwner = nullptr;
    uint8_t mbShown = 0;
    // The table's row, not owned.
    const cResourceCsvWMLandmark::LANDMARK_T* mpData = nullptr;
    // Bit j: floor j's stage was reached (bit 0 set whenever the landmark has floors).
    uint32_t mFloorBits = 0;
    float mNameScale = 1.0f;
    int32_t mGroupId = -1;
    int32_t mEffectId = -1;
    // Which marker the landmark shows (the effect may be missing from the loaded files).
    uint8_t mMarker = MARKER_NONE;
    // The name page the plate shows.
    uint8_t mNamePage = 0;
    // The plate's name opacity and whether the plate is in view this frame.
    float mNameAlpha = 0.0f;
    bool mbInView = false;

private:
    void release();
    void chooseMarker();
    // Eases the plate's name scale toward `to`.
    void easeName(float to);
    // The plate's group (null when it is gone) and, with its widgets, the "Spot" and
    // "PlaceName" ones, found again only after a group was made or deleted or the plate's
    // widget list changed.
    Vx::cHudGroup* findPlate();
    Vx::cHudGroup* findPlate(const void* hud, uint32_t groupLife);
    static const Vx::Vec3 kOrigin;

    struct PLATE_T {
        int32_t mGroupId = -1;
        uint32_t mGroupLife = 0;
        const void* mpHud = nullptr;
        Vx::cHudGroup* mpGroup = nullptr;
        bool mbWidgets = false;
        uint32_t mWidgetGeneration = 0;
        std::vector<Vx::tHudBase*> mWidgets;
        Vx::tHudBase* mpSpot = nullptr;
        Vx::tHudBase* mpName = nullptr;
    };
    PLATE_T mPlate;
};
