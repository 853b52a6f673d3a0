#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/Vector.h"

class cBgModel;
class cResourceCsvCredits;
class tBg;

namespace Vx {
class tHudBase;
}

// The end credits: a scrolling roll built from the credits table, a skip gauge, a camera pan
// along -x, and the thinning of the ending stage's plants, road and water by camera distance.
// Owned by the in-game process's credits slot; its update runs every frame once started.
// While it lives (from start on) the calendar holds bits 0x2400 and sound effects are silent;
// the destructor gives both back.
class cEndroll {
public:
    static constexpr const char* kRollLayout = "Param/Hud/Action/Endroll.json";
    static constexpr const char* kSkipLayout = "Param/Hud/System/SkipGauge.json";
    static constexpr const char* kCreditsPath = "Param/Game/Credits.csvcr";
    static constexpr const char* kRollWidget = "Endroll";
    static constexpr const char* kAfterStage = "Event_EdAfter";
    static constexpr uint8_t kHudList = 1;
    static constexpr uint32_t kCalendarBits = 0x2400;
    static constexpr uint8_t kEffectCategory = 1;
    static constexpr uint32_t kBlockingSceneFlags = 0x180000;
    // Scrolling without a duration counts against this many frames.
    static constexpr float kDefaultDuration = 600.0f;
    // The camera slides this far along x per frame.
    static constexpr float kPanPerFrame = -1.5f;
    // The music entry of the first sound pool that the skip fades out, and its fade.
    static constexpr uint32_t kMusicEntry = 42;
    static constexpr int32_t kMusicFadeFrames = 15;
    static constexpr uint32_t kModelListCount = 5;
    static const char* const kModelPaths[kModelListCount];

    // A (squared distance, step) row of a thinning table; step 0 hides.
    struct LOD_T {
        float mDistance2;
        uint8_t mStep;
    };

    cEndroll() = default;
    virtual ~cEndroll();
    cEndroll(const cEndroll&) = delete;
    cEndroll& operator=(const cEndroll&) = delete;

    // Requests the file and holds it until the credits go.
    void addFile(const std::string& path);
    // The roll's duration and its HUD group, filled from the credits table when it is loaded.
    void setupRoll(float seconds);
    // Once: calendar bits and silence, the skip gauge, the five model lists.
    void start();
    // The frame step: times, the roll's scroll rate, the skip.
    void update();
    // Eases the current camera along -x from the pan start; base only stands for the point.
    void panCamera(const Vx::Vec3& base, float seconds, const Vx::Vec3& position, const Vx::Vec3& lookAt);
    // The widget's text from the credits entry named by key ("Category_N"); no credits object
    // needed.
    static void setCreditText(Vx::tHudBase* widget, const std::string& key);
    // Fills the five lists from a stage's models: each plain model (kind 0) whose path hash is
    // one of the five paths', in order.
    void collectModels(const std::vector<std::shared_ptr<cBgModel>>& models);
    // Thins the five lists and refills the grass fields' thinning tables by camera distance.
    // The distances are those of the positions the instances had when listed (or at the last
    // refreshLod); an instance is written only when its hidden state changes.
    void updateLod();
    // Rereads every listed instance's position and hidden bit. Listing, start and resetLod keep
    // the thinning's copy right themselves; whoever else moves, hides or shows a listed
    // instance while the credits run calls this afterwards.
    void refreshLod();
    // Replaces a grass field's thinning table with the credits' rows (largest distance first).
    template <class ROW>
    static void fillThinning(std::vector<ROW>& table) {
        table.clear();
        for (const LOD_T& row : getGrassTable()) table.push_back({row.mDistance2, row.mStep});
    }
    // Shows every listed instance and empties the grass fields' thinning tables.
    void resetLod();
    // The loaded credits table, or null.
    static const cResourceCsvCredits* getCreditsTable();
    // Fades the credits music out over kMusicFadeFrames.
    static void fadeOutMusic();

    // The three tables of updateLod.
    static const std::vector<LOD_T>& getPlantTable();
    static const std::vector<LOD_T>& getGrassTable();
    static const std::vector<LOD_T>& getFarTable();
    // The plant table's step for a squared distance: 0 hidden, 1 every instance shown.
    static uint8_t plantStep(float distance2);

    const std::vector<std::shared_ptr<cBgModel>>& getModelList(uint32_t list) const { return mModels[list]; }

    uint8_t mbStarted = 0;
    float mElapsed = 0.0f;
    float mPanStart = 0.0f;
    float mDuration = 0.0f;
    uint8_t mbScrolling = 0;
    float mScroll = 0.0f;
    int32_t mRollGroupId = 0;
    int32_t mSkipGroupId = 0;
    uint8_t mbSkipped = 0;
    uint8_t mbSkipDisabled = 0;
    std::vector<int32_t> mFiles;

private:
    bool isSkipRequested() const;
    void skip();

    // Shared with the stage, so a stage that goes while the credits run leaves them valid.
    std::vector<std::shared_ptr<cBgModel>> mModels[kModelListCount];
    // Beside each list, index for index: the instance's position and the hidden state the
    // thinning last left it in. The instances lie apart on the heap; a frame reads these
    // packed records instead and touches an instance only to change it.
    struct LOD_ENTRY_T {
        Vx::Vec3 mPosition;
        uint32_t mbHidden;
        // The record of an instance as it stands now.
        static LOD_ENTRY_T of(const cBgModel& model);
    };
    std::vector<LOD_ENTRY_T> mLod[kModelListCount];
};
