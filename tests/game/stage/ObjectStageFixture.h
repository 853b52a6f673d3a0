#pragma once
#include <memory>
#include <string>

#include "event/sEvent.h"
#include "game/stage/StageLoadFixture.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "stage/iBgObject.h"
#include "system/JsonGetters.h"
#include "system/sTimer.h"

namespace yoha::test {

// A loaded stage with an event registry and a clock, whose objects tests make from their JSON
// members; the whole range is ±2000 unless a test writes its own objects first.
class ObjectStageFixture : public StageLoadFixture {
protected:
    void SetUp() override {
        StageLoadFixture::SetUp();
        mEvents = std::make_unique<sEvent>();
        mTimer = std::make_unique<Vx::sTimer>();
        writeBgObjects(
            tools::StageJson::object(
                {{"Area", tools::StageJson::list({tools::toObject({{"WholeRangeMin", "-2000,-2000,-2000"},
                                                                   {"WholeRangeMax", "2000,2000,2000"}})})}}),
            {});
        mStage = loaded(makeStage());
    }
    void TearDown() override {
        mStage.reset();
        mCamera.reset();
        mCameras.reset();
        mTimer.reset();
        mEvents.reset();
        StageLoadFixture::TearDown();
    }
    // A camera at z = -500 looking along +z.
    void addCamera() {
        mCameras = std::make_unique<Vx::sCamera>(1280, 720);
        mCamera = std::make_unique<Vx::tCamera>(0);
        mCamera->mPosition = Vx::Vec3(0, 0, -500);
        mCamera->mTarget = Vx::Vec3(0, 0, 0);
        mCamera->updateMatrices();
    }
    // An object of the kind read from "{members}" as if from the file, added to the stage.
    template <class T = iBgObject>
    T& object(uint8_t kind, const std::string& members, const char* file = "test") {
        auto made = iBgObject::create(*mStage, kind);
        picojson::value value;
        const std::string text = "{" + members + "}";
        std::string error;
        Vx::jsonParse(value, text.data(), text.data() + text.size(), &error);
        EXPECT_TRUE(error.empty()) << error;
        made->readJson(value.get<picojson::object>(), {}, file);
        made->updateTransform();
        return static_cast<T&>(*mStage->addObject(std::move(made)));
    }

    std::unique_ptr<sEvent> mEvents;
    std::unique_ptr<Vx::sTimer> mTimer;
    std::unique_ptr<Vx::sCamera> mCameras;
    std::unique_ptr<Vx::tCamera> mCamera;
    std::unique_ptr<tBg> mStage;
};

}  // namespace yoha::test
