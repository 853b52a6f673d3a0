#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/iModelOption.h"

namespace Vx {

// The "Audio" model option: a joint of a model plays a sound, positioned there, with a
// random volume and pitch: once when the option starts, then whenever its elapsed time
// reaches a multiple of the interval drawn at the last play. Playing goes through the static
// play hook that the game's audio front end installs, because the sound is looked up in the
// game's pool by name hash.
class cModelOptionAudio : public iModelOption {
public:
    using PlayHook = std::function<void(cModelOptionAudio& option)>;
    // The members readJson reads.
    static constexpr const char* kJsonKeys[] = {"mPath",        "mPathHash", "mIntervalRange", "mVolume",
                                                "mVolumeCurve", "mPitch",    "mDecay"};

    explicit cModelOptionAudio(iModelOptionOwner* owner = nullptr) : iModelOption(owner) {}
    ~cModelOptionAudio() override;

    uint8_t getType() const override { return TYPE_AUDIO; }
    // A copy for the new owner: enabled, attachment on the new owner's matrix, the option's
    // values, no channels, first play pending.
    iModelOption* clone(iModelOptionOwner* owner) const override;
    bool isActive() const override { return mbEnable != 0 && mPathHash != 0; }
    // Stops the channels it started at once and plays again at the next update.
    void reset() override;
    // Plays at the first active update and at the interval after each play; nothing without
    // the play hook, so the first play stays pending.
    void update(float dt) override;
    void setEnable(uint8_t enable) override;
    // "mIntervalRange" is a list of unsigned numbers: the first is the minimum, the second
    // (or the first when alone) the maximum; a text without numbers leaves both.
    void readJson(const picojson::object& json) override;
    void writeJson(std::string& out, uint8_t depth) const override;

    // Empty until the game's audio front end sets it; without it the option never plays.
    static PlayHook playHook;

    std::string mPath;
    uint32_t mPathHash = 0;  // name hash of the sound's database path; 0: inactive
    uint32_t mIntervalMin = 0;
    uint32_t mIntervalMax = 0;
    float mVolumeMin = 1.0f;
    float mVolumeMax = 1.0f;
    uint8_t mVolumeCurve = 0;
    float mPitchMin = 1.0f;
    float mPitchMax = 1.0f;
    float mDecay = 1000.0f;  // full-volume distance of the emitter
    std::vector<int32_t> mSerials;
    uint8_t mbFirst = 1;
    float mElapsed = 0.0f;
    uint32_t mNextInterval = 0;
};

}  // namespace Vx
