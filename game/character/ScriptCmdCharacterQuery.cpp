// Command group 45: questions about a character's points and directions: its centre and joint
// points, what its look target resolved and how far off and at which angle it lies, the gap to
// its nearest team-mate, its facing toward the camera and the sides its pad direction points
// to. None of them changes the character.
//
// A character operand is used only while it names one of the manager's characters; any other
// value does nothing and gives 0 where the command has a result.
#include <algorithm>
#include <cmath>

#include "character/ScriptCmdCharacterArgs.h"
#include "character/cChrDatabase.h"
#include "character/cChrTeam.h"
#include "character/tCharacter.h"
#include "hud/HudScriptArgs.h"
#include "script/ScriptCmdGroups.h"

using Vx::tScript;
using Vx::Vec3;
using namespace scriptCmd;
using chrScript::liveCharacter;
using chrScript::OPERANDS_T;
using chrScript::readOperands;

namespace {

constexpr uint8_t kLastCommand = 13;
// The gap when no team-mate is nearer.
constexpr double kNoMateGap = 1000000.0;
// The field radius of a character without a record.
constexpr float kDefaultFieldRadius = 10.0f;

bool resolved(const tCharacter& chr) { return chr.mTarget && !chr.mTarget->isNone(); }

// How far a member's field reaches: its field radius times its model's largest scale.
float reachOf(const tCharacter& member) {
    float radius = member.mDatabase ? static_cast<float>(member.mDatabase->mFieldRadius) : kDefaultFieldRadius;
    if (const Vx::cModel* model = member.mModel.get())
        radius *= std::max({model->mScale.x, model->mScale.y, model->mScale.z});
    return radius;
}

// Command 9: the smallest horizontal gap between the ground points less the other's reach,
// never below 0.
double mateGap(const tCharacter& chr) {
    double gap = kNoMateGap;
    if (!chr.mTeam) return gap;
    for (const tCharacter* member : chr.mTeam->view()) {
        if (!member || member == &chr) continue;
        const float dx = member->mGroundPos.x - chr.mGroundPos.x;
        const float dz = member->mGroundPos.z - chr.mGroundPos.z;
        const float d = std::max(std::sqrt(dx * dx + dz * dz) - reachOf(*member), 0.0f);
        gap = std::min(gap, static_cast<double>(d));
    }
    return gap;
}

}  // namespace

void scriptCmd_characterQuery(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint8_t command = ip[1];
    if (command > kLastCommand) {
        script->undefinedCommand(ip);
        return;
    }
    OPERANDS_T op;
    hudScript::cInlineReader in(script, ip);
    switch (command) {
        case 0:
        case 3: {
            if (!readOperands(script, record, ip, "uv", op)) return;
            const tCharacter* chr = liveCharacter(op.mValue[0]);
            if (!chr) return;
            script->setVec3Operand(op.mValue[1], command == 0 ? chr->mCenter
                                                 : chr->mTarget ? chr->mTarget->getTargetPoint()
                                                                : Vec3());
            return;
        }
        case 1: {
            if (!readOperands(script, record, ip, "uv", op)) return;
            const char* joint = in.string();
            const Vec3 offset = in.vec3();
            if (!in.ok()) return;
            if (const tCharacter* chr = liveCharacter(op.mValue[0]))
                script->setVec3Operand(op.mValue[1], Vec3::transform(offset, chr->getJointMatrix(joint)));
            return;
        }
        case 13: {
            if (!readOperands(script, record, ip, "us", op)) return;
            const tCharacter* chr = liveCharacter(op.mValue[0]);
            // The bits only gate the answer: the directions are the input's held ones.
            setBoth(record, chr ? chr->getStickDirectionBits(static_cast<uint8_t>(op.mValue[1])) : 0u);
            return;
        }
        default:
            break;
    }
    if (!readOperands(script, record, ip, "u", op)) return;
    const tCharacter* chr = liveCharacter(op.mValue[0]);
    const cChrTarget* target = chr ? chr->mTarget.get() : nullptr;
    switch (command) {
        case 2: setFlag(record, chr && resolved(*chr) ? 1 : 0); return;
        case 4: setFloat(record, target ? target->mDistance : 0.0f); return;
        case 5: setFloat(record, target ? target->mDistanceXZ : 0.0f); return;
        case 6: setFloat(record, target ? target->mDistanceY : 0.0f); return;
        case 7:
            setFloat(record, chr && resolved(*chr) ? chr->mCenter.y - target->getTargetPoint().y : 0.0f);
            return;
        case 8: setFloat(record, target ? target->mSideAngle : 0.0f); return;
        case 9: setFloat(record, chr ? mateGap(*chr) : 0.0); return;
        case 10: setBoth(record, chr && chr->checkCameraFacing() ? 1 : 0); return;
        case 11: setBoth(record, chr && chr->mAngle.y > -90.0f && chr->mAngle.y < 90.0f ? 1 : 0); return;
        default:
            // 12: the held buttons' directions.
            setBoth(record, chr && chr->mInput ? chr->getStickDirectionBits(static_cast<uint8_t>(chr->mInput->mButtons))
                                               : 0u);
            return;
    }
}
