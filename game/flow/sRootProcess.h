#pragma once
#include <cstdint>
#include <string>

#include "flow/cGameWorld.h"
#include "system/Singleton.h"
#include "system/iProcess.h"

class sResource;

// The now-loading indicator of the root process: its HUD group, made with the common
// resources. Destroying it kills the group's widgets.
class cNowLoading {
public:
    // Loads shorter than this never show the indicator.
    static constexpr float kShowAfter = 60.0f;
    static constexpr float kFadeIn = 30.0f;
    static constexpr float kFadeOut = 15.0f;

    cNowLoading() = default;
    ~cNowLoading();
    cNowLoading(const cNowLoading&) = delete;
    cNowLoading& operator=(const cNowLoading&) = delete;

    // One frame of the indicator: while loading, the time runs and the group fades in once it
    // passed kShowAfter; when loading has ended the group fades out and the wish is dropped.
    // Nothing while it is not wanted or its group does not exist.
    void update(float delta, bool loading);

    int32_t mGroupId = 0;
    uint8_t mbShow = 0;
    float mTime = 0.0f;
};

// The first process: it stays until the game ends, and the frame loop ends with it. Its
// create fills the script command table and starts the common resources, which it deletes
// when it goes. Then it opens one child at a time by the code in mNextProcess, waiting while
// the child runs; the code is not cleared, so a child that finishes without anybody changing
// it is opened again.
class sRootProcess : public Vx::iProcess, public Vx::GlobalInstance<sRootProcess> {
public:
    enum : uint8_t { PROCESS_NONE = 0, PROCESS_TITLE = 1, PROCESS_ACTION = 2, PROCESS_END = 5 };
    // The title's debug tree is offered while this file exists in the working folder.
    static constexpr uint32_t kDebugMarker = 0x7c3b9e41u;

    // What the next in-game process starts with.
    struct START_T {
        enum : uint32_t { FLAG_KEEP_STATE = 1u << 0 };

        uint32_t mFlags = 0;
        std::string mPlayerName = "Yorune";
        uint8_t mPlayerVariant = 0;
        uint8_t mPlayerSubVariant = 0;
        std::string mBgName;
        std::string mLocatorName;

        // Variant 2 for a start in the capital region (or on the bridge event stage) before
        // the story reached the harbour; otherwise the variant stays.
        void selectPlayerVariant();
    };

    sRootProcess();
    ~sRootProcess() override;

    // Also installs the game flow's answers to the game state, unless another world is
    // installed already.
    void create() override;
    // Opens the child the code names (see the .cpp).
    void update() override;
    // The now-loading indicator.
    void updateAlways() override;
    // The audio channel overlay while its switch is on.
    void draw() override;
    // Waits for idle file work, clears the screen to black, pushes the child and waits for it.
    bool call(Vx::iProcess* child) override;

    // The title's debug tree marker, "%08x" of kDebugMarker.
    static std::string getDebugMarkerName();

    // Debug switches; the configuration keeps bit 1 (gauges off) and bit 3 (automatic levels).
    uint32_t mDebugFlags = 0;
    uint8_t mCurrentProcess = 255;
    uint8_t mNextProcess = PROCESS_TITLE;
    START_T mStart;
    cNowLoading mNowLoading;

private:
    // The common resources this process created.
    sResource* mpResource = nullptr;
    cGameWorld mWorld;
};
