/*
 * Checks and unpacks save bodies so that damaged data costs a block its values and not the program
 * its run. fromBody calls parseRoot once and then readBlock for each block, whose readJson can use
 * findObject to get its member and the narrow getters to fill its fields. Failures are logged, and
 * the remaining blocks are still read.
 */
#include "state/iBackupData.h"

#include <exception>

#include "system/JsonGetters.h"
#include "system/sLogger.h"

const picojson::object* iBackupData::findObject(const picojson::object& root, const char* name,
                                                std::initializer_list<const char*> arrayMembers) {
    const auto it = root.find(name);
    if (it == root.end()) {
        VX_WARNING("iBackupData::findObject: Object not found (%s)", name);
        return nullptr;
    }
    // The library's typed access would throw on any of these; a damaged file must only
    // cost the block its values.
    const picojson::value& member = it->second;
    if (!member.is<picojson::array>() || member.get<picojson::array>().empty() ||
        !member.get<picojson::array>().front().is<picojson::object>()) {
        VX_ERROR("iBackupData::findObject: Json type error : %s is not an array of one object", name);
        return nullptr;
    }
    const picojson::object& object = member.get<picojson::array>().front().get<picojson::object>();
    // All values are checked before the object is handed out. With {"a":"1","b":true} the result
    // is null, unless b is named in arrayMembers.
    for (const auto& [key, value] : object) {
        bool list = false;
        for (const char* listName : arrayMembers) list = list || key == listName;
        if (!list && !value.is<std::string>() && !value.is<double>()) {
            VX_ERROR("iBackupData::findObject: Json type error : %s.%s is not a value", name, key.c_str());
            return nullptr;
        }
    }
    return &object;
}

bool iBackupData::parseRoot(const char* setName, const char* text, size_t size, picojson::value& root) {
    // A null text is treated as zero bytes, so text + size below never offsets a null pointer.
    if (!text) size = 0;
    std::string error;
    Vx::jsonParse(root, text, text + size, &error);
    if (!error.empty()) {
        VX_ERROR("%s: Json parse error : %s", setName, error.c_str());
        return false;
    }
    // fromBody takes the root as an object without checking again, so any other type has to be
    // refused here.
    if (!root.is<picojson::object>()) {
        VX_ERROR("%s: Json parse error : the body is not an object", setName);
        return false;
    }
    return true;
}

void iBackupData::readBlock(iBackupData& block, const char* setName, const picojson::object& root) {
    // findObject already refuses malformed members; this only keeps a getter's surprise
    // from ending the program.
    try {
        block.readJson(root);
    } catch (const std::exception& e) {
        VX_ERROR("%s: Json parse error : %s", setName, e.what());
    }
}

void iBackupData::getU8(uint8_t& out, const picojson::object& object, const char* key) {
    // The getter works on a 32-bit value, so a local stands between it and the narrow field, which
    // is written only on success.
    uint32_t value = 0;
    if (Vx::jsonGetU32(value, object, key)) out = static_cast<uint8_t>(value);
}

void iBackupData::getU16(uint16_t& out, const picojson::object& object, const char* key) {
    uint32_t value = 0;
    if (Vx::jsonGetU32(value, object, key)) out = static_cast<uint16_t>(value);
}
