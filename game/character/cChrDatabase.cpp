/*
 * Builds one character kind's record from its JSON document and requests the archives that kind
 * needs. The constructor does the parsing, in an order that later steps rely on: main block,
 * resources, model, voices, bodies, genus, enemy drop and last the species block. The getters and
 * path makers then only read the record, while readResource asks the file system for archives and
 * counts references on the shared resource and on the resource of each colour. The value 255
 * stands for "none" with colours, weights and failed name lookups.
 */
#include "character/cChrDatabase.h"

#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "character/ChrJsonShape.h"
#include "character/tPlayer.h"
#include "file/cJsonUtil.h"
#include "file/cPath.h"
#include "file/cResourceCsvEnemyDrop.h"
#include "file/sFile.h"
#include "heroine/species/cChrExAburamushi.h"
#include "heroine/species/cChrExZerozedo.h"
#include "model/cAnimation.h"
#include "model/cModel.h"
#include "sound/sAudio.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"

namespace {

// Reads integers that the document stores as strings. When no string is found, out keeps its
// value, so callers put the default there first.
template <class T>
void getInt(T& out, const picojson::object& object, const char* key) {
    std::string text;
    if (Vx::jsonGetString(text, object, key)) out = Vx::parseIntBase0<T>(text);
}

struct VOICE_KEY_T {
    uint32_t mHash;
    uint8_t mList;
    uint8_t mCopies;  // 1: the next two lists become copies of this one
};
// An entry with mCopies set writes to mList + 1 and mList + 2 as well, so the W, M and S lists of
// a group must stay next to each other in that order.
constexpr VOICE_KEY_T kVoiceKeys[] = {
    {Vx::hashStringConst("Attack"), cChrDatabase::VOICE_ATTACK_W, 1},
    {Vx::hashStringConst("AttackW"), cChrDatabase::VOICE_ATTACK_W, 0},
    {Vx::hashStringConst("AttackM"), cChrDatabase::VOICE_ATTACK_M, 0},
    {Vx::hashStringConst("AttackS"), cChrDatabase::VOICE_ATTACK_S, 0},
    {Vx::hashStringConst("Damage"), cChrDatabase::VOICE_DAMAGE_W, 1},
    {Vx::hashStringConst("DamageW"), cChrDatabase::VOICE_DAMAGE_W, 0},
    {Vx::hashStringConst("DamageM"), cChrDatabase::VOICE_DAMAGE_M, 0},
    {Vx::hashStringConst("DamageS"), cChrDatabase::VOICE_DAMAGE_S, 0},
    {Vx::hashStringConst("Dead"), cChrDatabase::VOICE_DEAD, 0},
};

}  // namespace

std::vector<RELATED_CHARACTER_T> chr_parseCharacterList(const std::string& text) {
    std::vector<RELATED_CHARACTER_T> list;
    for (const std::string& item : Vx::splitString(text, ',')) {
        RELATED_CHARACTER_T entry;
        const size_t slash = item.find('/');
        // An item is a name with optional colours after slashes: "A/1/2,B" gives A with colours 1
        // and 2, and B with colour 0. The hash covers the name alone.
        if (slash == std::string::npos) {
            entry.mName = item;
            entry.mColors.push_back(0);
        } else {
            entry.mName = item.substr(0, slash);
            for (const std::string& piece : Vx::splitString(item.substr(slash + 1), '/')) {
                entry.mColors.push_back(Vx::parseIntBase0<uint8_t>(piece));
            }
        }
        entry.mNameHash = Vx::hashString(entry.mName);
        list.push_back(std::move(entry));
    }
    return list;
}

cChrDatabase::cChrDatabase(const std::string& name, const Vx::cPath& path)
    : mName(name),
      mNameHash(Vx::hashString(name)),
      mResource(std::make_unique<cChrDbResource>()),
      mModel(std::make_unique<cChrDbModel>()) {
    const std::string& fullPath = path.getFullPath();
    for (size_t i = 0; i < kCategoryCount; ++i) {
        // The slashes on both sides make the category match a whole folder name, not a part of
        // one. The first category in table order that matches wins.
        if (fullPath.find(std::string("/") + kCategoryNames[i] + "/") == std::string::npos) continue;
        mCategory = static_cast<uint8_t>(i);
        break;
    }
    if (mCategory == kNoCategory) {
        VX_WARNING("cChrDatabase::setup: No category folder (%s)", fullPath.c_str());
    }

    // Holds the document until the record is read, also when a shape check throws.
    const Vx::cJsonUtil document(fullPath.c_str());
    if (!document.getJson()) {
        VX_WARNING("cChrDatabase::setup: File not read (%s)", fullPath.c_str());
        // The record then holds only its name, hash and category; everything else keeps its
        // defaults.
        return;
    }
    const picojson::object& root = document.getJson()->getRoot().get<picojson::object>();

    // This goes before the model block: readMain fills in the model's name, folder and category,
    // and mModel->read then works on top of them.
    if (const picojson::object* main = chrJson::firstObject(root, "-")) readMain(*main);

    bool first = true;
    for (const picojson::object* element : chrJson::objects(root, "Resource")) {
        // The first element is the resource shared by all colours. Each later one is appended, and
        // its position is its colour number: three elements give the shared resource and colours 0
        // and 1.
        if (first) {
            mResource->read(*this, mSitAnimations, *element);
            first = false;
            continue;
        }
        auto resource = std::make_unique<cChrDbResource>();
        resource->read(*this, mSitAnimations, *element);
        mColorResources.push_back(std::move(resource));
    }

    if (const picojson::object* model = chrJson::firstObject(root, "Model")) mModel->read(*model);
    // Voices need the resources read first, because readVoices looks up its ids by the shared
    // resource's sound hash and name.
    if (const picojson::object* voices = chrJson::firstObject(root, "Voice")) readVoices(*voices);
    for (const picojson::object* element : chrJson::objects(root, "Body")) readBody(*element);
    for (const picojson::object* element : chrJson::objects(root, "Genus")) readGenus(*element);

    if (Vx::sFile* file = Vx::sFile::get()) {
        // The drop table is only looked up here, never requested. Unless it is completely loaded
        // by the time this record is built, mEnemyDrop is left as it was.
        if (const Vx::cFileContents* entry = file->find(kEnemyDropPath, Vx::cFileContents::STATE_COMPLETE)) {
            if (const auto* table = entry->getResource<cResourceCsvEnemyDrop>())
                mEnemyDrop = table->find(mNameHash);
        }
    }

    // The species block comes last and catches its own exceptions, so a failure there costs none
    // of the fields read above.
    readEx(root, fullPath);
}

void cChrDatabase::readEx(const picojson::object& root, const std::string& path) {
    // A species block of the wrong shape is left out; the rest of the record stands.
    try {
        const picojson::object* ex = chrJson::firstObject(root, "Ex");
        if (!ex) return;
        // The hash of the record's name picks the block's type; a new species with an "Ex" block
        // needs its own case here, otherwise it only gets the warning and mEx stays empty. Each
        // block is moved into mEx after it has been read completely, so a throw cannot leave a
        // half-read one behind.
        switch (mNameHash) {
            case Vx::hashStringConst("Aburamushi"): {
                auto block = std::make_unique<cChrExAburamushi::cDatabaseEx>();
                block->read(*ex);
                mEx = std::move(block);
                break;
            }
            case Vx::hashStringConst("Zerozedo"): {
                auto block = std::make_unique<cChrExZerozedo::cDatabaseEx>();
                block->read(*ex);
                mEx = std::move(block);
                break;
            }
            case Vx::hashStringConst("Yorune"):
                mEx = std::make_unique<tPlayer::cDatabaseEx>(*ex, path);
                break;
            default:
                VX_WARNING("cChrDatabase: Ex Error");
                break;
        }
    } catch (const std::exception& error) {
        VX_WARNING("cChrDatabase: Ex block left out: %s (%s)", error.what(), path.c_str());
        mEx.reset();
    }
}

cChrDatabase::~cChrDatabase() {
    // The order is spelled out here, colour resources before the shared one, instead of being left
    // to the order in which the members are declared.
    mColorResources.clear();
    mResource.reset();
    mModel.reset();
    mEx.reset();
}

void cChrDatabase::readMain(const picojson::object& main) {
    std::string flags;
    if (Vx::jsonGetString(flags, main, "Flag")) {
        for (const std::string& item : Vx::splitString(flags, ',')) {
            const uint8_t bit = chrJson::indexOf(item, kFlagNames);
            if (bit == 255) {
                VX_WARNING("cChrDatabase::setup: Unknown Flag %s, %s", mName.c_str(), item.c_str());
                continue;
            }
            // The position in kFlagNames is the bit number: the name at index 3 sets the value 8.
            // Reordering that table would change the meaning of the stored bits.
            mFlag |= 1u << bit;
        }
    }
    // These strings stay empty when their key is missing, and the code below takes empty as "use
    // the default".
    std::string modelCategory, modelFolder, modelName, weight, moveSpeed, related;
    Vx::jsonGetString(modelCategory, main, "ModelCategory");
    Vx::jsonGetString(modelFolder, main, "ModelFolder");
    Vx::jsonGetString(modelName, main, "ModelName");
    Vx::jsonGetString(weight, main, "Weight");
    getInt(mHeight, main, "mHeight");
    Vx::jsonGetS16(mFieldRadius, main, "mFieldRadius");
    Vx::jsonGetVec3(mFieldOffset, main, "mFieldOffset");
    Vx::jsonGetVec3(mStageEventOffset, main, "mStageEventOffset");
    Vx::jsonGetString(moveSpeed, main, "MoveSpeed");
    getInt(mMultiJump, main, "mMultiJump");
    Vx::jsonGetFloat(mAerialSpeedRate, main, "mAerialSpeedRate");
    Vx::jsonGetFloat(mVoiceDecayDistance, main, "mVoiceDecayDistance");
    // Presets the sitting height with the standing one, so a document without "mHeightSit" gets
    // the same height for both. It has to follow the reading of mHeight and precede the next line.
    mHeightSit = static_cast<int16_t>(mHeight);
    getInt(mHeightSit, main, "mHeightSit");

    // Each default builds on the line before, so the order matters. A record named A with no model
    // keys gets model name A and folder A; with only "ModelName" set to B, both become B. The
    // category falls back to the record's own.
    mModel->mName = modelName.empty() ? mName : modelName;
    mModel->mFolder = modelFolder.empty() ? mModel->mName : modelFolder;
    mModel->mCategory = modelCategory.empty() ? getCategoryName(mCategory) : modelCategory;
    if (!weight.empty()) mWeight = chrJson::indexOf(weight, kWeightNames);
    if (!moveSpeed.empty()) {
        const std::vector<std::string> values = Vx::splitString(moveSpeed, ' ');
        if (values.size() > 3) {
            VX_WARNING("cChrDatabase::setup: MoveSpeed holds more than three values %s, %s", mName.c_str(),
                       moveSpeed.c_str());
        }
        // Fewer than three values leave the remaining speeds alone: "2 4" sets the first two only.
        // Values past the third are ignored after the warning above.
        for (size_t i = 0; i < values.size() && i < 3; ++i)
            mMoveSpeed[i] = std::strtof(values[i].c_str(), nullptr);
    }
    if (Vx::jsonGetString(related, main, "RelatedCharacter") && !related.empty()) {
        mRelatedCharacters = chr_parseCharacterList(related);
    }
}

void cChrDatabase::readVoices(const picojson::object& voices) {
    const ::sAudio* audio = ::sAudio::get();
    // The members come in ascending byte order of their keys, so "Attack" fills its list
    // before "AttackW" adds to it.
    for (const auto& [key, value] : voices) {
        const uint32_t hash = Vx::hashString(key);
        const VOICE_KEY_T* voiceKey = nullptr;
        for (const VOICE_KEY_T& candidate : kVoiceKeys) {
            if (candidate.mHash == hash) voiceKey = &candidate;
        }
        if (!voiceKey) continue;
        std::vector<int16_t>& list = mVoices[voiceKey->mList];
        for (const std::string& voice : Vx::splitString(value.to_str(), ',')) {
            // Without an audio system every id is -1, so each listed voice is reported as unknown
            // and its list gets no entry.
            const int32_t id = audio ? audio->findIdInLoader(mResource->mLoadSoundHash, voice) : -1;
            if (id < 0) {
                VX_WARNING("cChrDatabase::setup: Voice Unknown %s, %s", mResource->mLoadSound.c_str(),
                           voice.c_str());
                continue;
            }
            list.push_back(static_cast<int16_t>(id));
        }
        // The copy replaces the next two lists, which loses nothing because the short key sorts
        // before its longer forms. With "Attack" holding a,b and "AttackM" holding c, the W and S
        // lists end as a,b and the M list as a,b,c.
        if (voiceKey->mCopies) {
            mVoices[voiceKey->mList + 1] = list;
            mVoices[voiceKey->mList + 2] = list;
        }
    }
}

void cChrDatabase::readBody(const picojson::object& element) {
    // The position of a key is its index in the body's mDamage, and the table below does the same
    // for mDamageElement. A change of order here would assign the values to other damage types.
    static const char* const kDamageKeys[CHR_BODY_T::kDamageCount] = {
        "DamageSlash", "DamageStrike", "DamageStab", "DamageMagic", "DamageNone"};
    static const char* const kElementKeys[CHR_BODY_T::kDamageElementCount] = {
        "DamageElementNone", "DamageElementFire", "DamageElementWater", "DamageElementPoison"};
    CHR_BODY_T body;
    Vx::jsonGetString(body.mName, element, "mName");
    Vx::jsonGetFloat(body.mHp, element, "mHp");
    Vx::jsonGetFloat(body.mAttack, element, "mAttack");
    Vx::jsonGetFloat(body.mDefense, element, "mDefense");
    Vx::jsonGetFloat(body.mDefenseMagic, element, "mDefenseMagic");
    Vx::jsonGetFloat(body.mKohaku, element, "mKohaku");
    Vx::jsonGetS16(body.mArmor, element, "mArmor");
    Vx::jsonGetS8(body.mArmorResist[0], element, "ArmorResistMelee");
    Vx::jsonGetS8(body.mArmorResist[1], element, "ArmorResistShot");
    Vx::jsonGetS8(body.mBackDamage, element, "mBackDamage");
    Vx::jsonGetS8(body.mPercentDamage, element, "mPercentDamage");
    for (size_t i = 0; i < CHR_BODY_T::kDamageCount; ++i)
        Vx::jsonGetS8(body.mDamage[i], element, kDamageKeys[i]);
    for (size_t i = 0; i < CHR_BODY_T::kDamageElementCount; ++i)
        Vx::jsonGetS8(body.mDamageElement[i], element, kElementKeys[i]);
    Vx::jsonGetS8(body.mPoisonDamage, element, "mPoisonDamage");
    Vx::jsonGetS16(body.mDebuffLag, element, "mDebuffLag");
    std::string weight;
    if (Vx::jsonGetString(weight, element, "Weight") && !weight.empty())
        body.mWeight = chrJson::indexOf(weight, kWeightNames);
    // Bodies are addressed by their position in the document, so the order of the "Body" elements
    // is part of the data.
    mBodies.push_back(std::move(body));
}

void cChrDatabase::readGenus(const picojson::object& element) {
    std::string color, values;
    uint8_t colorNumber = 255;
    if (Vx::jsonGetString(color, element, "Color") && !color.empty())
        colorNumber = static_cast<uint8_t>(std::strtoll(color.c_str(), nullptr, 10));
    Vx::jsonGetString(values, element, "Value");
    for (const std::string& item : Vx::splitString(values, ',')) {
        const uint8_t bit = chrJson::indexOf(item, kGenusNames);
        if (bit == 255) {
            VX_WARNING("cChrDatabase::setup: Unknown Genus %s, %s", mName.c_str(), item.c_str());
            continue;
        }
        // Genus names without a colour go into the mask for the whole kind. With a colour they go
        // into that colour's own mask, which starts at 0 when first touched and gathers bits over
        // several elements.
        if (colorNumber == 255) {
            mGenus |= 1u << bit;
        } else {
            mColorGenus[colorNumber] |= 1u << bit;
        }
    }
}

const char* cChrDatabase::getCategoryName(uint8_t category) {
    // An unknown category, kNoCategory included, gives an empty string rather than a null pointer,
    // so the result can go straight into the path formats.
    return category < kCategoryCount ? kCategoryNames[category] : "";
}

std::string cChrDatabase::makeScriptPath(uint32_t kind) const {
    // The formats are indexed by kind and must keep the order of the resource's macro kinds. For a
    // character A in category C, kind 1 gives Script/chr/C/A/ATdown.vxs; the name serves as both
    // folder and file.
    static const char* const kFormats[cChrDbResource::kMacroCount] = {
        "Script/chr/%s/%s/%s.vxs", "Script/chr/%s/%s/%sTdown.vxs", "Script/ai/%s/%s/%s.vxs",
        "Script/chr/%s/%s/%s.atk", "Script/chr/%s/%s/%s.shot"};
    if (kind >= cChrDbResource::kMacroCount) return {};
    const char* name = mName.c_str();
    return Vx::formatString(kFormats[kind], getCategoryName(mCategory), name, name);
}

std::string cChrDatabase::makeModelPath(uint8_t color, const std::string& file) const {
    std::string path = "Model/Character/" + mModel->mCategory + "/" + mModel->mFolder + "/";
    // Colour 255 selects the folder shared by all colours; others get two digits, so colour 7
    // reads from 07/.
    path += color == 255 ? std::string("Common/") : Vx::formatString("%02d/", static_cast<int>(color));
    return path + file;
}

uint32_t cChrDatabase::getGenus(uint8_t color) const {
    const auto it = mColorGenus.find(color);
    // A colour adds to the kind's genus and never removes from it: a common mask of 2 and a colour
    // mask of 8 give 10 for that colour and 2 for the others.
    return it == mColorGenus.end() ? mGenus : (mGenus | it->second);
}

uint8_t cChrDatabase::getBodyWeight(uint8_t body) const {
    // A body without its own weight, or a body number past the end of the list, falls back to the
    // weight of the kind.
    if (body < mBodies.size() && mBodies[body].mWeight != 255) return mBodies[body].mWeight;
    return mWeight;
}

std::vector<uint8_t> cChrDatabase::collectColors(const std::vector<uint8_t>& colors) const {
    std::vector<uint8_t> full;
    for (const uint8_t color : colors) {
        if (getColorResource(color)) {
            full.push_back(color);
        } else {
            VX_WARNING("cChrDatabase::collectColors: No colour resource %u (%s)",
                       static_cast<unsigned>(color), mName.c_str());
        }
    }
    // The count is fixed before relatives are appended, so relatives of relatives are not followed
    // and colours that name each other cannot loop. Duplicates stay: colours 0 and 1, with 1 a
    // relative of 0, give 0, 1, 1, and readResource then counts colour 1 twice.
    const size_t listed = full.size();
    for (size_t i = 0; i < listed; ++i) {
        // full is indexed anew on each pass because push_back may move its storage; a reference or
        // iterator into it would not survive the append.
        for (const uint8_t relative : mColorResources[full[i]]->mRelativeColors) {
            if (getColorResource(relative)) {
                full.push_back(relative);
            } else {
                VX_WARNING("cChrDatabase::collectColors: No colour resource %u (%s, relative of %u)",
                           static_cast<unsigned>(relative), mName.c_str(), static_cast<unsigned>(full[i]));
            }
        }
    }
    return full;
}

void cChrDatabase::readResource(const std::vector<uint8_t>& colors, uint8_t wait) {
    Vx::sFile* file = Vx::sFile::get();
    if (!file) return;
    const std::vector<uint8_t> full = collectColors(colors);
    Vx::sFile::READ_PARAM_T param;
    param.mSync = wait ? 1 : 0;
    // A count above zero means the archives were already requested, so this branch only adds
    // references. The shared resource gets one for each entry in full, the colour's resource one
    // for each time it is listed.
    if (mResource->getRefCount() != 0) {
        for (const uint8_t color : full) {
            mResource->addRef();
            getColorResource(color)->addRef();
        }
        // The voices of a language chosen after the kind was first loaded. A language whose
        // archive is already asked for (perhaps still a dependent of the main archive being
        // read) is not asked again: a second reference would outlive the last release.
        const std::string voices = mResource->findVoiceArchive();
        // The claim stands last in the condition so that it is reached only when there is an
        // archive to read and nobody has registered it yet.
        if (!voices.empty() && !file->isRegistered(voices) &&
            mResource->claimVoiceArchive(::sAudio::getVoiceLanguage())) {
            file->read(Vx::cPath(voices), param);
        }
    } else if (mResource->mArchivePaths.empty()) {
        VX_WARNING("cChrDatabase::readResource: No archive path (%s)", mName.c_str());
    } else {
        // Each archive once: a release gives every archive back once, however many of the
        // listed colours share it.
        std::vector<Vx::cPath> depend;
        // Paths are compared in their cPath form, so entries that differ only in spelling but
        // resolve to the same full path are added once.
        auto addDependent = [&depend](const std::string& path) {
            const Vx::cPath normalised(path);
            for (const Vx::cPath& listed : depend) {
                if (listed.getFullPath() == normalised.getFullPath()) return;
            }
            depend.push_back(normalised);
        };
        for (const uint8_t color : full) {
            for (const std::string& path : getColorResource(color)->mArchivePaths) addDependent(path);
        }
        const std::string voices = mResource->findVoiceArchive();
        if (!voices.empty()) {
            addDependent(voices);
            mResource->claimVoiceArchive(::sAudio::getVoiceLanguage());
        }
        param.mpDepend = &depend;
        file->read(Vx::cPath(mResource->mArchivePaths.front()), param);
        for (const uint8_t color : full) {
            mResource->addCount();
            getColorResource(color)->addCount();
        }
    }
    // This also applies when only references were added, since archives requested by an earlier
    // call without wait may still be loading.
    if (wait) file->waitIdle();
}

bool cChrDatabase::isListedAnimationPlaying(const tCharacter& character) const {
    // Holding the shared pointer keeps the model alive while its animation is read through a raw
    // pointer.
    const std::shared_ptr<Vx::cModel> model = character.getModel();
    const Vx::cAnimation* animation = model ? model->getAnimation() : nullptr;
    if (!animation || !animation->hasAnimation()) return false;
    // The set was filled by every "Resource" element in the constructor, so an animation listed
    // for one colour counts for all of them.
    return mSitAnimations.count(static_cast<uint32_t>(animation->mId)) != 0;
}
