#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "file/cResourceCsv.h"
#include "file/cResourceCsvTable.h"
#include "math/Vector.h"

class cTravel;

// The world map's landmark table ("csvwl"): one landmark per code, kept in the order its
// code first appears, found by the code's hash. The raw rows are dropped once read.
class cResourceCsvWMLandmark : public Vx::cResourceCsv {
public:
    static constexpr uint8_t kLanguageCount = 6;
    enum TYPE : uint8_t { TYPE_HOME = 0, TYPE_DUNGEON_MAIN = 1, TYPE_DUNGEON_SUB = 2, TYPE_COLLECT = 3 };
    static constexpr uint8_t kNoType = 255;

    // One stage behind a landmark.
    struct FLOOR_T {
        uint8_t mIndex = 0;
        std::string mBgName;
        uint32_t mBgHash = 0;
        std::string mLocator;  // empty for "-"
        uint8_t mbMove = 0;    // the move cell is exactly "OK"
        std::array<std::string, kLanguageCount> mName;
    };

    struct LANDMARK_T {
        virtual ~LANDMARK_T() = default;

        // The first line of the name in a language (0 to 5), empty when there is none.
        std::string getDisplayName(uint8_t language) const;
        // The game state's expedition record of this landmark: the first travel, over the
        // event state's travels in order, whose stage is one of this landmark's floors; null
        // when none is (or there is no game state).
        cTravel* findPlace() const;

        std::string mCode;
        uint32_t mHash = 0;
        uint16_t mRow = 0;
        uint8_t mType = kNoType;
        Vx::Vec3 mPosition{0.0f, 0.0f, 0.0f};
        std::vector<FLOOR_T> mFloors;
        // Per language, the pages of the text.
        std::array<std::vector<std::string>, kLanguageCount> mName;
        std::array<std::vector<std::string>, kLanguageCount> mComment;
        int32_t mAppearTravelCount = -1;
        std::vector<uint32_t> mAppearEventFlags;
        int32_t mAppearChapter = -1;
    };

    using Vx::cResourceCsv::cResourceCsv;

    virtual void initialize();

    // The landmarks in the order their codes first appear.
    const std::vector<std::unique_ptr<LANDMARK_T>>& getLandmarks() const { return mLandmarks; }
    const LANDMARK_T* findLandmark(uint32_t codeHash) const;

    // The type of a type name, or kNoType.
    static uint8_t typeOfName(const std::string& name);

private:
    std::vector<std::unique_ptr<LANDMARK_T>> mLandmarks;
    std::unordered_map<uint32_t, size_t> mByHash;
};

using cFileReadCbCsvWMLandmark = cFileReadCbCsvTable<cResourceCsvWMLandmark, Vx::hashStringConst("csvwl")>;
