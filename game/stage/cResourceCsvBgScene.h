#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "file/cResourceCsv.h"
#include "file/cResourceCsvTable.h"
#include "math/Color.h"
#include "math/Vector.h"
#include "math/cRangeValue.h"
#include "stage/cRCBS_Filter.h"
#include "stage/cRCBS_ModelGroup.h"

class tBg;

// The lights and fog of a scene row.
class cRCBS_ObjectSet {
public:
    struct FOG_T {
        float mNear = 0.0f;
        float mFar = 0.0f;
        Vx::ColorF mColor;
    };
    struct HEIGHT_FOG_T {
        float mHigh = 0.0f;
        float mLow = 0.0f;
        Vx::ColorF mColor;
    };

    // A distance fog whose two distances are both within this of zero is moved out of reach.
    static constexpr float kOffEpsilon = 1e-5f;
    static constexpr float kFogOffNear = 10000000.0f;
    static constexpr float kFogOffFar = 10000001.0f;
    // At or below kHeightFogOff a height fog value means no height fog.
    static constexpr float kHeightFogOff = -9999999.0f;
    static constexpr float kHeightFogOffLow = -10000000.0f;

    void read(const RCBS_CELLS_T& cells);
    // Every float toward the target; the height fog by the rule of blendHeight.
    void blend(const cRCBS_ObjectSet& target, float t, float bottom);
    // A copy of a blended toward b: the same values as a copy of a followed by blend.
    void blendBetween(const cRCBS_ObjectSet& a, const cRCBS_ObjectSet& b, float t, float bottom);
    // A height fog value that is off on one side rises from, or sinks to, bottom.
    static float blendHeight(float a, float b, float t, float bottom);

    Vx::ColorF mHemiSky;
    Vx::ColorF mHemiGround;
    Vx::Vec3 mHemiDirection;
    Vx::ColorF mDirColor;
    Vx::Vec3 mDirDirection;
    Vx::ColorF mRimColor;
    Vx::Vec3 mRimDirection;
    Vx::ColorF mCameraColor;
    Vx::cRangeValue<float> mCameraThreshold{0.0f, 0.0f};
    FOG_T mFog[2];
    HEIGHT_FOG_T mHeightFog;
};

// A row of a scene table, or a working row that users copy and blend rows into.
class iRCBSRow {
public:
    enum KIND : uint8_t { KIND_WORK = 0, KIND_TIME = 1, KIND_EX = 2 };
    // The directional light's direction of a row without an object set.
    static constexpr Vx::Vec3 kDefaultDirection{0.5774f, -0.5774f, -0.5774f};

    iRCBSRow() = default;
    virtual ~iRCBSRow();
    iRCBSRow(const iRCBSRow&) = delete;
    iRCBSRow& operator=(const iRCBSRow&) = delete;

    // The values of every part both rows have; keys are not copied.
    virtual void copyFrom(const iRCBSRow& source);
    virtual uint8_t getKind() const { return KIND_WORK; }
    virtual void copyKeys(const iRCBSRow& source) { (void)source; }

    // A working row with deep copies of the source's parts (its model group only when the
    // group holds a model).
    static std::unique_ptr<iRCBSRow> clone(const iRCBSRow& source);
    // t at or below 0 nothing, at or above 1 a copy; otherwise every part both rows have.
    void blend(const iRCBSRow& target, float t);
    // copyFrom(from) then blend(to, t), writing each part once where the rows allow.
    void copyBlend(const iRCBSRow& from, const iRCBSRow& to, float t);
    // Into the first light and fog groups, the filters, the stage's models and objects and
    // the shadow. The sun vector is zero unless the stage follows the sun; the stage may be
    // null (no model values then).
    void apply(const Vx::Vec3& sun, tBg* stage) const;
    // The directional light's direction apply uses.
    Vx::Vec3 getLightDirection(const Vx::Vec3& sun) const;

    // Read from one data row of the table.
    void readParts(const RCBS_CELLS_T& cells);

    std::unique_ptr<cRCBS_ObjectSet> mpObjectSet;
    std::unique_ptr<cRCBS_Filter> mpFilter;
    std::unique_ptr<cRCBS_ModelGroup> mpModelGroup;
    // Counts copyFrom, blend and copyBlend into this row, so a picker can tell that the row
    // still holds what it copied last.
    uint32_t mWriteCount = 0;
};

// A row chosen by season, weather and time slot (0xFF each for "All").
class cRCBSRowTime : public iRCBSRow {
public:
    static constexpr uint8_t kAll = 0xFF;

    uint8_t getKind() const override { return KIND_TIME; }
    void copyKeys(const iRCBSRow& source) override;

    uint8_t mSeason = kAll;
    uint8_t mWeather = kAll;
    uint8_t mTime = kAll;
};

// A row chosen by its name.
class cRCBSRowEx : public iRCBSRow {
public:
    uint8_t getKind() const override { return KIND_EX; }
    void copyKeys(const iRCBSRow& source) override;

    std::string mName;
    uint32_t mNameHash = 0;
};

// A scene-environment table (".csvbs"): how a scene is lit and fogged, which post filters
// tint it and which material values its models take, per season, weather and time of day,
// plus named extra rows. The rows are built while the table is constructed; the string cells
// are freed after that.
class cResourceCsvBgScene : public Vx::cResourceCsv {
public:
    using RowList = std::vector<std::unique_ptr<iRCBSRow>>;

    static constexpr const char* kSeasonWords[5] = {"All", "Spring", "Summer", "Autumn", "Winter"};
    static constexpr const char* kWeatherWords[5] = {"All", "Sun", "Cloud", "Rain", "Snow"};
    static constexpr const char* kTimeWords[9] = {"All",     "Dawn",    "Sunrise", "Morning", "Afternoon",
                                                  "SunsetY", "SunsetR", "Dusk",    "Night"};

    cResourceCsvBgScene(const char* text, uint32_t size, const Vx::cPath& path);

    const RowList& getRowList() const { return mRowList; }
    const std::string& getFileName() const { return mFileName; }

    // The key of a key cell: the word's index - 1, or 0xFF for "All", a misspelt word or none.
    static uint8_t readKey(const std::string& cell, const char* const* words, uint32_t count);

    // What a pick found in a row list, kept by its caller between picks: the rows depend only
    // on the list and the keys, never on the sun or the fade. A list is told by its address,
    // length and first row; the lists a table owns never change.
    struct PICK_CACHE_T {
        const RowList* mpRows = nullptr;
        const iRCBSRow* mpFirst = nullptr;
        size_t mCount = 0;
        uint32_t mKeys[2] = {0, 0};
        bool mbValid = false;
        // Time picks: the candidates sorted by slot, and their slots (the calendar's range
        // index) side by side for the search by sun angle. Extra-row picks: from and to.
        std::vector<const cRCBSRowTime*> mCandidates;
        std::vector<uint8_t> mSlots;
        bool mbSingle = false;
        const iRCBSRow* mpFrom = nullptr;
        const iRCBSRow* mpTo = nullptr;
        // The last plain copy: into which row, from which, and the row's write count after
        // it. The same copy again is skipped while the count stands.
        const iRCBSRow* mpCopiedInto = nullptr;
        const iRCBSRow* mpCopiedFrom = nullptr;
        uint32_t mCopiedCount = 0;
        // Set by a caller that applies the working row to a stage right after each pick,
        // reading nothing of it in between: the copy may then leave to that apply a material
        // index restore the apply would undo (cRCBS_ModelGroup::restoreIndicesFrom).
        bool mbApplyFollows = false;

        // work.copyFrom(source), skipped when it would change nothing.
        void copy(iRCBSRow& work, const iRCBSRow& source);

        bool holds(const RowList& rows, uint32_t key0, uint32_t key1) const;
        void keep(const RowList& rows, uint32_t key0, uint32_t key1);
    };

    // Copies or blends the time row that fits the season, weather and sun angle (degrees)
    // into the working row; nothing when no time row fits. The slot ranges are the calendar's.
    static void pickTimeRow(const RowList& rows, iRCBSRow& work, uint8_t season, uint8_t weather,
                            float sunAngle, PICK_CACHE_T* cache = nullptr);
    // Copies or blends the extra rows named by the two hashes; a one-row table copies its row.
    static void pickExRows(const RowList& rows, iRCBSRow& work, uint32_t fromHash, uint32_t toHash, float t,
                           PICK_CACHE_T* cache = nullptr);

private:
    RowList mRowList;
    std::string mFileName;
};

// Builds scene tables; the table analyses itself while it is constructed.
class cFileReadCbCsvBgScene : public Vx::cFileReadCbCsv {
public:
    static constexpr uint32_t kKind = Vx::hashStringConst("csvbs");
    bool accepts(uint32_t kind) const override { return kind == kKind; }
    void build(Vx::cFileContents& entry) const override;
};
