#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <picojson.h>

#include "math/Vector.h"
#include "system/Object.h"

class cBoHook;
class tCharacter;

// What holding a stage hook does while the cloth holds on: an effect and a sound run from
// begin to stop, and the kind's own behaviour runs at the start and every frame.
//
// The cloth's hold drives it through start (the first frame), step (every frame), release
// and reset; start, step and release run begin, onHold and stop.
class iBoHookHold : public Vx::Object {
public:
    enum KIND : uint8_t { KIND_RECOVER = 0, KIND_DAY_ILLUMINATE = 1, KIND_COUNT = 2, KIND_NONE = 255 };
    static const char* const kKindNames[KIND_COUNT];
    static constexpr const char* kEffectPath = "Effect/Common/Stage/HimorogiActive.eft";
    static constexpr int32_t kSoundNumber = 908;
    static constexpr float kSoundDistance = 800.0f;
    static constexpr int32_t kSoundFadeFrames = 15;

    iBoHookHold() = default;
    explicit iBoHookHold(cBoHook* hook) : mpHook(hook) {}
    // Stops the effect and the sound first.
    ~iBoHookHold() override;

    // A new hold of the kind with its defaults; null for any other kind.
    static std::unique_ptr<iBoHookHold> create(uint8_t kind, cBoHook* hook);
    static uint8_t kindFromName(const std::string& name);

    // The other hold's own settings (a hold of the same kind).
    virtual void copyFrom(const iBoHookHold& other) { (void)other; }
    // KIND_NONE for a hold of no stored kind.
    virtual uint8_t getKind() const { return KIND_NONE; }
    // The kind's keys at depth (both always).
    virtual void writeJson(std::string& out, uint8_t depth) const {
        (void)out;
        (void)depth;
    }
    virtual void readJson(const picojson::object& object) { (void)object; }
    virtual uint32_t getEffectHash() const;
    virtual int32_t getSoundNumber() const { return kSoundNumber; }
    virtual void onStart(tCharacter& character) { (void)character; }
    virtual void onHold(tCharacter& character) { (void)character; }

    // The effect spawned and the sound played at the hook's object, then onStart.
    void begin(tCharacter& character);
    // The effect detached and faded, the sound detached and faded; both ids cleared.
    void stop();

    // What the cloth's hold calls.
    virtual void start(tCharacter& character) { begin(character); }
    virtual void step(tCharacter& character) { onHold(character); }
    virtual void release(tCharacter& character) {
        (void)character;
        stop();
    }
    virtual void reset() {}

    cBoHook* mpHook = nullptr;
    uint32_t mEffectId = 0;
    // The playing channel's serial (0 none).
    int32_t mSoundKey = 0;
    // Advanced by the cloth's hold by its own frame time.
    float mHeldTime = 0.0f;
};

// Holding restores the heroine's life: the whole of it in 8, 5 or 2 seconds by level.
class cBoHookHoldRecover : public iBoHookHold {
public:
    static constexpr const char* kAbilityName = "HoldRecover";
    static constexpr float kLifetime = 2.0f;
    static constexpr float kSeconds[3] = {8.0f, 5.0f, 2.0f};

    using iBoHookHold::iBoHookHold;
    void copyFrom(const iBoHookHold& other) override;
    uint8_t getKind() const override { return KIND_RECOVER; }
    void writeJson(std::string& out, uint8_t depth) const override;
    void readJson(const picojson::object& object) override;
    void onHold(tCharacter& character) override;
    // The life restored per frame for a maximum life and frame rate; a level above 2 takes
    // level 2's time.
    static float recoverPerFrame(uint8_t level, float maxLife, float frameRate);

    uint8_t mLevel = 0;
    // Stored with the block; nothing else reads it.
    bool mbHungry = false;
};

// Holding charges the stage's day-illuminate lamp to full in "charge time" frames.
class cBoHookHoldDayIlluminate : public iBoHookHold {
public:
    using iBoHookHold::iBoHookHold;
    void copyFrom(const iBoHookHold& other) override;
    uint8_t getKind() const override { return KIND_DAY_ILLUMINATE; }
    void writeJson(std::string& out, uint8_t depth) const override;
    void readJson(const picojson::object& object) override;
    void onStart(tCharacter& character) override;
    void onHold(tCharacter& character) override;
    // The lamp's next value from the current one after delta frames; a charge time of 0
    // charges to full at once.
    float charge(float current, float delta) const;

    uint16_t mLife = 600;
    uint16_t mChargeTime = 120;
};

// A stage object's hook point: which cloth action holding it starts, where a swing turns and
// the hold behaviour, when the object has one.
class cBoHook : public Vx::Object {
public:
    enum : uint8_t { ACTION_LERP = 0, ACTION_HOLD = 1, ACTION_SWING = 2, ACTION_OTHER = 255 };
    static const char* const kActionNames[3];

    cBoHook();
    // Action and turn position; a new hold of the source's kind with the source hold's
    // settings (no running effect or sound).
    cBoHook(const cBoHook& other);
    cBoHook& operator=(const cBoHook&) = delete;
    ~cBoHook() override;

    // The action kind of an "Action" name: "Lerp", "Hold", "Swing", anything else ACTION_OTHER.
    static uint8_t actionKindFromName(std::string_view name);
    void setAction(std::string_view name) { mAction = actionKindFromName(name); }

    // The "Hook" element: "Action" (none when absent or unknown), "mTurnPosition", "Hold".
    void readJson(const picojson::object& object);
    // The whole "Hook" block at depth.
    void writeJson(std::string& out, uint8_t depth) const;
    bool hasTurnPosition() const;

    // The object that carries the hook, not owned.
    class iBgObject* mpOwner = nullptr;
    uint8_t mAction = ACTION_LERP;
    // NaN in every component while unset.
    Vx::Vec3 mTurnPosition;
    std::unique_ptr<iBoHookHold> mpHold;
};
