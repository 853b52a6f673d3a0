/*
 * Builds character JSON as text in memory and leaves saving it to the caller. The writers turn key
 * and text lists into picojson objects through a few small helpers, wrap them in arrays where the
 * format has one, and serialize the root with indentation. makeFullCharacter and addPlayerBlock
 * work one step earlier: they only fill a CharacterFileDesc, which writeCharacterFile then turns
 * into text. Nothing is shared between calls, so the one order that matters is to finish the
 * description before writing it.
 */
#include "character/CharacterFileWriter.h"

#include <picojson.h>

namespace yoha::tools {
namespace {

// A picojson object is a std::map, so members come out sorted by key whatever order the list had,
// and a repeated key keeps its last text. The list b=1, a=2, b=3 gives {"a":"2","b":"3"}. Texts
// such as "0x40" or "1.5" stay JSON strings and are never turned into numbers.
picojson::object toObject(const CharacterKeys& keys) {
    picojson::object object;
    for (const auto& [key, text] : keys) object[key] = picojson::value(text);
    return object;
}

picojson::value oneObject(const picojson::object& object) {
    return picojson::value(picojson::array{picojson::value(object)});
}

// Keeps the list's order, which matters where an element is known by its position. An empty list
// gives [], so callers that want the member left out must test for that first.
picojson::value objects(const std::vector<CharacterKeys>& list) {
    picojson::array array;
    for (const CharacterKeys& keys : list) array.emplace_back(toObject(keys));
    return picojson::value(array);
}

// Gives an empty object when no part is filled, and writeCharacterFile relies on that to leave
// "Model" out altogether. The member names don't follow one pattern: the eyes go under "Eye",
// while the bare footwear text keeps its leading m.
picojson::object modelObject(const CharacterModelDesc& model) {
    picojson::object object;
    if (!model.mMeshVisibleBody.empty())
        object["MeshVisibleBody"] = oneObject(toObject(model.mMeshVisibleBody));
    if (!model.mEyes.empty()) object["Eye"] = objects(model.mEyes);
    if (!model.mMouth.empty()) object["Mouth"] = oneObject(toObject(model.mMouth));
    if (!model.mLookat.empty()) object["Lookat"] = oneObject(toObject(model.mLookat));
    if (!model.mAutoIdlingJoint.empty()) object["AutoIdlingJoint"] = picojson::value(model.mAutoIdlingJoint);
    if (!model.mFootWear.empty()) object["FootWear"] = objects(model.mFootWear);
    if (!model.mFootWearBare.empty()) object["mFootWearBare"] = picojson::value(model.mFootWearBare);
    return object;
}

}  // namespace

std::string writeCharacterFile(const CharacterFileDesc& desc) {
    picojson::object root;
    if (!desc.mMain.empty()) root["-"] = oneObject(toObject(desc.mMain));
    if (!desc.mResources.empty()) {
        picojson::array resources;
        for (const CharacterResourceDesc& resource : desc.mResources) {
            // An element with neither keys nor paths is still added as {}, so the resources after
            // it keep their positions.
            picojson::object object = toObject(resource.mKeys);
            if (!resource.mPaths.empty()) {
                picojson::array paths;
                for (const std::string& path : resource.mPaths) paths.emplace_back(path);
                // Set after the keys, so a filled mPaths replaces a "Path" text that mKeys may
                // hold.
                object["Path"] = picojson::value(paths);
            }
            resources.emplace_back(object);
        }
        root["Resource"] = picojson::value(resources);
    }
    const picojson::object model = modelObject(desc.mModel);
    if (!model.empty()) root["Model"] = oneObject(model);
    if (!desc.mVoice.empty()) root["Voice"] = oneObject(toObject(desc.mVoice));
    if (!desc.mBodies.empty()) root["Body"] = objects(desc.mBodies);
    if (!desc.mGenus.empty()) root["Genus"] = objects(desc.mGenus);
    // Either half is enough to write "Ex": a description with lists alone still gets the object,
    // as happens after addPlayerBlock.
    if (!desc.mEx.empty() || !desc.mExLists.empty()) {
        picojson::object ex = toObject(desc.mEx);
        // Lists share one map with the plain keys, so a list replaces a text of the same name and
        // a later list replaces an earlier one. An empty list is written as [] here, unlike the
        // empty members of the root.
        for (const auto& [key, list] : desc.mExLists) ex[key] = objects(list);
        root["Ex"] = oneObject(ex);
    }
    return picojson::value(root).serialize(true);
}

// Appends to mExLists without looking for earlier blocks. Calling it twice on one description
// leaves two entries of each name, and writeCharacterFile then keeps the rows of the second call.
// Empty arguments still add both members, each written as [].
void addPlayerBlock(CharacterFileDesc& desc, const std::vector<PlayerColorRow>& colors,
                    const std::vector<std::pair<std::string, std::string>>& darks) {
    std::vector<CharacterKeys> colorRows;
    for (const PlayerColorRow& row : colors)
        colorRows.push_back({{"mWalkSpeed", row.mWalkSpeed},
                             {"mRunSpeed", row.mRunSpeed},
                             {"mRunMotionSpeed", row.mRunMotionSpeed}});
    std::vector<CharacterKeys> darkRows;
    for (const auto& [hp, attack] : darks) darkRows.push_back({{"mHp", hp}, {"mAttack", attack}});
    desc.mExLists.emplace_back("ColorVariation", std::move(colorRows));
    desc.mExLists.emplace_back("DarkYorune", std::move(darkRows));
}

// The elements are plain strings, not objects, in the order given and with duplicates kept. No
// paths gives an empty array under "-", not a missing member.
std::string writeCharacterList(const std::vector<std::string>& paths) {
    picojson::array list;
    for (const std::string& path : paths) list.emplace_back(path);
    picojson::object root;
    root["-"] = picojson::value(list);
    return picojson::value(root).serialize(true);
}

std::string writeCharacterParam(const std::vector<ColorFadeDesc>& fades) {
    picojson::array list;
    for (const ColorFadeDesc& fade : fades) {
        // The preset's own keys go in first, so a filled mBegin or mEnd replaces a "Begin" or
        // "End" text among them. The array keeps the order of the presets.
        picojson::object object = toObject(fade.mKeys);
        if (!fade.mBegin.empty()) object["Begin"] = oneObject(toObject(fade.mBegin));
        if (!fade.mEnd.empty()) object["End"] = oneObject(toObject(fade.mEnd));
        list.emplace_back(object);
    }
    picojson::object root;
    root["ColorFade"] = picojson::value(list);
    return picojson::value(root).serialize(true);
}

// Leaves mEx and mExLists empty, so the written file has no "Ex" until the caller adds to them,
// for instance with addPlayerBlock.
CharacterFileDesc makeFullCharacter(const std::string& name, const std::string& voiceBank, int voiceCount) {
    const std::string folder = "Character/" + name + "/";
    // Joins every step-th voice from first on, with commas between them. With seven voices and a
    // step of 3, the starts 0, 1 and 2 give v0,v3,v6, then v1,v4, then v2,v5, so each voice lands
    // in exactly one list. A start at or past voiceCount gives an empty text, and its key is still
    // written. The prefix is voiceBank, not the character's name.
    auto voices = [&](int first, int step) {
        std::string text;
        for (int n = first; n < voiceCount; n += step)
            text += (text.empty() ? "" : ",") + voiceBank + "_v" + std::to_string(n);
        return text;
    };
    CharacterFileDesc desc;
    desc.mMain = {{"Flag", "Fly,NightEyeBright"},
                  {"ModelCategory", "Enemy"},
                  {"ModelFolder", name + "Folder"},
                  {"ModelName", name + "Model"},
                  {"Weight", "Middle"},
                  {"mHeight", "120"},
                  {"mHeightSit", "0x40"},
                  {"mFieldRadius", "30"},
                  {"mFieldOffset", "0,10,0"},
                  {"mStageEventOffset", "1,2,3"},
                  {"MoveSpeed", "1.5 2 2.5"},
                  {"mMultiJump", "2"},
                  {"mAerialSpeedRate", "0.75"},
                  {"mVoiceDecayDistance", "900"},
                  {"RelatedCharacter", name + "Shot/0/1," + name + "Fx"}};
    // The four elements differ in shape on purpose of coverage: the first two have paths, the last
    // two have none and so get no "Path" member, and only the last carries a "Flag".
    desc.mResources = {
        {{{"ArchivePath", folder + "Common.arc," + folder + "Extra.arc"}, {"mLoadSound", voiceBank}},
         {"~SCRIPT", "~TDOWN_SCRIPT", "~AI_SCRIPT", "~ATTACK_DATA", "~SHOT_DATA", folder + "Anm_Walk.zkanm",
          folder + "Anm_Sit_Idle.zkanm", folder + "Anm_Facial_Warai_Talk.zkanm",
          folder + "Anm_Camera_Intro.zkanm", folder + "Model.zkmdl"}},
        {{{"ArchivePath", folder + "Color00.arc"}, {"RelativeColor", "1,2"}},
         {folder + "00/Anm_Attack.zkanm"}},
        {{{"ArchivePath", folder + "Color01.arc"}}, {}},
        {{{"ArchivePath", folder + "Color02.arc"}, {"Flag", "UnreleaseArchive"}}, {}},
    };
    desc.mModel.mMeshVisibleBody = {{"Body_A", "0,2"}, {"Body_B", "1,-1"}};
    desc.mModel.mEyes = {{{"mName", "L_Eye"}, {"mOffset", "1,0,0"}},
                         {{"mName", "R_Eye"}, {"mOffset", "-1,0,0"}}};
    desc.mModel.mMouth = {{"mName", "Mouth"}, {"mOffset", "0,1,2"}};
    desc.mModel.mLookat = {{"mName", "Neck"},           {"mOffset", "0,5,0"},
                           {"EyeAxis", "Z-"},           {"mNeckLimitAngle", "45"},
                           {"mEyeMaterialName", "Eye"}, {"mEyeLimitUv", "-0.5,-0.25,0.5"}};
    desc.mModel.mAutoIdlingJoint = "Spine,Head";
    desc.mModel.mFootWear = {{{"Material", "Geta"}, {"mHeight", "2.5"}, {"MeshName", "Foot_L,Foot_R"}},
                             {{"Material", "Barefoot"}, {"MeshName", "Skin"}}};
    desc.mModel.mFootWearBare = "1";
    desc.mVoice = {{"Attack", voices(0, 3)}, {"DamageS", voices(1, 3)}, {"Dead", voices(2, 3)}};
    // The bodies differ only in mName and "Weight". Bodies 0 and 1 have "Weight" present with an
    // empty text, which is not the same as leaving the key out.
    for (int body = 0; body < 3; ++body) {
        desc.mBodies.push_back({{"mName", "Body" + std::to_string(body)},
                                {"mHp", "1.5"},
                                {"mAttack", "1.25"},
                                {"mDefense", "0.5"},
                                {"mDefenseMagic", "0.75"},
                                {"mKohaku", "2"},
                                {"mArmor", "0x10"},
                                {"ArmorResistMelee", "50"},
                                {"ArmorResistShot", "60"},
                                {"mBackDamage", "110"},
                                {"mPercentDamage", "90"},
                                {"DamageSlash", "110"},
                                {"DamageStrike", "120"},
                                {"DamageStab", "80"},
                                {"DamageMagic", "70"},
                                {"DamageNone", "100"},
                                {"DamageElementNone", "100"},
                                {"DamageElementFire", "130"},
                                {"DamageElementWater", "40"},
                                {"DamageElementPoison", "0"},
                                {"mPoisonDamage", "50"},
                                {"mDebuffLag", "30"},
                                {"Weight", body == 2 ? "Heavy" : ""}});
    }
    // The first entry has no "Color" key, while the second names colour 2.
    desc.mGenus = {{{"Value", "BeastFoot4,Fly"}}, {{"Color", "2"}, {"Value", "Undead"}}};
    return desc;
}

}  // namespace yoha::tools
