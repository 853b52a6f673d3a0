#include "farming/iSoilwork.h"

#include <mutex>
#include <utility>

#include "farming/cSoilworkNone.h"
#include "farming/cSpecTanbo.h"
#include "file/cResourceCsv.h"
#include "items/cSpecDb.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "village/cSpecNpc.h"

const char* const iSoilwork::kTypeNames[TYPE_COUNT] = {
    "None",    "Taokoshi", "Senbetsu",  "Ikubyo",  "Yoha",     "Ikusei",
    "Syukaku", "Hasagake", "Hasahoshi", "Dakkoku", "Momisuri",
};
const char* const iSoilwork::kToolNames[kToolCount] = {
    "None",      "Manga",     "DoroTsubo",         "ShioTsubo", "Atsumaki", "Usumaki",
    "Kokibashi", "Senbakoki", "AshibumiDakkokuki", "KineUsu",   "KaraUsu",  "Suisha",
};

namespace {

constexpr const char* kSoilworkTextPath = "Text/Tanbo/Soilwork.csvtxt";
constexpr const char* kNameTextPath = "Text/CharacterName.csvtxt";
constexpr uint8_t kCategoryItem = 0;
constexpr uint32_t kSeedlingCode = Vx::hashStringConst("Nae");

std::mutex gHookMutex;
iSoilwork::CREATE_HOOK gCreateHook;

double currentGameHours() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getDate()->getGameHours() : 0.0;
}

bool isRiceYearBegun(const cSpecEvent& event) {
    return event.getFlagByName("FreePlay") || event.getFlagByName("103_Inasaku_Begin");
}

}  // namespace

iSoilwork* iSoilwork::create(uint8_t type, cSpecTanboSoil* soil) {
    CREATE_HOOK hook;
    {
        std::lock_guard lock(gHookMutex);
        hook = gCreateHook;
    }
    iSoilwork* step = hook ? hook(type, soil) : nullptr;
    if (!step) {
        switch (type) {
            case TYPE_NONE:
                step = new cSoilworkNone(soil);
                break;
            default:
                // The other steps join with their own work; a type past 10 is none.
                return nullptr;
        }
    }
    step->mState = kStateCreated;
    step->mTool = 0;
    step->mBeginTime = 0.0f;
    step->mbTimeOut = 0;
    step->mpSoil = soil;
    step->initialize();
    return step;
}

void iSoilwork::setCreateHook(CREATE_HOOK hook) {
    std::lock_guard lock(gHookMutex);
    gCreateHook = std::move(hook);
}

float iSoilwork::getDeadline() const {
    const uint8_t index = getDeadlineIndex();
    return index < kDeadlineCount ? cSpecTanbo::getDeadline(index) : -1.0f;
}

bool iSoilwork::isFinished() {
    if (sSpec::getWorld().hasGameProcess()) {
        const float deadline = getDeadline();
        if (deadline >= 0.0f && currentGameHours() >= static_cast<double>(deadline)) {
            mbTimeOut = 1;
            return true;
        }
    }
    return mState >= kStateFinished;
}

void iSoilwork::update() {
    if (mState == kStateCreated) mState = kStateRunning;
}

void iSoilwork::warnDeadline() const {
    iSpecWorld& world = sSpec::getWorld();
    const sSpec* spec = sSpec::get();
    if (!spec || !world.hasGameProcess()) return;
    if (spec->getTanbo()->mbNoticeMute) return;
    if (!(spec->getDate()->mFlags & cSpecDate::FLAG_NEW_DAY)) return;
    if (!isRiceYearBegun(*spec->getEvent())) return;
    const float deadline = getDeadline();
    if (deadline < 0.0f) return;
    const double ahead = static_cast<double>(deadline) - currentGameHours();
    if (ahead > 24.0) return;
    const uint8_t type = getType();
    const char* key = type == TYPE_TAOKOSHI                          ? "Limit_Warning_Taokoshi"
                      : type == TYPE_SENBETSU                        ? "Limit_Warning_Senbetsu"
                      : type == TYPE_IKUBYO || type == TYPE_YOHA     ? "Limit_Warning_Yoha"
                      : type >= TYPE_IKUSEI && type <= TYPE_MOMISURI ? "Limit_Warning_Seimai"
                                                                     : nullptr;
    if (!key) return;
    std::string text = Vx::cResourceCsv::getResourceText(kSoilworkTextPath, key);
    insertHelperName(text);
    world.addSystemMessage(text);
}

void iSoilwork::insertHelperName(std::string& text) {
    const sSpec* spec = sSpec::get();
    const char* name = "Zuro";
    if (spec) {
        // A villager helps while free: not held by a story flag. Their works and schedule
        // rows join with the village's day.
        const auto isFree = [spec](uint8_t villager) {
            return !(spec->getNpc()->mPeoples[villager].mNpcF & 1u);
        };
        if (isFree(0)) {
            name = "Yohamon";
        } else if (spec->getEvent()->getFlagByName("305_Kappa_TanboHelp")) {
            name = "Dorad";
        } else if (isFree(2)) {
            name = "Duvad";
        } else if (isFree(1)) {
            name = "Dudavi";
        } else if (isFree(3)) {
            name = "Dud";
        } else if (isFree(4)) {
            name = "Diveriv";
        }
    }
    Vx::replaceFirst(text, "~Character~", Vx::cResourceCsv::getResourceText(kNameTextPath, name));
}

void onSoilworkDeadline(uint8_t type, uint8_t index) {
    sSpec* spec = sSpec::get();
    if (!spec) return;
    cSpecTanbo* tanbo = spec->getTanbo();
    cSpecTanboSoil* soil = tanbo->getSoil();
    if (index == 1) {
        if (type != iSoilwork::TYPE_IKUBYO) return;
        // The seedbed goes and its seedlings reach the inventory.
        soil->Inakabus.clear();
        soil->refreshInakabuCount();
        cSpecDb* db = spec->getDb();
        const iDatabase* seedling = db->getDatabase(kCategoryItem, kSeedlingCode, true);
        if (seedling && tanbo->mNaeSourceCount > 0) {
            cSpecDb::ITEM_ADD_T request;
            request.mpDatabase = seedling;
            request.mCount = tanbo->mNaeSourceCount;
            db->addItem(request);
        }
        return;
    }
    if (index != 2) return;
    if (!tanbo->mbNoticeMute) {
        cSpecTanboResult* result = tanbo->getResult();
        if (result->mMomisuri_SeimaiBuai < 1) result->mMomisuri_SeimaiBuai = 1;
        result->storeGrain();
        tanbo->applyHarvest();
        if (tanbo->mHarvestCount < 0xFFFF)
            tanbo->setHarvestCount(static_cast<uint16_t>(tanbo->mHarvestCount + 1));
        iSpecWorld& world = sSpec::getWorld();
        if (world.hasGameProcess()) {
            std::string text = Vx::cResourceCsv::getResourceText(kSoilworkTextPath, "Limit_Timeup");
            iSoilwork::insertHelperName(text);
            world.addSystemMessage(text);
        }
    }
    soil->resetYear();
    tanbo->clearSoilworks();
    tanbo->mCurrentSoilwork = 0;
    tanbo->addSoilwork(iSoilwork::TYPE_NONE);
    cSpecTanbo::removeSeedlings();
}
