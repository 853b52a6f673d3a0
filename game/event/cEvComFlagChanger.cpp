/*
 * Applies a list of flag changes once, when the player touches the event that owns the component.
 * readInternalChild builds the list from JSON through createFlag, writeInternal writes it back,
 * and update runs exec on the entries in list order and then sets mDone. Bool and S32 entries look
 * up an event flag in the game state and change it under cSpecLock unless the state is read-only;
 * Bg entries go to the current stage instead.
 */
#include "event/cEvComFlagChanger.h"

#include "event/cEventObject.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cSpecEvent.h"
#include "state/cSpecLock.h"
#include "state/iEventFlag.h"
#include "state/sSpec.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/sLogger.h"

namespace {

// Null when the game state or its event part does not exist, as well as for an unknown hash; the
// callers log these cases alike.
iEventFlag* findEventFlag(uint32_t hash) {
    const sSpec* spec = sSpec::get();
    const cSpecEvent* event = spec ? spec->getEvent() : nullptr;
    return event ? event->findEventFlag(hash) : nullptr;
}

// False without a game state, but the callers have already found their flag through it by then.
bool isReadOnly() {
    const sSpec* spec = sSpec::get();
    return spec && spec->testFlags(sSpec::FLAG_EVENT_FLAG_FIX);
}

// The on/off change of a mode on a value that is true or not; other modes keep it.
bool applyMode(uint8_t mode, bool value) {
    switch (mode) {
        case cEvComFlagChanger::iFlag::MODE_SET:
            return true;
        case cEvComFlagChanger::iFlag::MODE_CLEAR:
            return false;
        case cEvComFlagChanger::iFlag::MODE_TOGGLE:
            return !value;
        default:
            return value;
    }
}

// Stores a number into the flag in the flag's own type.
void storeNumber(iEventFlag& flag, int64_t value) {
    // The casts pick the branch by the flag's real type, and a flag of another type is left
    // unchanged. Storing 5 gives 1 in a bool flag, 5 in an int flag and 5.0 in a float flag.
    if (auto* b = dynamic_cast<cEventFlag<bool>*>(&flag)) {
        b->mValue = value != 0 ? 1 : 0;
    } else if (auto* i = dynamic_cast<cEventFlag<int>*>(&flag)) {
        i->mValue = static_cast<int32_t>(static_cast<uint32_t>(value));
    } else if (auto* f = dynamic_cast<cEventFlag<float>*>(&flag)) {
        f->mValue = static_cast<float>(value);
    }
}

// The counterpart of storeNumber for the add mode. A float flag is cut toward zero, so 2.75 reads
// as 2; an unknown type reads as 0.
int32_t numberOf(const iEventFlag& flag) {
    if (const auto* b = dynamic_cast<const cEventFlag<bool>*>(&flag)) return b->mValue != 0 ? 1 : 0;
    if (const auto* i = dynamic_cast<const cEventFlag<int>*>(&flag)) return i->mValue;
    if (const auto* f = dynamic_cast<const cEventFlag<float>*>(&flag)) return static_cast<int32_t>(f->mValue);
    return 0;
}

}  // namespace

// --- flags ----------------------------------------------------------------------------------

void cEvComFlagChanger::iFlag::write(std::string& out, uint8_t indent) const {
    // The type code indexes kFlagTypeNames, so the TYPE values and the names must keep the same
    // order.
    Vx::cJsonWriteScope member(out, kFlagTypeNames[getFlagType()], indent);
    writeFields(out, indent + 1);
    // Written last and without a comma, which is why the writeFields overrides end their own
    // members with one.
    Vx::jsonWriteU32(out, "mFlagHash", mFlagHash, indent + 1, "");
}

void cEvComFlagChanger::iFlag::read(const picojson::object& object) {
    Vx::jsonGetU32(mFlagHash, object, "mFlagHash");
    readFields(object);
}

void cEvComFlagChanger::iFlag::writeFields(std::string& out, uint8_t indent) const {
    Vx::jsonWriteU8(out, "mMode", mMode, indent, ",");
}

void cEvComFlagChanger::iFlag::readFields(const picojson::object& object) {
    // Goes through a 32-bit temporary because mMode is a byte; it is assigned only when the key
    // was read.
    int32_t mode = mMode;
    if (Vx::jsonGetS32(mode, object, "mMode")) mMode = static_cast<uint8_t>(mode);
}

void cEvComFlagChanger::cFlagBool::exec() {
    iEventFlag* flag = findEventFlag(mFlagHash);
    if (!flag) {
        VX_WARNING("cEvComFlagChanger::cFlagBool::exec: Event Flag Not Found");
        return;
    }
    // Held to the end of the function, so the read-only test, the read of the old value and the
    // write are one step. A toggle depends on that old value.
    cSpecLock lock;
    if (isReadOnly()) return;
    storeNumber(*flag, applyMode(mMode, flag->isTrue()) ? 1 : 0);
}

void cEvComFlagChanger::cFlagS32::writeFields(std::string& out, uint8_t indent) const {
    iFlag::writeFields(out, indent);
    Vx::jsonWriteS32(out, "mValue", mValue, indent, ",");
}

void cEvComFlagChanger::cFlagS32::readFields(const picojson::object& object) {
    iFlag::readFields(object);
    Vx::jsonGetS32(mValue, object, "mValue");
}

void cEvComFlagChanger::cFlagS32::exec() {
    iEventFlag* flag = findEventFlag(mFlagHash);
    if (!flag) {
        VX_WARNING("cEvComFlagChanger::cFlagS32::exec: Event Flag Not Found");
        return;
    }
    cSpecLock lock;
    if (isReadOnly()) return;
    // A mode other than 0 or 1 changes nothing. Adding 1 to 2147483647 gives -2147483648, because
    // the sum is done unsigned.
    if (mMode == MODE_STORE) {
        storeNumber(*flag, mValue);
    } else if (mMode == MODE_ADD) {
        // Wraps as the 32-bit value it is.
        storeNumber(*flag, static_cast<int32_t>(static_cast<uint32_t>(numberOf(*flag)) +
                                                static_cast<uint32_t>(mValue)));
    }
}

// Shares only the fields and the on/off modes with cFlagBool; the target is the stage, so neither
// the lock nor the read-only test is used. Without a current stage it does nothing and logs
// nothing.
void cEvComFlagChanger::cFlagBg::exec() {
    const sBg* stages = sBg::get();
    tBg* stage = stages ? stages->getCurrentTask() : nullptr;
    if (!stage) return;
    if (!stage->hasBgFlag(mFlagHash)) {
        VX_WARNING("cEvComFlagChanger::cFlagBg::exec: Bg Flag Not Found");
        return;
    }
    stage->setBgFlag(mFlagHash, applyMode(mMode, stage->getBgFlag(mFlagHash)));
}

// --- the component --------------------------------------------------------------------------

std::unique_ptr<iEventComponent> cEvComFlagChanger::make(cEventObject& object) {
    return std::make_unique<cEvComFlagChanger>(&object);
}

// Takes the codes that readInternalChild gets from the position of a name in kFlagTypeNames.
std::unique_ptr<cEvComFlagChanger::iFlag> cEvComFlagChanger::createFlag(uint8_t type) {
    switch (type) {
        case iFlag::TYPE_BOOL:
            return std::make_unique<cFlagBool>();
        case iFlag::TYPE_S32:
            return std::make_unique<cFlagS32>();
        case iFlag::TYPE_BG:
            return std::make_unique<cFlagBg>();
        default:
            return nullptr;
    }
}

// The entries are cloned because the list owns them. mDone is not taken over and starts false.
cEvComFlagChanger::cEvComFlagChanger(const cEvComFlagChanger& other) : iEventComponent(other) {
    mFlagList.reserve(other.mFlagList.size());
    for (const auto& flag : other.mFlagList) mFlagList.push_back(flag->clone());
}

void cEvComFlagChanger::update(float dt) {
    (void)dt;
    const cEventObject* object = getObject();
    if (mDone || !object || !(object->mStatus & cEventObject::STATUS_TOUCH)) return;
    // A missing flag is logged by its own exec; the rest of the list still runs.
    for (const auto& flag : mFlagList) flag->exec();
    // Set after the whole pass whatever the entries did, so one that found no flag is not tried
    // again.
    mDone = true;
}

void cEvComFlagChanger::writeInternal(std::string& out, uint8_t indent) const {
    for (const auto& flag : mFlagList) {
        flag->write(out, indent);
    }
}

void cEvComFlagChanger::readInternalChild(const picojson::object& object) {
    // The members in key order ("Bg", "Bool", "S32").
    for (const auto& [name, value] : object) {
        // 255 stands for a name that matches none; "S32" gives 1 and "Bg" gives 2.
        uint8_t type = 255;
        for (uint8_t i = 0; i < 3; ++i) {
            if (name == kFlagTypeNames[i]) type = i;
        }
        if (type == 255) continue;
        const picojson::object* body =
            Vx::jsonFirstObject(value, "cEvComFlagChanger::readInternalChild", name.c_str());
        if (!body) continue;
        std::unique_ptr<iFlag> flag = createFlag(type);
        flag->read(*body);
        // Appends without clearing, so reading a second object adds to the flags already there.
        mFlagList.push_back(std::move(flag));
    }
}
