#include "event/cEvComScript.h"

#include <cmath>

#include "event/cEventObject.h"
#include "hud/tScriptCmdHud.h"
#include "system/sLogger.h"
#include "system/sTask.h"

namespace {

const char* const kKindNames[] = {"-", "AreaMove", "Stopper", "Catapult"};

}  // namespace

cEvComScript::~cEvComScript() {
    if (mRunning) {
        tScriptCmdHud* running = mRunning;
        mRunning = nullptr;
        running->kill();
    }
}

bool cEvComScript::runsWhileInactive() const {
    return (mFlags & FLAG_START_REQUEST) != 0 || mRunning != nullptr;
}

void cEvComScript::setPath(const std::string& path) {
    mPath = path;
    std::string name = path;
    if (const size_t slash = name.find_last_of("/\\"); slash != std::string::npos) name.erase(0, slash + 1);
    if (const size_t dot = name.find('.'); dot != std::string::npos) name.erase(dot);
    mKind = KIND_NONE;
    for (uint8_t i = 1; i < 4; ++i) {
        if (name == kKindNames[i]) mKind = i;
    }
    mParams.clear();
    switch (mKind) {
        case KIND_AREA_MOVE:
            // BgName, Area, Sound, OnEventFlag, Flag, Goal.
            for (int i = 0; i < 5; ++i) mParams.push_back(std::make_unique<cEventParam<std::string>>());
            mParams.push_back(std::make_unique<cEventParam<Vx::Vec3>>(
                Vx::Vec3{std::nanf(""), std::nanf(""), std::nanf("")}));
            break;
        case KIND_STOPPER:
            mParams.push_back(std::make_unique<cEventParam<std::string>>());
            break;
        case KIND_CATAPULT:
            mParams.push_back(std::make_unique<cEventParam<float>>(-60.0f, 1.0f));
            mParams.push_back(std::make_unique<cEventParam<float>>(100000.0f, 1000.0f));
            break;
        default:
            break;
    }
}

void cEvComScript::setTextParam(size_t index, const std::string& value) {
    if (index >= mParams.size()) return;
    if (auto* text = dynamic_cast<cEventParam<std::string>*>(mParams[index].get())) text->mValue = value;
}

const std::string* cEvComScript::getTextParam(size_t index) const {
    if (index >= mParams.size()) return nullptr;
    const auto* text = dynamic_cast<const cEventParam<std::string>*>(mParams[index].get());
    return text ? &text->mValue : nullptr;
}

// Steps 1, 3-5 and 7-9 of the component's update: the player triggers (2, 6) come with the
// component's own behaviour, so only a start request starts a script here.
void cEvComScript::update(float dt) {
    (void)dt;
    if (mPath.empty()) return;
    const bool limited = (mLimitCount > 0 && mCount >= mLimitCount) ||
                         ((mLimitFlag & LIMIT_LOCAL_ONCE) && mCount > 0) ||
                         ((mLimitFlag & LIMIT_GLOBAL_ONCE) && mCount > 0);
    mFlags = limited ? (mFlags | FLAG_LIMIT_REACHED) : (mFlags & ~FLAG_LIMIT_REACHED);
    const bool blocked = limited || (mLimitFlag & LIMIT_MANUAL);
    mFlags = blocked ? (mFlags | FLAG_BLOCKED) : (mFlags & ~FLAG_BLOCKED);
    if (mRunning) return;
    if (!(mFlags & FLAG_START_REQUEST)) return;

    cEventObject* object = getObject();
    if (object) object->mStatus &= ~cEventObject::STATUS_START_NOT_COUNTED;
    auto* script = new tScriptCmdHud(mPath, kHudGroupKey, &mRunning);
    if (script->getImage()) {
        mRunning = script;
        script->setMessageId(kMessageId);
        script->setOwnerObject(object);
        script->updateA();
        Vx::sTask* tasks = Vx::sTask::get();
        if (!tasks || !tasks->add(script, kTaskList)) {
            mRunning = nullptr;
            delete script;
        }
    } else {
        VX_ERROR("cEvComScript::update: Script begin failed. %s", mPath.c_str());
        delete script;
        mRunning = nullptr;
    }
    if (!object || !(object->mStatus & cEventObject::STATUS_START_NOT_COUNTED)) {
        mFlags &= ~FLAG_START_REQUEST;
        ++mCount;
    }
}
