// Command group 52: the parts of particular stages that their scripts drive. The home stages'
// music request and natural resources, the village outdoor stage's duck door, ox and distance
// music, the barn's works, the water wheel, the mountain foot's seedlings and the flower-wave
// match of the flower stage.
//
// Each command acts only on a current stage of the class it needs; on any other stage, and
// without one, it only moves past its operands and inline data and gives 0 where it has a
// result (command 1 gives -1). Characters, shots, widgets and catchable objects named by
// operands are compared with what lives now before they are followed; the match's records are
// taken only from whole records inside the script's image.
#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "combat/iShot.h"
#include "combat/sShot.h"
#include "combat/tCatchableObject.h"
#include "script/ScriptCmdGroups.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "stage/tBgHome.h"
#include "stage/tBgHomeFumoto.h"
#include "stage/tBgHomeNaya.h"
#include "stage/tBgHomeOut.h"
#include "stage/tBgHomeSuisha.h"
#include "stage/tBgMiyakoHanasaka.h"
#include "state/cSpecPlayData.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "widget/HudScriptHandles.h"
#include "widget/tHudFont.h"

using Vx::tScript;
using namespace scriptCmd;

namespace {

// The state byte B value at which the rewards count the wave reached, not the one after it.
constexpr uint8_t kRewardsAtWave = 5;
// Takes the place of a second state byte in command 48. Being 0 and not 5, it makes the comparison
// there choose the wave after the one reached.
constexpr uint8_t kNoSecondState = 0;
constexpr float kMarkReach = 5.0f;

tBg* currentStage() {
    const sBg* stages = sBg::get();
    return stages ? stages->getCurrentTask() : nullptr;
}

// Accepts T and its subclasses, and gives null for a missing stage as well, since a dynamic_cast
// of null is null.
template <class T>
T* currentAs() {
    return dynamic_cast<T*>(currentStage());
}

// The flower stage's class exactly (a subclass is another stage).
tBgMiyakoHanasaka* currentFlowerStage() {
    tBg* stage = currentStage();
    // The null test must come first: typeid of a dereferenced null pointer throws. Once the exact
    // class is known, static_cast is enough.
    return stage && typeid(*stage) == typeid(tBgMiyakoHanasaka) ? static_cast<tBgMiyakoHanasaka*>(stage) : nullptr;
}

// Keeps the bits and changes only their type, as inline operands carry floats as raw words:
// 0x3F800000 gives 1.0, not 1065353216.0.
float floatOf(uint32_t word) {
    return std::bit_cast<float>(word);
}

// The handle is a raw address from the script. It goes to the manager as an untyped pointer and is
// cast to a character only after the manager has confirmed it.
tCharacter* liveCharacter(uint64_t handle) {
    const sCharacter* characters = sCharacter::get();
    if (!characters || !characters->isLiveCharacter(pointerOf<const void>(handle))) return nullptr;
    return pointerOf<tCharacter>(handle);
}

// Compares addresses only, so a stale handle is never dereferenced; the pointer returned comes
// from the shot list.
const iShot* liveShot(uint64_t handle) {
    const sShot* shots = sShot::get();
    if (!shots || handle == 0) return nullptr;
    for (const iShot* shot : shots->getShots()) {
        if (addressOf(shot) == handle) return shot;
    }
    return nullptr;
}

// The position in the home stage's natural-resource list of the object a handle names, or -1.
ptrdiff_t findCatchable(tBgHome& home, uint64_t handle) {
    // Command 5 erases by the index found here, so the list must not change between the search and
    // the erase.
    std::vector<tCatchableObject*>& list = home.getCatchables();
    if (handle == 0) return -1;
    for (size_t i = 0; i < list.size(); ++i) {
        if (addressOf(list[i]) == handle) return static_cast<ptrdiff_t>(i);
    }
    return -1;
}

cSpecPlayData* playData() {
    sSpec* spec = sSpec::get();
    return spec ? spec->getPlayData() : nullptr;
}

// Command 17: a seedling 5 lengths along the weapon joint's x axis, on the character's floor.
void addMarkAtWeapon(tBgHomeFumoto& stage, const tCharacter& character) {
    const Vx::Matrix joint = character.getJointMatrix("R_Weapon");
    Vx::Vec3 point = joint.getAxis(Vx::AxisTranslation) + joint.getAxis(Vx::AxisX) * kMarkReach;
    // Only x and z come from the joint. The height is replaced, so raising or lowering the weapon
    // does not move the point off the character's ground height.
    point.y = character.mGroundHeight;
    stage.addSeedling(point);
}

// found tells a missing player from one standing at depth 0, as both return 0.0. Commands 18 and
// 19 test it, not the number.
float playerDepth(bool& found) {
    const sCharacter* characters = sCharacter::get();
    const tCharacter* player = characters ? characters->getPlayer() : nullptr;
    found = player != nullptr;
    return player ? player->getPosition().z : 0.0f;
}

// The inline string behind the instruction word; null when it leaves the image.
const char* inlineName(tScript* script, const uint8_t*& ip) {
    // The text starts after the 4-byte instruction word. ip moves past it only on success, so
    // after a failure it still points at the instruction.
    const uint8_t* next = nullptr;
    const char* name = scriptCmd_inlineString(script, ip + 4, next);
    if (name) ip = next;
    return name;
}

}  // namespace

// Each case must leave ip behind everything the command occupies, even on the wrong stage, or the
// script would go on reading inside its own operands. The register readers move ip themselves,
// while inline words are stepped over by hand. Commands 0 to 19 are handled in the first switch,
// the rest in the second.
void scriptCmd_stageLocation(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint8_t command = ip[1];
    switch (command) {
        case 0: {
            const tBg* stage = currentStage();
            setFlag(record, stage && stage->isHome());
            ip += 4;
            return;
        }
        case 1: {
            const tBgHome* home = currentAs<tBgHome>();
            setSigned(record, home ? home->mMusicMode : -1);
            ip += 4;
            return;
        }
        // Command 2 also puts the fade back to its default, so a fade of the script's own has to
        // be set by command 3 afterwards. Values are cut to the field's width: 256 becomes mode 0,
        // and 65536 becomes fade 0.
        case 2:
        case 3: {
            const int64_t value = script->getRegister(record, ip);
            if (script->hasFault()) return;
            tBgHome* home = currentAs<tBgHome>();
            if (!home) return;
            if (command == 2) {
                home->mMusicMode = static_cast<uint8_t>(value);
                home->mMusicFade = tBgHome::kDefaultMusicFade;
            } else {
                home->mMusicFade = static_cast<uint16_t>(value);
            }
            return;
        }
        // Command 4 gives the handle back if the list holds it, else 0. Command 5 takes the object
        // out of the list and kills it.
        case 4:
        case 5: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            tBgHome* home = currentAs<tBgHome>();
            const ptrdiff_t at = home ? findCatchable(*home, handle) : -1;
            if (command == 4) {
                setBoth(record, at >= 0 ? handle : 0);
                return;
            }
            if (at < 0) return;
            std::vector<tCatchableObject*>& list = home->getCatchables();
            tCatchableObject* object = list[static_cast<size_t>(at)];
            // The pointer is taken out first, so the list no longer holds the object by the time
            // kill runs.
            list.erase(list.begin() + at);
            object->kill();
            return;
        }
        case 6: {
            const tBgHomeOut* out = tBgHomeOut::asHomeOut(currentStage());
            setBoth(record, out ? addressOf(out->getPaddyEvent()) : 0);
            ip += 4;
            return;
        }
        case 7:
        case 9:
        case 10: {
            ip += 4;
            tBgHomeOut* out = tBgHomeOut::asHomeOut(currentStage());
            if (!out) return;
            if (command == 7) out->resetAigamoDoor();
            if (command == 9) out->spawnOx();
            if (command == 10) out->clearMusicPoint();
            return;
        }
        // The instruction word and four inline words make 4 + 16 = 20 bytes. The words are not in
        // the order of the call: the last one is its first argument, and the first two are
        // integers, the second cut to a byte.
        case 8: {
            uint32_t words[4];
            if (!inlineWords(script, ip, words, 4, 1)) return;
            ip += 20;
            if (tBgHomeOut* out = tBgHomeOut::asHomeOut(currentStage())) {
                out->moveAigamoDoor(floatOf(words[3]), static_cast<int32_t>(words[0]),
                                    static_cast<uint8_t>(words[1]), floatOf(words[2]));
            }
            return;
        }
        case 11: {
            uint32_t words[5];
            if (!inlineWords(script, ip, words, 5, 1)) return;
            ip += 24;
            if (tBgHomeOut* out = tBgHomeOut::asHomeOut(currentStage())) {
                out->setMusicPoint(floatOf(words[0]), floatOf(words[1]), floatOf(words[2]), floatOf(words[3]),
                                   floatOf(words[4]));
            }
            return;
        }
        // Both calls are static and take only the name, so no current stage is looked up here.
        case 12:
        case 13: {
            const char* name = inlineName(script, ip);
            if (!name) return;
            if (command == 12) {
                tBgHomeNaya::readResource(name);
            } else {
                tBgHomeNaya::freeResource(name);
            }
            return;
        }
        case 14:
            ip += 4;
            if (tBgHomeSuisha* wheel = currentAs<tBgHomeSuisha>()) wheel->stopWheel();
            return;
        // Empties the list without calling kill, unlike command 5, which kills the one object it
        // removes.
        case 15:
            ip += 4;
            if (tBgHome* home = currentAs<tBgHome>()) home->getCatchables().clear();
            return;
        case 16: {
            uint32_t words[4];
            if (!inlineWords(script, ip, words, 4, 1)) return;
            ip += 20;
            if (tBgHomeFumoto* foot = currentAs<tBgHomeFumoto>())
                foot->plantRows(floatOf(words[0]), floatOf(words[1]), floatOf(words[2]), floatOf(words[3]));
            return;
        }
        case 17: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            tBgHomeFumoto* foot = currentAs<tBgHomeFumoto>();
            const tCharacter* character = foot ? liveCharacter(handle) : nullptr;
            if (character) addMarkAtWeapon(*foot, *character);
            return;
        }
        // Command 18 stores the player's depth as the zero mark and 19 gives the signed distance
        // from it: marked at 10 and now at 7.5, the result is -2.5.
        case 18:
        case 19: {
            ip += 4;
            tBgHomeFumoto* foot = currentAs<tBgHomeFumoto>();
            bool found = false;
            // found stays false on any other stage, so testing it also guards the uses of foot
            // below.
            const float depth = foot ? playerDepth(found) : 0.0f;
            if (command == 18) {
                if (found) foot->mReferenceDepth = depth;
                return;
            }
            setFloat(record, found ? depth - foot->mReferenceDepth : 0.0);
            return;
        }
        default:
            break;
    }

    // The flower-wave match.
    tBgMiyakoHanasaka* flower = currentFlowerStage();
    switch (command) {
        case 20:
            setFlag(record, flower != nullptr);
            ip += 4;
            return;
        case 21:
        case 23:
        case 26:
        case 32:
        case 34:
        case 36:
        case 41:
        case 42:
        case 44:
            ip += 4;
            if (!flower) {
                setResult(record, 0);
                return;
            }
            if (command == 21) setResult(record, flower->mMode);
            if (command == 23) setResult(record, flower->mState);
            if (command == 26) setResult(record, flower->mWaveNumber);
            if (command == 32) setFloat(record, flower->mRemaining);
            if (command == 34) setFloat(record, flower->getBloom());
            if (command == 36) setResult(record, flower->getDisplayedScore());
            // getWaveValue is called only once a wave record is set; before that the result is 0.
            if (command == 41) setFloat(record, flower->getWaveRecord() ? static_cast<double>(flower->getWaveValue()) : 0.0);
            if (command == 42) setResult(record, flower->getPlatoonId());
            if (command == 44) setResult(record, flower->getTier());
            return;
        // The fields take the low byte only, so 256 stores 0. The operand is read before the stage
        // test, which keeps ip moving on any stage.
        case 22:
        case 24:
        case 25:
        case 27: {
            const int64_t value = script->getRegister(record, ip);
            if (script->hasFault() || !flower) return;
            const auto byte = static_cast<uint8_t>(value);
            if (command == 22) flower->mMode = byte;
            if (command == 24) flower->mState = byte;
            if (command == 25) flower->mRewardIndex = byte;
            if (command == 27) flower->mWaveNumber = byte;
            return;
        }
        // Command 50 has no action below: it only moves past its instruction word.
        case 28:
        case 29:
        case 30:
        case 31:
        case 37:
        case 45:
        case 50:
            ip += 4;
            if (!flower) return;
            if (command == 28) flower->beginMatch();
            if (command == 29) {
                flower->resetRunCounters();
                // The rewarded mark lives in the play data, not in the stage, so it is cleared
                // separately and only when play data exist.
                if (cSpecPlayData* play = playData()) play->mHanasaka.mRewarded = 0;
            }
            if (command == 30) flower->beginWave();
            if (command == 31) flower->finishWave();
            if (command == 37) flower->recordHighScore();
            if (command == 45) flower->arrangeArena();
            return;
        case 33:
        case 35: {
            const double value = script->getFloatOperand(record, ip);
            if (script->hasFault() || !flower) return;
            if (command == 33) flower->mRemaining = static_cast<float>(value);
            if (command == 35) flower->addBloom(static_cast<float>(value));
            return;
        }
        case 38: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault() || !flower) return;
            if (auto* font = dynamic_cast<Vx::tHudFont*>(Vx::findHudScriptHandle(handle)))
                flower->writeMultiplierText(*font);
            return;
        }
        case 39: {
            const uint32_t offset = script->readInlineWord(ip, 1);
            if (script->hasFault()) return;
            ip += 8;
            if (!flower) return;
            // The offset is signed: widening it through int32_t makes 0xFFFFFFF0 -16 instead of
            // 4294967280.
            const int64_t at = static_cast<int32_t>(offset);
            if (const uint8_t* table = script->getDataPointer(at, tBgMiyakoHanasaka::kParamRecordSize))
                flower->setParamRecord(table, tBgMiyakoHanasaka::kParamRecordSize);
            return;
        }
        // Of the three inline words the first must be 0 or 1. It is tested before the cut to a
        // byte, as 256 would otherwise pass for 0. The third is a signed data offset.
        case 40: {
            uint32_t words[3];
            if (!inlineWords(script, ip, words, 3, 1)) return;
            ip += 16;
            if (!flower || words[0] > 1) return;
            const int64_t at = static_cast<int32_t>(words[2]);
            if (const uint8_t* table = script->getDataPointer(at, tBgMiyakoHanasaka::kWaveRecordSize)) {
                flower->setWaveRecord(static_cast<uint8_t>(words[0]), static_cast<uint8_t>(words[1]), table,
                                      tBgMiyakoHanasaka::kWaveRecordSize);
            }
            return;
        }
        // Reading the register has already moved ip, so the two words start at ip itself and take
        // 8 bytes. The first is an integer converted by value, the second a raw float: 30 becomes
        // 30.0, 0x3F800000 becomes 1.0.
        case 43: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            uint32_t words[2];
            if (!inlineWords(script, ip, words, 2)) return;
            ip += 8;
            tCharacter* character = flower ? liveCharacter(handle) : nullptr;
            if (character)
                flower->moveEnemy(*character, static_cast<float>(static_cast<int32_t>(words[0])), floatOf(words[1]));
            return;
        }
        case 46: {
            const int64_t kind = script->getRegister(record, ip);
            if (script->hasFault() || !flower) return;
            flower->playFlowerAnimation(static_cast<uint8_t>(kind));
            return;
        }
        // The shot is looked up only on the flower stage, so a non-null shot also means flower may
        // be followed.
        case 47: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            const iShot* shot = flower ? liveShot(handle) : nullptr;
            setFlag(record, shot && flower->isShotHeadingForFlower(*shot));
            return;
        }
        case 48: {
            ip += 4;
            cSpecPlayData* play = flower ? playData() : nullptr;
            bool given = false;
            if (play) {
                // The wave after the one reached counts too: the stage keeps no second state
                // byte, whose value kRewardsAtWave would leave it out.
                const uint32_t wave = flower->mWaveNumber + (kNoSecondState == kRewardsAtWave ? 0u : 1u);
                // Wave 3 reached is passed on as 4. With 255 reached the sum is 256, which min
                // holds at 255, where the cast alone would give 0.
                given = play->mHanasaka.giveRewards(flower->mRewardIndex, static_cast<uint8_t>(std::min(wave, 255u)));
            }
            setFlag(record, given);
            return;
        }
        case 49: {
            const uint32_t on = script->readInlineWord(ip, 1);
            if (script->hasFault()) return;
            ip += 8;
            if (flower) flower->mScriptFlag = on != 0;
            return;
        }
        default:
            script->undefinedCommand(ip);
            return;
    }
}
