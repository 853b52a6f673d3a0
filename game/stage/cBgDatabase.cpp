/*
 * Builds one stage's description from the JSON files in its folder, then requests and releases the
 * files that stage needs. Construction reads the main block first, because the ornament scan, the
 * top-level lists and the obtainable items add to or draw on what it leaves behind. Text values
 * become table positions, flag bits or name hashes, so later queries compare numbers. Loading is
 * counted: the first readResource makes the requests and the freeResource that brings the count
 * back to 0 undoes them, using the handles and paths recorded in between.
 */
#include "stage/cBgDatabase.h"

#include <algorithm>
#include <utility>

#include "character/sCharacter.h"
#include "device/Files.h"
#include "file/cJsonUtil.h"
#include "file/cPath.h"
#include "file/cResourceCsv.h"
#include "file/sFile.h"
#include "hud/sHud.h"
#include "sound/sAudio.h"
#include "stage/BgJsonShape.h"
#include "stage/cBgEnemyLevel.h"
#include "stage/sBg.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/cSpecPlayData.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"

// A name's position is the value stored in mTaskClass, so this order has to match the TASK_
// constants in the header; "Home" is at 2, which is TASK_HOME.
const char* const cBgDatabase::kTaskClassNames[14] = {
    "WorldMap", "Dungeon",    "Home",       "HomeOut",       "HomeOutMatsuri", "HomeOutRuin",    "HomeIma",
    "HomeNaya", "HomeSuisha", "HomeFumoto", "MokuMain1Boss", "MiyakoRoukaA",   "MiyakoHanasaka", "Test"};
// Here the position is a bit number: "NoAttack" is at 8 and sets 1 << 8, which is FLAG_NO_ATTACK.
// A new name needs its header constant at the same place.
const char* const cBgDatabase::kStageFlagNames[14] = {
    "3DMove",      "Indoor",           "NoShoes",      "TimeDisable",
    "AlwaysNight", "NoVignette",       "DirLight_Sun", "HeightFog_Relative",
    "NoAttack",    "EnemyLv_Relative", "HideGauge",    "HideGaugeHp",
    "HidePlace",   "LoadAreaConnect"};
const char* const cBgDatabase::kAttributeNames[6] = {"None", "Moku", "Ka", "Do", "Kin", "Sui"};
const char* const cBgDatabase::kCameraSelectorNames[7] = {"Fix",  "Side",    "SideEx",  "WorldMap",
                                                          "Home", "HomeIma", "Hanasaka"};
// readMainBlock picks positions 0 and 1 as plain numbers for its default, so "-" and "Wind" must
// stay first and second.
const char* const cBgDatabase::kEnvSoundNames[4] = {"-", "Wind", "Jungle", "Magma"};
// These names serve twice: to parse "SceneFixSeason" and to spell the file names of the season
// archives in readSeasonArchives. Changing one changes which files are looked for.
const char* const cBgDatabase::kSeasonNames[4] = {"Spring", "Summer", "Autumn", "Winter"};
const char* const cBgDatabase::kWeatherNames[4] = {"Sun", "Cloud", "Rain", "Snow"};
const char* const cBgDatabase::kTimeNames[8] = {"Dawn",    "Sunrise", "Morning", "Afternoon",
                                                "SunsetY", "SunsetR", "Dusk",    "Night"};
const char* const cBgDatabase::kFloorNames[4] = {"Top", "Bottom", "Adjust", "None"};
const char* const cBgDatabase::kItemKindNames[9] = {
    "Item", "Food", "Cooking", "Weapon", "Armor", "Enchant", "KeyItem", "SkillAttack", "SkillSoilwork"};
// Each entry keeps its leading slash because readTopLevel compares it with the path from the last
// slash onward. The order matters too: position 0 leaves mLutMode alone, 1 selects mode 1 and 2 to
// 5 select mode 2.
const char* const cBgDatabase::kResourceIndexNames[kResourceIndexCount] = {"/Bg_EnvCube.zktex",
                                                                           "/ColorGradientLUT.zktex",
                                                                           "/ColorGradientLUT_Spring.zktex",
                                                                           "/ColorGradientLUT_Summer.zktex",
                                                                           "/ColorGradientLUT_Autumn.zktex",
                                                                           "/ColorGradientLUT_Winter.zktex"};

namespace {

constexpr const char* kWho = "cBgDatabase";
constexpr const char* kCommonArchive = "Bg_Common.arc";
// Read once, this archive stays resident for the rest of the run.
constexpr const char* kResidentArchive = "Bg_Mura_Soto.arc";
constexpr const char* kPlaceTextPath = "Text/Event/Place.csvtxt";
// Computed at compile time and compared with hashes made by Vx::hashString at run time, so both
// functions must give the same result for the same text.
constexpr uint32_t kHomeStage = Vx::hashStringConst("Home");
constexpr uint32_t kTowerStage = Vx::hashStringConst("Omake_Amagaeshi");

// Taking the table by array reference lets the compiler supply N, so a table can grow without a
// separate count to update. The match is exact, and -1 leaves each caller to decide what an
// unknown name means.
template <size_t N>
int32_t indexOf(const std::string& name, const char* const (&table)[N]) {
    for (size_t i = 0; i < N; ++i) {
        if (name == table[i]) return static_cast<int32_t>(i);
    }
    return -1;
}

// The element of a stage whose group folder names none: by the folder's own element.
uint32_t attributeOfGroup(const std::string& group) {
    // The values are positions in kAttributeNames, so "Last" and "Omake" give 3, "Do". The whole
    // group text has to match; a group not listed gives 0, "None".
    static const std::pair<const char*, uint32_t> kGroups[] = {
        {"Moku", 1}, {"Ka", 2}, {"Do", 3}, {"Last", 3}, {"Omake", 3}, {"Kin", 4}, {"Miyako", 4}, {"Sui", 5}};
    for (const auto& [name, attribute] : kGroups) {
        if (group == name) return attribute;
    }
    return 0;
}

// Files are released by path in the full form that cPath gives, so every releaseByPath call here
// passes its path through this first.
std::string normalised(const std::string& path) {
    return Vx::cPath(path).getFullPath();
}

// Optional files are tested with this before they are requested, so a stage without a season
// variant, language archive or loose scene table asks for nothing.
bool existsUnderDataRoot(const std::string& path) {
    return Zarnik::fileExists(Vx::makeFullPath(path));
}

// Null when there is no sSpec or it has no event data; getSeasonLevel treats that as level 0.
const cSpecEvent* gameEvents() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getEvent() : nullptr;
}

}  // namespace

cBgDatabase::cBgDatabase(std::string name, const std::string& folder) : mName(std::move(name)) {
    mNameHash = Vx::hashString(mName);
    // Cuts at the last slash: "Moku/Abc" gives the group "Moku" and the data folder
    // "Param/Bg/Moku/Abc". A value without a slash is its own group.
    const size_t slash = folder.rfind('/');
    mGroupFolder = slash == std::string::npos ? folder : folder.substr(0, slash);
    mGroupHash = Vx::hashString(mGroupFolder);
    mFolder = "Param/Bg/" + folder;
    // Stored before any file is read, so findLocator has its "-" fallback even when the definition
    // is missing. A locator named "-" in the file replaces it.
    mLocators[Vx::hashString("-")] = LOCATOR_T();

    const std::string file = getDefinePath();
    {
        // root and main point into the JSON held by this object, so everything that uses them
        // stays inside this block.
        const Vx::cJsonUtil define(file.c_str());
        const Vx::cResourceJson* json = define.getJson();
        const picojson::object* root = nullptr;
        const picojson::object* main = nullptr;
        if (!json) {
            VX_ERROR("%s: %s not found", kWho, file.c_str());
        } else if (!json->getRoot().is<picojson::object>()) {
            VX_ERROR("%s: Json type error : the root is not an object (%s)", kWho, file.c_str());
        } else {
            root = &json->getRoot().get<picojson::object>();
            const picojson::array* list = bgJson::getArray(*root, "-", kWho, file);
            if (list && !list->empty()) main = bgJson::elementObject(list->front(), "-", kWho, file);
            if (!main) VX_ERROR("%s: no main block, the stage keeps its defaults (%s)", kWho, file.c_str());
        }
        // Passing an empty object instead of skipping the call still runs the derived defaults:
        // region and attribute from the group, place name from the stage name, environment sound
        // from the flags.
        static const picojson::object kEmpty;
        readMainBlock(main ? *main : kEmpty, file);
        // Has to follow readMainBlock, whose "ArchivePath" assignment replaces the whole archive
        // list and would drop whatever the scan had added.
        scanResourceList();
        if (root) readTopLevel(*root, file);
    }
    // Comes last because it merges in the items of mDropItems, which readTopLevel fills.
    readGetItems();
}

// Destruction does not call freeResource, and the stored handles are plain integers that release
// nothing by themselves. Reads must be balanced by frees before the object goes.
cBgDatabase::~cBgDatabase() = default;

void cBgDatabase::readMainBlock(const picojson::object& block, const std::string& file) {
    std::string text;
    // An unknown class name is ignored, which leaves TASK_DUNGEON from the header in place.
    if (bgJson::getText(text, block, "TaskClass", kWho, file)) {
        const int32_t index = indexOf(text, kTaskClassNames);
        if (index >= 0) mTaskClass = static_cast<uint8_t>(index);
    }
    if (bgJson::getText(mStage, block, "Stage", kWho, file)) mStageHash = Vx::hashString(mStage);
    bgJson::getText(mStageScript, block, "mStageScript", kWho, file);
    mRegion.clear();
    bgJson::getText(mRegion, block, "Region", kWho, file);
    // Without a region of its own the stage takes its group folder as region, name and hash
    // together, so the two members always agree.
    if (mRegion.empty()) {
        mRegion = mGroupFolder;
        mRegionHash = mGroupHash;
    } else {
        mRegionHash = Vx::hashString(mRegion);
    }
    mPlaceName.clear();
    // For a home stage the part before the last underscore names the building: "Abc_2" gives the
    // base "Abc", the repair hash of "Abc_Repair" and the default place name "Abc". A name without
    // an underscore is used whole.
    if (mStageHash == kHomeStage && !mStage.empty()) {
        const size_t cut = mName.rfind('_');
        const std::string base = cut == std::string::npos ? mName : mName.substr(0, cut);
        mHomeBaseHash = Vx::hashString(base);
        mRepairHash = Vx::hashString(base + "_Repair");
        mPlaceName = base;
    }
    // An explicit value overrides the home base name set above, and the full stage name is the
    // last resort, so the text lookup in getPlaceName has a key in each case.
    bgJson::getText(mPlaceName, block, "mPlaceName", kWho, file);
    if (mPlaceName.empty()) mPlaceName = mName;
    // The save locator is read only along with a save stage; without "SaveBg" both hashes stay 0.
    if (bgJson::getText(text, block, "SaveBg", kWho, file) && !text.empty()) {
        mSaveBgHash = Vx::hashString(text);
        if (bgJson::getText(text, block, "SaveLocator", kWho, file)) mSaveLocatorHash = Vx::hashString(text);
    }
    if (bgJson::getText(text, block, "StageFlag", kWho, file)) {
        // Names combine by OR, so their order and repeats do not matter: "Indoor,NoAttack" gives
        // 0x002 | 0x100 = 0x102. Unknown names are dropped.
        for (const std::string& name : Vx::splitString(text, ',')) {
            const int32_t bit = indexOf(name, kStageFlagNames);
            if (bit >= 0) mStageFlags |= 1u << bit;
        }
    }
    // text is shared by the reads in this method and the result of the next one is not checked, so
    // a value left from "StageFlag" would otherwise be taken for the attribute.
    text.clear();
    bgJson::getText(text, block, "Attribute", kWho, file);
    if (text.empty()) {
        mAttribute = attributeOfGroup(mGroupFolder);
    } else {
        // indexOf gives -1 for an unknown name and max turns it into 0, "None". Only an absent or
        // empty attribute falls back to the group's element.
        mAttribute = static_cast<uint32_t>(std::max(0, indexOf(text, kAttributeNames)));
    }
    if (bgJson::isValue(block, "mCameraNear", kWho, file))
        Vx::jsonGetFloat(mCameraNear, block, "mCameraNear");
    if (bgJson::isValue(block, "mCameraFar", kWho, file)) Vx::jsonGetFloat(mCameraFar, block, "mCameraFar");
    if (bgJson::getText(text, block, "CameraSelector", kWho, file)) {
        const int32_t index = indexOf(text, kCameraSelectorNames);
        // A missing key keeps the header's default 1, "Side", while a present but unknown name
        // stores kNone.
        mCameraSelector = index >= 0 ? static_cast<uint8_t>(index) : kNone;
    }
    if (const picojson::array* blocks = bgJson::getArray(block, "CameraData", kWho, file)) {
        for (const picojson::value& element : *blocks) {
            // A bad element keeps its place empty, so the blocks after it keep their positions.
            const picojson::object* object = bgJson::elementObject(element, "CameraData", kWho, file);
            mCameraData.push_back(object ? iCameraComponentData::create(*object, file) : nullptr);
        }
    }
    if (bgJson::getText(text, block, "ArchivePath", kWho, file)) mArchivePaths = Vx::splitString(text, ',');
    if (bgJson::getText(text, block, "Character", kWho, file)) mCharacters = chr_parseCharacterList(text);
    if (bgJson::getText(text, block, "Bgm", kWho, file)) {
        // The three reserved words map to negative values, apart from the stream ids sAudio looks
        // up for other names. Without sAudio the result is -1, the same as "~Invalid".
        if (text == "~Invalid") {
            mBgm = -1;
        } else if (text == "~Stop") {
            mBgm = -2;
        } else if (text == "~ExHome") {
            mBgm = -3;
        } else {
            const sAudio* audio = sAudio::get();
            mBgm = static_cast<int16_t>(audio ? audio->findStreamId(text) : -1);
        }
    }
    // Depends on mStageFlags, so "StageFlag" must be parsed earlier. Indoor stages start with 0,
    // "-", and others with 1, "Wind"; an unknown "EnvSound" name keeps that start value.
    mEnvSound = hasStageFlag(FLAG_INDOOR) ? 0 : 1;
    if (bgJson::getText(text, block, "EnvSound", kWho, file)) {
        const int32_t index = indexOf(text, kEnvSoundNames);
        if (index >= 0) mEnvSound = static_cast<uint8_t>(index);
    }
    bgJson::getText(mStoryVoiceDir, block, "mStoryVoiceDir", kWho, file);
    if (bgJson::getText(text, block, "LoadSound", kWho, file)) {
        for (const std::string& name : Vx::splitString(text, ','))
            mLoadSounds.push_back(Vx::hashString(name));
    }
    if (bgJson::getText(text, block, "mSunAngle", kWho, file)) mSunAngle = Vx::parseIntBase0<int16_t>(text);
    if (bgJson::isValue(block, "mWindRate", kWho, file)) Vx::jsonGetFloat(mWindRate, block, "mWindRate");
    if (bgJson::isValue(block, "mWindDirection", kWho, file))
        Vx::jsonGetRangeFloat(mWindDirection, block, "mWindDirection");
    // The table parameter is auto by reference so that it stays an array and indexOf can work out
    // its length; the three tables differ in type. A missing key leaves the field at kNone, and an
    // unknown name sets it to kNone, so readers see one value for both.
    auto fixed = [&](const char* key, const auto& names, uint8_t& out) {
        std::string name;
        if (!bgJson::getText(name, block, key, kWho, file)) return;
        const int32_t index = indexOf(name, names);
        out = index >= 0 ? static_cast<uint8_t>(index) : kNone;
    };
    fixed("SceneFixSeason", kSeasonNames, mSceneFixSeason);
    fixed("SceneFixWeather", kWeatherNames, mSceneFixWeather);
    fixed("SceneFixTime", kTimeNames, mSceneFixTime);
    if (bgJson::getText(text, block, "SeasonTagType", kWho, file)) {
        if (text == "-") mSeasonTagType = 0;
        if (text == "Home") mSeasonTagType = 1;
    }
    if (const picojson::array* locators = bgJson::getArray(block, "Locator", kWho, file))
        readLocators(*locators, file);
}

void cBgDatabase::readLocators(const picojson::array& list, const std::string& file) {
    for (const picojson::value& element : list) {
        const picojson::object* object = bgJson::elementObject(element, "Locator", kWho, file);
        if (!object) continue;
        LOCATOR_T locator;
        bgJson::getText(locator.mName, *object, "Name", kWho, file);
        std::string text;
        if (bgJson::getText(text, *object, "Flag", kWho, file)) {
            for (const std::string& name : Vx::splitString(text, ',')) {
                if (name == "Start") locator.mFlags |= LOCATOR_T::FLAG_START;
                if (name == "Goal") locator.mFlags |= LOCATOR_T::FLAG_GOAL;
            }
        }
        // A name beginning with "-" counts as a start point without the flag being written. This
        // includes an element with no name, since LOCATOR_T starts out named "-".
        if (!locator.mName.empty() && locator.mName.front() == '-') locator.mFlags |= LOCATOR_T::FLAG_START;
        if (bgJson::isValue(*object, "mPlayerPosition", kWho, file))
            Vx::jsonGetVec3(locator.mPosition, *object, "mPlayerPosition");
        if (bgJson::getText(text, *object, "PlayerFloor", kWho, file)) {
            const int32_t index = indexOf(text, kFloorNames);
            locator.mFloor = index >= 0 ? static_cast<uint8_t>(index) : kNone;
        }
        if (bgJson::isValue(*object, "mPlayerRotate", kWho, file))
            Vx::jsonGetFloat(locator.mRotation, *object, "mPlayerRotate");
        // Hashed before the move below, which takes the name out of the local object. When two
        // locators share a name, the later one in the file wins.
        const uint32_t hash = Vx::hashString(locator.mName);
        mLocators[hash] = std::move(locator);
    }
}

void cBgDatabase::scanResourceList() {
    // Ornament folders are turned into archives by sBg, so it must exist when the stage is built;
    // without it the archive list stays as "ArchivePath" gave it.
    const sBg* stages = sBg::get();
    if (!stages) return;
    const std::string file = getResourceListPath();
    const Vx::cJsonUtil list(file.c_str());
    const Vx::cResourceJson* json = list.getJson();
    // A stage without a resource list is accepted silently, unlike a missing Define.json, which is
    // logged.
    if (!json) return;
    if (!json->getRoot().is<picojson::object>()) {
        VX_ERROR("%s: Json type error : the root is not an object (%s)", kWho, file.c_str());
        return;
    }
    const picojson::array* paths = bgJson::getArray(json->getRoot().get<picojson::object>(), "-", kWho, file);
    if (!paths) return;
    static constexpr std::string_view kMark = "Ornament/";
    for (const picojson::value& element : *paths) {
        std::string path;
        if (!bgJson::elementText(path, element, "-", kWho, file)) continue;
        const size_t at = path.find(kMark);
        if (at == std::string::npos) continue;
        // Looks for the slash that closes the ornament's folder name. In "Ornament/Tree/a.bin" the
        // mark starts at 0, the search starts at 9 and finds 13, so the lookup key is
        // "Ornament/Tree". A path with no slash after the folder is skipped.
        const size_t end = path.find('/', at + kMark.size());
        if (end == std::string::npos) continue;
        const std::string* archive = stages->findOrnamentArchive(path.substr(at, end - at));
        if (!archive || archive->empty()) continue;
        // Many resources can come from one ornament, so an archive already listed is not added
        // again; readResource and freeResource walk this list entry by entry.
        if (std::find(mArchivePaths.begin(), mArchivePaths.end(), *archive) == mArchivePaths.end())
            mArchivePaths.push_back(*archive);
    }
}

void cBgDatabase::readTopLevel(const picojson::object& root, const std::string& file) {
    if (const picojson::array* resources = bgJson::getArray(root, "Resource", kWho, file)) {
        for (const picojson::value& element : *resources) {
            std::string path;
            if (!bgJson::elementText(path, element, "Resource", kWho, file)) continue;
            const size_t slash = path.rfind('/');
            if (slash != std::string::npos) {
                // The comparison covers the last slash and the file name, so the folder does not
                // matter, and a path without a slash never gets an index.
                const int32_t index = indexOf(path.substr(slash), kResourceIndexNames);
                if (index >= 0) {
                    // The size before the push below is the position this path is about to take:
                    // with two resources stored, the next gets 2. If a file name occurs twice, the
                    // later position stays.
                    mResourceIndex[index] = static_cast<int16_t>(mResources.size());
                    // The last matching resource decides: a seasonal table listed after the plain
                    // one ends in mode 2, and the reverse order ends in mode 1.
                    mLutMode = index == 0 ? mLutMode : (index == 1 ? 1 : 2);
                }
            }
            mResources.push_back(std::move(path));
        }
    }
    if (const picojson::array* list = bgJson::getArray(root, "ExResource", kWho, file)) {
        for (const picojson::value& element : *list) {
            const picojson::object* object = bgJson::elementObject(element, "ExResource", kWho, file);
            if (!object) continue;
            if (std::unique_ptr<iBgDbExResource> resource = iBgDbExResource::create(*object, file))
                mExResources.push_back(std::move(resource));
        }
    }
    if (const picojson::array* list = bgJson::getArray(root, "DropItem", kWho, file)) {
        for (const picojson::value& element : *list) {
            const picojson::object* object = bgJson::elementObject(element, "DropItem", kWho, file);
            if (!object) continue;
            mDropItems.emplace_back();
            mDropItems.back().read(*object);
        }
    }
}

void cBgDatabase::readGetItems() {
    const std::string file = getGetItemPath();
    const Vx::sFile* files = Vx::sFile::get();
    // The file is optional, so it is looked up before opening; the drop items below are merged
    // either way.
    if (files && files->find(file)) {
        const Vx::cJsonUtil items(file.c_str());
        const Vx::cResourceJson* json = items.getJson();
        const picojson::array* list = nullptr;
        if (json && json->getRoot().is<picojson::object>()) {
            list = bgJson::getArray(json->getRoot().get<picojson::object>(), "-", kWho, file);
        } else if (json) {
            VX_ERROR("%s: Json type error : the root is not an object (%s)", kWho, file.c_str());
        }
        for (size_t i = 0; list && i < list->size(); ++i) {
            const picojson::object* object = bgJson::elementObject((*list)[i], "-", kWho, file);
            if (!object) continue;
            // One element may hold several kinds, each key with a comma-separated list of names.
            // Keys that are not in kItemKindNames are passed over.
            for (const auto& [key, value] : *object) {
                const int32_t kind = indexOf(key, kItemKindNames);
                if (kind < 0) continue;
                std::string names;
                if (!bgJson::getText(names, *object, key.c_str(), kWho, file)) continue;
                for (const std::string& name : Vx::splitString(names, ','))
                    mObtainableItems.push_back({static_cast<uint8_t>(kind), Vx::hashString(name)});
            }
        }
    }
    // Drops are added only when the same kind and name pair is absent, so an item from
    // GetItem.json or an earlier drop is not repeated. The same name under another kind is a
    // separate entry.
    for (const DROP_ENTRY_T& entry : mDropItems) {
        for (const cSpecCharacterDropItem& item : entry.mItems) {
            const OBTAINABLE_ITEM_T pair{item.mCategory, item.mName};
            if (std::find(mObtainableItems.begin(), mObtainableItems.end(), pair) == mObtainableItems.end())
                mObtainableItems.push_back(pair);
        }
    }
}

// --- loading ---

void cBgDatabase::readResource() {
    // The old value decides: the first call sees 0 and goes on, later ones only raise the count.
    // Each call needs one freeResource, so two reads and two frees run 1, 2, 1, 0.
    if (mReferenceCount++ > 0) return;
    if (Vx::sFile* files = Vx::sFile::get()) {
        files->read(Vx::cPath(kCommonArchive));
        for (const std::string& path : mArchivePaths) files->read(Vx::cPath(path));
        files->read(Vx::cPath(getExArchivePath()));
    }
    const sSpec* spec = sSpec::get();
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    // The low two bits of mMonth give a season from 0 to 3, and getSeason may then change it for a
    // home stage. Without a date the stage loads as Spring.
    const uint8_t season =
        getSeason(date ? static_cast<uint8_t>(date->mDate.mMonth & 3) : static_cast<uint8_t>(SEASON_SPRING));
    readSeasonArchives(season, getSeasonLevel());

    const std::string language = sAudio::getLanguageArchivePath(getExArchivePath(), 0xFF);
    if (!language.empty() && existsUnderDataRoot(language)) {
        if (Vx::sFile* files = Vx::sFile::get()) {
            files->read(Vx::cPath(language));
            // The path is remembered so that freeResource releases the archive that was read
            // instead of working out the language path again.
            mLanguageArchive = language;
        }
    }
    // The stage build reads the table once the loads are in; a table packed into the stage's
    // archives is registered by them and needs no request of its own.
    if (Vx::sFile* files = Vx::sFile::get(); files && existsUnderDataRoot(getScenePath()))
        mSceneHandle = files->read(Vx::cPath(getScenePath().c_str()));
    const sBg* stages = sBg::get();
    // Ends the whole request, so the extra resources below are left out along with the characters;
    // loadExResources can still be called on its own later.
    if (stages && stages->mbNoCharacterLoad.load()) return;
    sCharacter* characters = sCharacter::get();
    for (const RELATED_CHARACTER_T& character : mCharacters) {
        // A failed character is only logged, and the loop goes on to the rest.
        if (!characters || !characters->readResource(character.mNameHash, character.mColors, 0))
            VX_WARNING("cBgDatabase::readResource: Character read failed (%s)", character.mName.c_str());
    }
    loadExResources();
}

bool cBgDatabase::loadExResources() {
    bool loaded = false;
    for (const std::unique_ptr<iBgDbExResource>& resource : mExResources) {
        iBgDbExResource* extra = resource.get();
        // Skipping what is already loaded makes the method repeatable: call it again when
        // conditions may have changed, and only newly available resources are read.
        if (std::find(mLoadedExResources.begin(), mLoadedExResources.end(), extra) !=
            mLoadedExResources.end())
            continue;
        if (!extra->isAvailable()) continue;
        extra->readResource(*this);
        // Plain pointers into mExResources, which owns the objects; that list must not lose
        // elements while this one holds them.
        mLoadedExResources.push_back(extra);
        loaded = true;
    }
    return loaded;
}

void cBgDatabase::freeResource() {
    // A free without a matching read does nothing, so the count cannot drop below 0 and spoil the
    // next first read.
    if (mReferenceCount == 0) return;
    // Every read after the first only counted, so only the last free releases: the files
    // were requested once.
    if (--mReferenceCount > 0) return;
    // The stage's tasks go first, while the files and extra resources are still held.
    if (sBg* stages = sBg::get()) stages->killTasksOf(this);
    if (sCharacter* characters = sCharacter::get()) {
        for (const RELATED_CHARACTER_T& character : mCharacters)
            characters->freeResource(character.mNameHash, character.mColors);
    }
    for (iBgDbExResource* extra : mLoadedExResources) extra->freeResource(*this);
    // Emptied so that the next first read can load these resources again; loadExResources would
    // otherwise skip them.
    mLoadedExResources.clear();
    Vx::sFile* files = Vx::sFile::get();
    if (files) {
        files->releaseByPath(normalised(kCommonArchive));
        for (const std::string& path : mArchivePaths) {
            if (path != kResidentArchive) files->releaseByPath(normalised(path));
        }
        files->releaseByPath(normalised(getExArchivePath()));
    }
    // Each call erases the record it matches, and the front record always matches its own season
    // and level, so the loop ends. Both values are passed by copy and survive the erase.
    while (!mSeasonArchives.empty())
        freeSeasonArchives(mSeasonArchives.front().mSeason, mSeasonArchives.front().mLevel);
    if (!mLanguageArchive.empty() && files) {
        if (files->getHandle(Vx::cPath(mLanguageArchive)) != -1)
            files->releaseByPath(normalised(mLanguageArchive));
    }
    mLanguageArchive.clear();
    if (mSceneHandle != -1 && files) files->release(mSceneHandle);
    mSceneHandle = -1;
}

uint8_t cBgDatabase::getSeasonLevel() const {
    // Any other tag type, missing event data or a "Home_Level" other than 1 gives level 0.
    if (mSeasonTagType != 1) return 0;
    const cSpecEvent* events = gameEvents();
    return events && events->getIntByName("Home_Level") == 1 ? 1 : 0;
}

uint8_t cBgDatabase::getSeason(uint8_t season) const {
    // At level 1, Summer and Autumn become Spring while Winter stays, so only those two variants
    // are asked for there.
    if (getSeasonLevel() != 1 || season == SEASON_WINTER) return season;
    return SEASON_SPRING;
}

void cBgDatabase::readSeasonArchives(uint8_t season, uint8_t level) {
    for (const SEASON_ARCHIVE_T& record : mSeasonArchives) {
        // One record per season, whatever its level: a season already recorded is not requested
        // again.
        if (record.mSeason == season) return;
    }
    // The record is kept even if neither variant file exists; its handles then stay -1 and freeing
    // skips them.
    mSeasonArchives.push_back({season, level, {-1, -1}});
    const size_t at = mSeasonArchives.size() - 1;
    // Slot 0 belongs to the stage's first archive and slot 1 to its ex-archive, the same order as
    // mHandles. An empty base leaves its slot at -1.
    const std::string bases[2] = {mArchivePaths.empty() ? std::string() : mArchivePaths.front(),
                                  getExArchivePath()};
    Vx::sFile* files = Vx::sFile::get();
    for (size_t i = 0; i < 2; ++i) {
        if (bases[i].empty()) continue;
        // For "Bg_Abc.arc" in Autumn this builds "Bg_Abc#Autumn.arc" at level 0 and
        // "Bg_Abc#1-Autumn.arc" at level 1.
        std::string path = Vx::removeExtension(bases[i]) + "#";
        if (level == 1) path += "1-";
        path += kSeasonNames[season & 3];
        path += ".arc";
        if (files && existsUnderDataRoot(path))
            mSeasonArchives[at].mHandles[i] = files->read(Vx::cPath(path));
    }
}

void cBgDatabase::freeSeasonArchives(uint8_t season, uint8_t level) {
    const auto it =
        std::find_if(mSeasonArchives.begin(), mSeasonArchives.end(),
                     [&](const SEASON_ARCHIVE_T& r) { return r.mSeason == season && r.mLevel == level; });
    if (it == mSeasonArchives.end()) return;
    if (Vx::sFile* files = Vx::sFile::get()) {
        for (const int32_t handle : it->mHandles) {
            if (handle != -1) files->release(handle);
        }
    }
    mSeasonArchives.erase(it);
}

// --- queries ---

const cBgDatabase::LOCATOR_T& cBgDatabase::findLocator(uint32_t nameHash) const {
    static const LOCATOR_T kDefault;
    auto it = mLocators.find(nameHash);
    // An unknown hash falls back to "-". The static default is reached only when that entry is
    // absent too, as in a default-constructed stage, so a reference can be returned in every case.
    if (it == mLocators.end()) it = mLocators.find(Vx::hashStringConst("-"));
    return it != mLocators.end() ? it->second : kDefault;
}

const cBgDatabase::LOCATOR_T& cBgDatabase::findLocatorByName(const std::string& name) const {
    return findLocator(Vx::hashString(name));
}

const cBgDatabase::LOCATOR_T& cBgDatabase::findEntryLocator() const {
    return findLocator(Vx::hashStringConst("-"));
}

int32_t cBgDatabase::getEnemyLevel() const {
    const sBg* stages = sBg::get();
    const cBgEnemyLevel* entry = stages ? stages->getEnemyLevelEntry(mNameHash) : nullptr;
    if (!entry) return 0;
    // makeRelative may give a negative level, which is raised to 0, the same answer as for a stage
    // with no entry.
    return std::max(0, entry->makeRelative(entry->mDayLevel));
}

std::string cBgDatabase::getPlaceName(int32_t floor) const {
    std::string text = Vx::cResourceCsv::getResourceText(kPlaceTextPath, mPlaceName, 0xFF);
    // Only the tower's text has its floor mark replaced; for other stages the floor argument has
    // no effect.
    if (mStageHash != kTowerStage) return text;
    if (floor == -1) {
        const sSpec* spec = sSpec::get();
        const cSpecPlayData* play = spec ? spec->getPlayData() : nullptr;
        // A round counts as 100 floors: round 1, floor 4 gives 104. Without play data floor 0 is
        // used.
        floor = play ? play->mAmagaeshi.mAmagaeshi_Round * 100 + play->mAmagaeshi.mAmagaeshi_Floor : 0;
    }
    // Floors count from 0 but are shown from 1, so 104 is passed to makeKansuuji as 105.
    Vx::replaceFirst(text, "~Floor~", sHud::makeKansuuji(floor + 1));
    return text;
}
