// Operand decoding and the checked accesses of tScript: every address an instruction
// names is tested against the script's memory block, its image and the engine objects
// registered as handed to scripts before it is used.
#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "script/tScript.h"
#include "system/sLogger.h"

namespace Vx {

namespace {

// The address need not be 8-byte aligned, which is why this copies instead of dereferencing. It
// tests nothing itself: callers must have checked that all 8 bytes are readable.
uint64_t load64(uint64_t address) {
    uint64_t v;
    std::memcpy(&v, reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), sizeof(v));
    return v;
}

uint64_t addressOf(const void* p) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
}

// The registered cells of engine objects: start address -> range. An object may register
// several ranges (the cells between its pointer members); each range knows its object, so
// that the object's removal takes all of them.
struct ObjectRegistry {
    // One run of cells that a script may reach. The owner is the object's address kept as a
    // number; it serves as a key and is not dereferenced here.
    struct RANGE_T {
        uint64_t mSize;
        uint64_t mOwner;
        bool mbReadOnly;
    };
    // Lookups and reads hold this shared; registration, removal and writes into object cells hold
    // it exclusively. It is not recursive, so code that holds it must not call a function that
    // takes it again.
    std::shared_mutex mMutex;
    // Kept ordered by start address, because find() looks up the nearest start at or below an
    // address.
    std::map<uint64_t, RANGE_T> mRanges;
    // Reverse index from an owner to the starts of its ranges, so that removal need not walk the
    // whole map. It has to change together with mRanges.
    std::map<uint64_t, std::vector<uint64_t>> mStartsOfOwner;

    // The range holding [address, address + bytes); under the lock.
    const RANGE_T* find(uint64_t address, size_t bytes) const {
        // upper_bound gives the first range starting after the address, so the one before it is
        // the only candidate. An access running from one range into the next is therefore refused,
        // even when the two touch.
        auto it = mRanges.upper_bound(address);
        if (it == mRanges.begin()) return nullptr;
        --it;
        const uint64_t offset = address - it->first;
        // Comparing with the room left, instead of adding address and bytes, cannot overflow. With
        // a range of 16 bytes and an offset of 12, a request for 4 bytes fits the 4 that remain,
        // while one for 8 is refused.
        if (offset > it->second.mSize || bytes > it->second.mSize - offset) return nullptr;
        return &it->second;
    }

    // The end of the range holding address, or 0; under the lock.
    uint64_t endOf(uint64_t address) const {
        const RANGE_T* range = find(address, 1);
        if (!range) return 0;
        // find() has just succeeded, so a range starts at or below the address and stepping back
        // from upper_bound stays inside the map.
        auto it = mRanges.upper_bound(address);
        --it;
        return it->first + it->second.mSize;
    }

    // Under the exclusive lock.
    void remove(uint64_t owner) {
        const auto starts = mStartsOfOwner.find(owner);
        if (starts == mStartsOfOwner.end()) return;
        for (uint64_t start : starts->second) {
            const auto range = mRanges.find(start);
            // The same start can be listed twice when an object registers two cells at one offset.
            // The second pass then finds nothing and skips it. The owner test keeps a range that
            // now belongs to another object.
            if (range != mRanges.end() && range->second.mOwner == owner) mRanges.erase(range);
        }
        mStartsOfOwner.erase(starts);
    }

    void add(uint64_t owner, uint64_t start, uint64_t size, bool readOnly) {
        // Only an exact match of the start counts as taken. This must run before the assignment
        // below, which overwrites the old owner that the clean-up needs.
        const auto taken = mRanges.find(start);
        if (taken != mRanges.end() && taken->second.mOwner != owner) {
            // Another object's range started here: it goes, from that object's list too.
            std::vector<uint64_t>& others = mStartsOfOwner[taken->second.mOwner];
            others.erase(std::remove(others.begin(), others.end(), start), others.end());
            if (others.empty()) mStartsOfOwner.erase(taken->second.mOwner);
        }
        // When the same owner registers a start again, the later size and read-only flag win.
        mRanges[start] = RANGE_T{size, owner, readOnly};
        mStartsOfOwner[owner].push_back(start);
    }
};

// Never destroyed: scripts that outlive static destruction still unregister safely.
ObjectRegistry& objectRegistry() {
    static ObjectRegistry* registry = new ObjectRegistry;
    return *registry;
}

}  // namespace

// Registers the object as a single writable range from its first byte. Like registerCells(), it
// replaces whatever was registered for that address before.
void tScript::registerObject(const void* object, size_t size) {
    if (!object || size == 0) return;
    const CELLS_T whole{0, size, false};
    registerCells(object, std::span<const CELLS_T>(&whole, 1));
}

// The new cells replace the object's earlier set instead of adding to it, and an empty span leaves
// the object with no ranges. Removal and additions happen under one exclusive lock, so no other
// thread sees a half-registered object.
void tScript::registerCells(const void* object, std::span<const CELLS_T> cells) {
    if (!object) return;
    ObjectRegistry& registry = objectRegistry();
    std::unique_lock lock(registry.mMutex);
    const uint64_t owner = addressOf(object);
    registry.remove(owner);
    for (const CELLS_T& cell : cells) {
        // Offsets count from the object's address. Cells of zero bytes are skipped and leave no
        // entry in the map.
        if (cell.mBytes != 0) registry.add(owner, owner + cell.mOffset, cell.mBytes, cell.mbReadOnly);
    }
}

void tScript::unregisterObject(const void* object) {
    if (!object) return;
    ObjectRegistry& registry = objectRegistry();
    std::unique_lock lock(registry.mMutex);
    registry.remove(addressOf(object));
}

// The answer holds only while the lock does: another thread may unregister the object right after
// the return. Code that goes on to touch the bytes should use readObject() or writeObject(), which
// check and copy under one lock.
bool tScript::isRegisteredObject(uint64_t address, size_t bytes) {
    ObjectRegistry& registry = objectRegistry();
    std::shared_lock lock(registry.mMutex);
    return registry.find(address, bytes) != nullptr;
}

bool tScript::isWritableObject(uint64_t address, size_t bytes) {
    ObjectRegistry& registry = objectRegistry();
    std::shared_lock lock(registry.mMutex);
    const ObjectRegistry::RANGE_T* range = registry.find(address, bytes);
    return range && !range->mbReadOnly;
}

// The copy is made while the shared lock is held, so the range cannot be unregistered between the
// check and the memcpy. On false, out is left untouched.
bool tScript::readObject(uint64_t address, void* out, size_t bytes) {
    ObjectRegistry& registry = objectRegistry();
    std::shared_lock lock(registry.mMutex);
    if (!registry.find(address, bytes)) return false;
    std::memcpy(out, reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), bytes);
    return true;
}

bool tScript::writeObject(uint64_t address, const void* in, size_t bytes) {
    ObjectRegistry& registry = objectRegistry();
    // Exclusive: scripts on other job threads may read the same cells meanwhile.
    std::unique_lock lock(registry.mMutex);
    const ObjectRegistry::RANGE_T* range = registry.find(address, bytes);
    // The whole write must lie in one writable range; otherwise nothing is written, not even the
    // part that would fit.
    if (!range || range->mbReadOnly) return false;
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(address)), in, bytes);
    return true;
}

void tScript::badWord(const uint8_t* at) {
    (void)at;
    // Logged only while no fault is pending, so a run of bad fetches after the first does not
    // flood the log.
    if (!mbFault) VX_ERROR("tScript: instruction runs past the image (%s)", mName.c_str());
    mbFault = true;
}

// Yields zero for the bad register and does not raise the fault flag, unlike badWord().
uint64_t tScript::badRegister(uint32_t number) {
    VX_ERROR("tScript::getRegister: error nCmd:%d\n", static_cast<int>(number));
    return 0;
}

// Handles stores outside the script's own memory: first the scratch cell, then engine object
// cells, and last the refusal. Object cells take only the low 32 bits, so 0x100000005 is stored as
// 5, while the scratch cell keeps all 64.
bool tScript::storeRefused(uint64_t address, uint64_t value) {
    // The scratch cell of refused operands takes writes that go nowhere.
    if (address == addressOf(&mSink)) {
        mSink = value;
        return true;
    }
    const uint32_t cell = static_cast<uint32_t>(value);
    // The image is ruled out first, so a store never lands in it through this path, even if a
    // registered range covered the address.
    if (!isInImage(address, 1) && writeObject(address, &cell, sizeof(cell))) return true;
    return writeRefused(address);
}

// The lookup only chooses which message fits, a known object or a foreign address. The result is
// false either way and the fault flag stays as it was.
bool tScript::writeRefused(uint64_t address) {
    if (isRegisteredObject(address, 1)) {
        VX_ERROR("tScript: write to 0x%llx through a handle refused: read-only or past its cells (%s)",
                 static_cast<unsigned long long>(address), mName.c_str());
        return false;
    }
    VX_ERROR("tScript: write to 0x%llx outside the script's memory refused (%s)",
             static_cast<unsigned long long>(address), mName.c_str());
    return false;
}

// A bad code address raises the fault flag, unlike a refused data write, and the caller gets null
// in place of a place to continue from.
const uint8_t* tScript::codeRefused(uint64_t address, const char* what) {
    VX_ERROR("tScript: %s 0x%llx outside the image refused (%s)", what,
             static_cast<unsigned long long>(address), mName.c_str());
    mbFault = true;
    return nullptr;
}

uint64_t tScript::refuse(uint64_t& address, const char* what, uint64_t at) {
    VX_ERROR("tScript: %s 0x%llx outside the script refused (%s)", what, static_cast<unsigned long long>(at),
             mName.c_str());
    // The operand is redirected to the scratch cell and reads as zero. An instruction that later
    // stores through the same address then reaches mSink, where storeRefused() accepts the write
    // quietly, so one bad operand is not reported a second time.
    mSink = 0;
    address = addressOf(&mSink);
    return 0;
}

// --- The checked path of the readers -------------------------------------------------

// Decodes the operand whose descriptor is desc, at the instruction word or continuation
// word ip: leaves the next descriptor in desc and moves ip as the encoding says. Register
// and immediate values come back directly (wide / immediate set); for memory forms only
// the address is found and the caller reads it with the width its address calls for.
uint64_t tScript::decode(uint64_t* record, uint8_t& desc, uint64_t& address, const uint8_t*& ip, bool advance,
                         bool& immediate, bool& wide) {
    const uint8_t d = desc;
    const uint8_t* p = ip;
    immediate = false;
    wide = true;
    // Memory forms take 8 bytes: the word with the descriptor and an extension word. The low six
    // bits of the descriptor name the base register.
    if (d & 0xC0) {
        const uint32_t ext = fetchWord(p + 4);
        uint64_t target = readRegister(record, d & 0x3Fu);
        // Base plus a signed 32-bit displacement. Descriptor 0x45 with extension 0xFFFFFFF8 means
        // register 5 minus 8.
        if (d & 0x40) {
            target += static_cast<uint64_t>(int64_t{static_cast<int32_t>(ext)});
        } else {
            // The low half of the extension names an index register and the high half is a signed
            // 16-bit displacement. Descriptor 0x83 with extension 0xFFFC0002 gives register 3 plus
            // register 2 minus 4.
            target += readRegister(record, ext & 0xFFFFu);
            target += static_cast<uint64_t>(int64_t{static_cast<int16_t>(ext >> 16)});
        }
        ip = p + 8;
        desc = peekDescriptor(ip, 0);
        // This return comes before wide is cleared, so operandBits() hands back the zero at once
        // and does not read through the address.
        if (mbFault) return refuse(address, "operand", 0);
        address = target;
        wide = false;  // decided by the caller from the address
        return 0;
    }
    if (d <= kLastRegister) {
        // The next descriptor is byte 3 of this same word, so the word must be inside the image
        // before p[3] is read.
        if (!isWordInImage(addressOf(p))) {
            badWord(p);
            return refuse(address, "operand", addressOf(p));
        }
        // Low numbers select the running thread's own record, higher ones the shared record at the
        // start of mpRecords. Handing out the cell's address lets an instruction store its result
        // back into the register.
        uint64_t* cell = d < kSharedRegisterBase ? &record[d] : &mpRecords[d - kSharedRegisterBase];
        address = addressOf(cell);
        desc = p[3];
        // Without advance the position stays put, so a second operand can share this word: its
        // descriptor has just been taken from byte 3.
        if (advance) ip = p + 4;
        return *cell;
    }
    // What is left is an immediate: the raw 32 bits of the following word, which operandBits()
    // widens. Its address is that word inside the image.
    const uint32_t word = fetchWord(p + 4);
    immediate = true;
    address = addressOf(p + 4);
    ip = p + 8;
    desc = peekDescriptor(ip, 0);
    if (mbFault) return refuse(address, "operand", 0);
    return word;
}

// Cells inside the variables are 64 bits; elsewhere in the script's block or image they
// are read narrow. Anything else is refused.
tScript::CellWidth tScript::cellWidth(uint64_t address, size_t narrowBytes) const {
    const uint64_t vs = addressOf(mpVariablesStart);
    const uint64_t ve = addressOf(mpVariablesEnd);
    // The variables are tested before the wider block that is searched next. An address with fewer
    // than 8 bytes left before their end is refused; it does not fall back to a narrow read that
    // would split a cell.
    if (address >= vs && address < ve) return ve - address >= 8 ? CellWidth::Wide : CellWidth::Refused;
    if (inRange(address, narrowBytes, mpRecords, mpMemoryEnd) || isInImage(address, narrowBytes)) {
        return CellWidth::Narrow;
    }
    return CellWidth::Refused;
}

// Turns any operand into the 64 bits an instruction works on. decode() locates it, then the value
// is widened according to as: the word 0xFFFFFFFF becomes 4294967295 when unsigned and -1 when
// signed, and 0x3F800000 read as a float becomes the bits of the double 1.0.
uint64_t tScript::operandBits(uint64_t* record, uint8_t& desc, uint64_t& address, const uint8_t*& ip,
                              bool advance, ReadAs as) {
    bool immediate, wide;
    const uint64_t value = decode(record, desc, address, ip, advance, immediate, wide);
    if (immediate) {
        const uint32_t word = static_cast<uint32_t>(value);
        switch (as) {
            case ReadAs::Unsigned:
            case ReadAs::UnsignedTarget:
                return word;
            case ReadAs::Signed:
            case ReadAs::SignedTarget:
                return static_cast<uint64_t>(int64_t{static_cast<int32_t>(word)});
            case ReadAs::Float:
            case ReadAs::FloatTarget:
                return std::bit_cast<uint64_t>(double{std::bit_cast<float>(word)});
        }
    }
    // A register's full cell, or the zero of a refused operand, is already the result.
    if (wide) return value;
    // Floats are doubles wherever they lie, so a float cell must hold 8 bytes.
    const bool isFloat = as == ReadAs::Float || as == ReadAs::FloatTarget;
    const CellWidth width = cellWidth(address, isFloat ? 8 : 4);
    // Cells among the variables come back as stored, whatever as asks for: no sign extension and
    // no rounding.
    if (width == CellWidth::Wide) return load64(address);
    if (width == CellWidth::Narrow) {
        uint32_t word;
        std::memcpy(&word, reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), sizeof(word));
        switch (as) {
            case ReadAs::Unsigned:
            case ReadAs::UnsignedTarget:
                return word;
            case ReadAs::Signed:
            case ReadAs::SignedTarget:
                return static_cast<uint64_t>(int64_t{static_cast<int32_t>(word)});
            case ReadAs::Float:
            case ReadAs::FloatTarget:
                // Outside the variables a double is kept only to single precision.
                return std::bit_cast<uint64_t>(
                    double{static_cast<float>(std::bit_cast<double>(load64(address)))});
        }
    }
    // Cells of the engine objects handed to the script.
    if (isFloat) {
        // Neither the block nor the image holds the address, so the object registry is asked.
        // Doubles found there are rounded to single precision, as in the narrow case above.
        double d;
        if (readObject(address, &d, sizeof(d))) return std::bit_cast<uint64_t>(double{static_cast<float>(d)});
    } else {
        uint32_t word;
        if (readObject(address, &word, sizeof(word))) {
            return as == ReadAs::Unsigned ? uint64_t{word}
                                          : static_cast<uint64_t>(int64_t{static_cast<int32_t>(word)});
        }
    }
    return refuse(address, "operand address", address);
}

// desc and ip are copies here. The moved position and the next descriptor reach the caller only
// through the returned record.
tScript::OperandRead tScript::operandChecked(uint64_t* record, uint8_t desc, const uint8_t* ip, bool advance,
                                             ReadAs as) {
    OperandRead r{};
    r.mValue = operandBits(record, desc, r.mAddress, ip, advance, as);
    r.mpIp = ip;
    r.mDesc = desc;
    return r;
}

// One-operand instructions keep their descriptor in byte 3, and the position always moves past the
// operand.
tScript::OperandRead tScript::oneChecked(uint64_t* record, const uint8_t* ip, ReadAs as) {
    return operandChecked(record, peekDescriptor(ip, 3), ip, true, as);
}

tScript::PairRead tScript::twoChecked(uint64_t* record, const uint8_t* ip, ReadAs asA, ReadAs asB) {
    PairRead r{};
    // A's descriptor is byte 2, and decoding A leaves B's in desc, so the order of the two calls
    // matters. With two registers both sit in the first word and the instruction takes 4 bytes. If
    // A is a memory form, it takes 8 bytes and B's descriptor is the first byte of the word after,
    // so a register B ends at byte 12.
    uint8_t desc = peekDescriptor(ip, 2);
    r.mValueA = operandBits(record, desc, r.mAddressA, ip, false, asA);
    r.mValueB = operandBits(record, desc, r.mAddressB, ip, true, asB);
    r.mpIp = ip;
    return r;
}

// --- Stores and vectors -----------------------------------------------------------------

bool tScript::storeFloatElsewhere(uint64_t address, double value) {
    if (address != addressOf(&mSink)) {
        // An object cell receives the whole 8-byte double here, unlike the 4 bytes storeRefused()
        // writes, so the registered range must have room for all 8.
        if (!isInImage(address, 1) && writeObject(address, &value, sizeof(value))) return true;
        return writeRefused(address);
    }
    return storeOperand(address, std::bit_cast<uint64_t>(value));
}

// Vectors lie in script memory as consecutive doubles, 8 bytes apart, and are narrowed to float
// here. All 24 bytes are checked at once. Engine object cells are not accepted, and a refusal
// returns a default vector without raising the fault flag.
Vec3 tScript::getVec3Operand(uint64_t address) {
    if (!inRange(address, 24, mpRecords, mpMemoryEnd) && !isInImage(address, 24)) {
        VX_ERROR("tScript: vector at 0x%llx outside the script refused (%s)",
                 static_cast<unsigned long long>(address), mName.c_str());
        return {};
    }
    return {static_cast<float>(std::bit_cast<double>(load64(address))),
            static_cast<float>(std::bit_cast<double>(load64(address + 8))),
            static_cast<float>(std::bit_cast<double>(load64(address + 16)))};
}

Vec4 tScript::getVec4Operand(uint64_t address) {
    if (!inRange(address, 32, mpRecords, mpMemoryEnd) && !isInImage(address, 32)) {
        VX_ERROR("tScript: vector at 0x%llx outside the script refused (%s)",
                 static_cast<unsigned long long>(address), mName.c_str());
        return {};
    }
    return {static_cast<float>(std::bit_cast<double>(load64(address))),
            static_cast<float>(std::bit_cast<double>(load64(address + 8))),
            static_cast<float>(std::bit_cast<double>(load64(address + 16))),
            static_cast<float>(std::bit_cast<double>(load64(address + 24)))};
}

void tScript::setVec4Operand(uint64_t address, const Vec4& value) {
    // Only the script's memory block may be written, while the matching read also accepts the
    // image. A refused write changes no component.
    if (!inRange(address, 32, mpRecords, mpMemoryEnd)) {
        VX_ERROR("tScript: vector write to 0x%llx outside the script's memory refused (%s)",
                 static_cast<unsigned long long>(address), mName.c_str());
        return;
    }
    const double parts[4] = {value.x, value.y, value.z, value.w};
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(address)), parts, sizeof(parts));
}

// Tries the script's own memory and image first, then the registered objects. On failure the
// buffer is zeroed, so a caller that ignores the result still works with defined bytes.
bool tScript::readBytes(uint64_t address, void* out, size_t bytes) {
    if (inRange(address, bytes, mpRecords, mpMemoryEnd) || isInImage(address, bytes)) {
        std::memcpy(out, reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), bytes);
        return true;
    }
    if (readObject(address, out, bytes)) return true;
    std::memset(out, 0, bytes);
    VX_ERROR("tScript: read of %zu bytes at 0x%llx outside the script refused (%s)", bytes,
             static_cast<unsigned long long>(address), mName.c_str());
    return false;
}

void tScript::setVec3Operand(uint64_t address, const Vec3& value) {
    if (!inRange(address, 24, mpRecords, mpMemoryEnd)) {
        VX_ERROR("tScript: vector write to 0x%llx outside the script's memory refused (%s)",
                 static_cast<unsigned long long>(address), mName.c_str());
        return;
    }
    // Components are widened to double, because getVec3Operand() reads the cells back in that
    // form.
    const double parts[3] = {value.x, value.y, value.z};
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(address)), parts, sizeof(parts));
}

// --- Code, data and stack -----------------------------------------------------------------

const uint8_t* tScript::getDataPointer(int64_t offset, size_t bytes) {
    // The base is the current value of a shared register, not mpImage itself, so the sum is
    // checked on every call. A negative offset works through unsigned wrap-around: -4 gives the
    // base minus 4.
    const uint64_t address = mpRecords[SREG_IMAGE] + static_cast<uint64_t>(offset);
    if (isInImage(address, bytes)) return reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(address));
    VX_ERROR("tScript: data 0x%llx outside the image refused (%s)", static_cast<unsigned long long>(address),
             mName.c_str());
    return nullptr;
}

// Returns a pointer straight into the image or the memory block, not a copy. It is null unless a
// terminator occurs before that region ends, so a reader cannot run past it. Nothing is logged,
// which lets withTexts() try the object registry next.
const char* tScript::localText(uint64_t address) const {
    const uint8_t* end = nullptr;
    if (isInImage(address, 1)) {
        end = mpImage + mImageSize;
    } else if (inRange(address, 1, mpRecords, mpMemoryEnd)) {
        end = mpMemoryEnd;
    }
    if (!end) return nullptr;
    const auto* text = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(address));
    return std::memchr(text, 0, static_cast<size_t>(end - text)) ? reinterpret_cast<const char*>(text)
                                                                 : nullptr;
}

void tScript::textRefused(uint64_t address) {
    VX_ERROR("tScript: text at 0x%llx outside the script refused (%s)",
             static_cast<unsigned long long>(address), mName.c_str());
}

// Accepts only text in the script's own memory or image. Text owned by an engine object needs
// withTexts(), which keeps the object registered during use.
const char* tScript::getText(uint64_t address) {
    const char* text = localText(address);
    if (!text) textRefused(address);
    return text;
}

// Calls fn exactly once, with null for a text that was refused. A zero b means there is no second
// text: fn gets null for it and nothing is logged. A zero a is looked up and reported like any
// other address.
void tScript::withTexts(uint64_t a, uint64_t b, void (*fn)(void*, const char*, const char*), void* context) {
    const char* ta = localText(a);
    const char* tb = b != 0 ? localText(b) : nullptr;
    const bool needA = ta == nullptr;
    const bool needB = b != 0 && tb == nullptr;
    // Both texts are local, so fn runs without touching the registry lock.
    if (!needA && !needB) {
        fn(context, ta, tb);
        return;
    }
    // A text handed out by an engine object: it must end inside its range, and the object
    // must not go while the text is in use.
    ObjectRegistry& registry = objectRegistry();
    std::shared_lock lock(registry.mMutex);
    const auto registered = [&registry](uint64_t address) -> const char* {
        const uint64_t end = registry.endOf(address);
        if (end == 0) return nullptr;
        const auto* text = reinterpret_cast<const char*>(static_cast<uintptr_t>(address));
        // The search for the terminator stops at the end of the range, so a text that runs on into
        // a neighbouring range is refused.
        return std::memchr(text, 0, static_cast<size_t>(end - address)) ? text : nullptr;
    };
    if (needA && !(ta = registered(a))) textRefused(a);
    if (needB && !(tb = registered(b))) textRefused(b);
    // fn runs with the shared lock held. It must not register, unregister, or read or write object
    // cells through this class, since those calls lock the same mutex; it should also be brief,
    // because writers wait for it.
    fn(context, ta, tb);
}

bool tScript::pushStack(uint64_t* record, uint64_t value) {
    const uint32_t k = getThreadNumber(record);
    const uint64_t top = k > 0 ? getStackTop(k) : 0;
    // The stack grows downwards from top and spans mLocalSize * 4 bytes. With mLocalSize 64 and
    // top 0x2000, bottom is 0x1F00, which leaves room for 32 entries of 8 bytes.
    const uint64_t bottom = top - uint64_t{mLocalSize} * 4;
    const uint64_t sp = record[REG_STACK];
    // Thread number 0 has no stack here, so it is refused. Otherwise 8 bytes must be free below
    // sp: in the example above sp may run from 0x1F08 to 0x2000, and a push at 0x1F00 would leave
    // the stack.
    if (k == 0 || sp < bottom + 8 || sp > top) {
        VX_ERROR("tScript: call stack overflow refused (%s, thread %u)", mName.c_str(), k);
        mbFault = true;
        return false;
    }
    record[REG_STACK] = sp - 8;
    // The stack register always points at the newest entry, so the value goes to the lowered
    // address. memcpy is used because sp is not checked for alignment.
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(sp - 8)), &value, sizeof(value));
    return true;
}

bool tScript::popStack(uint64_t* record, uint64_t& value) {
    const uint32_t k = getThreadNumber(record);
    const uint64_t top = k > 0 ? getStackTop(k) : 0;
    const uint64_t bottom = top - uint64_t{mLocalSize} * 4;
    const uint64_t sp = record[REG_STACK];
    // An empty stack has sp equal to top, so sp + 8 passes top and the pop is refused. On refusal
    // value and the stack register keep what they held, and the fault flag goes up.
    if (k == 0 || sp < bottom || sp + 8 > top) {
        VX_ERROR("tScript: return with an empty call stack refused (%s, thread %u)", mName.c_str(), k);
        mbFault = true;
        return false;
    }
    value = load64(sp);
    // The entry is released by moving the register alone; its bytes stay in memory until a later
    // push overwrites them.
    record[REG_STACK] = sp + 8;
    return true;
}

}  // namespace Vx
