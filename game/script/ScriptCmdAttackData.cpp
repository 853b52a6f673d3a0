// Command group 39: a running attack's parameters. Every change goes to the attack's own copy
// of its data (cAttack::getOwResource), so an attack data block that other attacks share stays
// as it is. An attack without data (the copy's call logs it) and an attack handle that no
// live character or listed shot holds change nothing.
#include <bit>
#include <cstdint>

#include "character/ScriptCmdCharacterArgs.h"
#include "combat/cAttack.h"
#include "combat/cAttackData.h"
#include "combat/iShot.h"
#include "combat/sShot.h"
#include "hud/HudScriptArgs.h"
#include "script/ScriptCmdCombatArgs.h"
#include "script/ScriptCmdGroups.h"

using Vx::tScript;
using namespace scriptCmd;

namespace {

// Adds the low byte of v, wrapping modulo 256.
template <class T>
void addByte(T& field, int64_t v) {
    // Going through uint8_t lets a negative v subtract: -1 becomes 255, so 5 gives 260 and stores
    // 4. A signed field wraps as well: 120 plus 10 reads back as -126.
    field = static_cast<T>(static_cast<uint8_t>(static_cast<uint8_t>(field) + static_cast<uint8_t>(v)));
}

// The 8-bit field a command from 16 to 25 adds to (21 multiplies); null for the others.
int8_t* byteField(cAttackData& data, uint8_t command) {
    // Commands 20 and 22 also add a byte but get null here; the switch in apply handles them,
    // together with the product of 21.
    switch (command) {
        case 16:
            return &data.mCriticalPower;
        case 17:
            return &data.mCritical;
        case 18:
            return &data.mCrashPower;
        case 19:
            return &data.mCrashComboPower;
        case 23:
            return &data.mAttributePower;
        case 24:
            return &data.mFinalPower;
        case 25:
            return &data.mStiffDamage;
        default:
            return nullptr;
    }
}

void apply(cAttack& attack, uint8_t command, const shotScript::ARGS_T& op, const uint32_t* words) {
    if (command == 10) {
        // One copy taken for each field, as the two single-field commands do.
        if (cAttackData* data = attack.getOwResource()) data->mDamageStateLand = static_cast<uint8_t>(op.mValue[1]);
        if (cAttackData* data = attack.getOwResource()) data->mDamageStateAir = static_cast<uint8_t>(op.mValue[2]);
        return;
    }
    // Taken before the command is looked at, so each change below lands in the attack's own copy.
    // Fetch the data this way in new code, not from a shared block.
    cAttackData* data = attack.getOwResource();
    if (!data) return;
    // Value 0 is the attack's handle, so the parameters start at 1. The flag commands use the low
    // 32 bits as a mask, the number commands the signed reading.
    const auto bits = static_cast<uint32_t>(op.mValue[1]);
    const int64_t v = op.signedAt(1);
    if (int8_t* field = byteField(*data, command)) {
        addByte(*field, v);
        return;
    }
    // Commands 2 to 7 come in pairs, the even one setting the mask's bits and the odd one clearing
    // them: flags 0110 with mask 0010 become 0100 under command 3, and bits outside the mask stay
    // as they are.
    switch (command) {
        case 2:
            data->AttackF |= bits;
            return;
        case 3:
            data->AttackF &= ~bits;
            return;
        case 4:
            data->AttributeF |= bits;
            return;
        case 5:
            data->AttributeF &= ~bits;
            return;
        case 6:
            data->ThrowF |= bits;
            return;
        case 7:
            data->ThrowF &= ~bits;
            return;
        case 8:
            data->mDelay = static_cast<uint8_t>(v);
            return;
        case 9:
            data->mLife = static_cast<uint8_t>(v);
            return;
        case 11:
            data->mDamageStateLand = static_cast<uint8_t>(v);
            return;
        case 12:
            data->mDamageStateAir = static_cast<uint8_t>(v);
            return;
        case 13:
            // Only the low 16 bits are kept, with no clamping: 40000 is stored as -25536.
            data->mPower = static_cast<int16_t>(static_cast<uint16_t>(v));
            return;
        case 14:
            // The sum wraps in 16 bits like the plain store: 32000 plus 1000 becomes -32536.
            data->mPower = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint16_t>(data->mPower) + static_cast<uint16_t>(v)));
            return;
        case 15: {
            // In single precision; the product becomes an integer by the script rule.
            const float product = static_cast<float>(op.floatAt(1)) * static_cast<float>(data->mPower);
            // A power of 100 and a factor of 1.5 give 150. The integer is then cut to its low 16
            // bits, so a large product wraps instead of stopping at the limit.
            data->mPower = static_cast<int16_t>(static_cast<uint16_t>(scriptCmd_floatToInteger(product)));
            return;
        }
        case 20:
            addByte(data->mArmorAttack, v);
            return;
        case 21: {
            // This product is formed in double precision, unlike the one of command 15; switching
            // either could change results that lie close to a whole number.
            const double product = static_cast<double>(data->mArmorAttack) * op.floatAt(1);
            data->mArmorAttack = static_cast<uint8_t>(scriptCmd_floatToInteger(product));
            return;
        }
        case 22:
            addByte(data->mDefensePenetrate, v);
            return;
        case 26:
            // These values come from the words behind the operands, not from op. The first three
            // keep their low 16 bits, while the fourth is the bit pattern of a float: 0x3F800000
            // means 1.0.
            data->mAirTime = static_cast<uint16_t>(words[0]);
            data->mAirTimeOffset = static_cast<int16_t>(static_cast<uint16_t>(words[1]));
            data->mAirDistance = static_cast<int16_t>(static_cast<uint16_t>(words[2]));
            data->mAirSpeed = std::bit_cast<float>(words[3]);
            return;
        case 27:
            data->MoveBound = Vx::Vec2(static_cast<float>(op.floatAt(1)), static_cast<float>(op.floatAt(2)));
            return;
        case 28:
            data->mMaxCombo = static_cast<uint8_t>(v);
            return;
        case 29:
            data->mInterval = static_cast<uint8_t>(v);
            return;
        default:
            return;
    }
}

}  // namespace

cAttack* scriptCmd_liveAttack(uint64_t handle) {
    // Zero has to be refused before the search, because a character without an attack has a null
    // mAttack that would compare equal to it.
    if (handle == 0) return nullptr;
    const auto* attack = pointerOf<const cAttack>(handle);
    if (chrScript::findHolder([attack](const tCharacter& c) { return c.mAttack.get() == attack; }))
        return pointerOf<cAttack>(handle);
    const sShot* shots = sShot::get();
    if (!shots) return nullptr;
    for (iShot* shot : shots->getShots()) {
        // A shot contains its attack as a member, so the member's own address is compared; a
        // character holds its attack through a pointer.
        if (&shot->mAttack == attack) return &shot->mAttack;
    }
    return nullptr;
}

void scriptCmd_attackData(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint8_t command = ip[1];
    // This test also guards the index into kKinds, whose 30 entries stand for commands 0 to 29.
    if (command > 29) {
        script->undefinedCommand(ip);
        return;
    }
    // One letter per operand, and it must agree with how apply reads the value: f where floatAt is
    // used, as in 15, 21 and 27. The first u is the attack handle, the only operand of 0, 1 and
    // 26.
    static constexpr const char* kKinds[30] = {"u",  "u",  "uu", "uu", "uu", "uu", "uu", "uu", "us", "us",
                                               "uss", "us", "us", "us", "us", "uf", "us", "us", "us", "us",
                                               "us", "uf", "us", "us", "us", "us", "u",  "uff", "us", "us"};
    shotScript::ARGS_T op;
    if (!shotScript::readArgs(script, record, ip, kKinds[command], op)) return;
    uint32_t words[4] = {};
    // The four words are read before the attack is looked up, so a dead handle does not change how
    // much of the script this command takes up.
    if (command == 26) {
        hudScript::cInlineReader in(script, ip);
        for (uint32_t& word : words) word = in.word();
        if (!in.ok()) return;
    }
    cAttack* attack = scriptCmd_liveAttack(op.mValue[0]);
    if (!attack) return;
    // Commands 0 and 1 act on the attack itself and do not ask for its own data copy here; the
    // rest go through apply.
    if (command == 0)
        attack->reset();
    else if (command == 1)
        attack->deleteCollisions();
    else
        apply(*attack, command, op, words);
}
