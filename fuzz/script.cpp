// Script images: a game script task set up on the bytes and run for a few frames of the task
// scheduler with the game's command table (child scripts and messages included). Every game
// command group is registered behind a counter that ends a thread's run once the input's
// instruction budget is spent, so a loop in the input cannot hang the target; the HUD groups
// behind them count too (the menu group jumps into the rows' code). A run of quick commands
// (scriptCmd_quickRun) counts once: it hands back within a bounded number of jumps, so a loop
// still spends the budget.
// The commands the interpreter does from their decoded form are declared too; the interpreter
// hands every sixteenth of their jumps to the handler, which counts it.
// The paddy commands (group 28) act on a game state's paddy, set back before each input to a new
// year with a step of every type, so that the step, basin and treadle commands reach a step.
// The input runs as a HUD script over a fixture HUD group made for each input (its id in shared
// register 40, its first widget's handle in 41, the handle of its menu of three rows in 42), with
// the guide-cursor script and its layout in the game HUD's script table, so the HUD group commands
// reach real widgets, groups and scripts.
// An in-game process lives for each input, with a character in team 0 whose handle is in shared
// register 43, so the process and stage commands (groups 32 and 33) reach its clock, scene,
// stage, credits and a live character, and the character commands (groups 46 and 47) reach its
// attack, volumes, status and abilities, with a physics world for its ghost capsule.
// The character carries an enemy component too, so the character commands of groups 42 and 43 reach
// its input, look target, enemy component, animation request, transform and velocities.
// A second character of team 0 (handle in shared register 46) is the other one of the commands that
// take two (moves toward, jumps onto, attaches and turns toward a character, groups 43 to 45).
// The HUD script is also the world-map screen task of an in-game process whose stage holds it, over
// a small landmark table (a collecting place with two floors and two other places) with five
// free dogs, so the world-map commands (group 35) reach landmarks, floors and collecting trips.
// A camera registry with a game camera (id 0, its stage-less components) lives for each input, so
// the camera commands (groups 10 to 14) reach cameras, paths, components and animations; cameras
// that scripts create join the scheduler's camera list.
// A shot manager lives for each input and the character fires "Ball" from a small shot resource,
// so the shot commands (groups 53 to 55) reach live shots and the attack commands (group 39)
// their attacks.
// A flower stage is the current stage of the stage manager for each input (held by the target,
// not run by the scheduler), so the stage commands (groups 51 and 52) reach a stage, its scene
// and the flower-wave match.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "camera/tGameCamera.h"
#include "character/sCharacter.h"
#include "collision/sPhysics.h"
#include "character/tCharacter.h"
#include "character/cChrAi.h"
#include "character/tYorune.h"
#include "heroine/species/cChrExKamo.h"
#include "combat/cResourceShot.h"
#include "combat/sShot.h"
#include "event/sCinema.h"
#include "farming/cSpecTanbo.h"
#include "flow/cResourceCsvWMLandmark.h"
#include "flow/sAction.h"
#include "flow/tScriptCmdWorldMap.h"
#include "graphics/sCamera.h"
#include "file/cResourceCsv.h"
#include "file/sFile.h"
#include "hud/HudScriptArgs.h"
#include "hud/ScriptCmdHudGroups.h"
#include "hud/sHud.h"
#include "hud/tScriptCmdHud.h"
#include "items/cFoodDatabase.h"
#include "items/cMaterialDatabase.h"
#include "items/cSpecDb.h"
#include "items/iEquipDatabase.h"
#include "sConfig.h"
#include "state/cSpecCharacter.h"
#include "script/ScriptCmdGroups.h"
#include "script/tScriptCmd.h"
#include "stage/sBg.h"
#include "event/cEventObject.h"
#include "event/sEvent.h"
#include "stage/tBgMiyakoHanasaka.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "support/FuzzSupport.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"
#include "system/sTask.h"
#include "system/sTimer.h"
#include "village/cSpecNpc.h"
#include "widget/cHudGroup.h"
#include "widget/cHudMenuRowData.h"
#include "widget/iHudCreator.h"
#include "widget/sFont.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"
#include "widget/tHudFont.h"
#include "widget/tHudMenu.h"

namespace {

constexpr uint32_t kFrames = 4;
constexpr uint32_t kInstructionBudget = 2000;

Vx::ScriptCommandGroup gGameGroups[tScriptCmd::kGroupCount];
uint32_t gBudget = 0;

void budgetedGroup(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group) {
    if (gBudget == 0) {
        ip = nullptr;  // the thread resumes here next frame, when there is budget again
        return;
    }
    --gBudget;
    gGameGroups[group](script, record, ip, group);
}

void registerBudgetedCommands() {
    for (size_t group = 0; group < tScriptCmd::kGameGroupCount; ++group) {
        gGameGroups[group] = scriptCmd_getGameGroup(static_cast<uint8_t>(group));
        Vx::tScript::addCommandGroup(budgetedGroup);
    }
    scriptCmd_declareQuickCommands();
    // The HUD groups in the order tScriptCmdHud::registerCommands adds them.
    const Vx::ScriptCommandGroup hud[] = {scriptCmdHudGroup, scriptCmdHudWidget, scriptCmdHudMenu,
                                          scriptCmdHudTransform, scriptCmdHudColor};
    for (size_t k = 0; k < std::size(hud); ++k) {
        gGameGroups[tScriptCmd::kGameGroupCount + k] = hud[k];
        Vx::tScript::addCommandGroup(budgetedGroup);
    }
}

// The guide-cursor script, made by hand (the fuzz build has no assembler): it opens its layout,
// makes the cursor object and idles on a command past the group's table.
std::vector<uint8_t> guideCursorImage() {
    std::vector<uint8_t> image = {1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 58, 49, 0, 0};
    const std::string path = ::sHud::kGuideCursorLayout;
    image.insert(image.end(), path.begin(), path.end());
    do image.push_back(0);
    while (image.size() % 4 != 0);
    for (uint8_t byte : {58, 84, 0, 6, 58, 99, 0, 0}) image.push_back(byte);
    return image;
}

// The cursor layout and the script table, written once by the layout writer and read into the
// file manager, which keeps them for every input.
void writeHudData() {
    static Vx::sFile* files = new Vx::sFile(1);
    {
        Vx::sTask tasks(1);
        Vx::sHud hud;
        Vx::cHudGroup& group = *hud.createGroup(1).get();
        auto* text = new Vx::tHudFont;
        text->setName("Text");
        text->mpGroup = &group;
        group.addWidget(text);
        tasks.add(text, 7);
        yoha::fuzz::writeDataFile(::sHud::kGuideCursorLayout, group.buildLayoutText());
        hud.clearList(1);
    }
    const std::vector<uint8_t> image = guideCursorImage();
    yoha::fuzz::writeDataFile(::sHud::kGuideCursorScript, image.data(), image.size());
    yoha::fuzz::writeDataFile(::sHud::kObjectListPath,
                              std::string("{\"HudScript\":[\"") + ::sHud::kGuideCursorScript + "\"]}");
    Vx::sFile::READ_PARAM_T sync;
    sync.mSync = 1;
    files->read(Vx::cPath(::sHud::kGuideCursorScript), sync);
}

// A group of list 1 with a root, a child and a text widget; the scheduler owns them.
Vx::cHudGroup& makeFixtureGroup(Vx::sHud& hud, Vx::sTask& tasks) {
    Vx::cHudGroup& group = *hud.createGroup(1).get();
    Vx::tHudBase* root = nullptr;
    for (const char* name : {"Root", "Child", "Text"}) {
        Vx::tHudBase* widget = name[0] == 'T' ? new Vx::tHudFont : new Vx::tHudBase;
        widget->setName(name);
        widget->mpGroup = &group;
        if (root) widget->setParent(root);
        if (!root) root = widget;
        group.addWidget(widget);
        tasks.add(widget, 7);
    }
    // A menu below a title row: three rows of a text, an integer and a texture column, whose
    // branch and call offsets lead to the first instruction.
    auto* menu = dynamic_cast<Vx::tHudMenu*>(Vx::cHudCreatorGroup(Vx::hashString("Menu"), &group, 7).create());
    if (menu) {
        menu->setName("Menu");
        menu->createTitleRow()->addColumn<Vx::cHudMenuColumnStr>()->setText("Title");
        for (int32_t i = 0; i < 3; ++i) {
            Vx::cHudMenuRowData* row = menu->addRow();
            row->addColumn<Vx::cHudMenuColumnStr>()->setText("Row");
            auto* number = row->addColumn<Vx::cHudMenuColumnI>();
            number->mValue.mMax = 9;
            number->mValue.setNow(i);
            row->addColumn<Vx::cHudMenuColumnTexture>();
            row->mBranchLabel = 16;
            row->mCallLabel = 16;
        }
        menu->buildSelectList(0);
    }
    return group;
}

// The landmark table, the stage manager holding it and the in-game process, made once; every
// landmark open.
void makeWorldMap(sSpec& spec) {
    static const std::string text =
        "Code,Type,Position_X,Position_Y,Position_Z,NameJp,CommentJp,Floor_BgName,Floor_BgArea,Floor_Move,"
        "Floor_NameJp,AppearTravelCount,AppearEventFlag,AppearChapter\r"
        "Lm_0,Collect,10,0,20,Zero,About,Lm_0_A\nLm_0_B,-\nGate,OK\nok,A\nB,-,-,-\r"
        "Lm_1,DungeonMain,-300,0,40,One,About,Lm_1_A,-,OK,A,-,-,-\r"
        "Lm_2,Home,500,0,-700,Two,About,Home,-,OK,Home,-,-,-\r";
    static cResourceCsvWMLandmark* table = [] {
        auto* made = new cResourceCsvWMLandmark(text.data(), static_cast<uint32_t>(text.size()),
                                                Vx::cPath("Param/Game/WorldmapLandmark.csvwl"));
        made->initialize();
        return made;
    }();
    static sBg* stages = new sBg();
    stages->setWorldmapLandmarks(table);
    for (const auto& landmark : table->getLandmarks()) spec.getEvent()->mWMLandmarks[landmark->mHash] = 2;
}

// A few event flags of each value type and two of a flag group, read once.
void makeEventFlags(sSpec& spec) {
    static const std::string text =
        "Name,Type,Default,Target,Scenario\rLamp,bool,0,1,-\rCount,s32,5,9,-\rRatio,f32,0.5,1.0,-\r"
        "501_Gate,bool,0,1,-\r501_Bell,bool,0,1,-\r";
    static const bool made = [&spec] {
        const Vx::cResourceCsv table(text.data(), static_cast<uint32_t>(text.size()),
                                     Vx::cPath("Param/Game/EventFlag.csv"));
        spec.getEvent()->setupEventFlags(table);
        return true;
    }();
    (void)made;
}

// The character's shots, written by hand as the shot file kind reads them.
const cResourceShot& shotResource() {
    static const std::string text = R"({"Ball":[{"Basic":[{"Type":"Vulcan","_e":"0"}],)"
                                    R"("Move":[{"mSpeed":"2","Collisions":[{"mRadius":"10","mOffset":"0,0,0"}],"_e":"0"}],)"
                                    R"("Attack":[{"_e":"0"}]}]})";
    static const cResourceShot* resource =
        new cResourceShot(reinterpret_cast<const uint8_t*>(text.data()), text.size(), Vx::cPath("Fuzz.shot"));
    return *resource;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yoha::fuzz::enterTempFolder();
    static const bool registered = [] {
        registerBudgetedCommands();
        return true;
    }();
    (void)registered;
    static Vx::sTimer* timer = [] {
        const Vx::sTimer::Clock clock = Vx::sTimer::stoppedClock();
        return new Vx::sTimer(clock);
    }();
    (void)timer;
    Vx::cRandomPool pool(1, 12345);

    static const bool hudData = [] {
        writeHudData();
        return true;
    }();
    (void)hudData;
    static sSpec* spec = new sSpec();
    makeWorldMap(*spec);
    makeEventFlags(*spec);
    // The item and settings groups need a configuration and a few entries to work on.
    static sConfig* config = new sConfig();
    (void)config;
    static const bool entries = [] {
        cSpecDb& db = *spec->getDb();
        db.registDatabase(std::make_unique<cMaterialDatabase>("Wood", 0));
        db.registDatabase(std::make_unique<cFoodDatabase>("Meat", 0));
        db.registDatabase(std::make_unique<cWeaponDatabase>("Sword", 0));
        return true;
    }();
    (void)entries;
    for (uint8_t k = 0; k < cSpecNpcPet::kGroupSize; ++k) spec->getNpc()->mPets[k].mState = cSpecNpcPet::STATE_PRESENT;
    cSpecTanbo& paddy = *spec->getTanbo();
    paddy.reset(false);
    for (uint8_t type = iSoilwork::TYPE_TAOKOSHI; type < iSoilwork::TYPE_COUNT; ++type)
        paddy.addSoilwork(type);

    // A current stage for the stage commands: the flower stage, held here and not run by the
    // scheduler (made before it).
    static cBgDatabase* stageDatabase = [] {
        auto* made = new cBgDatabase();
        made->mName = "Fuzz";
        made->mNameHash = Vx::hashString(made->mName);
        made->mTaskClass = cBgDatabase::TASK_MIYAKO_HANASAKA;
        return made;
    }();
    auto stage = std::make_unique<tBgMiyakoHanasaka>(*stageDatabase);
    sBg::get()->addTask(stage.get());

    gBudget = kInstructionBudget;
    {
        Vx::sCamera cameras(1280, 720);
        sShot shots;
        Vx::sTask tasks(1);
        {
            auto gameCamera = std::make_unique<tGameCamera>();
            gameCamera->setupComponents();
            Vx::sHud frameworkHud;
            Vx::sFont font;
            ::sHud hud;
            hud.setup();
            // The cut-scene manager for group 22; it knows no cut-scene.
            sCinema cinema;
            Vx::cHudGroup& group = makeFixtureGroup(frameworkHud, tasks);
            // The character's ghost capsule (group 46) goes into this world, which outlives it.
            Vx::sPhysics physics;
            physics.rebuildWorld();
            auto characters = std::make_unique<sCharacter>();
            auto character = std::make_unique<tCharacter>();
            character->mShotResource = &shotResource();
            characters->getTeam(0).add(character.get());
            // An enemy component for the enemy commands of group 42.
            character->mEnemy = std::make_unique<cChrEnemy>(character.get(), CHR_ENEMY_BLOCK_T{});
            auto other = std::make_unique<tCharacter>();
            characters->getTeam(0).add(other.get());
            // The AI commands (group 50) reach its AI; group 48 reaches a dark double with its own
            // hagoromo (shared register 38) and a character with a species behaviour (45).
            character->mAi = std::make_unique<cChrAi>(character.get());
            auto dark = std::make_unique<tYoruneDark>();
            characters->getTeam(1).add(dark.get());
            auto duck = std::make_unique<tCharacter>();
            duck->mChrEx = std::make_unique<cChrExKamo>(*duck);
            characters->getTeam(1).add(duck.get());
            auto action = std::make_unique<sAction>();
            // An event object for the event groups (37 and 38), named by register 44.
            sEvent events;
            auto event = std::make_unique<cEventObject>();
            auto* script = new tScriptCmdWorldMap(std::vector<uint8_t>(data, data + size), "fuzz.vxs", nullptr);
            action->mStage.mStageScriptTask = script;
            if (script->getRecords()) {
                uint64_t* shared = script->getRecord(0);
                shared[40 - Vx::tScript::kSharedRegisterBase] = static_cast<uint64_t>(group.getId());
                shared[41 - Vx::tScript::kSharedRegisterBase] = hudScript::handOut(group.getHud(0));
                shared[42 - Vx::tScript::kSharedRegisterBase] = hudScript::handOut(group.findHudByName("Menu"));
                shared[43 - Vx::tScript::kSharedRegisterBase] =
                    static_cast<uint64_t>(reinterpret_cast<uintptr_t>(character.get()));
                shared[44 - Vx::tScript::kSharedRegisterBase] =
                    static_cast<uint64_t>(reinterpret_cast<uintptr_t>(event.get()));
                shared[46 - Vx::tScript::kSharedRegisterBase] =
                    static_cast<uint64_t>(reinterpret_cast<uintptr_t>(other.get()));
                shared[38 - Vx::tScript::kSharedRegisterBase] =
                    static_cast<uint64_t>(reinterpret_cast<uintptr_t>(dark.get()));
                shared[45 - Vx::tScript::kSharedRegisterBase] =
                    static_cast<uint64_t>(reinterpret_cast<uintptr_t>(duck.get()));
            }
            tasks.add(script, ::sHud::kScriptTaskList, true);
            for (uint32_t frame = 0; frame < kFrames; ++frame) {
                tasks.updateFrame();
                hud.dropEndedTasks();
                frameworkHud.update();
            }
            // The shot list lets go of the shots before the scheduler deletes them; the scripts end
            // before the HUD they opened goes.
            shots.finishAll();
            tasks.killAll();
            hud.dropEndedTasks();
            tasks.updateFrame();
            // The process (with any credits) goes while the HUD and the scheduler still live; the
            // scheduler has deleted its stage script.
            action->mStage.mStageScriptTask = nullptr;
            event.reset();
            action.reset();
            characters.reset();
            character.reset();
            other.reset();
            dark.reset();
            duck.reset();
            tasks.updateFrame();
        }
        // The scheduler deletes the scripts, their children and anything still queued.
    }
    sBg::get()->killTasks();
    stage.reset();
    // Sent villagers come home for the next input.
    for (cSpecNpcPeople& people : spec->getNpc()->mPeoples) people.endWork();
    paddy.clearSoilworks();
    // The next input starts from an empty inventory and no granted enchants.
    spec->getDb()->clearItems();
    spec->getDb()->clearGranary();
    spec->getCharacter(0)->mPassiveEnchants.clear();
    return 0;
}
