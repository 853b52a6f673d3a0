#pragma once
#include <cstdint>
#include <string>

namespace Vx {

class cHudGroup;

// The base of every HUD widget. So far the fields that identify a widget and its size;
// the task, easing, colour and drawing parts come with the widget framework.
class tHudBase {
public:
    tHudBase() = default;
    virtual ~tHudBase() = default;
    tHudBase(const tHudBase&) = delete;
    tHudBase& operator=(const tHudBase&) = delete;

    virtual const char* typeName() const { return "Base"; }

    uint32_t mId = 0;
    uint32_t mHash = 0;
    std::string mName;
    cHudGroup* mpGroup = nullptr;
    uint8_t mPreset = 0;
    uint32_t mState = 0;
    uint32_t mHudF = 0;
    float mWidth = 128.0f;
    float mHeight = 128.0f;
};

}  // namespace Vx
