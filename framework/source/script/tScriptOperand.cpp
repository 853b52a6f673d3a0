// Operand decoding and the checked accesses of tScript: every address an instruction
// names is tested against the script's memory block and its image before it is used.
#include <cstring>

#include "script/tScript.h"
#include "system/sLogger.h"

namespace Vx {

namespace {

constexpr uint8_t kMemoryForm = 0x40;
constexpr uint8_t kIndexedForm = 0x80;
constexpr uint8_t kRegisterMask = 0x3F;

uint64_t load64(uint64_t address) {
    uint64_t v;
    std::memcpy(&v, reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), sizeof(v));
    return v;
}

uint32_t load32(uint64_t address) {
    uint32_t v;
    std::memcpy(&v, reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), sizeof(v));
    return v;
}

double bitsToDouble(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof(d));
    return d;
}

double floatWordToDouble(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

uint64_t addressOf(const void* p) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
}

bool inRange(uint64_t address, size_t bytes, const void* begin, const void* end) {
    const uint64_t b = addressOf(begin);
    const uint64_t e = addressOf(end);
    return begin != nullptr && address >= b && address <= e && bytes <= e - address;
}

}  // namespace

bool tScript::isInImage(uint64_t address, size_t bytes) const {
    return inRange(address, bytes, mpImage, mpImage + mImageSize);
}

uint32_t tScript::fetchWord(const uint8_t* at) {
    if (!isInImage(addressOf(at), 4)) {
        if (!mbFault) VX_ERROR("tScript: instruction runs past the image (%s)", mName.c_str());
        mbFault = true;
        return 0;
    }
    uint32_t v;
    std::memcpy(&v, at, sizeof(v));
    return v;
}

uint8_t tScript::peekDescriptor(const uint8_t* at, uint32_t byte) const {
    return isInImage(addressOf(at), 4) ? at[byte] : 0;
}

uint64_t tScript::refuse(uint64_t& address, const char* what, uint64_t at) {
    VX_ERROR("tScript: %s 0x%llx outside the script refused (%s)", what, static_cast<unsigned long long>(at),
             mName.c_str());
    mSink = 0;
    address = addressOf(&mSink);
    return 0;
}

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
    if (d & (kMemoryForm | kIndexedForm)) {
        const uint32_t ext = fetchWord(p + 4);
        uint64_t target = readRegister(record, d & kRegisterMask);
        if (d & kMemoryForm) {
            target += static_cast<uint64_t>(int64_t{static_cast<int32_t>(ext)});
        } else {
            target += readRegister(record, ext & 0xFFFFu);
            target += static_cast<uint64_t>(int64_t{static_cast<int16_t>(ext >> 16)});
        }
        ip = p + 8;
        desc = peekDescriptor(ip, 0);
        if (mbFault) return refuse(address, "operand", 0);
        address = target;
        wide = false;  // decided by the caller from the address
        return 0;
    }
    if (d <= kLastRegister) {
        if (!isInImage(addressOf(p), 4)) {
            fetchWord(p);
            return refuse(address, "operand", addressOf(p));
        }
        uint64_t* cell = d < kSharedRegisterBase ? &record[d] : &mpRecords[d - kSharedRegisterBase];
        address = addressOf(cell);
        desc = p[3];
        if (advance) ip = p + 4;
        return *cell;
    }
    const uint32_t word = fetchWord(p + 4);
    immediate = true;
    address = addressOf(p + 4);
    ip = p + 8;
    desc = peekDescriptor(ip, 0);
    if (mbFault) return refuse(address, "operand", 0);
    return word;
}

namespace {
enum class CellWidth { Refused, Wide, Narrow };
}  // namespace

// Which width the cell at address has, and whether `bytes` of it may be read there.
static CellWidth cellWidth(const tScript* s, uint64_t address, size_t narrowBytes) {
    if (inRange(address, 0, s->getVariablesStart(), s->getVariablesEnd()) &&
        address < addressOf(s->getVariablesEnd())) {
        return inRange(address, 8, s->getVariablesStart(), s->getVariablesEnd()) ? CellWidth::Wide
                                                                                   : CellWidth::Refused;
    }
    if (inRange(address, narrowBytes, s->getRecords(), s->getMemoryEnd()) || s->isInImage(address, narrowBytes)) {
        return CellWidth::Narrow;
    }
    return CellWidth::Refused;
}

uint64_t tScript::getOperand(uint64_t* record, uint8_t& desc, uint64_t& address, const uint8_t*& ip,
                             bool advance) {
    bool immediate, wide;
    const uint64_t value = decode(record, desc, address, ip, advance, immediate, wide);
    if (wide || immediate) return value;
    switch (cellWidth(this, address, 4)) {
        case CellWidth::Wide:
            return load64(address);
        case CellWidth::Narrow:
            return load32(address);
        case CellWidth::Refused:
            break;
    }
    return refuse(address, "operand address", address);
}

int64_t tScript::getOperandSized(uint64_t* record, uint8_t& desc, uint64_t& address, const uint8_t*& ip,
                                 bool advance) {
    bool immediate, wide;
    const uint64_t value = decode(record, desc, address, ip, advance, immediate, wide);
    if (immediate) return int64_t{static_cast<int32_t>(static_cast<uint32_t>(value))};
    if (wide) return static_cast<int64_t>(value);
    switch (cellWidth(this, address, 4)) {
        case CellWidth::Wide:
            return static_cast<int64_t>(load64(address));
        case CellWidth::Narrow:
            return int64_t{static_cast<int32_t>(load32(address))};
        case CellWidth::Refused:
            break;
    }
    return static_cast<int64_t>(refuse(address, "operand address", address));
}

double tScript::getFloatRegister(uint64_t* record, uint8_t& desc, uint64_t& address, const uint8_t*& ip,
                                 bool advance) {
    bool immediate, wide;
    const uint64_t value = decode(record, desc, address, ip, advance, immediate, wide);
    if (immediate) return floatWordToDouble(static_cast<uint32_t>(value));
    if (wide) return bitsToDouble(value);
    switch (cellWidth(this, address, 8)) {
        case CellWidth::Wide:
            return bitsToDouble(load64(address));
        case CellWidth::Narrow:
            // Outside the variables a double is kept only to single precision.
            return static_cast<float>(bitsToDouble(load64(address)));
        case CellWidth::Refused:
            break;
    }
    refuse(address, "operand address", address);
    return 0.0;
}

// --- Fixed forms ----------------------------------------------------------------------

int64_t tScript::getRegister(uint64_t* record, const uint8_t*& ip) {
    uint8_t desc = peekDescriptor(ip, 3);
    uint64_t address;
    return getOperandSized(record, desc, address, ip, true);
}

uint64_t tScript::getRegisterU(uint64_t* record, const uint8_t*& ip) {
    uint8_t desc = peekDescriptor(ip, 3);
    uint64_t address;
    return getOperand(record, desc, address, ip, true);
}

double tScript::getFloatOperand(uint64_t* record, const uint8_t*& ip) {
    uint8_t desc = peekDescriptor(ip, 3);
    uint64_t address;
    return getFloatRegister(record, desc, address, ip, true);
}

uint64_t tScript::getOperandAt(uint64_t* record, const uint8_t*& ip, uint64_t& address) {
    uint8_t desc = peekDescriptor(ip, 3);
    return getOperand(record, desc, address, ip, true);
}

uint64_t tScript::getOperandAtV(uint64_t* record, const uint8_t*& ip, uint64_t& addressA, uint64_t& addressB) {
    uint8_t desc = peekDescriptor(ip, 2);
    getOperand(record, desc, addressA, ip, false);
    return getOperand(record, desc, addressB, ip, true);
}

int64_t tScript::getOperandV(uint64_t* record, const uint8_t*& ip, uint64_t& addressA) {
    uint8_t desc = peekDescriptor(ip, 2);
    uint64_t addressB;
    getOperand(record, desc, addressA, ip, false);
    return getOperandSized(record, desc, addressB, ip, true);
}

uint64_t tScript::getOperandUV(uint64_t* record, const uint8_t*& ip, uint64_t& addressA) {
    uint8_t desc = peekDescriptor(ip, 2);
    uint64_t addressB;
    getOperand(record, desc, addressA, ip, false);
    return getOperand(record, desc, addressB, ip, true);
}

double tScript::getFloatOperandV(uint64_t* record, const uint8_t*& ip, uint64_t& addressA) {
    uint8_t desc = peekDescriptor(ip, 2);
    uint64_t addressB;
    getOperand(record, desc, addressA, ip, false);
    return getFloatRegister(record, desc, addressB, ip, true);
}

void tScript::getRegisterRef(uint64_t* record, const uint8_t*& ip, int64_t& a, int64_t& b) {
    uint8_t desc = peekDescriptor(ip, 2);
    uint64_t address;
    a = getOperandSized(record, desc, address, ip, false);
    b = getOperandSized(record, desc, address, ip, true);
}

void tScript::getRegisterRefU(uint64_t* record, const uint8_t*& ip, uint64_t& a, uint64_t& b) {
    uint8_t desc = peekDescriptor(ip, 2);
    uint64_t address;
    a = getOperand(record, desc, address, ip, false);
    b = getOperand(record, desc, address, ip, true);
}

void tScript::getPointerOperand(uint64_t* record, const uint8_t*& ip, double& a, double& b) {
    uint8_t desc = peekDescriptor(ip, 2);
    uint64_t address;
    a = getFloatRegister(record, desc, address, ip, false);
    b = getFloatRegister(record, desc, address, ip, true);
}

void tScript::getPointerOperand2(uint64_t* record, const uint8_t*& ip, int64_t& a, double& b) {
    uint8_t desc = peekDescriptor(ip, 2);
    uint64_t address;
    a = getOperandSized(record, desc, address, ip, false);
    b = getFloatRegister(record, desc, address, ip, true);
}

// --- Stores and vectors -----------------------------------------------------------------

bool tScript::isWritable(uint64_t address, size_t bytes) const {
    if (address == addressOf(&mSink) && bytes <= sizeof(mSink)) return true;
    return inRange(address, bytes, mpRecords, mpMemoryEnd);
}

bool tScript::storeOperand(uint64_t address, uint64_t value) {
    if (!isWritable(address, 8)) {
        VX_ERROR("tScript: write to 0x%llx outside the script's memory refused (%s)",
                 static_cast<unsigned long long>(address), mName.c_str());
        return false;
    }
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(address)), &value, sizeof(value));
    return true;
}

bool tScript::storeFloatOperand(uint64_t address, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return storeOperand(address, bits);
}

Vec3 tScript::getVec3Operand(uint64_t address) {
    if (!inRange(address, 24, mpRecords, mpMemoryEnd) && !isInImage(address, 24)) {
        VX_ERROR("tScript: vector at 0x%llx outside the script refused (%s)",
                 static_cast<unsigned long long>(address), mName.c_str());
        return {};
    }
    return {static_cast<float>(bitsToDouble(load64(address))),
            static_cast<float>(bitsToDouble(load64(address + 8))),
            static_cast<float>(bitsToDouble(load64(address + 16)))};
}

void tScript::setVec3Operand(uint64_t address, const Vec3& value) {
    if (!inRange(address, 24, mpRecords, mpMemoryEnd)) {
        VX_ERROR("tScript: vector write to 0x%llx outside the script's memory refused (%s)",
                 static_cast<unsigned long long>(address), mName.c_str());
        return;
    }
    const double parts[3] = {value.x, value.y, value.z};
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(address)), parts, sizeof(parts));
}

// --- Code, data and stack -----------------------------------------------------------------

const uint8_t* tScript::checkCodeAddress(uint64_t address, const char* what) {
    if (isInImage(address, 4) && (address - addressOf(mpImage)) % 4 == 0) {
        return reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(address));
    }
    VX_ERROR("tScript: %s 0x%llx outside the image refused (%s)", what, static_cast<unsigned long long>(address),
             mName.c_str());
    mbFault = true;
    return nullptr;
}

const uint8_t* tScript::getJumpTarget(const uint64_t* record, int64_t offset) {
    (void)record;
    return checkCodeAddress(mpRecords[SREG_IMAGE] + static_cast<uint64_t>(offset), "jump target");
}

const uint8_t* tScript::getDataPointer(int64_t offset, size_t bytes) {
    const uint64_t address = mpRecords[SREG_IMAGE] + static_cast<uint64_t>(offset);
    if (isInImage(address, bytes)) return reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(address));
    VX_ERROR("tScript: data 0x%llx outside the image refused (%s)", static_cast<unsigned long long>(address),
             mName.c_str());
    return nullptr;
}

const char* tScript::getText(uint64_t address) {
    const uint8_t* end = nullptr;
    if (isInImage(address, 1)) {
        end = mpImage + mImageSize;
    } else if (inRange(address, 1, mpRecords, mpMemoryEnd)) {
        end = mpMemoryEnd;
    }
    if (end) {
        const auto* text = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(address));
        if (std::memchr(text, 0, static_cast<size_t>(end - text))) return reinterpret_cast<const char*>(text);
    }
    VX_ERROR("tScript: text at 0x%llx outside the script refused (%s)", static_cast<unsigned long long>(address),
             mName.c_str());
    return nullptr;
}

uint32_t tScript::readInlineWord(const uint8_t* ip, uint32_t index) {
    return fetchWord(ip + size_t{index} * 4);
}

bool tScript::pushStack(uint64_t* record, uint64_t value) {
    const uint32_t k = getThreadNumber(record);
    const uint64_t top = k > 0 ? getStackTop(k) : 0;
    const uint64_t bottom = top - uint64_t{mLocalSize} * 4;
    const uint64_t sp = record[REG_STACK];
    if (k == 0 || sp < bottom + 8 || sp > top) {
        VX_ERROR("tScript: call stack overflow refused (%s, thread %u)", mName.c_str(), k);
        mbFault = true;
        return false;
    }
    record[REG_STACK] = sp - 8;
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(sp - 8)), &value, sizeof(value));
    return true;
}

bool tScript::popStack(uint64_t* record, uint64_t& value) {
    const uint32_t k = getThreadNumber(record);
    const uint64_t top = k > 0 ? getStackTop(k) : 0;
    const uint64_t bottom = top - uint64_t{mLocalSize} * 4;
    const uint64_t sp = record[REG_STACK];
    if (k == 0 || sp < bottom || sp + 8 > top) {
        VX_ERROR("tScript: return with an empty call stack refused (%s, thread %u)", mName.c_str(), k);
        mbFault = true;
        return false;
    }
    value = load64(sp);
    record[REG_STACK] = sp + 8;
    return true;
}

}  // namespace Vx
