#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "system/Singleton.h"

namespace Zarnik {
class CViewBase;
}

namespace Vx {

class cEffectGroup;

// Receives a live effect group once a frame.
class iEffectReceiver {
public:
    virtual ~iEffectReceiver() = default;
    virtual void onEffectGroup(cEffectGroup* group) = 0;
};

// One spawned effect: its emitters (counted here until the emitters themselves exist), its
// child groups, and the optional receiver told about it once a frame.
class cEffectGroup {
public:
    virtual ~cEffectGroup() = default;

    // No emitter left in the group or any child.
    bool isDead() const;

    uint32_t mEmitterCount = 0;
    std::vector<std::unique_ptr<cEffectGroup>> mChildren;
    bool mbFinished = false;
    uint32_t mFrameCount = 0;
    iEffectReceiver* mpReceiver = nullptr;
};

// The framework's effect manager. So far: its settings, time scale, per-frame counter and
// group list as the frame loop drives them.
class sEffect : public Singleton, public GlobalInstance<sEffect> {
public:
    sEffect();
    ~sEffect() override;

    void setSettings(uint16_t value16, uint32_t value32) {
        mSetting16 = value16;
        mSetting32 = value32;
    }
    uint16_t getSetting16() const { return mSetting16; }
    uint32_t getSetting32() const { return mSetting32; }

    // Under the manager's lock.
    void setTimeScale(float scale);
    float getTimeScale() const;

    // Once a frame: the per-frame counter restarts unless the tasks are paused; dead and
    // finished groups are deleted; every other group's per-frame count restarts and its
    // receiver, when it has one, is told about it.
    void updateGroups(bool taskPaused);
    void addGroup(std::unique_ptr<cEffectGroup> group);
    size_t getGroupCount() const { return mGroups.size(); }
    uint32_t mFrameCounter = 0;

    // The file and texture services through which the manager reads and writes its files,
    // filled by start-up (installEffectFileHooks); empty until then. Paths are data-relative
    // texts as the file manager takes them.
    bool (*requestFile)(const char* path) = nullptr;
    bool (*reloadFile)(const char* path) = nullptr;
    bool (*requestFileWithMode)(const char* path, int32_t sync) = nullptr;
    const uint8_t* (*getFileData)(const char* path) = nullptr;
    uint64_t (*getFileSize)(const char* path) = nullptr;
    bool (*releaseFile)(const char* path) = nullptr;
    bool (*writeFile)(const char* path, const void* data, uint32_t size) = nullptr;
    const Zarnik::CViewBase* (*getTextureView)(int32_t id) = nullptr;

private:
    uint16_t mSetting16 = 0;
    uint32_t mSetting32 = 0;
    float mTimeScale = 1.0f;
    std::vector<std::unique_ptr<cEffectGroup>> mGroups;
};

}  // namespace Vx
