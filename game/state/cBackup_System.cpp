#include "state/cBackup_System.h"

#include "system/JsonWriter.h"

void cBackup_System::writeJson(std::string& text, uint8_t indent) {
    Vx::cJsonWriteScope scope(text, kName, indent);
}

void cBackup_System::readJson(const picojson::object& root) {
    findObject(root, kName);
}
