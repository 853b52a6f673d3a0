#pragma once
#include <cstdint>
#include <string>

// A group of characters that appear and fight together; what its members drop belongs to
// it. Named platoons (flag bit 0) are found again by their name.
class cChrPlatoon {
public:
    static constexpr uint32_t FLAG_NAMED = 1u << 0;
    // The cameras leave a platoon with this bit out of the boss view.
    static constexpr uint32_t FLAG_NO_CAMERA_FOCUS = 1u << 4;
    using DrawCallback = void (*)(cChrPlatoon& platoon);

    explicit cChrPlatoon(uint32_t id = 0) : mId(id) {}
    virtual ~cChrPlatoon() = default;
    cChrPlatoon(const cChrPlatoon&) = delete;
    cChrPlatoon& operator=(const cChrPlatoon&) = delete;

    // Once a frame from the manager; a platoon answering false is deleted.
    virtual bool update() { return true; }
    bool isNamed() const { return (mFlags & FLAG_NAMED) != 0; }

    uint32_t mId = 0;
    std::string mName;
    uint32_t mFlags = 0;
    DrawCallback mDrawCallback = nullptr;
};
