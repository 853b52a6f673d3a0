#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "math/Vector.h"
#include "state/iBackupData.h"

class cBackupSpecDate;
class cBackupSpecDatabase;
class cBackupSpecFood;
class cBackupSpecCharacter;
class cBackupSpecEvent;
class cBackupSpecTanbo;
class cBackupSpecPlayData;
class cBackupSpecNpc;

// The blocks of one game slot, always all nine and always in this order: date, item
// database, food, character, events, paddy, play data, villagers, then the slot's own
// block "Common" (who the player is and where the game resumes).
class cGameData {
public:
    static constexpr size_t kBlockCount = 9;

    // The block "Common".
    class cBackupData : public iBackupData {
    public:
        static constexpr const char* kName = "Common";

        void capture() override;
        void apply() override;
        void writeJson(std::string& text, uint8_t indent) override;
        void readJson(const picojson::object& root) override;

        std::string mCharacterName;
        uint8_t mCharacterColor = 0;
        uint8_t mCharacterBody = 0;
        std::string mBgName;
        std::string mBgAreaName;
        Vx::Vec3 mPosition{0.0f, 0.0f, 0.0f};
        Vx::Vec3 mRotate{0.0f, 0.0f, 0.0f};
    };

    cGameData();
    // Default blocks, then filled from a save body (see iBackupData::fromBody).
    cGameData(const char* text, size_t size);
    virtual ~cGameData() = default;
    cGameData(const cGameData&) = delete;
    cGameData& operator=(const cGameData&) = delete;

    std::string toJson() const;
    // Every block in order.
    void capture();
    void apply();

    const std::array<std::unique_ptr<iBackupData>, kBlockCount>& getBlocks() const { return mBlocks; }
    cBackupSpecDate& getDate() const;
    cBackupSpecDatabase& getDatabase() const;
    cBackupSpecFood& getFood() const;
    cBackupSpecCharacter& getCharacter() const;
    cBackupSpecEvent& getEvent() const;
    cBackupSpecTanbo& getTanbo() const;
    cBackupSpecPlayData& getPlayData() const;
    cBackupSpecNpc& getNpc() const;
    cBackupData& getCommon() const;

private:
    std::array<std::unique_ptr<iBackupData>, kBlockCount> mBlocks;
};
