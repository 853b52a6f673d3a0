#pragma once
#include <string>
#include <utility>
#include <vector>

namespace yoha::tools {

// Members of one JSON object as key and text, written as given (every value a JSON string),
// so fixtures can hold any text.
using CharacterKeys = std::vector<std::pair<std::string, std::string>>;

// One element of "Resource": its keys ("Flag", "ArchivePath", "mLoadSound", "RelativeColor")
// and its "Path" list (no member when empty).
struct CharacterResourceDesc {
    CharacterKeys mKeys;
    std::vector<std::string> mPaths;
};

// The first element of "Model". Empty parts are left out; the single-object members
// ("MeshVisibleBody", "Mouth", "Lookat") are written as an array holding that object.
struct CharacterModelDesc {
    CharacterKeys mMeshVisibleBody;
    std::vector<CharacterKeys> mEyes;
    CharacterKeys mMouth;
    CharacterKeys mLookat;
    std::string mAutoIdlingJoint;
    std::vector<CharacterKeys> mFootWear;
    std::string mFootWearBare;
};

// A character file. Each member is written only when it has something in it: "-", "Voice"
// and "Ex" as an array holding one object, "Resource", "Body" and "Genus" as arrays of objects.
struct CharacterFileDesc {
    CharacterKeys mMain;
    std::vector<CharacterResourceDesc> mResources;
    CharacterModelDesc mModel;
    CharacterKeys mVoice;
    std::vector<CharacterKeys> mBodies;
    std::vector<CharacterKeys> mGenus;
    CharacterKeys mEx;
    // Members of the "Ex" object that are arrays of objects (a species' "DamageDir" or
    // "Clothes", the player block's "ColorVariation" and "DarkYorune"); written after mEx's keys.
    std::vector<std::pair<std::string, std::vector<CharacterKeys>>> mExLists;
};

// One "ColorFade" preset of the character parameters: its keys ("Type", "mFadeTime",
// "mLoopTime") and, when not empty, its "Begin" and "End" colour sets.
struct ColorFadeDesc {
    CharacterKeys mKeys;
    CharacterKeys mBegin;
    CharacterKeys mEnd;
};

std::string writeCharacterFile(const CharacterFileDesc& desc);
// The character list: {"-": [paths]}.
std::string writeCharacterList(const std::vector<std::string>& paths);
// The character parameters: {"ColorFade": [presets]}.
std::string writeCharacterParam(const std::vector<ColorFadeDesc>& fades);

// A character with every member filled: three colour resources (the first with relative
// colours 1 and 2), a voice bank, voices of every kind, three bodies, genus for all colours
// and for colour 2, a full model. Archive paths lie under "Character/<name>"; voices are
// "<name>_v<n>" for n in [0, voiceCount).
// The player block's rows: "ColorVariation" from (walk speed, run speed range, run motion
// speed range) texts and "DarkYorune" from (HP, attack) texts.
struct PlayerColorRow {
    std::string mWalkSpeed;
    std::string mRunSpeed;
    std::string mRunMotionSpeed;
};
void addPlayerBlock(CharacterFileDesc& desc, const std::vector<PlayerColorRow>& colors,
                    const std::vector<std::pair<std::string, std::string>>& darks);

CharacterFileDesc makeFullCharacter(const std::string& name, const std::string& voiceBank, int voiceCount);

}  // namespace yoha::tools
