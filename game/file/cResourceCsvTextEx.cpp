#include "file/cResourceCsvTextEx.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <unordered_map>

#include "character/tCharacter.h"
#include "platform/RecursiveMutex.h"
#include "stage/sBg.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"

namespace {

// Speaker names by hash, shared by every talk table of the run; the first name stays.
platform::RecursiveMutex& ownerNameLock() {
    static platform::RecursiveMutex lock;
    return lock;
}
std::unordered_map<uint32_t, std::string>& ownerNames() {
    static std::unordered_map<uint32_t, std::string> names;
    return names;
}

constexpr uint32_t kHeroine = Vx::hashStringConst("Yorune");
const uint32_t kLookatAuto = Vx::hashStringConst("Auto");
const uint32_t kLookatDisable = Vx::hashStringConst("Disable");

bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The lines of a cell, empty ones left out.
std::vector<std::string> linesOf(const std::string& cell) {
    return Vx::splitString(cell, '\n');
}

// A line's upper-cased key (empty without ':') and its value (the whole line without ':').
void splitKey(const std::string& line, std::string& key, std::string& value) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) {
        key.clear();
        value = line;
    } else {
        key = upper(line.substr(0, colon));
        value = line.substr(colon + 1);
    }
}

// atoi of the characters [at, at + count) that the text holds: a field cut short by the
// end of the text reads only what is there, so a missing field reads as 0.
int32_t atoiSlice(const std::string& text, size_t at, size_t count) {
    if (at >= text.size()) return 0;
    return std::atoi(text.substr(at, count).c_str());
}

int32_t strtolBase10(const std::string& text) {
    return static_cast<int32_t>(std::strtoll(text.c_str(), nullptr, 10));
}

}  // namespace

cResourceCsvTextEx::ROW_TEXT_EX_T::~ROW_TEXT_EX_T() = default;
cResourceCsvTextEx::GROUP_EX_T::~GROUP_EX_T() = default;
cResourceCsvTextEx::~cResourceCsvTextEx() = default;

bool cResourceCsvTextEx::findOwnerName(uint32_t owner, std::string& name) {
    platform::ScopedLock lock(ownerNameLock());
    const auto found = ownerNames().find(owner);
    if (found == ownerNames().end()) return false;
    name = found->second;
    return true;
}

const cResourceCsvTextEx::ROW_TEXT_EX_T* cResourceCsvTextEx::findRow(const std::string& name) const {
    const auto found = mTexts.find(name);
    return found == mTexts.end() ? nullptr : getRowEx(found->second);
}

void cResourceCsvTextEx::analyze() {
    for (uint8_t c = 0; c < COLUMN_COUNT; ++c) {
        mColumns[c] = kNoColumn;
        const auto named = std::find(mHeader.begin(), mHeader.end(), kColumnNames[c]);
        // A column past 254 cannot be kept in a byte: it counts as absent.
        const auto index = named - mHeader.begin();
        if (named != mHeader.end() && index < kNoColumn) mColumns[c] = static_cast<uint8_t>(index);
    }

    cResourceCsvText::analyze();

    if (mColumns[COLUMN_CINEMA_CUT] == kNoColumn) return;
    for (auto& [name, group] : mGroups) {
        if (group.mRows.empty()) continue;
        const ROW_TEXT_EX_T* first = getRowEx(*group.mRows.front());
        if (!first || first->mCut == kNoCut) continue;
        uint8_t cut = kNoCut;
        for (ROW_TEXT_T* row : group.mRows) {
            auto* ex = static_cast<ROW_TEXT_EX_T*>(row->mpExtra.get());
            if (!ex) continue;
            if (ex->mCut == kNoCut) {
                ex->mCut = cut;
            } else {
                cut = ex->mCut;
            }
        }
    }
}

std::unique_ptr<Vx::Object> cResourceCsvTextEx::analyzeRowExData(const ROW_T& row) {
    auto ex = std::make_unique<ROW_TEXT_EX_T>();
    const std::string& code = row.getCell(0);
    // The cell of a column, or null when the column is absent, the row has no such cell or
    // the cell means nothing ('-').
    auto cellOf = [&](COLUMN column) -> const std::string* {
        if (mColumns[column] == kNoColumn) return nullptr;
        const std::string& cell = row.getCell(mColumns[column]);
        if (cell.empty() || cell.front() == '-') return nullptr;
        return &cell;
    };

    if (const std::string* cell = cellOf(COLUMN_OWNER)) {
        const size_t slash = cell->find('/');
        const std::string name = cell->substr(0, slash);
        ex->mOwner = Vx::hashString(name);
        if (slash != std::string::npos) {
            ex->mOwnerVariant = Vx::parseIntBase0<uint8_t>(cell->c_str() + slash + 1);
        }
        platform::ScopedLock lock(ownerNameLock());
        ownerNames().try_emplace(ex->mOwner, name);
    }

    if (const std::string* cell = cellOf(COLUMN_EMOTION)) {
        std::string key, value;
        for (const std::string& line : linesOf(*cell)) {
            splitKey(line, key, value);
            if (key == "NEXTTALK") {
                ex->mNextEmotion = Vx::hashString(value);
            } else {
                ex->mEmotion = Vx::hashString(value);
            }
        }
    }

    if (const std::string* cell = cellOf(COLUMN_FUKIDASHI)) {
        if (*cell == "Standard") {
            ex->mBalloon = kBalloonStandard;
        } else if (*cell == "Shout") {
            ex->mBalloon = kBalloonShout;
        } else if (*cell == "Think") {
            ex->mBalloon = kBalloonThink;
        } else if (*cell == "Telop") {
            ex->mBalloon = kBalloonTelop;
        } else {
            VX_WARNING("cResourceCsvTextEx::analyzeRowExData: Fukidashi unknown type (%s)\n", cell->c_str());
        }
    }

    if (const std::string* cell = cellOf(COLUMN_ANIMATION)) {
        std::string key, value;
        for (const std::string& line : linesOf(*cell)) {
            splitKey(line, key, value);
            ANIMATION_T& record = ex->mAnimations[key == "CONNECT" ? 1 : key == "NEXTTALK" ? 2 : 0];
            const size_t star = value.find('*');
            if (star == std::string::npos) {
                record.mName = Vx::hashString(value);
                continue;
            }
            record.mName = Vx::hashString(value.substr(0, star));
            for (const std::string& option : Vx::splitString(value.substr(star + 1), ' ')) {
                if (option == "f-FacialOff") {
                    record.mFlags |= 1;
                } else if (startsWith(option, "bl") && option.size() > 2 &&
                           std::isdigit(static_cast<unsigned char>(option[2]))) {
                    record.mBlend = static_cast<uint8_t>(std::atoi(option.c_str() + 2));
                }
            }
        }
    }

    if (const std::string* cell = cellOf(COLUMN_VOICE)) {
        if (startsWith(*cell, "ch")) {
            // ch, two digits, '_', three digits.
            ex->mVoiceKind = VOICE_NUMBER;
            ex->mVoiceChapter = static_cast<uint8_t>(atoiSlice(*cell, 2, 2));
            ex->mVoiceNumber = static_cast<uint16_t>(atoiSlice(*cell, 5, 3));
        } else {
            ex->mVoiceKind = VOICE_NAME;
            ex->mVoiceName = cell->find('/') == std::string::npos ? "Common/" + *cell : *cell;
        }
    }

    if (const std::string* cell = cellOf(COLUMN_TARGET)) {
        std::vector<std::string> names = Vx::splitString(*cell, ' ');
        // The count is a byte.
        if (names.size() > 255) names.resize(255);
        ex->mTargetCount = static_cast<uint8_t>(names.size());
        if (!names.empty()) {
            ex->mpTargets = std::make_unique<uint32_t[]>(names.size());
            for (size_t i = 0; i < names.size(); ++i) ex->mpTargets[i] = Vx::hashString(names[i]);
        }
    }

    if (const std::string* cell = cellOf(COLUMN_CINEMA_CUT)) {
        ex->mCut = Vx::parseIntBase0<uint8_t>(*cell);
    }

    // The frame cell is read even when it begins with '-': "-5" is a frame.
    if (mColumns[COLUMN_CINEMA_FRAME] != kNoColumn) {
        const char* frame = row.getCell(mColumns[COLUMN_CINEMA_FRAME]).c_str();
        if (*frame == 'v') {
            ex->mFlags |= kFlagCinemaFrameV;
            ++frame;
        }
        ex->mFrame = Vx::parseIntBase0<int16_t>(frame);
    }

    if (const std::string* cell = cellOf(COLUMN_FLAG)) readFlags(*ex, *cell, code);

    return ex;
}

void cResourceCsvTextEx::readFlags(ROW_TEXT_EX_T& ex, const std::string& cell, const std::string& code) const {
    std::string token;
    auto apply = [&] {
        if (token.empty()) return;
        if (startsWith(token, "Position_")) {
            constexpr size_t kAt = 9;  // after "Position_"
            const size_t last = token.rfind('_');
            if (last < kAt) {
                VX_WARNING("cResourceCsvTextEx::analyzeRowExData: Position error (%s, %s) ", code.c_str(),
                           token.c_str());
                return;
            }
            ex.mPosition[0] = Vx::parseIntBase0<int16_t>(token.substr(kAt, last - kAt));
            ex.mPosition[1] = Vx::parseIntBase0<int16_t>(token.c_str() + last + 1);
        } else if (startsWith(token, "Lookat_")) {
            const std::string value = token.substr(7);
            const uint32_t hash = Vx::hashString(value);
            if (hash == kLookatAuto) {
                ex.mLookatMode = LOOKAT_AUTO;
            } else if (hash == kLookatDisable) {
                ex.mLookatMode = LOOKAT_DISABLE;
            } else if (!value.empty() && (value[0] == '-' || std::isdigit(static_cast<unsigned char>(value[0])))) {
                std::vector<std::string> parts;
                size_t from = 0;
                for (;;) {
                    const size_t cut = value.find('_', from);
                    parts.push_back(value.substr(from, cut - from));
                    if (cut == std::string::npos) break;
                    from = cut + 1;
                }
                if (parts.size() == 2) {
                    ex.mLookatMode = LOOKAT_BYTES;
                    ex.mLookat.mBytes[0] = static_cast<uint8_t>(strtolBase10(parts[0]));
                    ex.mLookat.mBytes[1] = static_cast<uint8_t>(strtolBase10(parts[1]));
                } else if (parts.size() == 3) {
                    ex.mLookatMode = LOOKAT_POINT;
                    for (int i = 0; i < 3; ++i) ex.mLookat.mPoint[i] = static_cast<float>(std::atof(parts[i].c_str()));
                } else {
                    VX_WARNING("cResourceCsvTextEx::analyzeRowExData: Lookat Value error (%s, %s) ", code.c_str(),
                               token.c_str());
                }
            } else {
                ex.mLookatMode = LOOKAT_CHARACTER;
                ex.mLookat.mCharacter = hash;
            }
        } else if (startsWith(token, "FukidashiMove_")) {
            uint8_t mask = 0;
            for (char c : upper(token.substr(14))) {
                if (c == 'T') mask |= 1;
                if (c == 'B') mask |= 2;
                if (c == 'L') mask |= 4;
                if (c == 'R') mask |= 8;
            }
            if (mask == 0) {
                VX_WARNING("cResourceCsvTextEx::analyzeRowExData: Fukidashi move mask wrong");
                mask = kAnyMove;
            }
            ex.mBalloonMoveMask = mask;
        } else {
            for (uint8_t bit = 0; bit < std::size(kFlagNames); ++bit) {
                if (token == kFlagNames[bit]) ex.mFlags |= static_cast<uint8_t>(1u << bit);
            }
        }
    };
    for (char c : cell) {
        if (c == ' ' || c == '\n') {
            apply();
            token.clear();
        } else {
            token += c;
        }
    }
    apply();
}

std::unique_ptr<Vx::Object> cResourceCsvTextEx::analyzeGroupExData(const GROUP_T& group) {
    const uint8_t column = mColumns[COLUMN_TAG];
    if (column == kNoColumn) return nullptr;
    auto ex = std::make_unique<GROUP_EX_T>();
    for (size_t i = 0; i < group.mRows.size(); ++i) {
        const ROW_TEXT_T* text = group.mRows[i];
        if (text->mRow < 0 || static_cast<size_t>(text->mRow) >= mRows.size()) continue;
        const std::string& tag = mRows[static_cast<size_t>(text->mRow)].getCell(column);
        if (tag.empty() || tag.front() == '-') continue;
        ex->mTags.push_back({static_cast<int32_t>(i), tag});
    }
    if (ex->mTags.empty()) return nullptr;
    return ex;
}

std::string cResourceCsvTextEx::ROW_TEXT_EX_T::getVoiceName(const std::string& talkName) const {
    switch (mVoiceKind) {
    case VOICE_NUMBER:
        return Vx::formatString("Common/ch%02d_%03d", mVoiceChapter, mVoiceNumber);
    case VOICE_NAME:
        return mVoiceName;
    default: {
        const sBg* bg = sBg::get();
        std::string folder;
        if (!bg || !bg->getStoryVoiceDir(folder)) return std::string();
        return folder + "/" + talkName;
    }
    }
}

void cResourceCsvTextEx::ROW_TEXT_EX_T::playAnimation(tCharacter* character, uint32_t index) const {
    if (!character || index >= kAnimationCount) return;
    const ANIMATION_T& record = mAnimations[index];
    if (record.mName == 0) return;
    // The heroine keeps her body while her action mode does not let her talk.
    if (character->mNameHash == kHeroine && character->isTalkSuppressed()) return;

    CHR_ANM_REQUEST_T request;
    request.mLoop = 1;
    request.mKey = record.mName;
    request.mBlend = record.mBlend;
    request.mStartTime = 0.0f;
    request.mSpeed = 1.0f;
    request.mNextKey = 0xFFFFFFFFu;
    request.mNextBlend = 6;
    // The line's own animation plays once and runs on into its CONNECT animation.
    if (index == 0 && mAnimations[1].mName != 0) {
        request.mNextKey = mAnimations[1].mName;
        request.mNextBlend = mAnimations[1].mBlend;
        request.mLoop = 0;
    }
    if (character->canStartAnimationRequest()) {
        chrMove_applyAnimationRequest(request, *character);
    } else {
        character->mAnmPlay = request;
    }
}
