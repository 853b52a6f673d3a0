#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "math/Vector.h"
#include "model/iModelOption.h"

namespace Vx {

// The "Effect" model option: an effect spawned where the option is attached, scaled, tinted
// and hue-shifted by the option, on the option's first active update and then each time its
// whole-frame count reaches a multiple of the interval (interval 0: once). Spawning goes
// through ModelOptionEffectCallback, which the game's effect manager installs, because the
// effect is found in the game's effect list.
class cModelOptionEffect : public iModelOption {
public:
    // The members readJson reads.
    static constexpr const char* kJsonKeys[] = {"mPath", "mInterval", "mScale", "mIntensity", "mHueOffset"};

    explicit cModelOptionEffect(iModelOptionOwner* owner = nullptr) : iModelOption(owner) {}

    uint8_t getType() const override { return TYPE_EFFECT; }
    // A copy for the new owner: enabled, attachment on the new owner's matrix, the option's
    // values, no spawned groups, first spawn pending.
    iModelOption* clone(iModelOptionOwner* owner) const override;
    bool isActive() const override { return mbEnable != 0 && mPathHash != 0; }
    // Kills the groups it spawned that still exist and spawns again at the next update.
    void reset() override;
    void update(float dt) override;
    void setEnable(uint8_t enable) override;
    void readJson(const picojson::object& json) override;
    void writeJson(std::string& out, uint8_t depth) const override;

    std::string mPath;
    uint32_t mPathHash = 0;  // hash of the effect file's path; 0: no effect
    uint16_t mInterval = 0;
    float mScale = 1.0f;
    Vec3 mIntensity{1.0f, 1.0f, 1.0f};
    int8_t mHueOffset = 0;
    // Ids of the groups the callback spawned for this option.
    std::vector<int32_t> mSpawnedIds;
    uint8_t mbFirst = 1;
    float mTime = 0.0f;
};

// Spawns an option's effect and records the new group ids in it; empty until the game's effect
// manager installs it, and then nothing spawns.
extern std::function<void(cModelOptionEffect& option)> ModelOptionEffectCallback;

}  // namespace Vx
