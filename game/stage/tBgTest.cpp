#include "stage/tBgTest.h"

#include "graphics/sRenderer.h"

void tBgTest::start() {
    tBgDungeon::start();
    if (Vx::sRenderer* renderer = Vx::sRenderer::get()) renderer->mClearColor = kClearColor;
}
