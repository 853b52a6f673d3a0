/*
 * Reads and writes the lists and single values of save blocks as JSON, containing damage member by
 * member. List reads go through listMember, which tells a missing list (emptied) from one of the
 * wrong type (kept), and readValues then converts the elements one at a time. Single values pass
 * isValue before a getter touches the field. The object holds only the block's name for its log
 * lines, so the writers can be static.
 */
#include "state/cBackupJsonReader.h"

#include <cmath>

#include "system/JsonGetters.h"
#include "system/JsonShape.h"
#include "system/sLogger.h"

namespace {

const char* comma(size_t i, size_t count) {
    return i + 1 < count ? "," : "";
}

// Goes through int64_t because casting a double that the target type cannot hold is undefined. The
// test is negated so that NaN fails it too and gives 0; 9.2e18 lies just under 2^63. 3.9 gives 3,
// 4294967297 gives 1 and -1 gives 4294967295.
uint32_t toU32(double number) {
    if (!(std::fabs(number) < 9.2e18)) return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(number)));
}

}  // namespace

const picojson::array* cBackupJsonReader::listMember(const picojson::object& object, const char* name,
                                                     bool& keep) const {
    const picojson::array* array = Vx::jsonShape::getArray(object, name, mWho, {});
    // Present but of another shape: the caller keeps what it has.
    keep = !array && Vx::jsonFind(object, name) != nullptr;
    return array;
}

// Elements of the wrong type are dropped, not replaced, so later ones move up: [1, "x", 3] read as
// numbers gives {1, 3}.
template <class Json, class T, class Convert>
void cBackupJsonReader::readValues(const picojson::object& object, const char* name, std::vector<T>& out,
                                   const char* kind, Convert convert) const {
    bool keep = false;
    const picojson::array* array = listMember(object, name, keep);
    if (keep) return;
    out.clear();
    if (!array) return;
    for (size_t i = 0; i < array->size(); ++i) {
        if (!(*array)[i].is<Json>()) {
            VX_ERROR("%s: Json type error : %s[%zu] is not a %s", mWho, name, i, kind);
            continue;
        }
        out.push_back(convert((*array)[i].get<Json>()));
    }
}

void cBackupJsonReader::readTexts(const picojson::object& object, const char* name,
                                  std::vector<std::string>& out) const {
    readValues<std::string>(object, name, out, "text", [](const std::string& text) { return text; });
}

void cBackupJsonReader::readNumbers(const picojson::object& object, const char* name,
                                    std::vector<uint32_t>& out) const {
    readValues<double>(object, name, out, "number", toU32);
}

void cBackupJsonReader::logNotObject(const char* name, size_t index) const {
    VX_ERROR("%s: Json type error : %s[%zu] is not an object", mWho, name, index);
}

bool cBackupJsonReader::isValue(const picojson::object& object, const char* key) const {
    const picojson::value* value = Vx::jsonFind(object, key);
    // A JSON null or boolean is refused here as well, not just lists and objects.
    if (!value || value->is<std::string>() || value->is<double>()) return true;
    VX_ERROR("%s: Json type error : %s is not a value", mWho, key);
    return false;
}

// The result decides whether getNarrow stores its temporary, which starts at 0 and would otherwise
// wipe the field.
bool cBackupJsonReader::getU32Value(uint32_t& out, const picojson::object& object, const char* key) const {
    return isValue(object, key) && Vx::jsonGetU32(out, object, key);
}

void cBackupJsonReader::getU32(uint32_t& out, const picojson::object& object, const char* key) const {
    getU32Value(out, object, key);
}

void cBackupJsonReader::getS32(int32_t& out, const picojson::object& object, const char* key) const {
    if (isValue(object, key)) Vx::jsonGetS32(out, object, key);
}

void cBackupJsonReader::getFloat(float& out, const picojson::object& object, const char* key) const {
    if (isValue(object, key)) Vx::jsonGetFloat(out, object, key);
}

void cBackupJsonReader::getString(std::string& out, const picojson::object& object, const char* key) const {
    if (isValue(object, key)) Vx::jsonGetString(out, object, key);
}

void cBackupJsonReader::writeTexts(std::string& text, const char* name, const std::vector<std::string>& texts,
                                   uint8_t depth) {
    Vx::cJsonWriteScopeSqBrace scope(text, name, depth);
    // The last text gets no comma, since JSON allows none before the closing bracket.
    for (size_t i = 0; i < texts.size(); ++i) {
        text.append(depth + 1, '\t');
        text += '"' + Vx::jsonEscape(texts[i]) + '"' + comma(i, texts.size()) + '\n';
    }
}

void cBackupJsonReader::writeNumbers(std::string& text, const char* name,
                                     const std::vector<uint32_t>& numbers, uint8_t depth) {
    Vx::jsonWriteU32Array(text, name, numbers, depth, ",");
}
