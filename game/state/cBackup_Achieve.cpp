#include "state/cBackup_Achieve.h"

#include "system/JsonWriter.h"

void cBackup_Achieve::writeJson(std::string& text, uint8_t indent) {
    Vx::cJsonWriteScope scope(text, kName, indent);
}

void cBackup_Achieve::readJson(const picojson::object& root) {
    findObject(root, kName);
}
