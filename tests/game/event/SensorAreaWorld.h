#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/cAudioChannel.h"
#include "character/CharacterFileWriter.h"
#include "character/cChrAbility.h"
#include "character/cChrDatabase.h"
#include "character/cChrTeam.h"
#include "character/tPlayer.h"
#include "effect/sEffect.h"
#include "event/cEvComSensor.h"
#include "event/cEventObject.h"
#include "event/sEvent.h"
#include "framework/audio/AudioTestSupport.h"
#include "framework/effect/EffectTestSupport.h"
#include "game/character/BarePlayer.h"
#include "game/character/PlayerWorld.h"
#include "items/cEnchantDatabase.h"
#include "particle/iEffectReceiver.h"
#include "particle/sEffect.h"
#include "sound/sAudio.h"
#include "state/cSpecPlayData.h"
#include "system/Hash.h"

namespace yoha::test {

// A water surface over the whole x-z plane at height 0 that keeps the hits offered to it.
class SensorSplashReceiver : public iEffectReceiver {
public:
    uint32_t getTypeId() const override { return 1; }
    Vx::Vec2 getSize() const override { return {100000.0f, 100000.0f}; }
};

// A character made without the manager, listed in a team so that a sensor going away finds
// it.
struct SensorMob : tCharacter {
    explicit SensorMob(const cChrDatabase* database) : tCharacter(database) {}
};

// What the sensors reach: the event registry, the game's effect list holding the splash and
// whirlpool effects with a water surface, and the game's sound front end with pool 0 up to
// sound 530 (the two splash sounds a second long). The game's effect list outlives the
// world's tear-down: reset mGameEffect after it.
struct SensorServices {
    void startSensorServices(Vx::sEffect& effects) {
        mEvents = std::make_unique<sEvent>();
        effects.setSettings(1035, 0x10400000);
        mGameEffect = std::make_unique<::sEffect>();
        for (const char* path : {cEvComSD_WaterBall::kSplashEffect, cEvComSD_Uzushio::kEffect})
            mGameEffect->addResource(Vx::hashString(path), makeEffect({{Vx::EFT_KIND_RING, 0, 2, 20, 2}}));
        mReceiver = std::make_unique<SensorSplashReceiver>();
        mGameEffect->addReceiver(mReceiver.get());
        mFront = std::make_unique<::sAudio>();
        for (uint16_t id = 0; id <= cEvComSD_WaterBall::kLeaveSound; ++id) {
            auto entry = std::make_unique<Vx::cAudioDatabase>();
            entry->mNameHash = 1000u + id;
            mFront->getPool(0).addEntry(std::move(entry));
        }
        for (uint16_t id : {cEvComSD_WaterBall::kEnterSound, cEvComSD_WaterBall::kLeaveSound})
            mFront->getPool(0).setDecoder(id, std::make_unique<PcmDecoder>(1, 48000));
    }
    void stopSensorServices() {
        mGameEffect->removeReceiver(mReceiver.get());
        mFront.reset();
        mEvents.reset();
    }

    std::unique_ptr<sEvent> mEvents;
    std::unique_ptr<::sEffect> mGameEffect;
    std::unique_ptr<SensorSplashReceiver> mReceiver;
    std::unique_ptr<::sAudio> mFront;
};

// The player world with the sensor services and records for bare characters: "Kappa"
// (WaterPowerUp), "Golem" (body 0 immune to poison, body 1 not) and "Boar" (no flags, no
// bodies). Characters get HP max 7200 and a delta of 1.
class SensorAreaWorld : public PlayerWorld, protected SensorServices {
protected:
    static constexpr float kHpMax = 7200.0f;

    void SetUp() override {
        PlayerWorld::SetUp();
        startSensorServices(*mEffects);
        addRecord("Kappa", {{"Flag", "WaterPowerUp"}}, {});
        addRecord("Golem", {}, {{{"mName", "Stone"}, {"mPoisonDamage", "0"}}, {{"mName", "Flesh"}}});
        addRecord("Boar", {}, {});
    }
    void TearDown() override {
        mSensors.clear();
        for (auto& [team, mob] : mMobs) mCharacters->getTeam(team).erase(mob.get());
        mMobs.clear();
        stopSensorServices();
        PlayerWorld::TearDown();
        mGameEffect.reset();
        mRecords.clear();
        mEnchants.clear();
    }

    void addRecord(const std::string& name, const yoha::tools::CharacterKeys& main,
                   const std::vector<yoha::tools::CharacterKeys>& bodies) {
        yoha::tools::CharacterFileDesc desc;
        desc.mMain = main;
        desc.mBodies = bodies;
        const std::string path = "Character/Enemy/" + name + ".json";
        writeData(path, yoha::tools::writeCharacterFile(desc));
        mRecords.push_back(std::make_unique<cChrDatabase>(name, Vx::cPath(path)));
    }
    const cChrDatabase* findRecord(const std::string& name) const {
        for (const auto& record : mRecords)
            if (record->mName == name) return record.get();
        return nullptr;
    }
    static void prepare(tCharacter& character, const Vx::Vec3& at) {
        character.setPosition(at);
        character.mCenter = at;
        character.setFrameDelta(1.0f);
        character.getMainLife()->mHpMax = static_cast<uint32_t>(kHpMax);
    }
    // A bare enemy of the record (null: none) in team 1.
    tCharacter& enemy(const char* record = nullptr, const Vx::Vec3& at = Vx::Vec3(1000, 0, 0)) {
        auto mob = std::make_unique<SensorMob>(record ? findRecord(record) : nullptr);
        prepare(*mob, at);
        tCharacter& made = *mob;
        mCharacters->getTeam(1).add(mob.get());
        mMobs.emplace_back(1, std::move(mob));
        return made;
    }
    // The bare heroine in team 0, her enchantments those of the game state.
    tPlayer& heroine(const Vx::Vec3& at = Vx::Vec3(1000, 0, 0)) {
        auto mob = std::make_unique<BarePlayer<tPlayer>>();
        mob->mSpec = &spec();
        prepare(*mob, at);
        tPlayer& made = *mob;
        mCharacters->getTeam(0).add(mob.get());
        mMobs.emplace_back(0, std::move(mob));
        return made;
    }
    void enchant(const char* code, int32_t level) {
        mEnchants.push_back(std::make_unique<cEnchantDatabase>(code, 0));
        spec().mActiveEnchants.push_back({mEnchants.back().get(), level, 0, 0});
    }
    void setEasy(bool easy) { mSpec->getPlayData()->mBattleDiffic = easy ? 0 : 1; }

    // A sphere event with a sensor made by the component factory (so listed with the
    // registry), carrying the data.
    cEvComSensor& sphereSensor(const Vx::Vec3& at, float radius, std::unique_ptr<iEvComSensorData> data) {
        auto object = std::make_unique<cEventSphere>(nullptr, cEventObject::OWNER_NONE, radius);
        object->mPosition = at;
        return addSensor(std::move(object), std::move(data));
    }
    cEvComSensor& addSensor(std::unique_ptr<cEventObject> object, std::unique_ptr<iEvComSensorData> data) {
        std::unique_ptr<iEventComponent> component =
            iEventComponent::createComponent(object.get(), iEventComponent::TYPE_SENSOR);
        auto* sensor = dynamic_cast<cEvComSensor*>(component.get());
        EXPECT_NE(sensor, nullptr);
        sensor->mData = std::move(data);
        object->addComponent(std::move(component));
        mSensors.push_back(std::move(object));
        return *sensor;
    }

    // The live channels of pool 0 playing the sound.
    size_t soundCount(uint16_t id) const {
        size_t count = 0;
        for (Vx::cAudioChannel* channel : mAudio->getChannels()) {
            if (channel->isLiveChannel() && channel->getSoundId() == id) ++count;
        }
        return count;
    }
    // The named container of the key, without making one.
    static cChrAbilityContents* findNamed(tCharacter& c, uint32_t key) {
        for (const auto& contents : c.mAbility->mNamed)
            if (contents->mKey == key) return contents.get();
        return nullptr;
    }
    static float speedRate(const tCharacter& c) { return c.mAbility->getBuffValue(cChrAbility::kBuffSpeed); }

    std::vector<std::unique_ptr<cChrDatabase>> mRecords;
    std::vector<std::unique_ptr<cEnchantDatabase>> mEnchants;
    std::vector<std::pair<size_t, std::unique_ptr<tCharacter>>> mMobs;
    std::vector<std::unique_ptr<cEventObject>> mSensors;
};

}  // namespace yoha::test
