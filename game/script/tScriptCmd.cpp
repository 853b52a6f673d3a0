/*
 * Runs a script image as a task and owns what its commands make: scratch values, one for each
 * type, and shuffled tables, matched by address under a lock. The constructors only pass the image
 * to setup. Each object made here is registered so that scripts can use its address as a handle,
 * and it must be unregistered before it is freed; the destructor does so in a fixed order around
 * the script's termination. The free functions at the end read words and strings packed behind an
 * instruction and convert number lists to and from text.
 */
#include "script/tScriptCmd.h"

#include <cstring>

#include "file/sFile.h"
#include "hud/tScriptCmdHud.h"
#include "script/ScriptCmdGroups.h"
#include "script/ScriptRandomTable.h"
#include "system/StringUtil.h"

tScriptCmd::tScriptCmd(const std::string& path, void* ownerSlot) : Vx::tScript(ownerSlot) {
    const Vx::sFile* file = Vx::sFile::get();
    const Vx::cFileContents* entry = file ? file->find(path, Vx::cFileContents::STATE_COMPLETE) : nullptr;
    if (entry && entry->getBuffer())
        setup(entry->getBuffer(), static_cast<size_t>(entry->getSize()), 0, path);
}

tScriptCmd::tScriptCmd(const uint8_t* image, size_t size, const std::string& name, void* ownerSlot)
    : Vx::tScript(ownerSlot) {
    // A script that was not loaded stays without code and ends at its first step.
    if (image) setup(image, size, 0, name);
}

tScriptCmd::tScriptCmd(std::vector<uint8_t> image, const std::string& name, void* ownerSlot)
    : Vx::tScript(ownerSlot), mOwnedImage(std::move(image)) {
    // The interpreter gets a pointer into mOwnedImage, so the vector must not be resized or
    // replaced while the script can still run.
    if (!mOwnedImage.empty()) setup(mOwnedImage.data(), mOwnedImage.size(), 0, name);
}

tScriptCmd::~tScriptCmd() {
    // The values go first, in the order they were made (their handles no longer reach
    // them); the interpreter part then terminates the script while the owned image still
    // exists.
    unregisterObject(this);
    for (auto& value : mVirtualValues) {
        unregisterObject(value.get());
        value.reset();
    }
    mVirtualValues.clear();
    // Called here because this class's members are already gone when the base destructor runs. The
    // table lock is taken only afterwards: a handler that deals from a table takes the same mutex,
    // and it is not recursive.
    terminate();
    // After the termination handler, which may still deal from them.
    std::lock_guard<std::mutex> lock(mRandomTableLock);
    for (auto& table : mRandomTables) unregisterObject(table.get());
    mRandomTables.clear();
}

SCRIPT_RANDOM_TABLE_T* tScriptCmd::createRandomTable(uint16_t n) {
    auto table = std::make_unique<SCRIPT_RANDOM_TABLE_T>();
    table->mTable.setup(n);
    table->mSize = n;
    // Covers mSize and mLast, the first four bytes, as read-only. The shuffled table behind them
    // stays out of the script's reach.
    static constexpr CELLS_T kCells[] = {{0, sizeof(uint16_t) * 2, true}};
    registerCells(table.get(), kCells);
    std::lock_guard<std::mutex> lock(mRandomTableLock);
    // Moving the pointer does not move the table, so the address registered above stays valid,
    // also when the vector grows later.
    mRandomTables.push_back(std::move(table));
    return mRandomTables.back().get();
}

bool tScriptCmd::dealRandomTable(uint64_t handle, bool noRepeat, uint8_t& value) {
    std::lock_guard<std::mutex> lock(mRandomTableLock);
    for (auto& table : mRandomTables) {
        // The handle is only compared with the addresses of owned tables and never followed, so a
        // wrong number simply matches nothing.
        if (reinterpret_cast<uintptr_t>(table.get()) != handle) continue;
        value = table->mTable.next(noRepeat);
        // Scripts can read this cell through the handle, so it is kept equal to the value just
        // dealt.
        table->mLast = value;
        return true;
    }
    return false;
}

bool tScriptCmd::deleteRandomTable(uint64_t handle) {
    std::lock_guard<std::mutex> lock(mRandomTableLock);
    for (auto it = mRandomTables.begin(); it != mRandomTables.end(); ++it) {
        if (reinterpret_cast<uintptr_t>(it->get()) != handle) continue;
        // Unregistered while the table still exists; erasing it frees the memory the handle points
        // at.
        unregisterObject(it->get());
        mRandomTables.erase(it);
        return true;
    }
    return false;
}

size_t tScriptCmd::getRandomTableCount() const {
    std::lock_guard<std::mutex> lock(mRandomTableLock);
    return mRandomTables.size();
}

tScriptCmd* tScriptCmd::findOwner(Vx::tScript* script) {
    // The walk begins with the script itself, so a tScriptCmd is its own owner and the parents
    // matter only for a plain interpreter script.
    for (Vx::tScript* s = script; s; s = s->getParent()) {
        if (auto* owner = dynamic_cast<tScriptCmd*>(s)) return owner;
    }
    return nullptr;
}

void tScriptCmd::registerCommands() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    for (size_t group = 0; group < kGameGroupCount; ++group) {
        const auto g = static_cast<uint8_t>(group);
        Vx::tScript::addCommandGroup(scriptCmd_getGameGroup(g), scriptCmd_getGameCommands(g));
    }
    scriptCmd_declareQuickCommands();
    tScriptCmdHud::registerCommands();
}

void scriptCmd_declareQuickCommands() {
    using Op = Vx::tScript::QuickOp;
    // Each does what its group's quick form does (ScriptCmdQuick.h) for the operands both take.
    for (uint8_t condition = 0; condition <= 8; ++condition) {
        // In group 2 the command number is itself the condition: command 3 becomes a jump on
        // condition 3.
        Vx::tScript::setQuickCommand(2, condition, Op::Jump, condition);
    }
    constexpr struct {
        uint8_t mGroup;
        uint8_t mCommand;
        Op mOp;
    } kDeclared[] = {
        {4, 1, Op::Move},          {4, 2, Op::Compare},       {4, 4, Op::Increment},  {4, 5, Op::Decrement},
        {4, 9, Op::Add},           {4, 10, Op::Subtract},     {4, 11, Op::Multiply},  {4, 14, Op::ShiftLeft},
        {4, 18, Op::And},          {4, 20, Op::Or},           {4, 24, Op::Xor},       {5, 1, Op::FloatMove},
        {5, 2, Op::FloatCompare},  {5, 3, Op::FloatAdd},      {5, 4, Op::FloatSubtract},
        {5, 5, Op::FloatMultiply}, {6, 1, Op::MoveUnsigned},  {6, 3, Op::CompareUnsigned},
        {6, 12, Op::Loop},
    };
    for (const auto& d : kDeclared) Vx::tScript::setQuickCommand(d.mGroup, d.mCommand, d.mOp);
}

iVirtualValue* tScriptCmd::createVirtualValue(uint32_t type) {
    for (auto& value : mVirtualValues) {
        // One value for each type: a second request gets the same address, with whatever the
        // script has written there since.
        if (value && value->getType() == type) return value.get();
    }
    std::unique_ptr<iVirtualValue> value = iVirtualValue::create(type);
    if (!value) return nullptr;
    // Handed to the script as a handle: its payload cells are reachable until the task goes.
    const std::vector<CELLS_T> cells = value->getScriptCells();
    // Registered through the raw pointer before ownership moves into the vector; the object's
    // address is the same afterwards.
    registerCells(value.get(), cells);
    mVirtualValues.push_back(std::move(value));
    return mVirtualValues.back().get();
}

const uint8_t* scriptArg_getPointer(const uint8_t* base, uint32_t i) {
    // Widened before multiplying, so a large index cannot wrap in 32 bits. Word 3 lies 12 bytes
    // on.
    return base + size_t{i} * 4;
}

uint32_t scriptArg_getInt(const uint8_t* base, uint32_t i) {
    uint32_t v;
    // Copied byte by byte because the image gives no promise that the word is aligned for a direct
    // read.
    std::memcpy(&v, base + size_t{i} * 4, sizeof(v));
    return v;
}

Vx::Vec2 scriptArg_getVec2(const uint8_t* base, uint32_t i) {
    float f[2];
    std::memcpy(f, base + size_t{i} * 4, sizeof(f));
    return {f[0], f[1]};
}

Vx::Vec3 scriptArg_getVec3(const uint8_t* base, uint32_t i) {
    float f[3];
    std::memcpy(f, base + size_t{i} * 4, sizeof(f));
    return {f[0], f[1], f[2]};
}

const uint8_t* scriptArg_skipString(const uint8_t* ip, const uint8_t* end) {
    while (ip && ip + 4 <= end) {
        // Goes by whole words, as the padding does: "abc" and its zero fill one word, while "abcd"
        // needs a second one for the zero.
        const bool last = ip[0] == 0 || ip[1] == 0 || ip[2] == 0 || ip[3] == 0;
        ip += 4;
        if (last) return ip;
    }
    return nullptr;
}

std::string joinUIntArray(const uint32_t* values, uint32_t n) {
    std::string text;
    // The values 4, 0 and 7 become "4 0 7", with no space at either end; a count of 0 gives an
    // empty text.
    for (uint32_t i = 0; i < n; ++i) {
        if (i > 0) text += ' ';
        text += std::to_string(values[i]);
    }
    return text;
}

void splitUIntArray(uint32_t* values, uint32_t n, const std::string& text) {
    const std::vector<std::string> pieces = Vx::splitString(text, ' ');
    for (size_t i = 0; i < n && i < pieces.size(); ++i) {
        // Parsed as 64 bits and then narrowed, so the whole unsigned range up to 4294967295 fits.
        // A piece such as "0x10" gives 16.
        values[i] = static_cast<uint32_t>(Vx::parseIntBase0<int64_t>(pieces[i]));
    }
}
