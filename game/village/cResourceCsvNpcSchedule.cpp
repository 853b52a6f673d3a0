/*
 * Turns the text table of a villager's schedule into row records and decides whether a row applies
 * at a given moment. cFileReadCbCsvNpcSchedule::build() creates the table from the loaded file and
 * calls initialize(), which reads cells by fixed column numbers and stores variables and stage
 * names as hashes. Later isValid() tests a row's bit masks and then its four variable lists,
 * asking findData() for the present truth of each key. A cell may hold several lines, and
 * linesOf() defines what counts as one for lists, masks and places alike.
 */
#include "village/cResourceCsvNpcSchedule.h"

#include <cstdlib>

#include "file/cFileContents.h"
#include "state/cSpecEvent.h"
#include "state/iEventFlag.h"
#include "state/sSpec.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"
#include "village/cSpecNpc.h"

namespace {

// The index is the bit number in mTimes, so the order must agree with the time passed to
// isValid(): Dusk is index 4 and bit 0x10. The *Day mask 0x0F covers the first four names and the
// *Night mask 0x30 the last two.
constexpr const char* kTimeNames[6] = {"Sunrise", "Morning", "Afternoon", "Sunset", "Dusk", "Night"};
// The order must match the FLAG bits, as initialize() sets 1 << index.
constexpr const char* kFlagNames[3] = {"Idle", "WorldMapIcon", "Daily"};

// A cell's lines; a cell that begins with '-' has none.
std::vector<std::string> linesOf(const std::string& cell) {
    if (cell.rfind('-', 0) == 0) return {};
    std::vector<std::string> lines = Vx::splitString(cell, '\n');
    for (std::string& line : lines) {
        // The carriage return goes first, so that a blank line ending in one is already empty when
        // the filter below looks at it.
        if (!line.empty() && line.back() == '\r') line.pop_back();
    }
    std::erase_if(lines, [](const std::string& line) { return line.empty() || line == " "; });
    return lines;
}

std::vector<uint32_t> keysOf(const std::string& cell) {
    std::vector<uint32_t> keys;
    for (const std::string& line : linesOf(cell)) keys.push_back(Vx::hashString(line));
    return keys;
}

}  // namespace

void cResourceCsvNpcScheduleData::collectVariables(const std::vector<uint32_t>& variables) {
    cSpecNpc::sWatchedVariables.insert(variables.begin(), variables.end());
}

bool cResourceCsvNpcScheduleData::isValid(const cSpecNpcPeople& villager, uint8_t time,
                                          uint32_t available) const {
    // The bound keeps the shift within the 32 bits of the mask.
    if (time >= 32 || !(mTimes & (1u << time))) return false;
    if (mFlags & FLAG_DAILY) {
        const sSpec* spec = sSpec::get();
        const cSpecEvent* event = spec ? spec->getEvent() : nullptr;
        if (!event || !event->isDailyQuestAvailable()) return false;
    }
    // Every bit of mMembers must be in available: members 5 with available 4 leave 4 and fail,
    // while a row with no members passes.
    if ((mMembers & available) != mMembers) return false;
    // A variable that cannot be found reads as false, so it satisfies mNoneOf and mNotAll but
    // fails mAllOf.
    auto truth = [&](uint32_t key) { return cResourceCsvNpcSchedule::findData(key, villager, *this); };
    for (const uint32_t key : mNoneOf) {
        if (truth(key)) return false;
    }
    // An empty list sets no condition; otherwise at least one of its variables must be false.
    if (!mNotAll.empty()) {
        bool anyFalse = false;
        for (const uint32_t key : mNotAll) {
            if (!truth(key)) {
                anyFalse = true;
                break;
            }
        }
        if (!anyFalse) return false;
    }
    if (!mAnyOf.empty()) {
        bool anyTrue = false;
        for (const uint32_t key : mAnyOf) {
            if (truth(key)) {
                anyTrue = true;
                break;
            }
        }
        if (!anyTrue) return false;
    }
    for (const uint32_t key : mAllOf) {
        if (!truth(key)) return false;
    }
    return true;
}

bool cResourceCsvNpcSchedule::findData(uint32_t key, const cSpecNpcPeople& villager,
                                       const cResourceCsvNpcScheduleData& row) {
    const sSpec* spec = sSpec::get();
    const cSpecEvent* event = spec ? spec->getEvent() : nullptr;
    const iEventFlag* flag = event ? event->findEventFlag(key) : nullptr;
    if (!flag) {
        const char* name =
            villager.mIndex < cSpecNpc::kPeopleCount ? cSpecNpc::kPeopleNames[villager.mIndex] : "";
        VX_WARNING("cResourceCsvNpcSchedule::findData: Var not found (%s, %s)", name, row.mName.c_str());
        return false;
    }
    // The type tag decides which cEventFlag the pointer is cast to, so a further type needs its
    // own case here.
    switch (flag->getType()) {
        case iEventFlag::TYPE_BOOL:
            return static_cast<const cEventFlag<bool>*>(flag)->mValue != 0;
        case iEventFlag::TYPE_INT:
            return static_cast<const cEventFlag<int>*>(flag)->mValue >= 2;
        default:
            VX_WARNING("cResourceCsvNpcSchedule::findData: Unsupported Var Type (%d)", flag->getType());
            return false;
    }
}

void cResourceCsvNpcSchedule::initialize() {
    for (const ROW_T& row : mRows) {
        cResourceCsvNpcScheduleData data;
        data.mName = row.getCell(0);
        data.mNameHash = Vx::hashString(data.mName);
        for (const std::string& line : linesOf(row.getCell(13))) {
            bool known = false;
            for (uint32_t i = 0; i < 3; ++i) {
                if (line == kFlagNames[i]) {
                    data.mFlags |= 1u << i;
                    known = true;
                }
            }
            if (!known) VX_WARNING("cResourceCsvNpcScheduleData: Unknown flag (%s)", line.c_str());
        }
        const std::string& times = row.getCell(7);
        if (times == "*All") {
            data.mTimes = 63;
        } else if (times == "*Day") {
            data.mTimes = 0x0F;
        } else if (times == "*Night") {
            data.mTimes = 0x30;
        } else {
            // A name that is not in the table adds no bit and gives no warning; a row left with no
            // bits never passes isValid().
            for (const std::string& line : linesOf(times)) {
                for (uint32_t i = 0; i < 6; ++i) {
                    if (line == kTimeNames[i]) data.mTimes |= 1u << i;
                }
            }
        }
        const std::string& members = row.getCell(8);
        if (members == "*Family") {
            data.mMembers = 0x1F;
        } else {
            for (const std::string& line : linesOf(members)) {
                for (uint32_t i = 0; i < cSpecNpc::kPeopleCount; ++i) {
                    if (line == cSpecNpc::kPeopleNames[i]) data.mMembers |= 1u << i;
                }
            }
        }
        data.mAnyOf = keysOf(row.getCell(9));
        data.mAllOf = keysOf(row.getCell(10));
        data.mNoneOf = keysOf(row.getCell(11));
        data.mNotAll = keysOf(row.getCell(12));

        const std::vector<std::string> stages = linesOf(row.getCell(1));
        const std::vector<std::string> positions = linesOf(row.getCell(2));
        const std::vector<std::string> rotations = linesOf(row.getCell(3));
        const std::vector<std::string> colors = linesOf(row.getCell(4));
        const std::vector<std::string> anims = linesOf(row.getCell(5));
        const std::vector<std::string> percents = linesOf(row.getCell(6));
        const size_t n = stages.size();
        // Line i of each column describes place i, so the counts must agree. On a mismatch the row
        // is still kept, but with no places. Colours are left out of the test because missing ones
        // are filled in below.
        if (positions.size() != n || rotations.size() != n || anims.size() != n || percents.size() != n) {
            VX_WARNING(
                "cResourceCsvNpcSchedule::DATA_NEW_T::analyze: Place count error. BgName:%d, Position:%d, "
                "Rotate:%d, "
                "AnmNo:%d, Percent:%d",
                static_cast<int>(n), static_cast<int>(positions.size()), static_cast<int>(rotations.size()),
                static_cast<int>(anims.size()), static_cast<int>(percents.size()));
        } else {
            for (size_t i = 0; i < n; ++i) {
                cResourceCsvNpcScheduleData::PLACE_T place;
                place.mBgName = Vx::hashString(stages[i]);
                std::vector<float> xyz;
                // A position that cannot be parsed drops whatever floats were read, and the place
                // is still added.
                try {
                    Vx::parseFloatsOrThrow(positions[i].c_str(), xyz);
                } catch (const std::exception&) {
                    xyz.clear();
                }
                if (xyz.size() > 0) place.mPosition.x = xyz[0];
                if (xyz.size() > 1) place.mPosition.y = xyz[1];
                if (xyz.size() > 2) place.mPosition.z = xyz[2];
                place.mRotate = std::strtof(rotations[i].c_str(), nullptr);
                // A colour cell shorter than the places gives the missing ones variant 0.
                place.mColorVariation = i < colors.size() ? Vx::parseIntBase0<uint8_t>(colors[i]) : 0;
                place.mAnmNo = Vx::parseIntBase0<uint16_t>(anims[i]);
                place.mPercent = Vx::parseIntBase0<uint8_t>(percents[i]);
                data.mPlaces.push_back(place);
            }
        }
        mDatas.push_back(std::move(data));
    }
    // This waits for the end of the loop, which reads the rows; the records hold their own strings
    // and hashes.
    clear();
}

void cFileReadCbCsvNpcSchedule::build(Vx::cFileContents& entry) const {
    auto* table = new cResourceCsvNpcSchedule(reinterpret_cast<const char*>(entry.getBuffer()),
                                              static_cast<uint32_t>(entry.getSize()), entry.getPath());
    // The entry receives the table only once its records are built, and the buffer is released
    // last because the table was constructed from it.
    table->initialize();
    entry.setResource(table);
    entry.releaseBuffer();
}
