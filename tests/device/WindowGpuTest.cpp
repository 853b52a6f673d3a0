/*
 * Drives the window and frame loop with synthetic SDL events, signals and direct window messages,
 * then checks the quit flag, the hooks, the sizes and the start and stop of the device. Pushed
 * events only wait in SDL's queue until frameEnd pumps them, so the tests push first, call
 * frameEnd and then look. A call to wndProc takes effect at once. The WindowGpu tests work on a
 * running device, while the StartGpu tests call initialize themselves and shut down in TearDown.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <stdexcept>
#include <string>

#include "GpuFixture.h"
#include "device/CGraphicsException.h"
#include "device/FrameStatistics.h"
#include "device/Window.h"
#include "support/ScopedEnv.h"

namespace {

// Queues the event without handling it. The window ID has to name the device's own window, so this
// needs an initialized device.
void pushWindowEvent(uint8_t windowEvent) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = windowEvent;
    event.window.windowID = SDL_GetWindowID(Zarnik::getWindowHandle());
    SDL_PushEvent(&event);
}

class WindowGpu : public yoha::test::GpuFixture {};

TEST_F(WindowGpu, QuitEventSetsTheQuitFlag) {
    EXPECT_FALSE(Zarnik::getQuitFlag());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // The flag changes here, when the queue is pumped, and not at the push.
    Zarnik::frameEnd(0);
    EXPECT_TRUE(Zarnik::getQuitFlag());
    Zarnik::frameBegin();
    Zarnik::frameEnd(0);
    EXPECT_TRUE(Zarnik::getQuitFlag());  // never cleared
}

TEST_F(WindowGpu, TerminateSignalOnlySetsTheQuitFlag) {
    // raise returns only after the handler has run on this thread, so the flag can be read without
    // a frame in between.
    ASSERT_EQ(raise(SIGTERM), 0);
    EXPECT_TRUE(Zarnik::getQuitFlag());
    // The flag is set already; what this adds is that SIGINT does not end the process either.
    ASSERT_EQ(raise(SIGINT), 0);
    EXPECT_TRUE(Zarnik::getQuitFlag());
}

TEST_F(WindowGpu, ClosingTheWindowQuitsUnlessAHookKeepsItOpen) {
    int closes = 0;
    // A hook that returns true has dealt with the message, and the default handling, which would
    // set the quit flag, is skipped. The hook holds closes by reference, so it must not be called
    // after the test body has returned.
    Zarnik::windowMessageHooks.push_back([&](SDL_Window*, uint32_t message, uint64_t, int64_t) {
        if (message != Zarnik::WINDOW_MESSAGE_CLOSE) return false;
        ++closes;
        // The first close gives 1 == 1 and is swallowed; the second gives 2 == 1, which is false,
        // and goes on to quit.
        return closes == 1;  // keeps the window open once
    });
    pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    Zarnik::frameEnd(0);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(Zarnik::getQuitFlag());
    Zarnik::frameBegin();
    pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    Zarnik::frameEnd(0);
    EXPECT_EQ(closes, 2);
    EXPECT_TRUE(Zarnik::getQuitFlag());
}

TEST_F(WindowGpu, HooksSeeTranslatedMessagesInOrderAndTheFirstTrueEndsTheOffering) {
    std::vector<std::string> seen;
    // The key arrives as its upper-case code: SDLK_a becomes 65 and SDLK_b becomes 66. Only key
    // messages are recorded, since the pump may offer others to the hooks as well.
    Zarnik::windowMessageHooks.push_back([&](SDL_Window* window, uint32_t message, uint64_t wParam, int64_t) {
        EXPECT_EQ(window, Zarnik::getWindowHandle());
        if (message == Zarnik::WINDOW_MESSAGE_KEYDOWN) seen.push_back("first " + std::to_string(wParam));
        return wParam == 'B';
    });
    Zarnik::windowMessageHooks.push_back([&](SDL_Window*, uint32_t message, uint64_t wParam, int64_t) {
        if (message == Zarnik::WINDOW_MESSAGE_KEYDOWN) seen.push_back("second " + std::to_string(wParam));
        return false;
    });
    for (SDL_Keycode key : {SDLK_a, SDLK_b}) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
    }
    Zarnik::frameEnd(0);
    // For A the first hook returns false, so the second sees it too. For B the first returns true,
    // and the second is not asked.
    EXPECT_EQ(seen, (std::vector<std::string>{"first 65", "second 65", "first 66"}));
}

TEST_F(WindowGpu, HookExceptionIsRethrownByTheFramePumpOnce) {
    // The exception leaves the hook inside message handling and comes out of frameEnd on the
    // caller's side.
    Zarnik::windowMessageHooks.push_back([](SDL_Window*, uint32_t message, uint64_t, int64_t) -> bool {
        if (message == Zarnik::WINDOW_MESSAGE_KEYDOWN) throw std::runtime_error("from a hook");
        return false;
    });
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_x;
    SDL_PushEvent(&event);
    EXPECT_THROW(Zarnik::frameEnd(0), std::runtime_error);
    Zarnik::frameBegin();
    // The exception must be forgotten once it has been rethrown, or this pump would throw it again
    // with no key waiting.
    EXPECT_NO_THROW(Zarnik::frameEnd(0));
}

TEST_F(WindowGpu, SizeMessagesResizeTheBackBufferOnlyWhenTheyChangeIt) {
    SDL_Window* window = Zarnik::getWindowHandle();
    // The last argument packs the width into the low 16 bits and the height into the next 16: 100
    // | (80 << 16) is 5242980.
    Zarnik::wndProc(window, Zarnik::WINDOW_MESSAGE_SIZE, 0, 100 | (80 << 16));
    EXPECT_EQ(Zarnik::getBackBufferWidth(), 100u);
    EXPECT_EQ(Zarnik::getBackBufferHeight(), 80u);
    EXPECT_EQ(Zarnik::getClientWidth(), 100);
    EXPECT_EQ(Zarnik::getBackBuffer()->getData()->getWidth(), 100);
    EXPECT_EQ(Zarnik::getBackBuffer()->getDepthTarget()->getData()->getHeight(), 80);
    // The texture name is kept to show that a repeated message of the same size does not remake
    // the storage.
    const uint32_t texture = Zarnik::getBackBuffer()->getData()->getTexture();
    Zarnik::wndProc(window, Zarnik::WINDOW_MESSAGE_SIZE, 0, 100 | (80 << 16));
    EXPECT_EQ(Zarnik::getBackBuffer()->getData()->getTexture(), texture);
    // A width of 0 is ignored, as a back buffer without area could not be made; the last real size
    // stays in use.
    Zarnik::wndProc(window, Zarnik::WINDOW_MESSAGE_SIZE, 0, 0 | (80 << 16));  // minimised
    EXPECT_EQ(Zarnik::getBackBufferWidth(), 100u);
    // The bound back buffer follows: the viewport is the new size.
    int viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 100);
    EXPECT_EQ(viewport[3], 80);
    Zarnik::frameEnd(0);
    Zarnik::frameBegin();
}

TEST_F(WindowGpu, BorderlessModeKeepsItsBackBufferSizeAndWindowedRemembersItsSize) {
    // Mode 1 is borderless. The back buffer takes the 96 by 54 asked for, whatever size the window
    // itself gets.
    ASSERT_TRUE(Zarnik::setFullscreenState(1, 96, 54));
    EXPECT_EQ(Zarnik::getWindowMode(), 1);
    EXPECT_EQ(Zarnik::getBackBufferWidth(), 96u);
    EXPECT_EQ(Zarnik::getBackBufferHeight(), 54u);
    EXPECT_EQ(Zarnik::getClientWidth(), 96);
    // A size message in borderless mode leaves the back buffer alone.
    Zarnik::wndProc(Zarnik::getWindowHandle(), Zarnik::WINDOW_MESSAGE_SIZE, 0, 300 | (200 << 16));
    EXPECT_EQ(Zarnik::getBackBufferWidth(), 96u);

    // Left, top, right and bottom: 90 - 10 = 80 and 80 - 20 = 60, which agrees with the size
    // passed beside it.
    const int32_t rect[4] = {10, 20, 90, 80};
    ASSERT_TRUE(Zarnik::setFullscreenState(0, 80, 60, rect));
    EXPECT_EQ(Zarnik::getWindowMode(), 0);
    int width = 0, height = 0;
    SDL_GetWindowSize(Zarnik::getWindowHandle(), &width, &height);
    EXPECT_EQ(width, 80);
    EXPECT_EQ(height, 60);
    Zarnik::frameEnd(0);
    Zarnik::frameBegin();
}

TEST_F(WindowGpu, FrameLoopMeasuresAfterSixtyPresents) {
    for (int i = 0; i < 60; ++i) {
        Zarnik::frameEnd(0);
        EXPECT_GE(Zarnik::frameBegin(), 0.0);
    }
    // Sixty calls of frameEnd have not produced a figure yet; the next one does.
    EXPECT_EQ(Zarnik::getFramesPerSecond(), 0.0f);
    Zarnik::frameEnd(0);
    EXPECT_GT(Zarnik::getFramesPerSecond(), 0.0f);
    EXPECT_GE(Zarnik::getFrameTime(), 0.0f);
    // Times depend on the machine, so the checks only ask for sane values and not for particular
    // ones.
    EXPECT_TRUE(std::isfinite(Zarnik::getFrameLoad()));
    Zarnik::frameBegin();
}

TEST_F(WindowGpu, ShutdownEmptiesTheHookListAndForgetsTheWindow) {
    Zarnik::windowMessageHooks.push_back([](SDL_Window*, uint32_t, uint64_t, int64_t) { return false; });
    Zarnik::shutdown();
    EXPECT_TRUE(Zarnik::windowMessageHooks.empty());
    EXPECT_EQ(Zarnik::getWindowHandle(), nullptr);
    EXPECT_FALSE(Zarnik::isInitialized());
    Zarnik::shutdown();  // twice is harmless
}

// Starts without the fixture: the driver is part of what is tested.
class StartGpu : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a half-finished start does not leak into the next
    // test. Calling it when nothing is initialized does no harm.
    void TearDown() override { Zarnik::shutdown(); }
};

TEST_F(StartGpu, WithoutADisplayStartFailsCleanlyAndCanBeRetried) {
    Zarnik::INITIALIZE_PARAM_T param;
    param.width = 32;
    param.height = 32;
    // No driver named and no display to talk to: SDL would fall back to its offscreen
    // driver by itself, and a window nobody can see must be asked for.
    yoha::test::ScopedEnv noX11("DISPLAY", nullptr);
    yoha::test::ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
    // Three ways to have no usable window: a driver that cannot give a GL context, a name SDL does
    // not know, and no name at all.
    for (const char* driver : {"dummy", "no-such-driver", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(driver ? driver : "(none)");
        yoha::test::ScopedEnv env("SDL_VIDEODRIVER", driver);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(Zarnik::initialize(param));
        const std::string line = testing::internal::GetCapturedStdout();
        EXPECT_NE(line.find("set SDL_VIDEODRIVER=offscreen to run headless"), std::string::npos) << line;
        // Exactly one newline means that the failure is reported in one line, without a second
        // message from another layer.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
        EXPECT_FALSE(Zarnik::isInitialized());
        EXPECT_EQ(Zarnik::getWindowHandle(), nullptr);
        // The video subsystem has to be down again, or the next attempt would keep the driver
        // chosen by this one.
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    }
    // The same process and the same parameters now succeed, which shows that the failed starts
    // left nothing behind.
    yoha::test::ScopedEnv env("SDL_VIDEODRIVER", "offscreen");
    ASSERT_TRUE(Zarnik::initialize(param)) << "no OpenGL 4.5 core context with SDL_VIDEODRIVER=offscreen";
    EXPECT_NE(Zarnik::getBackBuffer(), nullptr);
}

TEST_F(StartGpu, DeviceOnlyMakesAContextAndNothingElse) {
    Zarnik::INITIALIZE_PARAM_T param;
    // With this set the start stops after the context, so the back buffer, built-in shaders and
    // transient rings stay null.
    param.deviceOnly = true;
    ASSERT_TRUE(Zarnik::initialize(param)) << "no OpenGL 4.5 core context with SDL_VIDEODRIVER=offscreen";
    EXPECT_NE(Zarnik::getContext(), nullptr);
    EXPECT_EQ(Zarnik::getBackBuffer(), nullptr);
    EXPECT_EQ(Zarnik::getBuiltinShader(0), nullptr);
    EXPECT_EQ(Zarnik::getTransientRing(0), nullptr);
}

// The device's own objects are made right after the context; a driver that refuses one
// (here: the first framebuffer asked for with a count GL rejects) ends the start with the
// device-creation text, and the device is left shut down.
PFNGLCREATEFRAMEBUFFERSPROC gRealCreateFramebuffers = nullptr;
// One call only: the loader's entry may resolve itself through the same pointer.
void GLAPIENTRY refusedCreateFramebuffers(GLsizei, GLuint* names) {
    // The real entry is put back first because glCreateFramebuffers goes through this same
    // pointer; otherwise the next line would call this function again without end. GL answers the
    // count of -1 with an error and writes no names.
    epoxy_glCreateFramebuffers = gRealCreateFramebuffers;
    glCreateFramebuffers(-1, names);
}

TEST_F(StartGpu, ARefusedDeviceObjectThrowsTheDeviceCreationText) {
    Zarnik::INITIALIZE_PARAM_T param;
    param.width = 32;
    param.height = 32;
    gRealCreateFramebuffers = epoxy_glCreateFramebuffers;
    epoxy_glCreateFramebuffers = refusedCreateFramebuffers;
    std::string what;
    try {
        Zarnik::initialize(param);
    } catch (const Zarnik::CGraphicsException& e) {
        what = e.what();
    }
    // Restored here as well, in case the start ended before it asked for a framebuffer.
    epoxy_glCreateFramebuffers = gRealCreateFramebuffers;
    // If nothing was thrown, what is still empty and this check fails too.
    EXPECT_EQ(what.rfind("D3D11CreateDeviceAndSwapChain is failed.\n", 0), 0u) << what;
    EXPECT_FALSE(Zarnik::isInitialized());
    ASSERT_TRUE(Zarnik::initialize(param)) << "a later start works";
    EXPECT_NE(Zarnik::getBackBuffer(), nullptr);
}

}  // namespace
