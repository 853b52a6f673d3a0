#pragma once
#include <picojson.h>

#include <cstdint>
#include <memory>
#include <string>

class cChrAbilityContents;
class cEvComSensor;
class tCharacter;

// What a sensor does with the characters in its area: one enter call when a character's
// centre comes in (followed by that frame's stay), a stay call every frame it is in, one
// leave call when it goes or the sensor does. The kinds keep no per-character state: what a
// character got lives in an ability container of its own, so characters of one task list may
// call the same data from parallel jobs.
class iEvComSensorData {
public:
    enum KIND : uint8_t {
        KIND_BUFF = 0,
        KIND_WATER_BALL = 1,
        KIND_UZUSHIO = 2,
        KIND_POISON_SMOKE = 3,
        KIND_POISON_MARSH = 4,
        KIND_HOT_WATER = 5,
        KIND_COUNT = 6,
    };
    static constexpr const char* kKindNames[KIND_COUNT] = {"Buff",        "WaterBall",   "Uzushio",
                                                           "PoisonSmoke", "PoisonMarsh", "HotWater"};
    // mFlags bits; only the Buff kind tests them.
    enum FLAG : uint8_t { FLAG_TARGET_PLAYER = 1u << 0, FLAG_TARGET_ENEMY = 1u << 1 };
    static constexpr const char* kFlagNames[2] = {"TargetPlayer", "TargetEnemy"};

    virtual ~iEvComSensorData() = default;
    virtual std::unique_ptr<iEvComSensorData> clone() const = 0;
    virtual uint8_t getKind() const = 0;
    virtual void enter(cEvComSensor& sensor, tCharacter& character) {
        (void)sensor;
        (void)character;
    }
    virtual void stay(cEvComSensor& sensor, tCharacter& character) {
        (void)sensor;
        (void)character;
    }
    virtual void leave(cEvComSensor& sensor, tCharacter& character) {
        (void)sensor;
        (void)character;
    }
    // The members inside the data's object ("Flag" and "Type" last); the caller writes the
    // scope.
    virtual void writeJson(std::string& out, uint8_t indent) const;
    // "Flag" (names, each followed by a comma); a missing one keeps the flags.
    virtual void readJson(const picojson::object& object);

    // A falling character leaving a slowing area keeps falling at the area's rate: when the
    // container holds a SpeedRate buff and the gravity velocity is falling under gravity, the
    // fall speed is scaled by that rate.
    static void applySpeedRateToFall(tCharacter& character, const cChrAbilityContents& contents);
    // The kind of a name, KIND_COUNT for none; a new data of a kind (null outside the table).
    static uint8_t findKind(const std::string& name);
    static std::unique_ptr<iEvComSensorData> create(uint8_t kind);

    uint8_t mFlags = 0;
};

// A buff zone: its own container per sensor (keyed by the event's id), holding the values
// that differ from neutral, for the characters its target flags name.
class cEvComSD_Buff : public iEvComSensorData {
public:
    // The buff ids of the five values, in member order.
    static constexpr uint8_t kBuffIds[5] = {0, 1, 4, 5, 6};
    static constexpr const char* kContentsName = "cEvComSD_Buff";

    cEvComSD_Buff();
    std::unique_ptr<iEvComSensorData> clone() const override {
        return std::make_unique<cEvComSD_Buff>(*this);
    }
    uint8_t getKind() const override { return KIND_BUFF; }
    void enter(cEvComSensor& sensor, tCharacter& character) override;
    void leave(cEvComSensor& sensor, tCharacter& character) override;
    void writeJson(std::string& out, uint8_t indent) const override;
    void readJson(const picojson::object& object) override;

    bool isTarget(const tCharacter& character) const;
    // hashString of the container name plus the event's id (wrapping).
    static uint32_t getContentsKey(const cEvComSensor& sensor);
    // The neutral value of each of the five: 0 for the added kinds, 1 for the rates.
    static float getNeutral(size_t index);

    float mValues[5];
};

// A ball of water: slows everyone but water creatures and a mermaid heroine, splashes on the
// way in and out. All balls share one container, which counts the balls the character is in.
class cEvComSD_WaterBall : public iEvComSensorData {
public:
    static constexpr const char* kContentsName = "WaterBall";
    static constexpr const char* kSplashEffect = "Effect/Common/Stage/Sui/WaterBallSplash.eft";
    static constexpr uint16_t kEnterSound = 529;
    static constexpr uint16_t kLeaveSound = 530;
    static constexpr float kSlowRate = 0.36f;
    // While jumping.
    static constexpr float kJumpSlowRate = 0.72f;
    static constexpr float kPowerUpAttackRate = 1.3f;
    static constexpr float kPowerUpDamageRate = 0.7f;
    // Container word B: jumps again and again while inside.
    static constexpr uint32_t kSwimFlags = 0x100000;

    std::unique_ptr<iEvComSensorData> clone() const override {
        return std::make_unique<cEvComSD_WaterBall>(*this);
    }
    uint8_t getKind() const override { return KIND_WATER_BALL; }
    void enter(cEvComSensor& sensor, tCharacter& character) override;
    void stay(cEvComSensor& sensor, tCharacter& character) override;
    void leave(cEvComSensor& sensor, tCharacter& character) override;

    // The effect turned toward the direction, the sound tied to the point, a splash for the
    // water surfaces and soil around it.
    static void splash(const tCharacter& character, const cEvComSensor& sensor, bool entering);
};

// A whirlpool: halves the sideways speed and pulls down while the character is not jumping.
class cEvComSD_Uzushio : public iEvComSensorData {
public:
    static constexpr const char* kContentsName = "Uzushio";
    static constexpr const char* kEffect = "Effect/Common/Stage/Sui/UzushioDebuff.eft";
    static constexpr float kHorizonMoveRate = 0.5f;
    static constexpr float kPull = 0.4f;

    std::unique_ptr<iEvComSensorData> clone() const override {
        return std::make_unique<cEvComSD_Uzushio>(*this);
    }
    uint8_t getKind() const override { return KIND_UZUSHIO; }
    void enter(cEvComSensor& sensor, tCharacter& character) override;
    void stay(cEvComSensor& sensor, tCharacter& character) override;
    void leave(cEvComSensor& sensor, tCharacter& character) override;
};

// Poison smoke: a drain that grows from nothing to 1/12 of HP max a second over 5 s (20 s
// with full resistance, which also cuts it to nothing).
class cEvComSD_PoisonSmoke : public iEvComSensorData {
public:
    static constexpr const char* kContentsName = "PoisonSmoke";
    static constexpr uint32_t kContentsFlags = 0x41;

    std::unique_ptr<iEvComSensorData> clone() const override {
        return std::make_unique<cEvComSD_PoisonSmoke>(*this);
    }
    uint8_t getKind() const override { return KIND_POISON_SMOKE; }
    void enter(cEvComSensor& sensor, tCharacter& character) override;
    void stay(cEvComSensor& sensor, tCharacter& character) override;
    void leave(cEvComSensor& sensor, tCharacter& character) override;

    // The drain per frame after the container's time, for the character.
    static float computeDrain(const tCharacter& character, float elapsed);
};

// A fixed drain of 1/30 of HP max a second and a slowdown while inside; the marsh and the hot
// water differ in their container and the resistance that lessens them.
class cEvComSD_PoisonMarsh : public iEvComSensorData {
public:
    static constexpr float kSpeedRate = 0.6666f;

    std::unique_ptr<iEvComSensorData> clone() const override {
        return std::make_unique<cEvComSD_PoisonMarsh>(*this);
    }
    uint8_t getKind() const override { return KIND_POISON_MARSH; }
    void enter(cEvComSensor& sensor, tCharacter& character) override;
    void leave(cEvComSensor& sensor, tCharacter& character) override;

    virtual const char* getContentsName() const { return "PoisonMarsh"; }
    virtual const char* getResistCode() const { return "ElementRegist_Poison"; }
    // The drain per frame for the character.
    float computeDrain(const tCharacter& character) const;
};

class cEvComSD_HotWater : public cEvComSD_PoisonMarsh {
public:
    std::unique_ptr<iEvComSensorData> clone() const override {
        return std::make_unique<cEvComSD_HotWater>(*this);
    }
    uint8_t getKind() const override { return KIND_HOT_WATER; }
    const char* getContentsName() const override { return "HotWater"; }
    const char* getResistCode() const override { return "ElementRegist_Fire"; }
};
