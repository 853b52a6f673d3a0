#include "stage/cBgScene.h"

void cBgScene::update() {
    ++mUpdateCount;
    for (const std::unique_ptr<iBgWeather>& weather : mWeathers) weather->update();
}
