#pragma once
#include <cstdint>
#include <string>

namespace Vx {

// The script task. Only the indexed name key lives here so far; the interpreter
// itself grows in this class.
class tScript {
public:
    // An object found by name and position, e.g. the second child widget "Window".
    struct ENTRY_T {
        void* mpObject = nullptr;
        uint32_t mKey = 0;
    };

    // Fills entry with the object and the key hashString(name) + index (mod 2^32).
    static void addEntry(ENTRY_T* entry, void* object, const std::string& name, uint8_t index);
};

}  // namespace Vx
