#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "file/sSaveWindows.h"

class cGameData;
namespace Vx {
class cHudGroup;
}

// The game's save manager: what the game saves, under which names and versions, and when.
// Game slots (numbered from 0, file "gameNN") hold the nine blocks of cGameData; the
// system file ("system") holds cSystemData. Request records are kept in tables keyed by
// file name so that callers can ask later how a read, write or delete ended; the save
// layer hands results to them when it is polled (update, or isIdle).
class sSave : public Vx::sSaveWindows {
public:
    static constexpr uint32_t kGameVersion = 18;
    static constexpr uint32_t kSystemVersion = 5;
    static constexpr const char* kGameIdentifier = "yohagame";
    static constexpr const char* kSystemIdentifier = "yohasystem";
    static constexpr const char* kSystemKey = "system";
    static constexpr uint8_t kNoSlot = 255;

    // getReadInfo kinds.
    enum : uint8_t { INFO_SYSTEM = 0, INFO_CONFIG = 1, INFO_GAME = 2 };

    sSave();
    ~sSave() override;

    // The game's save manager, or null.
    static sSave* get();
    // "game" and the slot in two digits.
    static std::string getSlotKey(uint8_t slot);

    // Registers the system file and reads it on the calling thread.
    void readSystemData();
    // Reads "YohaConfig.json" from the working folder into the configuration when the file
    // exists; a configuration that was not read takes the platform's game language. Then
    // reports how the system file's read ended.
    void loadConfigAndSystemData();

    // The record of the last read of the system file, a slot, or null ("config" is never
    // registered).
    READINFO_T* getReadInfo(uint8_t kind, uint8_t slot);
    // Registers the slots (255 is skipped) and queues one read of all of them. A reset
    // drops every read record first; a read still pending for a dropped record delivers
    // nowhere.
    void readGameSlots(const std::vector<uint8_t>& slots, bool reset);
    // The slot's parsed blocks when its last read succeeded, else null. Parsed once per
    // read; a damaged body gives default blocks and an error line.
    cGameData* getGameData(uint8_t slot);
    // Applies the slot's blocks and makes it the last slot; false when it has no data.
    bool loadGame(uint8_t slot);

    // The slot and the system file; the first save of slot 0 in a run also writes the
    // configuration file.
    void saveGame(uint8_t slot, bool show, float delayFrames);
    // Captures the game state into the slot's record and queues its write after the delay
    // in frames (none when 0).
    void saveGameSlot(uint8_t slot, bool show, float delayFrames);
    void saveSystemData(bool show, float delayFrames);
    // Queues a write of the record (the request keeps its own copy of the bytes) and sets
    // the written flag, even when there is no save thread.
    virtual void requestWrite(const std::shared_ptr<WRITEINFO_T>& record);
    void setSaveTitles(WRITEINFO_T& record) const;

    // Writes the slot's parsed blocks as "Savedata/gameNN.json"; false when the slot has
    // no data or the file could not be written.
    bool exportJson(uint8_t slot);
    // Queues the slot's JSON file as the slot's body. The file is checked first: a missing
    // or empty file or one that is not a JSON object queues nothing (false, with a log line
    // for the first and last) and the slot stays as it was.
    bool importJson(uint8_t slot);

    // The save and load screens (HUD groups found by id; a missing group or widget is
    // skipped): the page indicator "n/3", one menu row per slot of the range with the slot's
    // write time or "NoData", and the detail view of one slot's parsed blocks.
    void setPageText(int32_t groupId, uint8_t page);
    void setupSlotMenu(int32_t groupId, uint8_t first, uint8_t last);
    void setupSlotDetail(int32_t groupId, uint8_t slot);

    // Queues the delete of the slot's file.
    void deleteGameSlot(uint8_t slot);
    // Queues the search for the newest slot; getNewestSlot answers once it has run.
    void findNewestSlot();
    // The newest slot found, or 255 when the search is pending or found nothing.
    uint8_t getNewestSlot() const;

    WRITEINFO_T* getWriteInfo(uint8_t slot);
    WRITEINFO_T* getSystemWriteInfo();
    DELETEINFO_T* getDeleteInfo(uint8_t slot);
    const FINDINFO_T& getFindInfo() const { return *mFindInfo; }

    uint8_t getLastSlot() const { return mLastSlot; }
    // Whether a write was requested since the flag was last cleared (the saving indicator).
    bool isWritten() const { return mbWritten != 0; }
    void clearWritten() { mbWritten = 0; }
    // Idle frames counted by the saving indicator since it last faded in.
    float getIndicatorTimer() const { return mIndicatorTimer; }
    bool isIndicatorWanted() const;
    // The saving indicator's HUD group, made with the common resources; 0 until then.
    uint32_t getIndicatorGroup() const { return mIndicatorGroup; }
    void setIndicatorGroup(uint32_t id) { mIndicatorGroup = id; }
    // The indicator group's per-frame callback: fades the group in (15 frames) while an
    // indicator-flagged write is queued or a write was requested since the last frame, and
    // out (60 frames) once 120 idle frames have passed since it faded in.
    static void updateSavingIndicator(Vx::cHudGroup* group);

    // Once a frame: finished requests hand their results to the records.
    void update() override;

private:
    std::shared_ptr<WRITEINFO_T>& writeRecord(const std::string& key);
    // Fills the key's write record for the body and queues it.
    void queueBody(const std::string& key, const std::string& text, uint32_t version, const char* identifier,
                   bool show, float delayFrames);

    std::unordered_map<std::string, std::shared_ptr<READINFO_T>> mReadInfos;
    std::unordered_map<uint8_t, std::unique_ptr<cGameData>> mGameDatas;
    std::unordered_map<std::string, std::shared_ptr<WRITEINFO_T>> mWriteInfos;
    std::unordered_map<std::string, std::shared_ptr<DELETEINFO_T>> mDeleteInfos;
    std::shared_ptr<FINDINFO_T> mFindInfo;
    uint8_t mLastSlot = kNoSlot;
    uint32_t mIndicatorGroup = 0;
    float mIndicatorTimer = 0.0f;
    uint8_t mbWritten = 0;
    // The configuration file was written by a save in this run.
    bool mbConfigWritten = false;
};
