#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// One set of abilities and buffs of a character: the unnamed base contents or a named one a
// script command adds. Its step answers whether it lives on; the phase-B callable is
// optional.
class cChrAbilityContents {
public:
    // mFlagsA bit: the contents end once daytime returns.
    static constexpr uint32_t FLAG_END_AT_DAYTIME = 1u << 2;

    using UpdateFunc = std::function<bool(cChrAbilityContents&, float speed)>;
    using PhaseBFunc = std::function<bool(cChrAbilityContents&)>;

    bool update(float speed) { return mUpdateFunc ? mUpdateFunc(*this, speed) : true; }
    void reset() {
        mFlagsA = 0;
        mFlagsB = 0;
        mBuffs.clear();
    }

    uint32_t mNameHash = 0;
    uint32_t mFlagsA = 0;
    uint32_t mFlagsB = 0;
    // The contents' buffs: at most one value per id. The buff classes come with the ability
    // code.
    std::vector<std::pair<uint8_t, float>> mBuffs;
    UpdateFunc mUpdateFunc;
    PhaseBFunc mPhaseBFunc;
};

// A character's abilities: the base contents and the named ones. Buffs come with the
// ability code; until then the buff values are neutral.
class cChrAbility {
public:
    // mFlagsA bit: the character does not fade near the camera.
    static constexpr uint32_t FLAG_NO_CAMERA_FADE = 1u << 3;
    // Buff kinds 0-2 are amounts, 3-9 rates; kind 6 is the speed rate, 7 the rate of
    // horizontal moves.
    static constexpr uint32_t kBuffSpeed = 6;
    static constexpr uint32_t kBuffHorizonMoveRate = 7;

    cChrAbility() { clear(); }

    // Amounts add up from 0, rates multiply from 1 over the base and the named contents.
    float getBuffValue(uint32_t kind) const {
        const bool amount = kind <= 2;
        float value = amount ? 0.0f : 1.0f;
        const auto fold = [&](const cChrAbilityContents& contents) {
            for (const auto& [id, v] : contents.mBuffs) {
                if (id == kind) value = amount ? value + v : value * v;
            }
        };
        fold(mBase);
        for (const auto& contents : mNamed) fold(*contents);
        return value;
    }
    void clear() {
        mBase.reset();
        mNamed.clear();
    }
    // mFlagsB bit: no wall check for the character.
    static constexpr uint32_t FLAG_B_NO_WALL = 1u << 16;

    uint32_t getFlagsB() const {
        uint32_t flags = mBase.mFlagsB;
        for (const auto& contents : mNamed) flags |= contents->mFlagsB;
        return flags;
    }
    uint32_t getFlagsA() const {
        uint32_t flags = mBase.mFlagsA;
        for (const auto& contents : mNamed) flags |= contents->mFlagsA;
        return flags;
    }
    // Phase A: the base and then each named contents step; a named one answering false goes.
    void update() {
        const float speed = getBuffValue(kBuffSpeed);
        mBase.update(speed);
        std::erase_if(mNamed, [speed](const auto& contents) { return !contents->update(speed); });
    }
    // Phase B: the contents with a phase-B callable; the base's answer is ignored.
    void updateB() {
        if (mBase.mPhaseBFunc) mBase.mPhaseBFunc(mBase);
        std::erase_if(mNamed, [](const auto& contents) {
            return contents->mPhaseBFunc && !contents->mPhaseBFunc(*contents);
        });
    }

    cChrAbilityContents mBase;
    std::vector<std::unique_ptr<cChrAbilityContents>> mNamed;
};
