/*
 * Moves game state between the live game, JSON text and save files through request records kept by
 * file name. Saving captures the state at once, turns it into text and queues a write; loading
 * queues a read, parses a slot's body on its first use and then applies it. The save thread shares
 * the records, and polling in update delivers results, so callers queue, poll, then look at the
 * status. The system file differs: readSystemData reads it directly and has to run before
 * loadConfigAndSystemData, which reports on that record.
 */
#include "state/sSave.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include "device/Files.h"
#include "device/debugPrint.h"
#include "file/cSaveThread.h"
#include "file/sFile.h"
#include "graphics/sPrint.h"
#include "sConfig.h"
#include "state/cGameData.h"
#include "state/cSystemData.h"
#include "system/sDrmSteam.h"
#include "system/sLogger.h"
#include "system/sTimer.h"

namespace {

constexpr uint32_t kImportColor = 0xFF00FF00;

// At total time 1000 a delay of 30 gives 1030. A delay of zero or less, or a missing timer, gives
// NaN, which stands for no due time.
float dueTime(float delayFrames) {
    if (delayFrames > 0.00001f) {
        if (Vx::sTimer* timer = Vx::sTimer::get()) return timer->mTotalTime + delayFrames;
    }
    return std::nanf("");
}

}  // namespace

// The find record exists from construction on, so getNewestSlot and getFindInfo can dereference it
// before a search was ever queued.
sSave::sSave() : mFindInfo(std::make_shared<FINDINFO_T>()) {}

sSave::~sSave() {
    // The save thread calls this object's storage operations; it must end before the
    // tables and the parsed slots go.
    stopSaveThread();
}

sSave* sSave::get() {
    return dynamic_cast<sSave*>(Vx::sSave::get());
}

std::string sSave::getSlotKey(uint8_t slot) {
    char key[16];
    // Two digits are the minimum width, not the limit: slot 7 gives "game07", slot 100 "game100".
    // The longest key has seven characters and fits the buffer.
    std::snprintf(key, sizeof(key), "%s%02d", "game", slot);
    return key;
}

void sSave::readSystemData() {
    // This drops the slots' records too, so getGameData answers null for them until readGameSlots
    // registers them again.
    mReadInfos.clear();
    auto record = std::make_shared<READINFO_T>();
    record->mVersion = kSystemVersion;
    record->mFileName = kSystemKey;
    record->mIdentifier = kSystemIdentifier;
    mReadInfos[kSystemKey] = record;
    readAll({record.get()});
}

void sSave::loadConfigAndSystemData() {
    Vx::sConfig* config = Vx::sConfig::get();
    if (config) {
        if (Zarnik::fileExists(Vx::sConfig::kFileName)) {
            // The catch covers both reading the file and parsing it; a failure is logged and
            // start-up goes on with the configuration as it stands.
            try {
                const std::vector<uint8_t> bytes = Zarnik::readFile(Vx::sConfig::kFileName);
                config->readOnMemory(bytes.data(), bytes.size());
            } catch (const std::exception& e) {
                Zarnik::debugPrint("sSave: %s cannot be read: %s", Vx::sConfig::kFileName, e.what());
            }
        }
        if (config->mbNoConfigRead) {
            if (Vx::sDrm* drm = Vx::sDrm::get()) config->takePlatformLanguage(drm->getLanguage());
        }
    }

    const READINFO_T* info = getReadInfo(INFO_SYSTEM, 0);
    if (info && info->mStatus == STATUS_SUCCESS) {
        const uint32_t version = info->getHeader() ? info->getHeader()->mVersion : 0;
        // The upper 16 bits are the major number and the lower 16 the minor, so version 5 prints
        // as 0.05.
        Zarnik::debugPrint("Load SystemData [version %d.%02d]", static_cast<int>(version >> 16),
                           static_cast<int>(version & 0xFFFF));
        return;
    }
    if (info) {
        Zarnik::debugPrint("SystemData read error:%d %s\n", info->mStatus, getStatusName(info->mStatus));
        // A missing file alone marks the first boot; other read errors are logged without setting
        // the flag.
        if (info->mStatus == STATUS_NO_FILE && config) config->mbFirstBoot = true;
    }
    Zarnik::debugPrint("Can't load SystemData. Default settings will be used.");
}

// The slot matters just for slot records; the system and config kinds ignore it. The pointer
// belongs to the table and may dangle once the table is cleared.
Vx::sSave::READINFO_T* sSave::getReadInfo(uint8_t kind, uint8_t slot) {
    std::string key;
    switch (kind) {
        case INFO_SYSTEM:
            key = kSystemKey;
            break;
        case INFO_CONFIG:
            key = "config";
            break;
        default:
            key = getSlotKey(slot);
            break;
    }
    const auto it = mReadInfos.find(key);
    return it == mReadInfos.end() ? nullptr : it->second.get();
}

void sSave::readGameSlots(const std::vector<uint8_t>& slots, bool reset) {
    // Records are shared with pending requests, so dropping them here never leaves a
    // request writing into freed memory.
    if (reset) mReadInfos.clear();
    std::vector<std::shared_ptr<READINFO_T>> list;
    for (const uint8_t slot : slots) {
        if (slot == kNoSlot) continue;
        const std::string key = getSlotKey(slot);
        std::shared_ptr<READINFO_T>& record = mReadInfos[key];
        if (!record) record = std::make_shared<READINFO_T>();
        record->mVersion = kGameVersion;
        record->mFileName = key;
        record->mIdentifier = kGameIdentifier;
        list.push_back(record);
        // The parsed blocks come from the previous read. Erasing them makes getGameData parse the
        // new body, and invalidates pointers it handed out for this slot.
        mGameDatas.erase(slot);
    }
    if (!list.empty() && getSaveThread()) {
        getSaveThread()->push(std::make_unique<Vx::cSaveThreadDataRead>(*this, list));
    }
}

cGameData* sSave::getGameData(uint8_t slot) {
    const READINFO_T* info = getReadInfo(INFO_GAME, slot);
    if (!info || info->mStatus != STATUS_SUCCESS) return nullptr;
    const auto it = mGameDatas.find(slot);
    if (it != mGameDatas.end()) return it->second.get();
    // The body the layer unpacked is exactly the header's size; never trust the header
    // further than the bytes that are there.
    const HEADER_T* header = info->getHeader();
    // The smaller size wins: 500 bytes present with 480 in the header parse 480, while a header
    // claiming 900 still parses 500.
    size_t size = info->getBodySize();
    if (header && header->mSize < size) size = header->mSize;
    auto data = std::make_unique<cGameData>(reinterpret_cast<const char*>(info->getBody()), size);
    // Taken before the move, which leaves data null. The table stays the owner.
    cGameData* result = data.get();
    mGameDatas[slot] = std::move(data);
    return result;
}

bool sSave::loadGame(uint8_t slot) {
    cGameData* data = getGameData(slot);
    if (!data) return false;
    data->apply();
    // Set after a successful apply, so a failed load leaves the last slot unchanged.
    mLastSlot = slot;
    return true;
}

// Creates the record on first use and reuses it afterwards, flags included, so callers must reset
// whatever a previous write left there. The reference survives later insertions into the table.
std::shared_ptr<Vx::sSave::WRITEINFO_T>& sSave::writeRecord(const std::string& key) {
    std::shared_ptr<WRITEINFO_T>& record = mWriteInfos[key];
    if (!record) record = std::make_shared<WRITEINFO_T>();
    return record;
}

void sSave::saveGame(uint8_t slot, bool show, float delayFrames) {
    saveGameSlot(slot, show, delayFrames);
    saveSystemData(show, delayFrames);
    if (slot != 0 || mbConfigWritten) return;
    mbConfigWritten = true;
    if (Vx::sConfig* config = Vx::sConfig::get()) {
        // The configuration goes through sFile and not the request queue, so delayFrames has no
        // effect on it.
        const std::string text = config->makeFileText();
        Vx::sFile::write(Vx::sConfig::kFilePath, text.data(), static_cast<uint32_t>(text.size()));
    }
}

void sSave::saveGameSlot(uint8_t slot, bool show, float delayFrames) {
    mLastSlot = slot;
    std::string text;
    {
        cGameData data;
        // The state is captured now, not when the delayed write falls due; later changes in the
        // game are not in this save.
        data.capture();
        text = data.toJson();
    }
    queueBody(getSlotKey(slot), text, kGameVersion, kGameIdentifier, show, delayFrames);
}

void sSave::saveSystemData(bool show, float delayFrames) {
    std::string text;
    {
        cSystemData data;
        data.capture();
        text = data.toJson();
    }
    queueBody(kSystemKey, text, kSystemVersion, kSystemIdentifier, show, delayFrames);
}

void sSave::queueBody(const std::string& key, const std::string& text, uint32_t version,
                      const char* identifier, bool show, float delayFrames) {
    std::shared_ptr<WRITEINFO_T>& record = writeRecord(key);
    // A borrowed pointer: text has to outlive requestWrite below.
    record->mpData = text.data();
    record->mSize = static_cast<uint32_t>(text.size());
    record->mVersion = version;
    record->mFileName = key;
    record->mIdentifier = identifier;
    setSaveTitles(*record);
    record->mDueTime = dueTime(delayFrames);
    record->mFlags |= WRITE_COMPRESS;
    if (show) {
        record->mFlags |= WRITE_INDICATOR;
    } else {
        // The record may still carry the flag from an earlier shown save, so a quiet save has to
        // clear it.
        record->mFlags &= static_cast<uint8_t>(~WRITE_INDICATOR);
    }
    requestWrite(record);
    // The request holds its own copy; the record must not point at text about to go.
    record->mpData = nullptr;
}

void sSave::requestWrite(const std::shared_ptr<WRITEINFO_T>& record) {
    if (getSaveThread()) {
        getSaveThread()->push(std::make_unique<Vx::cSaveThreadDataWrite>(*this, record));
    }
    // updateSavingIndicator takes and clears this flag, so even a write that ends between two
    // frames is noticed.
    mbWritten = 1;
}

void sSave::setSaveTitles(WRITEINFO_T& record) const {
    // The file back-end does not store these; they are the text keys of the system table
    // until the text tables are looked up here.
    record.mTitle = "Savedata_Title";
    record.mSubTitle = "Savedata_System_Subtitle";
    record.mDetail.clear();
}

bool sSave::exportJson(uint8_t slot) {
    // The export is built from the parsed blocks, so the slot must have been read with success
    // beforehand.
    cGameData* data = getGameData(slot);
    if (!data) {
        VX_WARNING("sSave::exportJson: slot %d has no data", slot);
        return false;
    }
    const std::string key = getSlotKey(slot);
    if (!Vx::sSaveWindows::exportJson(key, data->toJson())) return false;
    if (Vx::sPrint* print = Vx::sPrint::get()) {
        print->print("Savedata Export to Json \"%s\"\n", getJsonPath(key).c_str());
    }
    return true;
}

bool sSave::importJson(uint8_t slot) {
    const std::string key = getSlotKey(slot);
    std::string text;
    if (!Vx::sSaveWindows::readImportJson(key, text)) return false;
    std::shared_ptr<WRITEINFO_T>& record = writeRecord(key);
    // The text is queued as it stands. Parsed blocks already in memory do not change; loadGame
    // sees the import after the slot has been written and read again.
    record->mpData = text.data();
    record->mSize = static_cast<uint32_t>(text.size());
    record->mVersion = kGameVersion;
    record->mFileName = key;
    record->mIdentifier = kGameIdentifier;
    setSaveTitles(*record);
    record->mFlags |= WRITE_COMPRESS | WRITE_INDICATOR;
    requestWrite(record);
    record->mpData = nullptr;
    const std::string path = Vx::makeFullPath(getJsonPath(key));
    if (Vx::sPrint* print = Vx::sPrint::get()) {
        print->printColor(kImportColor, "Savedata Import from Json \"%s\"\n", path.c_str());
    }
    return true;
}

void sSave::deleteGameSlot(uint8_t slot) {
    const std::string key = getSlotKey(slot);
    std::shared_ptr<DELETEINFO_T>& record = mDeleteInfos[key];
    if (!record) record = std::make_shared<DELETEINFO_T>();
    record->mFileName = key;
    // Reset before the push, so a caller polling the reused record does not take the last delete's
    // result for this one.
    record->mStatus = STATUS_NOT_DONE;
    if (getSaveThread()) getSaveThread()->push(std::make_unique<Vx::cSaveThreadDataDelete>(*this, record));
}

void sSave::findNewestSlot() {
    mFindInfo->mMode = 0;
    mFindInfo->mFilter = "game";
    // The old name and status go before the push; until the new search ends, getNewestSlot answers
    // kNoSlot.
    mFindInfo->mFoundName.clear();
    mFindInfo->mStatus = STATUS_NOT_DONE;
    if (getSaveThread()) getSaveThread()->push(std::make_unique<Vx::cSaveThreadDataFind>(*this, mFindInfo));
}

uint8_t sSave::getNewestSlot() const {
    if (mFindInfo->mStatus != STATUS_SUCCESS) return kNoSlot;
    const std::string& name = mFindInfo->mFoundName;
    // The last "game" is taken, so an earlier one in the name does no harm: "game07" leads to "07"
    // and slot 7.
    const size_t at = name.rfind("game");
    if (at == std::string::npos) return kNoSlot;
    const char* digits = name.c_str() + at + 4;
    // strtol would accept blanks or a sign and gives 0 without digits, which would pass for slot
    // 0.
    if (*digits < '0' || *digits > '9') return kNoSlot;
    const long slot = std::strtol(digits, nullptr, 10);
    // 255 is kNoSlot itself, so 254 is the highest slot accepted; a name such as "game300" counts
    // as not found.
    return slot >= 0 && slot < kNoSlot ? static_cast<uint8_t>(slot) : kNoSlot;
}

Vx::sSave::WRITEINFO_T* sSave::getWriteInfo(uint8_t slot) {
    const auto it = mWriteInfos.find(getSlotKey(slot));
    return it == mWriteInfos.end() ? nullptr : it->second.get();
}

Vx::sSave::WRITEINFO_T* sSave::getSystemWriteInfo() {
    const auto it = mWriteInfos.find(kSystemKey);
    return it == mWriteInfos.end() ? nullptr : it->second.get();
}

Vx::sSave::DELETEINFO_T* sSave::getDeleteInfo(uint8_t slot) {
    const auto it = mDeleteInfos.find(getSlotKey(slot));
    return it == mDeleteInfos.end() ? nullptr : it->second.get();
}

bool sSave::isIndicatorWanted() const {
    return getSaveThread() && getSaveThread()->showsIndicator();
}

void sSave::update() {
    // Called for its side effect: polling hands finished requests' results to the records. The
    // answer itself is not needed.
    isIdle();
}
