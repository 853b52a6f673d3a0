#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "math/cEasing.h"

namespace Vx {

// Per category a gain and a level, the master in the last slot (0 BGM, 1 SE, 2 VOICE,
// 3 master), and a ducking blend between two presets of category factors.
class cAudioVolume {
public:
    template <class T>
    class cCategoryValue {
    public:
        cCategoryValue(uint8_t count, T value) : mCount(count), mValues(std::make_unique<T[]>(count)) {
            for (uint8_t i = 0; i < count; ++i) mValues[i] = value;
        }
        virtual ~cCategoryValue() = default;
        uint8_t size() const { return mCount; }
        // A slot past the count reads as the first (never out of bounds).
        T get(uint32_t slot) const { return slot < mCount ? mValues[slot] : mValues[0]; }
        void set(uint32_t slot, T value) {
            if (slot < mCount) mValues[slot] = value;
        }

    private:
        uint8_t mCount;
        std::unique_ptr<T[]> mValues;
    };

    class cDucking {
    public:
        cDucking() { mBlend.mParam = 2.0f; }
        virtual ~cDucking() = default;
        // The factor of a category; 1 without a target preset.
        float factor(uint8_t category) const {
            if (!mTarget) return 1.0f;
            const float source = mSource ? mSource->get(category) : 1.0f;
            return mBlend.mCurrent * (mTarget->get(category) - source) + source;
        }

        std::vector<std::unique_ptr<cCategoryValue<float>>> mPresets;
        const cCategoryValue<float>* mTarget = nullptr;
        const cCategoryValue<float>* mSource = nullptr;
        cEasing<float> mBlend;
    };

    enum Slot : uint8_t { SLOT_BGM = 0, SLOT_SE = 1, SLOT_VOICE = 2, SLOT_MASTER = 3 };

    cAudioVolume(uint8_t slots, uint32_t fullLevel);
    virtual ~cAudioVolume() = default;

    // The factor a channel of the category gets from the gains, levels and ducking. ENV (3)
    // has no slot: its category factor is 1 and it takes the master only, without ducking.
    // Every channel's update takes it, so it is inline and the gains and levels come
    // multiplied already.
    float categoryFactor(uint8_t category) const {
        if (category >= SLOT_MASTER) return mFactors[SLOT_MASTER];
        return mFactors[category] * mDucking.factor(category);
    }

    float getGain(uint32_t slot) const { return mGains.get(slot); }
    void setGain(uint32_t slot, float gain) {
        mGains.set(slot, gain);
        refreshFactors();
    }
    uint32_t getLevel(uint32_t slot) const { return mLevels.get(slot); }
    // Clamped to 0..the full level.
    void setLevel(uint32_t slot, int32_t level);
    uint32_t getFullLevel() const { return mFullLevel; }
    uint8_t getSlotCount() const { return mSlotCount; }
    cDucking& getDucking() { return mDucking; }

private:
    // Recomputes mFactors after a gain or level changed.
    void refreshFactors();

    uint8_t mSlotCount;
    cCategoryValue<float> mGains;
    cCategoryValue<unsigned int> mLevels;
    // Each level over the full level, kept with the level: every channel's volume takes
    // them each frame, and the division is the same whenever it is done.
    cCategoryValue<float> mLevelFractions;
    uint32_t mFullLevel;
    cDucking mDucking;
    // Per category slot the product of the gains and levels as categoryFactor multiplies
    // them, (gain[c] x gain[3]) x (level[c] / full x level[3] / full), and for ENV
    // gain[3] x level[3] / full: the same values whenever they are multiplied. Gains and
    // levels change between frames, the factors are read by every channel every frame.
    std::array<float, SLOT_MASTER + 1> mFactors{};
};

}  // namespace Vx
