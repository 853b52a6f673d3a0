#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "math/Vector.h"
#include "script/iVirtualValue.h"
#include "script/tScript.h"

struct SCRIPT_RANDOM_TABLE_T;

// The game's script task: a script image run by the interpreter with the game's command
// table, plus the virtual values its commands hand out.
//
// Scripts are loaded before their task is made: the task never reads a file. It runs the
// raw bytes of the file manager's complete entry (compiled scripts build no resource),
// which the entry keeps alive while the owner holds its reference.
class tScriptCmd : public Vx::tScript {
public:
    static constexpr size_t kGroupCount = 63;
    static constexpr size_t kGameGroupCount = 58;

    // Runs the loaded script at path (found with Vx::sFile::find, complete entries only)
    // from offset 0 under the path as its name. A path that is not loaded leaves the task
    // without code, with nothing logged: it kills itself at its first step. ownerSlot as
    // below.
    tScriptCmd(const std::string& path, void* ownerSlot);

    // Runs the bytes [image, image + size), kept alive by the caller, from offset 0 under
    // name (tests and tools build scripts this way). ownerSlot: the owner's pointer to this task (or any
    // 64-bit slot), cleared when the script terminates; may be null. A null image leaves the task without
    // code.
    tScriptCmd(const uint8_t* image, size_t size, const std::string& name, void* ownerSlot);
    // The same with bytes the task keeps for itself.
    tScriptCmd(std::vector<uint8_t> image, const std::string& name, void* ownerSlot);
    ~tScriptCmd() override;

    // Fills the command table once: groups 0-57 of the game, then the HUD groups 58-62.
    // Main thread, before any script runs; later calls do nothing.
    static void registerCommands();

    // The object the script runs for (a shot runs its script this way); the shot commands
    // read it. Not owned; null by default.
    Vx::Object* getOwnerObject() const { return mpOwnerObject; }
    void setOwnerObject(Vx::Object* object) { mpOwnerObject = object; }

    // The task's value of the type, made on first request; null for an unknown type.
    iVirtualValue* createVirtualValue(uint32_t type);
    const std::vector<std::unique_ptr<iVirtualValue>>& getVirtualValues() const { return mVirtualValues; }

    // --- random tables (command group 19): the task owns those it or its child scripts
    // made and deletes them when it goes. Any thread.
    // A new table of n entries, registered for the scripts; its address is the handle.
    SCRIPT_RANDOM_TABLE_T* createRandomTable(uint16_t n);
    // The next value of the task's table with the handle (Vx::cRandomTable::next); false
    // (value untouched) for any other handle.
    bool dealRandomTable(uint64_t handle, bool noRepeat, uint8_t& value);
    // Deletes the task's table with the handle; false (nothing done) for any other value.
    bool deleteRandomTable(uint64_t handle);
    size_t getRandomTableCount() const;
    // The task that owns what a script makes: the script itself when it is a tScriptCmd,
    // else its nearest such parent; null when there is none.
    static tScriptCmd* findOwner(Vx::tScript* script);

private:
    std::vector<uint8_t> mOwnedImage;
    Vx::Object* mpOwnerObject = nullptr;
    std::vector<std::unique_ptr<iVirtualValue>> mVirtualValues;
    mutable std::mutex mRandomTableLock;
    std::vector<std::unique_ptr<SCRIPT_RANDOM_TABLE_T>> mRandomTables;
};

// Inline argument words behind an instruction. The caller has checked that the words lie
// inside the image (Vx::tScript::isInImage).
const uint8_t* scriptArg_getPointer(const uint8_t* base, uint32_t i);
uint32_t scriptArg_getInt(const uint8_t* base, uint32_t i);
Vx::Vec2 scriptArg_getVec2(const uint8_t* base, uint32_t i);
Vx::Vec3 scriptArg_getVec3(const uint8_t* base, uint32_t i);
// Skips an inline string: its bytes, a zero byte, padding to whole words. Returns the word
// behind it, or null when no zero byte comes before end.
const uint8_t* scriptArg_skipString(const uint8_t* ip, const uint8_t* end);

// The values in decimal separated by single spaces.
std::string joinUIntArray(const uint32_t* values, uint32_t n);
// Reads space-separated numbers (base from their prefix) into values[0..n); entries
// beyond the last number keep their values.
void splitUIntArray(uint32_t* values, uint32_t n, const std::string& text);
