/*
 * Converts the saved paddy state to JSON text and back, and copies it between this object and the
 * live cSpecTanbo. Writing appends to one string: scope objects open and close the blocks while
 * cLineWriter adds the value lines, and whoever writes a block's final line has to mark it as
 * last. Reading looks members up by key through cBackupSpecTanboReader, which remembers the first
 * wrong type. It fills a copy that replaces this object only if no type was wrong. The key texts
 * and number formats of the two directions must therefore be changed together.
 */
#include "farming/cBackupSpecTanbo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include "farming/cSpecTanbo.h"
#include "items/cSpecDb.h"
#include "items/iDatabase.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"

// Reads the block's members with their shapes checked: the first member of the wrong JSON type
// is logged and marks the reading failed, so the block can drop everything it read.
class cBackupSpecTanboReader {
public:
    // Callers don't test each read. They read the whole block and ask here once at the end.
    bool isBad() const { return mbBad; }

    // A value member (text or number), or null: missing, or of the wrong type (failed).
    const picojson::value* value(const picojson::object& object, const char* key) {
        // A missing key returns null without marking a failure, so a save that lacks a member
        // still loads. A JSON true, false, null, array or object under the key does mark one.
        const picojson::value* member = Vx::jsonFind(object, key);
        if (!member || member->is<std::string>() || member->is<double>()) return member;
        fail(key, "is not a value");
        return nullptr;
    }
    template <class T>
    void integer(T& out, const picojson::object& object, const char* key) {
        // The writer quotes its numbers, so to_str gives the parser the same text whether the
        // member is a JSON text or a JSON number. When value returns null, out keeps what it held.
        if (const picojson::value* member = value(object, key)) out = Vx::parseIntBase0<T>(member->to_str());
    }
    void flag(bool& out, const picojson::object& object, const char* key) {
        // Parsed at 64 bits before the test against zero, so a number such as 256 counts as set
        // and is not first cut to a narrow type that would make it 0.
        if (const picojson::value* member = value(object, key))
            out = Vx::parseIntBase0<int64_t>(member->to_str()) != 0;
    }
    void real(float& out, const picojson::object& object, const char* key) {
        // value is called here for its type check alone. jsonGetFloat looks the key up again and
        // does the conversion.
        if (value(object, key)) Vx::jsonGetFloat(out, object, key);
    }
    void real(double& out, const picojson::object& object, const char* key) {
        if (value(object, key)) Vx::jsonGetDouble(out, object, key);
    }
    // A list of numbers split at blanks into the leading values; values the text does not reach
    // keep their contents.
    template <class T>
    void numbers(T* out, size_t count, const picojson::object& object, const char* key) {
        const picojson::value* member = value(object, key);
        if (!member) return;
        const std::string text = member->to_str();
        size_t i = 0;
        size_t at = 0;
        while (i < count && at < text.size()) {
            // A last number has no blank after it, so find returns npos and the end is clamped to
            // the text size.
            const size_t end = std::min(text.find(' ', at), text.size());
            // Empty pieces between two blanks use up no slot. With count 3 the text "3  5" gives
            // out[0] = 3 and out[1] = 5, and out[2] stays as it was. Numbers beyond count are
            // ignored.
            if (end > at) out[i++] = toNumber<T>(text.substr(at, end - at));
            at = end + 1;
        }
    }
    // Two floats joined by a comma; a value the text does not reach keeps its contents.
    void pair(float (&out)[2], const picojson::object& object, const char* key) {
        const picojson::value* member = value(object, key);
        if (!member) return;
        const std::string text = member->to_str();
        const size_t comma = text.find(',');
        // Without a comma substr takes the whole text, so "7" sets out[0] to 7 and leaves out[1]
        // alone. An empty text sets out[0] to 0, because strtod finds no number in it.
        out[0] = toNumber<float>(text.substr(0, comma));
        if (comma != std::string::npos) out[1] = toNumber<float>(text.substr(comma + 1));
    }
    // The object of a named object member (an array whose first element is an object), or null:
    // missing, or of another shape (failed).
    const picojson::object* object(const picojson::object& parent, const char* key) {
        const picojson::value* member = Vx::jsonFind(parent, key);
        if (!member) return nullptr;
        // The order of the tests matters: get needs the type to be checked first, and front needs
        // an array that is not empty.
        if (!member->is<picojson::array>() || member->get<picojson::array>().empty() ||
            !member->get<picojson::array>().front().is<picojson::object>()) {
            fail(key, "is not an array of one object");
            return nullptr;
        }
        // Points into the parsed document, so it is valid only as long as that document. Elements
        // after the first are ignored.
        return &member->get<picojson::array>().front().get<picojson::object>();
    }
    // A list member whose elements are all objects (or all texts), or null: missing, or of another
    // shape (failed).
    const picojson::array* list(const picojson::object& parent, const char* key, bool objects) {
        const picojson::value* member = Vx::jsonFind(parent, key);
        if (!member) return nullptr;
        if (!member->is<picojson::array>()) {
            fail(key, "is not an array");
            return nullptr;
        }
        // The elements are checked here before one of them is used, which lets callers call get on
        // them without another test. An empty array passes for either kind and is returned as a
        // valid list, not as null.
        for (const picojson::value& element : member->get<picojson::array>()) {
            if (objects ? !element.is<picojson::object>() : !element.is<std::string>()) {
                fail(key, objects ? "holds an element that is not an object"
                                  : "holds an element that is not a text");
                return nullptr;
            }
        }
        return &member->get<picojson::array>();
    }

    template <class T>
    static T toNumber(const std::string& text) {
        // Text that starts with no number gives 0 here, not a failure: only a wrong JSON type
        // marks the reading bad.
        if constexpr (std::is_floating_point_v<T>) {
            const double value = std::strtod(text.c_str(), nullptr);
            if constexpr (std::is_same_v<T, float>) {
                // Converting a double outside the range of float is undefined in C++, so the value
                // is clamped first: "1e39" reads as the largest float and "-1e39" as its negative.
                if (value > std::numeric_limits<float>::max()) return std::numeric_limits<float>::max();
                if (value < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::max();
            }
            return static_cast<T>(value);
        } else {
            return Vx::parseIntBase0<T>(text);
        }
    }

private:
    void fail(const char* key, const char* what) {
        // Only the first failure is logged. Later ones are often consequences of the same damaged
        // block and would flood the log.
        if (!mbBad) VX_ERROR("cBackupSpecTanbo::readJson: Json type error : %s %s", key, what);
        mbBad = true;
    }

    // Stays set once it is true, so a new reading needs a new reader. readJson makes one for each
    // call.
    bool mbBad = false;
};

namespace {

// The value lines of the block, written straight into the text (the save writes a paddy of
// hundreds of hills and a plough map every time).
class cLineWriter {
public:
    // Keeps a reference, not a copy. The JSON scope objects append to the same string, so their
    // lines and these come out in the order of the calls, and the string must outlive the writer.
    explicit cLineWriter(std::string& text) : mText(text) {}

    // Writes one line such as "mKind"<tab>: "3", after depth tabs. The value is quoted even when
    // it is a number, and last drops the comma. Nothing is escaped, so neither name nor text may
    // hold a quote or a backslash.
    void value(const char* name, std::string_view valueText, uint8_t depth, bool last) {
        mText.append(depth, '\t');
        mText += '"';
        mText += name;
        mText += "\"\t: \"";
        mText += valueText;
        mText += last ? "\"\n" : "\",\n";
    }
    void real(const char* name, float v, uint8_t depth, bool last = false) {
        char text[kTextBytes];
        // The view takes the buffer's address and the length floatText returns, so it doesn't
        // matter which argument is evaluated first, and no terminator is needed.
        value(name, std::string_view(text, floatText(text, v)), depth, last);
    }
    // The field's type picks the format: a double is written with six decimals and a float with at
    // most four. Changing a field from one to the other therefore changes its text in the save.
    void real(const char* name, double v, uint8_t depth, bool last = false) {
        char text[kTextBytes];
        value(name, std::string_view(text, doubleText(text, v)), depth, last);
    }
    void unsignedValue(const char* name, uint32_t v, uint8_t depth, bool last = false) {
        char text[kTextBytes];
        value(name, std::string_view(text, std::snprintf(text, sizeof(text), "%u", v)), depth, last);
    }
    void signedValue(const char* name, int32_t v, uint8_t depth, bool last = false) {
        char text[kTextBytes];
        value(name, std::string_view(text, std::snprintf(text, sizeof(text), "%d", v)), depth, last);
    }
    // Written in hex with its prefix, for example 10 as "0xa", which suits bit masks. The prefix
    // has to stay, since the reader is not told the base.
    void flag(const char* name, uint32_t v, uint8_t depth, bool last = false) {
        char text[kTextBytes];
        value(name, std::string_view(text, std::snprintf(text, sizeof(text), "0x%x", v)), depth, last);
    }
    void pair(const char* name, const float (&v)[2], uint8_t depth, bool last = false) {
        char text[2 * kTextBytes];
        // The sizes fit exactly: floatText returns at most 399, the comma goes to index 399 at the
        // latest, and the second text then still has the full 400 bytes it may use.
        size_t n = floatText(text, v[0]);
        text[n++] = ',';
        n += floatText(text + n, v[1]);
        value(name, std::string_view(text, n), depth, last);
    }
    // Numbers joined by single blanks, each in its own format.
    template <class T>
    void list(const char* name, const T* values, size_t count, uint8_t depth, bool last = false) {
        // The list is built in a member so that its memory is reused from one call to the next. It
        // must be emptied first, or the previous list would come out again.
        mList.clear();
        char text[kTextBytes];
        for (size_t i = 0; i < count; ++i) {
            if (i) mList += ' ';
            // The element type selects the numberText overload. A new element type needs its own
            // overload, so that its text matches what toNumber reads back.
            mList.append(text, numberText(text, values[i]));
        }
        value(name, mList, depth, last);
    }
    // A text element of a list.
    void element(std::string_view text, uint8_t depth, bool last) {
        mText.append(depth, '\t');
        mText += '"';
        mText += text;
        mText += last ? "\"\n" : "\",\n";
    }

    // Room for the longest "%f" of a double (309 digits before the point).
    static constexpr size_t kTextBytes = 400;

    // The fewest decimals (0 to 4) that keep the "%.4f" text: that text without its trailing
    // zeros (and without a bare point).
    static size_t floatText(char* out, float v) {
        // 1.5 becomes "1.5000" and then "1.5", while 100 becomes "100.0000", then "100." and then
        // "100". A value nearer to zero than half of 0.0001 is saved as zero.
        int n = std::snprintf(out, kTextBytes, "%.4f", static_cast<double>(v));
        if (n < 0) n = 0;
        size_t size = std::min<size_t>(static_cast<size_t>(n), kTextBytes - 1);
        // The trimming must run only when there is a point. It stops at that point, so the zeros
        // of "100" before it are kept. Texts such as "inf" have none and pass unchanged.
        if (std::memchr(out, '.', size)) {
            while (size > 0 && out[size - 1] == '0') --size;
            if (size > 0 && out[size - 1] == '.') --size;
        }
        return size;
    }
    static size_t doubleText(char* out, double v) {
        // Trailing zeros are kept here: 1.5 is written as "1.500000".
        return clampSize(std::snprintf(out, kTextBytes, "%f", v));
    }
    static size_t numberText(char* out, float v) { return floatText(out, v); }
    static size_t numberText(char* out, double v) { return doubleText(out, v); }
    // The byte types have their own overloads, so that they are written as numbers and not as
    // characters.
    static size_t numberText(char* out, uint8_t v) {
        return clampSize(std::snprintf(out, kTextBytes, "%u", v));
    }
    static size_t numberText(char* out, uint16_t v) {
        return clampSize(std::snprintf(out, kTextBytes, "%u", v));
    }
    static size_t numberText(char* out, int8_t v) {
        return clampSize(std::snprintf(out, kTextBytes, "%d", v));
    }

private:
    static size_t clampSize(int n) {
        // snprintf returns the length the full text would have had, which can exceed the buffer,
        // and a negative number on failure. Both are turned into a length that can be read from
        // the buffer, the failure into an empty text.
        return n < 0 ? 0 : std::min<size_t>(static_cast<size_t>(n), kTextBytes - 1);
    }

    std::string& mText;
    std::string mList;
};

// The scope closes its block when it is destroyed, so the members must be written while it is
// alive. mTime is the block's final line and carries the last mark. A member added after it must
// take that mark over.
void writeDate(cLineWriter& w, std::string& text, const char* name, const cBackupSpecTanbo::DATE_T& date,
               uint8_t depth) {
    Vx::cJsonWriteScope scope(text, name, depth);
    w.unsignedValue("mYear", date.mYear, depth + 1);
    w.signedValue("mMonth", date.mMonth, depth + 1);
    w.signedValue("mDay", date.mDay, depth + 1);
    w.real("mTime", date.mTime, depth + 1, true);
}

// Some keys carry the m of their field and others don't, as with "Value" for mValue.
// readManureParameter finds members by these same texts, so the order may differ between the two
// functions but the spelling may not.
void writeManureParameter(cLineWriter& w, std::string& text, const char* name, const cManureParameter& p,
                          uint8_t depth) {
    Vx::cJsonWriteScope scope(text, name, depth);
    const uint8_t d = depth + 1;
    w.flag("mFlag", p.mFlag, d);
    w.list("NutorientBalance", p.mNutorientBalance, cManureParameter::kBalanceCount, d);
    w.unsignedValue("mNutorient", p.mNutorient, d);
    w.list("Value", p.mValue, cManureParameter::kValueCount, d);
    w.signedValue("mSustain", p.mSustain, d);
    w.list("CurePollutionLevel", p.mCurePollutionLevel, cManureParameter::kCureCount, d, true);
}

void readDate(const picojson::object* object, cBackupSpecTanbo::DATE_T& date, cBackupSpecTanboReader& r) {
    // A null object means the block was missing or had the wrong shape, so the date keeps its
    // values. In the second case the reader is already marked bad.
    if (!object) return;
    r.integer(date.mYear, *object, "mYear");
    r.integer(date.mMonth, *object, "mMonth");
    r.integer(date.mDay, *object, "mDay");
    r.real(date.mTime, *object, "mTime");
}

void readManureParameter(const picojson::object* object, cManureParameter& p, cBackupSpecTanboReader& r) {
    // Lets the caller pass the result of the object lookup straight in. For a missing block the
    // parameter keeps its values.
    if (!object) return;
    r.integer(p.mFlag, *object, "mFlag");
    r.numbers(p.mNutorientBalance, cManureParameter::kBalanceCount, *object, "NutorientBalance");
    r.integer(p.mNutorient, *object, "mNutorient");
    r.numbers(p.mValue, cManureParameter::kValueCount, *object, "Value");
    r.integer(p.mSustain, *object, "mSustain");
    r.numbers(p.mCurePollutionLevel, cManureParameter::kCureCount, *object, "CurePollutionLevel");
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Outside the range of a digit, so the caller can tell a bad character from the digit 0.
    return -1;
}

// Splits at a separator, keeping empty pieces.
std::vector<std::string_view> split(std::string_view text, char separator) {
    // The pieces are views into the text, so the text must outlive them. There is always one more
    // piece than separators: "a,,b" gives three, the middle one empty, and an empty text gives one
    // empty piece.
    std::vector<std::string_view> pieces;
    size_t at = 0;
    for (;;) {
        const size_t end = text.find(separator, at);
        if (end == std::string_view::npos) {
            pieces.push_back(text.substr(at));
            return pieces;
        }
        pieces.push_back(text.substr(at, end - at));
        at = end + 1;
    }
}

// Finds the database entry for an item code of two or three pieces joined by colons: the first
// letter of the first piece selects the category, the hash of the second the entry, and the third
// is the decimal count. Returns null when the code is too short, its category is out of range or
// there is no spec database. In these cases count is left untouched.
const iDatabase* findSupplement(std::string_view text, uint16_t& count) {
    const std::vector<std::string_view> pieces = split(text, ':');
    if (pieces.size() < 2 || pieces[0].empty()) return nullptr;
    const uint8_t category = iDatabase::categoryOfLetter(pieces[0][0]);
    const sSpec* spec = sSpec::get();
    // The supplements can be resolved only while sSpec exists and has its database, so both must
    // be set up before a save is read.
    const cSpecDb* db = spec ? spec->getDb() : nullptr;
    if (!db || category >= cSpecDb::kCategoryCount) return nullptr;
    const iDatabase* entry = db->getDatabase(category, Vx::hashString(std::string(pieces[1])), true);
    // A code of two pieces counts as 0. The count is kept in 16 bits.
    count = pieces.size() > 2
                ? static_cast<uint16_t>(std::strtoul(std::string(pieces[2]).c_str(), nullptr, 10))
                : 0;
    return entry;
}

}  // namespace

void cBackupSpecTanbo_Ine::write(std::string& text, uint8_t depth) const {
    cLineWriter w(text);
    w.real("mProgress", mProgress, depth);
    // Potential closes the block, so a class that writes more members into the same block must
    // write them before it calls this.
    w.list("Potential", Potential, kQualityCount, depth, true);
}

void cBackupSpecTanbo_Ine::read(const picojson::object& object, cBackupSpecTanboReader& reader) {
    reader.real(mProgress, object, "mProgress");
    reader.numbers(Potential, kQualityCount, object, "Potential");
}

void cBackupSpecTanbo_IneGrow::write(std::string& text, uint8_t depth) const {
    cLineWriter w(text);
    // The two switches are written as 1 or 0, and flag reads any number other than zero as true.
    w.unsignedValue("mbStart", mbStart ? 1 : 0, depth);
    w.unsignedValue("mbIkubyo", mbIkubyo ? 1 : 0, depth);
    w.unsignedValue("mBirthYear", mBirthYear, depth);
    w.real("mBirth", mBirth, depth);
    w.unsignedValue("mPhase", mPhase, depth);
    w.real("mPhaseRate", mPhaseRate, depth);
    w.real("mDryRate", mDryRate, depth);
    w.real("mSunshineHours", mSunshineHours, depth);
    w.real("mTotalTemperature", mTotalTemperature, depth);
    w.real("mStandardTemperature", mStandardTemperature, depth);
    w.real("mNightTotalTemperature", mNightTotalTemperature, depth);
    w.real("mNightStandardTemperature", mNightStandardTemperature, depth);
    w.real("mNoNutorientElapse", mNoNutorientElapse, depth);
    w.real("mNoNutorientTotal", mNoNutorientTotal, depth);
    w.list("ParameterRecordToday", ParameterRecordToday, kQualityCount, depth);
    w.list("ParameterRecordYesterday", ParameterRecordYesterday, kQualityCount, depth);
    w.unsignedValue("mRecordDay", mRecordDay, depth);
    // The base part comes last because its final line has no comma. Lines written after it would
    // break the JSON.
    cBackupSpecTanbo_Ine::write(text, depth);
}

void cBackupSpecTanbo_IneGrow::read(const picojson::object& object, cBackupSpecTanboReader& reader) {
    reader.flag(mbStart, object, "mbStart");
    reader.flag(mbIkubyo, object, "mbIkubyo");
    reader.integer(mBirthYear, object, "mBirthYear");
    reader.real(mBirth, object, "mBirth");
    reader.integer(mPhase, object, "mPhase");
    reader.real(mPhaseRate, object, "mPhaseRate");
    reader.real(mDryRate, object, "mDryRate");
    reader.real(mSunshineHours, object, "mSunshineHours");
    reader.real(mTotalTemperature, object, "mTotalTemperature");
    reader.real(mStandardTemperature, object, "mStandardTemperature");
    reader.real(mNightTotalTemperature, object, "mNightTotalTemperature");
    reader.real(mNightStandardTemperature, object, "mNightStandardTemperature");
    reader.real(mNoNutorientElapse, object, "mNoNutorientElapse");
    reader.real(mNoNutorientTotal, object, "mNoNutorientTotal");
    reader.numbers(ParameterRecordToday, kQualityCount, object, "ParameterRecordToday");
    reader.numbers(ParameterRecordYesterday, kQualityCount, object, "ParameterRecordYesterday");
    reader.integer(mRecordDay, object, "mRecordDay");
    // Reads from the same object, because the base members are written into the same block and not
    // into one of their own. The order of the reads is free here, since members are found by key.
    cBackupSpecTanbo_Ine::read(object, reader);
}

// The part itself does the copying in both directions. This object only passes itself as the
// target here and as the source in applyTo.
void cBackupSpecTanbo::captureFrom(const cSpecTanbo& spec) {
    spec.capture(*this);
}

void cBackupSpecTanbo::applyTo(cSpecTanbo& spec) const {
    spec.apply(*this);
}

// The first function picks the paddy part out of sSpec and the second fills this object from it.
// apply has the same form with the direction reversed.
void cBackupSpecTanbo::capture() {
    withSpecPart(
        "cBackupSpecTanbo::capture", [](sSpec& spec) { return spec.getTanbo(); },
        [this](auto& part) { captureFrom(part); });
}

void cBackupSpecTanbo::apply() {
    withSpecPart(
        "cBackupSpecTanbo::apply", [](sSpec& spec) { return spec.getTanbo(); },
        [this](auto& part) { applyTo(part); });
}

void cBackupSpecTanbo::writeJson(std::string& text, uint8_t indent) {
    cLineWriter w(text);
    // This scope lives to the end of the function, so the outer block is closed after the last
    // line is written. The inner scopes stand in braces of their own so that each is closed before
    // its neighbour opens.
    Vx::cJsonWriteScope block(text, kName, indent);
    const uint8_t d1 = indent + 1;
    const uint8_t d2 = indent + 2;
    const uint8_t d3 = indent + 3;
    const uint8_t d4 = indent + 4;
    {
        Vx::cJsonWriteScope scope(text, "StatusIne", d1);
        StatusIne.write(text, d2);
    }
    {
        Vx::cJsonWriteScope soil(text, "Soil", d1);
        {
            Vx::cJsonWriteScopeSqBrace plow(text, "Plow", d2);
            static constexpr char kHex[] = "0123456789abcdef";
            char row[2 * kPlowSide];
            for (size_t r = 0; r < kPlowSide; ++r) {
                for (size_t j = 0; j < kPlowSide; ++j) {
                    // The map is stored row by row: with r as the row and j as the column, the
                    // byte is at r * kPlowSide + j. The reader computes the same index.
                    const uint8_t byte = Soil.Plow[r * kPlowSide + j];
                    // Two hex digits per byte, the high half first: 58 is 3 * 16 + 10 and is
                    // written as "3a". The row has no terminator, so its length is passed along
                    // with it.
                    row[2 * j] = kHex[byte >> 4];
                    row[2 * j + 1] = kHex[byte & 15];
                }
                w.element(std::string_view(row, sizeof(row)), d3, r + 1 == kPlowSide);
            }
        }
        {
            Vx::cJsonWriteScopeSqBrace stones(text, "Stones", d2);
            for (size_t i = 0; i < Soil.Stones.size(); ++i) {
                const STONE_T& stone = Soil.Stones[i];
                // The scope is told whether this is the last element, since it writes the closing
                // brace and has to know whether a comma follows.
                Vx::cJsonWriteScopeBrace element(text, d3, i + 1 == Soil.Stones.size());
                w.pair("mPosition", stone.mPosition, d4);
                w.real("mRotate", stone.mRotate, d4);
                w.real("mScale", stone.mScale, d4);
                w.unsignedValue("mKind", stone.mKind, d4, true);
            }
        }
        {
            Vx::cJsonWriteScopeSqBrace lives(text, "LiveObjects", d2);
            for (size_t i = 0; i < Soil.LiveObjects.size(); ++i) {
                const LIVE_OBJECT_T& plant = Soil.LiveObjects[i];
                Vx::cJsonWriteScopeBrace element(text, d3, i + 1 == Soil.LiveObjects.size());
                w.unsignedValue("mType", plant.mType, d4);
                w.pair("mPosition", plant.mPosition, d4);
                w.real("mRotate", plant.mRotate, d4);
                w.real("mScale", plant.mScale, d4, true);
            }
        }
        {
            Vx::cJsonWriteScope ine(text, "Ine", d2);
            Soil.Ine.write(text, d3);
        }
        {
            Vx::cJsonWriteScopeSqBrace hills(text, "Inakabus", d2);
            char hill[4 * cLineWriter::kTextBytes];
            for (size_t i = 0; i < Soil.Inakabus.size(); ++i) {
                const INAKABU_T& h = Soil.Inakabus[i];
                const int n =
                    std::snprintf(hill, sizeof(hill), "%0.0f,%0.0f,%0.0f,%d",
                                  static_cast<double>(h.mPosition[0]), static_cast<double>(h.mPosition[1]),
                                  static_cast<double>(h.mPosition[2]), h.mbCut ? 1 : 0);
                // The length is bounded before the view is made, and a negative result from
                // snprintf gives an empty text.
                w.element(std::string_view(hill, std::min<size_t>(n < 0 ? 0 : n, sizeof(hill) - 1)), d3,
                          i + 1 == Soil.Inakabus.size());
            }
        }
        w.real("mDry", Soil.mDry, d2);
        w.real("mSalt", Soil.mSalt, d2);
        w.real("mImmunity", Soil.mImmunity, d2);
        w.real("mImmunityBegin", Soil.mImmunityBegin, d2);
        w.list("Nutorient", Soil.Nutorient, 3, d2);
        w.list("LiveForce", Soil.LiveForce, kLiveCount, d2);
        w.unsignedValue("mInatabaCount", Soil.mInatabaCount, d2);
        // This must stay the final line of the Soil block. The lists and the nested block above it
        // are written first, and the plain values follow.
        w.list("HasaInataba", Soil.HasaInataba, kHasaCount, d2, true);
    }
    {
        Vx::cJsonWriteScopeSqBrace states(text, "IneStates", d1);
        for (uint8_t k = 0; k < kStateCount; ++k) {
            Vx::cJsonWriteScopeBrace element(text, d2, k + 1 == kStateCount);
            w.flag("mFlag", IneStates[k].mFlag, d3);
            w.real("mOnset", IneStates[k].mOnset, d3, true);
        }
    }
    {
        Vx::cJsonWriteScope water(text, "Water", d1);
        w.real("mVolume", Water.mVolume, d2);
        w.real("mTemperature", Water.mTemperature, d2);
        w.unsignedValue("mbStopperIn", Water.mbStopperIn ? 1 : 0, d2);
        w.unsignedValue("mbStopperOut", Water.mbStopperOut ? 1 : 0, d2, true);
    }
    {
        Vx::cJsonWriteScope manure(text, "Manure", d1);
        writeDate(w, text, "AgingBegin", Manure.AgingBegin, d2);
        writeDate(w, text, "ManuringBegin", Manure.ManuringBegin, d2);
        {
            Vx::cJsonWriteScopeSqBrace items(text, "SuppleItems", d2);
            for (size_t i = 0; i < Manure.SuppleItems.size(); ++i) {
                const cSpecTanboManure::SAVED_SLOT_T& slot = Manure.SuppleItems[i];
                const std::string code =
                    slot.mpDatabase ? slot.mpDatabase->getItemCode(slot.mCount) : std::string();
                w.element(code, d3, i + 1 == Manure.SuppleItems.size());
            }
        }
        {
            Vx::cJsonWriteScopeSqBrace days(text, "SuppleItemsStoreDay", d2);
            // Slots without store days get no line, so the last slot need not be the last line.
            // This first pass finds the slot whose line must go without a comma: of four slots
            // with days in 0 and 2, it is slot 2. If no slot has days, the list stays empty.
            size_t last = Manure.SuppleItems.size();
            for (size_t i = 0; i < Manure.SuppleItems.size(); ++i) {
                if (!Manure.SuppleItems[i].StoreDays.empty()) last = i;
            }
            for (size_t i = 0; i < Manure.SuppleItems.size(); ++i) {
                const std::vector<int32_t>& storeDays = Manure.SuppleItems[i].StoreDays;
                if (storeDays.empty()) continue;
                // The line starts with the slot's index because slots are skipped: slot 2 with the
                // days 5 and 7 gives "2:5 7".
                std::string line = std::to_string(i) + ":";
                for (size_t k = 0; k < storeDays.size(); ++k) {
                    if (k) line += ' ';
                    // Written as an unsigned number, so -1 becomes 4294967295. The reader converts
                    // it back through the same type and gets -1 again.
                    line += std::to_string(static_cast<uint32_t>(storeDays[k]));
                }
                w.element(line, d3, i == last);
            }
        }
        writeManureParameter(w, text, "SuppleParameter", Manure.SuppleParameter, d2);
        writeManureParameter(w, text, "ManuringParameter", Manure.ManuringParameter, d2);
        w.unsignedValue("mbNoticeComplete", Manure.mbNoticeComplete ? 1 : 0, d2);
        w.unsignedValue("mSupplyCapacity", Manure.mSupplyCapacity, d2);
        w.unsignedValue("mSuppleKohaku", Manure.mSuppleKohaku, d2, true);
    }
    {
        Vx::cJsonWriteScopeSqBrace steps(text, "Soilworks", d1);
        for (size_t i = 0; i < Soilworks.size(); ++i) {
            const SOILWORK_RECORD_T& record = Soilworks[i];
            Vx::cJsonWriteScopeBrace element(text, d2, i + 1 == Soilworks.size());
            w.unsignedValue("mSoilwork", record.mSoilwork, d3);
            w.unsignedValue("mTool", record.mTool, d3);
            w.real("mBeginTime", record.mBeginTime, d3);
            w.unsignedValue("mDakkoku_IneCount", record.mDakkoku_IneCount, d3, true);
        }
    }
    {
        Vx::cJsonWriteScope result(text, "Result", d1);
        {
            Vx::cJsonWriteScopeSqBrace infoes(text, "IkuseiInfoes", d2);
            // A fixed number of records is written, used or not, so a record's place in the list
            // is its index.
            for (uint8_t k = 0; k < cSpecTanboResult::kGrowthRecordCount; ++k) {
                const cSpecTanboResult::GROWTH_T& g = Result.IkuseiInfoes[k];
                Vx::cJsonWriteScopeBrace element(text, d3, k + 1 == cSpecTanboResult::kGrowthRecordCount);
                w.real("mTotalTime", g.mTotalTime, d4);
                w.real("mSunlight", g.mSunlight, d4);
                w.real("mTotalTemperature", g.mTotalTemperature, d4);
                w.real("mStandardTemperature", g.mStandardTemperature, d4);
                w.real("mWaterDepth", g.mWaterDepth, d4);
                w.real("mWeed", g.mWeed, d4);
                w.real("mInsect", g.mInsect, d4, true);
            }
        }
        w.flag("mFlag", Result.mFlag, d2);
        w.real("mTaokoshi_PlowRate", Result.mTaokoshi_PlowRate, d2);
        w.unsignedValue("mTaokoshi_StoneErase", Result.mTaokoshi_StoneErase, d2);
        w.unsignedValue("mSenbetsu_Tool", Result.mSenbetsu_Tool, d2);
        w.real("mSenbetsu_WeightRate", Result.mSenbetsu_WeightRate, d2);
        w.unsignedValue("mIkubyo_Tool", Result.mIkubyo_Tool, d2);
        w.real("mIkubyo_TotalTemperature", Result.mIkubyo_TotalTemperature, d2);
        w.real("mIkubyo_StandardTemperature", Result.mIkubyo_StandardTemperature, d2);
        w.unsignedValue("mYoha_Day", Result.mYoha_Day, d2);
        w.real("mYoha_Interval", Result.mYoha_Interval, d2);
        w.real("mSeijyuku_TemperatureDiff", Result.mSeijyuku_TemperatureDiff, d2);
        w.unsignedValue("mSyukaku_Day", Result.mSyukaku_Day, d2);
        w.real("mHasahoshi_DryRate", Result.mHasahoshi_DryRate, d2);
        w.unsignedValue("mDakkoku_Tool", Result.mDakkoku_Tool, d2);
        w.real("mDakkoku_Time", Result.mDakkoku_Time, d2);
        w.real("mMomisuri_Time", Result.mMomisuri_Time, d2);
        w.unsignedValue("mMomisuri_SeimaiBuai", Result.mMomisuri_SeimaiBuai, d2);
        w.list("SkipPenalty", Result.SkipPenalty, cSpecTanboResult::kSkipPenaltyCount, d2, true);
    }
    w.real("mIneLevel", mIneLevel, d1);
    w.real("mNeedNutorient", mNeedNutorient, d1);
    w.unsignedValue("mHarvestCount", mHarvestCount, d1);
    w.unsignedValue("mTanboCountBase", mTanboCountBase, d1);
    w.unsignedValue("mNaeSourceCount", mNaeSourceCount, d1);
    w.real("mSuishaBeginTime", mSuishaBeginTime, d1);
    // Last line of the whole block. A new member belongs above it or has to take over the last
    // mark.
    w.list("SoilworkXp", SoilworkXp, kXpCount, d1, true);
}

void cBackupSpecTanbo::readJson(const picojson::object& root) {
    // If no block is found, this object stays as it is.
    const picojson::object* object =
        findObject(root, kName, {"StatusIne", "Soil", "IneStates", "Water", "Manure", "Soilworks", "Result"});
    if (!object) return;
    cBackupSpecTanboReader reader;
    // The copy starts from the current values, so plain members missing from the JSON keep them. A
    // wrong type met halfway through spoils only the copy.
    cBackupSpecTanbo read(*this);
    if (read.readObject(*object, reader)) *this = std::move(read);
}

bool cBackupSpecTanbo::readObject(const picojson::object& object, cBackupSpecTanboReader& r) {
    // The lists that grow are emptied first, because their elements are appended below and would
    // otherwise follow the old ones. A list missing from the JSON therefore ends up empty, while
    // plain values and fixed arrays keep their contents.
    Soil.Stones.clear();
    Soil.LiveObjects.clear();
    Soil.Inakabus.clear();
    Manure.SuppleItems.clear();
    Soilworks.clear();

    // A wrong shape also gives null here, so the part is skipped and the reading goes on. The
    // failure shows only in the result at the end.
    if (const picojson::object* ine = r.object(object, "StatusIne")) StatusIne.read(*ine, r);

    if (const picojson::object* soil = r.object(object, "Soil")) {
        if (const picojson::array* plow = r.list(*soil, "Plow", false)) {
            // Rows beyond the map are ignored, and rows the list doesn't have keep their bytes.
            for (size_t row = 0; row < plow->size() && row < kPlowSide; ++row) {
                const std::string& text = (*plow)[row].get<std::string>();
                // A short row fills the bytes it holds; a pair that is no hex number reads 0.
                for (size_t j = 0; j < kPlowSide && 2 * j + 1 < text.size(); ++j) {
                    const int high = hexDigit(text[2 * j]);
                    const int low = hexDigit(text[2 * j + 1]);
                    // "3a" gives 3 * 16 + 10 = 58. The loop condition makes sure both digits
                    // exist, so an odd digit at the end of a row is dropped.
                    Soil.Plow[row * kPlowSide + j] =
                        high < 0 || low < 0 ? 0 : static_cast<uint8_t>(high * 16 + low);
                }
            }
        }
        if (const picojson::array* stones = r.list(*soil, "Stones", true)) {
            for (const picojson::value& element : *stones) {
                const picojson::object& o = element.get<picojson::object>();
                // The reference is used only until the next element is added, since a growing
                // vector may move its elements. Members missing from the JSON keep the values of a
                // new STONE_T.
                STONE_T& stone = Soil.Stones.emplace_back();
                r.pair(stone.mPosition, o, "mPosition");
                r.real(stone.mRotate, o, "mRotate");
                r.real(stone.mScale, o, "mScale");
                r.integer(stone.mKind, o, "mKind");
            }
        }
        if (const picojson::array* lives = r.list(*soil, "LiveObjects", true)) {
            for (const picojson::value& element : *lives) {
                const picojson::object& o = element.get<picojson::object>();
                LIVE_OBJECT_T& plant = Soil.LiveObjects.emplace_back();
                r.integer(plant.mType, o, "mType");
                r.pair(plant.mPosition, o, "mPosition");
                r.real(plant.mRotate, o, "mRotate");
                r.real(plant.mScale, o, "mScale");
            }
        }
        if (const picojson::object* ine = r.object(*soil, "Ine")) Soil.Ine.read(*ine, r);
        if (const picojson::array* hills = r.list(*soil, "Inakabus", false)) {
            for (const picojson::value& element : *hills) {
                // The views point into the text held by the document, which stays alive through
                // the loop.
                const std::vector<std::string_view> pieces = split(element.get<std::string>(), ',');
                INAKABU_T& hill = Soil.Inakabus.emplace_back();
                // A text with fewer than three pieces still adds a hill, with the position of a
                // new INAKABU_T, so the number of hills matches the list. With exactly three
                // pieces the cut mark keeps its initial value.
                if (pieces.size() >= 3) {
                    for (size_t i = 0; i < 3; ++i)
                        hill.mPosition[i] = cBackupSpecTanboReader::toNumber<float>(std::string(pieces[i]));
                }
                if (pieces.size() >= 4) hill.mbCut = !pieces[3].empty() && pieces[3][0] == '1';
            }
        }
        r.real(Soil.mDry, *soil, "mDry");
        r.real(Soil.mSalt, *soil, "mSalt");
        r.real(Soil.mImmunity, *soil, "mImmunity");
        r.real(Soil.mImmunityBegin, *soil, "mImmunityBegin");
        r.numbers(Soil.Nutorient, 3, *soil, "Nutorient");
        r.numbers(Soil.LiveForce, kLiveCount, *soil, "LiveForce");
        r.integer(Soil.mInatabaCount, *soil, "mInatabaCount");
        r.numbers(Soil.HasaInataba, kHasaCount, *soil, "HasaInataba");
    }

    if (const picojson::array* states = r.list(object, "IneStates", true)) {
        // Entries are matched by position. Extra ones are ignored, and states the list doesn't
        // reach keep their values.
        for (size_t k = 0; k < states->size() && k < kStateCount; ++k) {
            const picojson::object& o = (*states)[k].get<picojson::object>();
            r.integer(IneStates[k].mFlag, o, "mFlag");
            r.real(IneStates[k].mOnset, o, "mOnset");
        }
    }

    if (const picojson::object* water = r.object(object, "Water")) {
        r.real(Water.mVolume, *water, "mVolume");
        r.real(Water.mTemperature, *water, "mTemperature");
        r.flag(Water.mbStopperIn, *water, "mbStopperIn");
        r.flag(Water.mbStopperOut, *water, "mbStopperOut");
    }

    if (const picojson::object* manure = r.object(object, "Manure")) {
        readDate(r.object(*manure, "AgingBegin"), Manure.AgingBegin, r);
        readDate(r.object(*manure, "ManuringBegin"), Manure.ManuringBegin, r);
        if (const picojson::array* items = r.list(*manure, "SuppleItems", false)) {
            for (const picojson::value& element : *items) {
                uint16_t count = 0;
                const iDatabase* entry = findSupplement(element.get<std::string>(), count);
                // A code that matches no database entry is dropped without marking the reading
                // bad, so an unknown item doesn't cost the rest of the save.
                if (!entry) continue;
                cSpecTanboManure::SAVED_SLOT_T& slot = Manure.SuppleItems.emplace_back();
                // The entry belongs to the spec database. The slot only points at it and doesn't
                // keep it alive.
                slot.mpDatabase = entry;
                slot.mCount = count;
            }
        }
        // Must come after the items, because the days are added to slots that were created above.
        if (const picojson::array* days = r.list(*manure, "SuppleItemsStoreDay", false)) {
            for (const picojson::value& element : *days) {
                const std::string& text = element.get<std::string>();
                const size_t colon = text.find(':');
                if (colon == std::string::npos) continue;
                const long index = std::strtol(text.substr(0, colon).c_str(), nullptr, 10);
                // The sign is tested first, since a negative index converted to size_t would
                // become a huge number. A line whose index has no slot is skipped.
                if (index < 0 || static_cast<size_t>(index) >= Manure.SuppleItems.size()) continue;
                std::vector<int32_t>& storeDays = Manure.SuppleItems[static_cast<size_t>(index)].StoreDays;
                for (const std::string_view piece : split(std::string_view(text).substr(colon + 1), ' ')) {
                    // A line such as "2:" gives one empty piece and adds no day. Doubled blanks
                    // are skipped the same way.
                    if (piece.empty()) continue;
                    storeDays.push_back(static_cast<int32_t>(
                        static_cast<uint32_t>(std::strtoul(std::string(piece).c_str(), nullptr, 10))));
                }
            }
        }
        readManureParameter(r.object(*manure, "SuppleParameter"), Manure.SuppleParameter, r);
        readManureParameter(r.object(*manure, "ManuringParameter"), Manure.ManuringParameter, r);
        r.flag(Manure.mbNoticeComplete, *manure, "mbNoticeComplete");
        r.integer(Manure.mSupplyCapacity, *manure, "mSupplyCapacity");
        r.integer(Manure.mSuppleKohaku, *manure, "mSuppleKohaku");
    }

    if (const picojson::array* steps = r.list(object, "Soilworks", true)) {
        for (const picojson::value& element : *steps) {
            const picojson::object& o = element.get<picojson::object>();
            // The records are appended in the order of the list, so the sequence of steps survives
            // the save.
            SOILWORK_RECORD_T& record = Soilworks.emplace_back();
            r.integer(record.mSoilwork, o, "mSoilwork");
            r.integer(record.mTool, o, "mTool");
            r.real(record.mBeginTime, o, "mBeginTime");
            r.integer(record.mDakkoku_IneCount, o, "mDakkoku_IneCount");
        }
    }

    if (const picojson::object* result = r.object(object, "Result")) {
        if (const picojson::array* infoes = r.list(*result, "IkuseiInfoes", true)) {
            // Bounded by both the list and the fixed record array, so a longer list can't write
            // past the array and a shorter one leaves the remaining records as they were.
            for (size_t k = 0; k < infoes->size() && k < cSpecTanboResult::kGrowthRecordCount; ++k) {
                const picojson::object& o = (*infoes)[k].get<picojson::object>();
                cSpecTanboResult::GROWTH_T& g = Result.IkuseiInfoes[k];
                r.real(g.mTotalTime, o, "mTotalTime");
                r.real(g.mSunlight, o, "mSunlight");
                r.real(g.mTotalTemperature, o, "mTotalTemperature");
                r.real(g.mStandardTemperature, o, "mStandardTemperature");
                r.real(g.mWaterDepth, o, "mWaterDepth");
                r.real(g.mWeed, o, "mWeed");
                r.real(g.mInsect, o, "mInsect");
            }
        }
        r.integer(Result.mFlag, *result, "mFlag");
        r.real(Result.mTaokoshi_PlowRate, *result, "mTaokoshi_PlowRate");
        r.integer(Result.mTaokoshi_StoneErase, *result, "mTaokoshi_StoneErase");
        r.integer(Result.mSenbetsu_Tool, *result, "mSenbetsu_Tool");
        r.real(Result.mSenbetsu_WeightRate, *result, "mSenbetsu_WeightRate");
        r.integer(Result.mIkubyo_Tool, *result, "mIkubyo_Tool");
        r.real(Result.mIkubyo_TotalTemperature, *result, "mIkubyo_TotalTemperature");
        r.real(Result.mIkubyo_StandardTemperature, *result, "mIkubyo_StandardTemperature");
        r.integer(Result.mYoha_Day, *result, "mYoha_Day");
        r.real(Result.mYoha_Interval, *result, "mYoha_Interval");
        r.real(Result.mSeijyuku_TemperatureDiff, *result, "mSeijyuku_TemperatureDiff");
        r.integer(Result.mSyukaku_Day, *result, "mSyukaku_Day");
        r.real(Result.mHasahoshi_DryRate, *result, "mHasahoshi_DryRate");
        r.integer(Result.mDakkoku_Tool, *result, "mDakkoku_Tool");
        r.real(Result.mDakkoku_Time, *result, "mDakkoku_Time");
        r.real(Result.mMomisuri_Time, *result, "mMomisuri_Time");
        r.integer(Result.mMomisuri_SeimaiBuai, *result, "mMomisuri_SeimaiBuai");
        r.numbers(Result.SkipPenalty, cSpecTanboResult::kSkipPenaltyCount, *result, "SkipPenalty");
    }

    r.real(mIneLevel, object, "mIneLevel");
    r.real(mNeedNutorient, object, "mNeedNutorient");
    r.integer(mHarvestCount, object, "mHarvestCount");
    r.integer(mTanboCountBase, object, "mTanboCountBase");
    r.integer(mNaeSourceCount, object, "mNaeSourceCount");
    r.real(mSuishaBeginTime, object, "mSuishaBeginTime");
    r.numbers(SoilworkXp, kXpCount, object, "SoilworkXp");
    // The one place where the failures collected above take effect. On false the caller throws
    // away everything read, including the parts that were well formed.
    return !r.isBad();
}
