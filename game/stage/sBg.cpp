/*
 * Loads the data stages share into lookup tables and keeps the list of live stage tasks. setup()
 * fills the tables in a fixed sequence, from resident files or through the shared set-ups of other
 * classes, and raises a flag at the end; the find and get methods then answer from those tables.
 * The databases and the task list are changed under the object's lock, while the other tables are
 * looked up without one, so they should be filled before other threads read them. createTask()
 * builds a stage from a database, addTask() makes it live, and the front of the list is published
 * for lock-free reading.
 */
#include "stage/sBg.h"

#include <algorithm>
#include <exception>

#include "combat/cResourceAttack.h"
#include "combat/cResourceShot.h"
#include "event/cEvComMaterialSource.h"
#include "event/cEvComSG_Polygon.h"
#include "event/iCrashObject.h"
#include "file/cJsonUtil.h"
#include "file/cPath.h"
#include "file/cResourceCsv.h"
#include "file/sFile.h"
#include "flow/cResourceCsvWMLandmark.h"
#include "graphics/sTexture.h"
#include "stage/BgJsonShape.h"
#include "stage/cBgGrass.h"
#include "stage/iBoMaterial.h"
#include "stage/tBg.h"
#include "stage/tSoil.h"
#include "stage/tTanbo.h"
#include "stage/tWRSnow.h"
#include "state/cSpecPlayData.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"
#include "system/sTask.h"

// The position of a name is its MODEL_ enum value and its index in mModelLists, so the order here
// must follow the enum.
const char* const sBg::kModelListNames[MODEL_LIST_COUNT] = {"InstancingDisable", "Illuminate", "HookDisable",
                                                            "ShadowCastPriority_Low"};
// The position of a name is the number kept in mBgMaterials and returned by findBgMaterial:
// "Grass" gives 3. Reordering changes those results, and a new name also needs the count of 9
// passed in readModels raised.
const char* const sBg::kBgMaterialNames[9] = {"None", "Unknown", "Dirt", "Grass", "Stone",
                                              "Wood", "Metal",   "Mud",  "Water"};

namespace {

constexpr const char* kWho = "sBg::setup";

// A function-local static, so a hook can be installed before an sBg exists and stays in place when
// one is destroyed.
std::function<void(const char*)>& stepHook() {
    static std::function<void(const char*)> hook;
    return hook;
}

// The test matters because calling an empty std::function throws; with no hook installed a step
// does nothing.
void step(const char* name) {
    if (const auto& hook = stepHook()) hook(name);
}

// The tower's battle stages share the enemy levels of the current floor.
bool isTowerBattle(uint32_t stageHash) {
    // The match is on exact names: "Amagaeshi_11_Battle" is listed, "Amagaeshi_12_Battle" is not.
    // The hashes are compared with keys made by Vx::hashString at run time, so hashStringConst has
    // to give the same values.
    static const uint32_t kStages[] = {
        Vx::hashStringConst("Amagaeshi_01_Battle"), Vx::hashStringConst("Amagaeshi_11_Battle"),
        Vx::hashStringConst("Amagaeshi_21_Battle"), Vx::hashStringConst("Amagaeshi_31_Battle"),
        Vx::hashStringConst("Amagaeshi_41_Battle"), Vx::hashStringConst("Amagaeshi_51_Battle"),
        Vx::hashStringConst("Amagaeshi_61_Battle"), Vx::hashStringConst("Amagaeshi_71_Battle"),
        Vx::hashStringConst("Amagaeshi_81_Battle"), Vx::hashStringConst("Amagaeshi_91_Battle"),
        Vx::hashStringConst("Amagaeshi_Deepest")};
    return std::find(std::begin(kStages), std::end(kStages), stageHash) != std::end(kStages);
}

}  // namespace

// Tears down from users to data: the live tasks are killed first because they refer to their
// databases, then the databases give up their resources, then the shared renderer objects go, and
// the database objects themselves are deleted last.
sBg::~sBg() {
    killTasks();
    releaseDatabases();
    // The paddy's shared GPU objects belong to this run's device: left to static destruction,
    // a later set-up on a new device would free them there and take that device's objects
    // of the same names with them.
    tTanbo::releaseSharedResources();
    tSoil::releaseSharedResources();
    cBgGrass::releaseShaders();
    tWRSnow::releaseShared();
    cBoMaterialConstant::releaseShared();
    iBoMaterialRiver::releaseShared();
    cBoMaterialWaterfall::releaseShared();
    cEvComSG_Polygon::releaseDrawData();
    Vx::cScopedLock lock(*this);
    mDatabases.clear();
}

void sBg::setupGrassShaders() {
    cBgGrass::createShaders();
}

// Replaces the hook installed before; passing an empty function turns the reporting off.
void sBg::setStepHook(std::function<void(const char*)> hook) {
    stepHook() = std::move(hook);
}

// --- set-up ---

void sBg::setup() {
    step("sBg::readEnemyLevels");
    readEnemyLevels();
    step("sBg::readDatabase");
    readDatabase();
    step("sBg::setupWorldmapLandmarks");
    setupWorldmapLandmarks();
    step("sBg::setupCollectPlaces");
    setupCollectPlaces();

    step("sBg::setupStageAttack");
    const Vx::sFile* files = Vx::sFile::get();
    // A missing file manager, a missing entry and an entry without the wanted resource each leave
    // the pointer null, and set-up goes on. The same chain of tests is used for the other resident
    // files.
    const Vx::cFileContents* attack = files ? files->find(kAttackPath) : nullptr;
    mpStageAttack = attack ? attack->getResource<cResourceAttack>() : nullptr;
    const Vx::cFileContents* shot = files ? files->find(kShotPath) : nullptr;
    mpStageShot = shot ? shot->getResource<cResourceShot>() : nullptr;

    step("sBg::setupGrassShaders");
    setupGrassShaders();
    step("tWRSnow::setupShared");
    tWRSnow::setupShared();
    step("cBoMaterialConstant::setupShared");
    cBoMaterialConstant::setupShared();
    step("iBoMaterialRiver::setupShared");
    iBoMaterialRiver::setupShared();
    step("cBoMaterialWaterfall::setupShared");
    cBoMaterialWaterfall::setupShared();
    step("tTanbo::setupSharedResources");
    tTanbo::setupSharedResources();
    step("tSoil::setupSharedResources");
    tSoil::setupSharedResources();
    step("cEvComMaterialSource::loadDatabase");
    cEvComMaterialSource::loadDatabase();
    step("iCrashObject::loadDatabase");
    iCrashObject::loadDatabase();
    step("cEvComSG_Polygon::setupDrawData");
    cEvComSG_Polygon::setupDrawData();

    // Has to come after readDatabase, because it looks up the barn stage among the databases
    // stored there.
    step("sBg::readResourceEx");
    readResourceEx();
    // Raised last, so a thread that sees isSetUpDone() return true also sees the table writes made
    // before it.
    mSetUpDone.exchange(1);
}

void sBg::readEnemyLevels() {
    const Vx::sFile* files = Vx::sFile::get();
    const Vx::cFileContents* entry = files ? files->findByPathHash(Vx::hashPath(kEnemyLevelPath)) : nullptr;
    const Vx::cResourceCsv* table = entry ? entry->getResource<Vx::cResourceCsv>() : nullptr;
    if (!table) {
        VX_WARNING("sBg::setup: Enemy Level file not found");
        return;
    }
    for (const Vx::cResourceCsv::ROW_T& row : table->getRows()) {
        const std::string& name = row.getCell(0);
        const uint32_t hash = Vx::hashString(name);
        // Skipping a known hash is what makes the first row win. It also keeps an entry that
        // setEnemyLevel stored before this ran.
        if (mEnemyLevels.count(hash)) continue;
        cBgEnemyLevel level;
        level.read(name, row.getCell(1), row.getCell(2), row.getCell(3));
        mEnemyLevels[hash] = level;
    }
}

// Reads the sections of the JSON root independently: one that is missing or of the wrong type is
// passed over and the next is still read. Only a missing file or a root that is not an object ends
// the whole read early.
void sBg::readDatabase() {
    const std::string file = kDatabasePath;
    const Vx::cJsonUtil database(kDatabasePath);
    const Vx::cResourceJson* json = database.getJson();
    if (!json) {
        VX_WARNING("%s: %s not found", kWho, kDatabasePath);
        return;
    }
    if (!json->getRoot().is<picojson::object>()) {
        VX_ERROR("%s: Json type error : the root is not an object (%s)", kWho, kDatabasePath);
        return;
    }
    const picojson::object& root = json->getRoot().get<picojson::object>();

    if (const picojson::array* list = bgJson::getArray(root, "OrnamentArchive", kWho, file)) {
        for (const picojson::value& element : *list) {
            std::string text;
            if (!bgJson::elementText(text, element, "OrnamentArchive", kWho, file)) continue;
            const Vx::cPath path(text);
            std::string key = Vx::removeExtension(path.getFileName());
            // The key is "Ornament/<group>": the ninth character is the separator.
            if (key.size() < 9) {
                VX_WARNING("sBg::setup: OrnamentArchive name too short (%s)", text.c_str());
                continue;
            }
            // Index 8 exists because of the length test above. A file name such as "Ornament_Rock"
            // becomes "Ornament/Rock", the form findOrnamentArchive expects; if two archives give
            // the same key, the later one replaces the earlier.
            key[8] = '/';
            mOrnamentArchives[key] = path.getFullPath();
        }
    }

    if (const picojson::array* list = bgJson::getArray(root, "Bg", kWho, file)) {
        for (const picojson::value& element : *list) {
            const picojson::object* stages = bgJson::elementObject(element, "Bg", kWho, file);
            if (!stages) continue;
            for (const auto& [name, value] : *stages) {
                std::string folder;
                if (!bgJson::getText(folder, *stages, name.c_str(), kWho, file)) continue;
                // Caught per stage, so one whose database cannot be built is logged and left out
                // while the loop goes on with the next. Nothing is stored for it, since
                // addDatabase is reached only after the constructor succeeds.
                try {
                    addDatabase(std::make_unique<cBgDatabase>(name, folder));
                } catch (const std::exception& e) {
                    VX_ERROR("%s: %s: %s", kWho, name.c_str(), e.what());
                }
            }
        }
    }

    if (const picojson::object* model = bgJson::getObject(root, "Model", kWho, file)) readModels(*model);
    if (const picojson::array* list = bgJson::getArray(root, "TagTexture", kWho, file))
        readTagTextures(*list);
}

// Fills three kinds of table with two different keys: the model lists and the materials use
// Vx::hashPath of the model path, the relative resources use Vx::hashString. A lookup must hash
// its path the same way or it finds nothing.
void sBg::readModels(const picojson::object& model) {
    const std::string file = kDatabasePath;
    for (uint8_t i = 0; i < MODEL_LIST_COUNT; ++i) {
        // A missing list counts as empty.
        const picojson::array* list = bgJson::getArray(model, kModelListNames[i], kWho, file);
        for (size_t j = 0; list && j < list->size(); ++j) {
            std::string path;
            if (bgJson::elementText(path, (*list)[j], kModelListNames[i], kWho, file))
                mModelLists[i].push_back(Vx::hashPath(path));
        }
    }
    if (const picojson::array* list = bgJson::getArray(model, "BgMat", kWho, file)) {
        for (const picojson::value& element : *list) {
            const picojson::object* materials = bgJson::elementObject(element, "BgMat", kWho, file);
            if (!materials) continue;
            for (const auto& [name, value] : *materials) {
                const int32_t index = Vx::findStringIndex(name.c_str(), kBgMaterialNames, 9);
                if (index < 0) {
                    VX_WARNING("sBg::setup: BgMat Unknown (%s)", name.c_str());
                    continue;
                }
                const picojson::array* paths = bgJson::getArray(*materials, name.c_str(), kWho, file);
                for (size_t j = 0; paths && j < paths->size(); ++j) {
                    std::string path;
                    // The index is 0 to 8 here, so it fits the byte. A path listed under two
                    // materials keeps the one read last.
                    if (bgJson::elementText(path, (*paths)[j], "BgMat", kWho, file))
                        mBgMaterials[Vx::hashPath(path)] = static_cast<uint8_t>(index);
                }
            }
        }
    }
    if (const picojson::array* list = bgJson::getArray(model, "RelativeResource", kWho, file)) {
        for (const picojson::value& element : *list) {
            const picojson::object* models = bgJson::elementObject(element, "RelativeResource", kWho, file);
            if (!models) continue;
            for (const auto& [name, value] : *models) {
                const picojson::array* paths = bgJson::getArray(*models, name.c_str(), kWho, file);
                if (!paths) continue;
                std::vector<std::string> resources;
                for (const picojson::value& path : *paths) {
                    std::string text;
                    if (bgJson::elementText(text, path, "RelativeResource", kWho, file))
                        resources.push_back(std::move(text));
                }
                // Assigns rather than appends, so a model named again in a later element of the
                // list keeps only the later resources. Entries that are not usable text have been
                // dropped, which can leave an empty but present list.
                mRelativeResources[Vx::hashString(name)] = std::move(resources);
            }
        }
    }
}

void sBg::readTagTextures(const picojson::array& list) {
    const std::string file = kDatabasePath;
    for (const picojson::value& element : list) {
        std::string path;
        if (!bgJson::elementText(path, element, "TagTexture", kWho, file)) continue;
        // The tag runs from the first '#' to the first '_' after it; the untagged path loses
        // the character before the '#' up to that '_'. A path starting with '#' has no such
        // character and counts as untagged.
        const size_t mark = path.find('#');
        const size_t end = mark == std::string::npos ? std::string::npos : path.find('_', mark + 1);
        if (mark == std::string::npos || mark == 0 || end == std::string::npos) {
            VX_WARNING("sBg::setup: TagTexture: Tag not found (%s)", path.c_str());
            continue;
        }
        // For "wall_#Snow_BM", mark is 5 and end is 10: the tag is the 4 characters "Snow", and
        // the untagged path is "wall" plus "_BM", that is "wall_BM".
        const std::string tag = path.substr(mark + 1, end - mark - 1);
        const std::string untagged = path.substr(0, mark - 1) + path.substr(end);
        // Keyed by the id of the untagged texture, so a lookup starts from the plain texture and
        // picks among its variants. Several tags of one texture collect in one list, in file
        // order.
        mTagTextures[Vx::sTexture::nameToId(untagged)].emplace_back(path, tag);
    }
}

void sBg::readResourceEx() {
    const cBgDatabase* barn = getDatabaseByName("HomeNaya");
    if (!barn) return;
    std::map<std::string, RESOURCE_EX_T>& table = getResourceExTable();
    // The table is static and outlives an sBg. Without the clear, a second set-up would append
    // each work's resources to those already there. With no barn stage, the method returns before
    // this and the old contents stay.
    table.clear();
    const std::string file = barn->getDefinePath();
    const Vx::cJsonUtil define(file.c_str());
    const Vx::cResourceJson* json = define.getJson();
    if (!json || !json->getRoot().is<picojson::object>()) return;
    const picojson::array* list =
        bgJson::getArray(json->getRoot().get<picojson::object>(), "ResourceEx", kWho, file);
    for (size_t i = 0; list && i < list->size(); ++i) {
        const picojson::object* object = bgJson::elementObject((*list)[i], "ResourceEx", kWho, file);
        if (!object) continue;
        std::string name;
        if (!bgJson::getText(name, *object, "Name", kWho, file) || name.empty()) continue;
        // Creates the entry or reuses the one of that name, so a work listed twice ends as one
        // entry holding the resources of both.
        RESOURCE_EX_T& entry = table[name];
        bgJson::getText(entry.mArchivePath, *object, "mArchivePath", kWho, file);
        if (const picojson::array* resources = bgJson::getArray(*object, "Resources", kWho, file)) {
            for (const picojson::value& resource : *resources) {
                std::string path;
                if (bgJson::elementText(path, resource, "Resources", kWho, file))
                    entry.mResources.push_back(path);
            }
        }
    }
}

std::map<std::string, sBg::RESOURCE_EX_T>& sBg::getResourceExTable() {
    static std::map<std::string, RESOURCE_EX_T> table;
    return table;
}

void sBg::setupWorldmapLandmarks() {
    const Vx::sFile* file = Vx::sFile::get();
    const Vx::cFileContents* entry = file ? file->find(kLandmarkPath) : nullptr;
    // Assigned even when the file is missing, so a table set earlier is replaced by null;
    // setupCollectPlaces, in contrast, leaves its old data alone.
    mpWorldmapLandmarks = entry ? entry->getResource<cResourceCsvWMLandmark>() : nullptr;
    if (!mpWorldmapLandmarks) VX_ERROR("sBg::setup: %s not found", kLandmarkPath);
}

void sBg::setupCollectPlaces() {
    const Vx::sFile* files = Vx::sFile::get();
    const Vx::cFileContents* entry = files ? files->findByPathHash(Vx::hashPath(kCollectPath)) : nullptr;
    const Vx::cResourceCsv* table = entry ? entry->getResource<Vx::cResourceCsv>() : nullptr;
    if (!table) {
        VX_WARNING("sBg::setup: %s not found", kCollectPath);
        return;
    }
    readCollectPlaces(*table);
}

// Rows go through addCollectPlace, so the last row of a hash wins, the opposite of the enemy
// levels. Places already stored under other hashes stay.
void sBg::readCollectPlaces(const Vx::cResourceCsv& table) {
    for (const Vx::cResourceCsv::ROW_T& row : table.getRows()) addCollectPlace(cCollectPlaceData::fromRow(row));
}

// --- tasks ---

tBg* sBg::createTask(const std::string& name) {
    cBgDatabase* database = getDatabaseByName(name);
    if (!database) {
        VX_ERROR("sBg::createTask: Database None %s", name.c_str());
        return nullptr;
    }
    // A count of 0 means the resources were not requested, so a caller has to request them before
    // it asks for the task. The task returned is not in the live list until it goes to addTask.
    if (database->getReferenceCount() == 0) return nullptr;
    return tBg::createByClass(*database);
}

// The caller must hold the lock and call this after each change of mTasks, or getCurrentTask keeps
// returning the old front. The release store pairs with the acquire load there, so a reader that
// gets the pointer also sees what was written to the stage before it was published.
void sBg::publishCurrent() {
    mCurrentTask.store(mTasks.empty() ? nullptr : mTasks.front(), std::memory_order_release);
}

// Appending makes the task current only if the list was empty; with one stage live, a second waits
// behind it until the first is removed.
void sBg::addTask(tBg* task) {
    if (!task) return;
    Vx::cScopedLock lock(*this);
    mTasks.push_back(task);
    publishCurrent();
    if (Vx::sTask* scheduler = Vx::sTask::get()) scheduler->add(task, kTaskList);
}

void sBg::killTasks() {
    Vx::cScopedLock lock(*this);
    // The list does not own the tasks, so they are told to end and their pointers dropped, without
    // a delete.
    for (tBg* task : mTasks) task->kill();
    mTasks.clear();
    publishCurrent();
}

void sBg::killTasksOf(const cBgDatabase* database) {
    Vx::cScopedLock lock(*this);
    // The predicate runs exactly once per element, so a matching task is killed once. The
    // databases are compared by address, not by name, and the tasks that stay keep their order,
    // which makes the oldest of them current.
    std::erase_if(mTasks, [database](tBg* task) {
        if (&task->getDatabase() != database) return false;
        task->kill();
        return true;
    });
    publishCurrent();
}

cBgDatabase* sBg::getCurrentDatabase() const {
    tBg* stage = getCurrentTask();
    return stage ? &stage->getDatabase() : nullptr;
}

// On false, out is left as the caller passed it.
bool sBg::getStoryVoiceDir(std::string& out) const {
    const cBgDatabase* database = getCurrentDatabase();
    if (!database) return false;
    out = database->mStoryVoiceDir;
    return true;
}

// --- the database ---

void sBg::addDatabase(std::unique_ptr<cBgDatabase> stage) {
    if (!stage) return;
    Vx::cScopedLock lock(*this);
    const uint32_t hash = stage->mNameHash;
    // A database already stored under this hash is deleted here, which invalidates pointers to it
    // that getDatabase gave out earlier.
    mDatabases[hash] = std::move(stage);
}

// The lock covers the lookup, not the use of the result. The map keeps ownership, so the pointer
// holds until the stage is replaced or the manager is destroyed.
cBgDatabase* sBg::getDatabase(uint32_t nameHash) const {
    Vx::cScopedLock lock(*this);
    const auto it = mDatabases.find(nameHash);
    return it != mDatabases.end() ? it->second.get() : nullptr;
}

cBgDatabase* sBg::getDatabaseByName(const std::string& name) const {
    return getDatabase(Vx::hashString(name));
}

// Gives a copy, so the caller can walk the hashes without holding the lock, though stages may be
// added meanwhile.
std::vector<uint32_t> sBg::getDatabaseHashes() const {
    Vx::cScopedLock lock(*this);
    std::vector<uint32_t> hashes;
    hashes.reserve(mDatabases.size());
    for (const auto& [hash, stage] : mDatabases) hashes.push_back(hash);
    return hashes;
}

bool sBg::hasDatabases() const {
    Vx::cScopedLock lock(*this);
    return !mDatabases.empty();
}

// The pointers are gathered under the lock and the resources freed after it is let go, so
// freeResource does not run with the lock held here. The database objects stay in the map.
void sBg::releaseDatabases() {
    std::vector<cBgDatabase*> databases;
    {
        Vx::cScopedLock lock(*this);
        for (const auto& [hash, stage] : mDatabases) databases.push_back(stage.get());
    }
    // One freeResource call may not be enough, as a database can be referenced more than once; the
    // loop repeats until its count is 0.
    for (cBgDatabase* database : databases) {
        while (database->getReferenceCount() > 0) database->freeResource();
    }
}

// --- tables ---

const cBgEnemyLevel* sBg::getEnemyLevelEntry(uint32_t stageHash) const {
    if (isTowerBattle(stageHash)) {
        // Without a spec or play data the hash stays as given, and the lookup goes on with the
        // battle stage's own name.
        const sSpec* spec = sSpec::get();
        if (const cSpecPlayData* play = spec ? spec->getPlayData() : nullptr)
            stageHash = play->mAmagaeshi.makeFloorName(-1);
    }
    const auto it = mEnemyLevels.find(stageHash);
    return it != mEnemyLevels.end() ? &it->second : nullptr;
}

const cCollectPlaceData* sBg::findCollectPlace(uint32_t key) const {
    const auto it = mCollectPlaces.find(key);
    return it != mCollectPlaces.end() ? it->second.get() : nullptr;
}

void sBg::addCollectPlace(std::unique_ptr<cCollectPlaceData> place) {
    if (!place) return;
    const uint32_t key = place->mHash;
    mCollectPlaces[key] = std::move(place);
}

const std::vector<sBg::TAG_TEXTURE_T>* sBg::findTagTextures(uint32_t textureId) const {
    const auto it = mTagTextures.find(textureId);
    return it != mTagTextures.end() ? &it->second : nullptr;
}

// Compares whole tags with case and returns the first match. The result points into the vector of
// that texture, so it holds only while no further tag is added for the same id.
const sBg::TAG_TEXTURE_T* sBg::findTagTexture(uint32_t textureId, const std::string& tag) const {
    const std::vector<TAG_TEXTURE_T>* list = findTagTextures(textureId);
    if (!list) return nullptr;
    for (const TAG_TEXTURE_T& pair : *list) {
        if (pair.second == tag) return &pair;
    }
    return nullptr;
}

const std::string* sBg::findOrnamentArchive(const std::string& key) const {
    const auto it = mOrnamentArchives.find(key);
    return it != mOrnamentArchives.end() ? &it->second : nullptr;
}

// getModelList masks the index with 3, so an out-of-range value wraps instead of reading past the
// array: 5 searches list 1. The hash must come from Vx::hashPath.
bool sBg::isModelInList(uint8_t list, uint32_t pathHash) const {
    const std::vector<uint32_t>& hashes = getModelList(list);
    return std::find(hashes.begin(), hashes.end(), pathHash) != hashes.end();
}

// 0 is a real result, the material "None" given in the data; -1 means the model is not listed at
// all. The result is signed so that the two can be told apart.
int32_t sBg::findBgMaterial(uint32_t pathHash) const {
    const auto it = mBgMaterials.find(pathHash);
    return it != mBgMaterials.end() ? it->second : -1;
}

// Null means the model has no entry, while an empty list means it has one without usable
// resources, so callers should test for both.
const std::vector<std::string>* sBg::findRelativeResources(uint32_t modelHash) const {
    const auto it = mRelativeResources.find(modelHash);
    return it != mRelativeResources.end() ? &it->second : nullptr;
}
