#include "hud/sHud.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "file/GameReadCallbacks.h"
#include "game/file/GameTableSupport.h"
#include "game/state/SpecTestSupport.h"
#include "sConfig.h"

namespace yoha::test {
namespace {

class HudValueTextTest : public SpecFixture {
protected:
    void SetUp() override {
        SpecFixture::SetUp();
        mFile->addReadCallback(new cFileReadCbCsvTextEx());
        resident("Text/Game.csvtxt",
                 csvTable({"Key", "Japanese", "English"},
                          {{"TemperatureFormat_C", "~Value~ C ~Value~", "~Value~ C ~Value~"},
                           {"TemperatureFormat_F", "F:~Value~", "F:~Value~"}}));
        mConfig = std::make_unique<sConfig>();
    }
    void TearDown() override {
        mConfig.reset();
        SpecFixture::TearDown();
    }
    std::unique_ptr<sConfig> mConfig;
};

// Celsius or Fahrenheit by the configuration, rounded half up to a whole number (cut towards
// zero after adding a half) or written to one decimal; only the first "~Value~" is replaced.
TEST_F(HudValueTextTest, TemperatureInThePlayersUnit) {
    struct CASE_T {
        bool mbFahrenheit;
        float mCelsius;
        int32_t mInteger;
        const char* mExpected;
    };
    const CASE_T cases[] = {
        {true, 20.0f, 1, "F:68"},
        {true, 21.3f, 0, "F:70.3"},
        {false, 21.34f, 0, "21.3 C ~Value~"},
        {false, 21.5f, 1, "22 C ~Value~"},
        {false, -0.7f, 1, "0 C ~Value~"},
        {false, -2.6f, 1, "-2 C ~Value~"},
        {false, 0.0f, 0, "0.0 C ~Value~"},
        {true, -40.0f, 5, "F:-39"},
        {false, 1e30f, 1, "9223372036854775807 C ~Value~"},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mExpected);
        mConfig->mFlags = c.mbFahrenheit ? sConfig::FLAG_TEMPERATURE_F : 0;
        EXPECT_EQ(sHud::makeValueText(c.mCelsius, c.mInteger), c.mExpected);
    }
    // Without a configuration the value is in Celsius.
    mConfig.reset();
    EXPECT_EQ(sHud::makeValueText(20.0f, 1), "20 C ~Value~");
}

}  // namespace
}  // namespace yoha::test
