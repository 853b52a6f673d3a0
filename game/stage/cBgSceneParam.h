#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "math/Vector.h"
#include "math/cEasing.h"
#include "stage/cResourceCsvBgScene.h"

class tBg;

// One scene table a stage's scene uses: the loaded table (its file entry held while the
// parameter lives), two working rows cloned from its first row, the script's time-slot
// override and the named extra rows with their fade.
class cBgSceneParam {
public:
    static constexpr uint8_t kNone = 0xFF;
    static constexpr const char* kMainFileName = "Scene.csvbs";

    // The calendar's keys the time picks of one frame use: the same for every table of a
    // stage, so a scene reads them once a frame.
    struct FRAME_KEYS_T {
        uint8_t mSeason = 0;
        uint8_t mWeather = 0;
        uint8_t mPreviousWeather = 0;
        float mSunAngle = 0.0f;
        // How far the weather has turned from the previous one (1 without a calendar).
        float mWeatherBlend = 1.0f;
    };
    // The current calendar's keys on the stage (may be null): a "TimeDisable" stage shows
    // weather 0, and a stage's fixed time gives its season, weather and slot start instead.
    static FRAME_KEYS_T readFrameKeys(const tBg* stage);

    // Holds the entry of handle (one reference, released by the destructor; -1 holds none).
    cBgSceneParam(int32_t handle, const cResourceCsvBgScene& table);
    ~cBgSceneParam();
    cBgSceneParam(const cBgSceneParam&) = delete;
    cBgSceneParam& operator=(const cBgSceneParam&) = delete;

    // Picks and applies the table's rows; the stage (may be null) gives the calendar keys'
    // overrides, the time step and the models.
    void update(tBg* stage, const Vx::Vec3& sun) { update(stage, sun, readFrameKeys(stage)); }
    // The same with the frame's keys read already (readFrameKeys of the same stage).
    void update(tBg* stage, const Vx::Vec3& sun, const FRAME_KEYS_T& keys);

    bool hasWorkRows() const { return mpWork[0] != nullptr; }
    bool hasExRows() const { return mFromHash != 0 || mToHash != 0; }
    // An extra-row name is set and its fade runs.
    bool isFading() const { return hasExRows() && mFade.isActive(); }
    float getFadeFactor() const { return mFade.mCurrent; }

    // A new "to" row: the old "to" (when set) becomes "from". Returns whether the scene must
    // refresh at once (a fade shorter than 1e-5 frames shows the row in full).
    bool setExRow(uint32_t toHash, float frames);
    // Both rows and the fade.
    bool setExRows(uint32_t fromHash, uint32_t toHash, float frames);
    // 0xFF in the time slot (or any slot past Night) clears it.
    void setOverrideTime(uint8_t season, uint8_t weather, uint8_t slot);

    int32_t mHandle;
    std::string mFileName;
    const cResourceCsvBgScene::RowList* mpRows;
    bool mbMain;
    std::unique_ptr<iRCBSRow> mpWork[2];
    uint8_t mOwSeason = kNone;
    uint8_t mOwWeather = kNone;
    uint8_t mOwTime = kNone;
    uint32_t mFromHash = 0;
    uint32_t mToHash = 0;
    Vx::cEasing<float> mFade;

private:
    // What the picks found: the override's, the previous weather's and the weather's time
    // rows, and the extra rows.
    cResourceCsvBgScene::PICK_CACHE_T mPicks[4];

    bool startFade(float frames);
};

// The layer of script overrides laid over the scene tables: one entry per (target, name
// hash), applied after the tables.
class cBgSceneParamOw {
public:
    enum TARGET : uint8_t {
        TARGET_HEMISPHERE = 0,
        TARGET_DIRECTIONAL = 1,
        TARGET_RIM = 2,
        TARGET_CAMERA = 3,
        TARGET_FOG_A = 4,
        TARGET_FOG_B = 5,
        TARGET_HEIGHT_FOG = 6,
        TARGET_CINESCO = 7,
    };

    class iData {
    public:
        iData(uint8_t target, uint32_t nameHash) : mTarget(target), mNameHash(nameHash) {}
        virtual ~iData() = default;
        // Up to four floats of the value; the number it has.
        virtual uint32_t getFloats(float (&out)[4]) const = 0;
        // The value as an integer (floats by the script rule: NaN 0, saturating).
        virtual int64_t getInteger() const = 0;
        // Stores another value in this entry's own type.
        virtual void assign(const iData& value) = 0;

        uint8_t mTarget;
        uint32_t mNameHash;
    };

    template <class T>
    class cData : public iData {
    public:
        cData(uint8_t target, uint32_t nameHash, const T& value) : iData(target, nameHash), mValue(value) {}
        uint32_t getFloats(float (&out)[4]) const override {
            if constexpr (std::is_same_v<T, Vx::Vec3>) {
                out[0] = mValue.x;
                out[1] = mValue.y;
                out[2] = mValue.z;
                return 3;
            } else if constexpr (std::is_same_v<T, Vx::Vec4>) {
                out[0] = mValue.x;
                out[1] = mValue.y;
                out[2] = mValue.z;
                out[3] = mValue.w;
                return 4;
            } else {
                out[0] = static_cast<float>(mValue);
                return 1;
            }
        }
        int64_t getInteger() const override {
            if constexpr (std::is_integral_v<T>) {
                return static_cast<int64_t>(mValue);
            } else {
                float f[4];
                getFloats(f);
                return toInteger(f[0]);
            }
        }
        // Integers keep the value's low bits; floats and vectors take the value's floats
        // (vector fields past them are kept).
        void assign(const iData& value) override {
            if constexpr (std::is_integral_v<T>) {
                mValue = static_cast<T>(value.getInteger());
            } else {
                float f[4];
                const uint32_t n = value.getFloats(f);
                if constexpr (std::is_same_v<T, float>) {
                    if (n > 0) mValue = f[0];
                } else {
                    float* fields[4] = {&mValue.x, &mValue.y, &mValue.z, nullptr};
                    if constexpr (std::is_same_v<T, Vx::Vec4>) fields[3] = &mValue.w;
                    for (uint32_t i = 0; i < n && i < 4 && fields[i]; ++i) *fields[i] = f[i];
                }
            }
        }

        T mValue;
    };

    // A float narrowed to an integer: NaN gives 0, values out of range saturate.
    static int64_t toInteger(float value);

    // Finds the entry of (target, hash) and stores the value in it, else appends an entry of
    // the value's type; sets the changed flag.
    template <class T>
    void set(uint8_t target, uint32_t nameHash, const T& value);
    // Deletes every entry and sets the changed flag.
    void clear();
    // Clears the changed flag and writes each entry into its target, in list order.
    void apply();

    const iData* find(uint8_t target, uint32_t nameHash) const;

    std::vector<std::unique_ptr<iData>> mEntries;
    bool mbChanged = false;
};

template <class T>
void cBgSceneParamOw::set(uint8_t target, uint32_t nameHash, const T& value) {
    cData<T> entry(target, nameHash, value);
    bool found = false;
    for (const std::unique_ptr<iData>& existing : mEntries) {
        if (existing->mTarget == target && existing->mNameHash == nameHash) {
            existing->assign(entry);
            found = true;
            break;
        }
    }
    if (!found) mEntries.push_back(std::make_unique<cData<T>>(target, nameHash, value));
    mbChanged = true;
}
