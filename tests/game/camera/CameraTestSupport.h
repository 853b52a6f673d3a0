#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <picojson.h>

#include "camera/tGameCamera.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "character/tPlayer.h"
#include "game/character/BarePlayer.h"
#include "game/stage/StageTestSupport.h"
#include "graphics/sCamera.h"
#include "input/iPadInterface.h"
#include "input/iPadObject.h"
#include "input/sMouseWindows.h"
#include "input/sPad.h"
#include "stage/cBgArea.h"
#include "stage/iBgObject.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/sMain.h"

namespace yoha::test {

// A pad manager without devices; tests add the pads.
class NoDevices : public Vx::iPadInterface {
public:
    void release() override {}
    bool enumerate() override { return true; }
};

class FakePad : public Vx::iPadObject {
public:
    explicit FakePad(uint8_t type) : mType(type) {}
    uint8_t getType() override { return mType; }
    uint8_t mType;
};

// The application object's mouse-view setting.
class MouseViewApp : public Vx::sMain {
public:
    void run() override {}
    bool isMouseView() const override { return mbMouseView; }
    bool mbMouseView = false;
};

// A stage object whose size the scroll limit of its attributes is ranged from.
class LimitObject : public iBgObject {
public:
    Vx::Vec3 getHalfExtents() const override { return mHalf; }
    Vx::Vec3 mHalf;
};

// The player facing along yaw degrees (facing (-sin, 0, -cos)), her world matrix turned to
// match, standing at position.
inline void placeCharacter(tCharacter& character, const Vx::Vec3& position, float yawDeg) {
    const float r = yawDeg * 3.14159265f / 180.0f;
    character.mAngle.y = yawDeg;
    // Rows: x axis, y axis, and the third row pointing away from the facing.
    character.mMatrix.r0 = Vx::Vec4(std::cos(r), 0.0f, -std::sin(r), 0.0f);
    character.mMatrix.r1 = Vx::Vec4(0.0f, 1.0f, 0.0f, 0.0f);
    character.mMatrix.r2 = Vx::Vec4(std::sin(r), 0.0f, std::cos(r), 0.0f);
    character.setPosition(position);
}

inline picojson::object parseObject(const std::string& text) {
    picojson::value value;
    const std::string error = picojson::parse(value, text);
    EXPECT_TRUE(error.empty()) << error;
    return value.get<picojson::object>();
}

// The world a game camera looks at in tests: a 1280 x 720 camera registry, the character
// manager with a player in team 0, and optionally a current stage with one object. The
// camera's delta is 1 and it is stepped by hand.
class CameraWorld : public ::testing::Test {
protected:
    CameraWorld() {
        auto player = std::make_unique<BarePlayer<tPlayer>>();
        mpPlayer = player.get();
        mpPlayer->mId = 1;
        mCharacters.push_back(std::move(player));
        mCharacterManager.getTeam(0).add(mpPlayer);
    }
    ~CameraWorld() override {
        mpCamera.reset();
        mpStages.reset();
        mpStage.reset();
        for (size_t team = 0; team < sCharacter::kTeamCount; ++team) mCharacterManager.getTeam(team).clear();
    }

    // A current stage with the selector number, "CameraData" blocks and near/far, holding
    // one stage object unless told otherwise. Area limits are added by the tests.
    tBg& makeStage(uint8_t selector = 1, bool withObject = true) {
        mpStages.reset();
        mpStage.reset();
        mpDatabase = makeStageDatabase("CameraStage");
        mpDatabase->mCameraSelector = selector;
        mpStage = std::make_unique<tBg>(*mpDatabase);
        if (withObject) mpStage->addObject(std::make_unique<iBgObject>("Ground"));
        mpStages = std::make_unique<sBg>();
        mpStages->addTask(mpStage.get());
        return *mpStage;
    }
    void addCameraData(const std::string& json) {
        mpDatabase->mCameraData.push_back(iCameraComponentData::create(parseObject(json)));
    }
    // The area's first limit from "ScrollLimitX"/"ScrollLimitY" texts.
    void setFirstLimit(const std::string& areaJson) {
        mpStage->getArea()->readJson(parseObject(R"({"Area": [)" + areaJson + "]}"), "BgObject.json");
    }
    // A later limit: a stage object with the attribute bits, at p with half extents h.
    LimitObject& addLimitObject(uint32_t attributes, const Vx::Vec3& p, const Vx::Vec3& h) {
        auto object = std::make_unique<LimitObject>();
        object->mAttribute = attributes;
        object->mMatrix.r3 = Vx::Vec4(p.x, p.y, p.z, 1.0f);
        object->mHalf = h;
        auto* raw = static_cast<LimitObject*>(mpStage->addObject(std::move(object)));
        mpStage->getArea()->onObjectActiveChanged(*raw, true);
        return *raw;
    }

    tGameCamera& makeCamera() {
        mpCamera = std::make_unique<tGameCamera>();
        mpCamera->setFrameDelta(1.0f);
        return *mpCamera;
    }
    // One frame as the scheduler runs it: the delta, then the phases.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            mpCamera->setFrameDelta(mpCamera->getDeltaTime());
            mpCamera->updateA();
            mpCamera->updateC();
        }
    }

    tCharacter* addCharacter(size_t team, uint32_t id) {
        mCharacters.push_back(std::make_unique<tCharacter>());
        tCharacter* character = mCharacters.back().get();
        character->mId = id;
        mCharacterManager.getTeam(team).add(character);
        return character;
    }

    // Declared first: the teams go before the characters they list.
    std::vector<std::unique_ptr<tCharacter>> mCharacters;
    sCharacter mCharacterManager;
    Vx::sCamera mCameras{1280, 720};
    std::unique_ptr<cBgDatabase> mpDatabase;
    std::unique_ptr<tBg> mpStage;
    std::unique_ptr<sBg> mpStages;
    std::unique_ptr<tGameCamera> mpCamera;
    tPlayer* mpPlayer = nullptr;
};

}  // namespace yoha::test
