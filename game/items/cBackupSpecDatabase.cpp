#include "items/cBackupSpecDatabase.h"

#include "items/cSpecDb.h"
#include "state/sSpec.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/sLogger.h"

void cBackupSpecDatabase::captureFrom(const cSpecDb& spec) {
    (void)spec;
}

void cBackupSpecDatabase::applyTo(cSpecDb& spec) const {
    (void)spec;
}

void cBackupSpecDatabase::capture() {
    withSpecPart(
        "cBackupSpecDatabase::capture", [](sSpec& spec) { return spec.getDb(); },
        [this](auto& part) { captureFrom(part); });
}

void cBackupSpecDatabase::apply() {
    withSpecPart(
        "cBackupSpecDatabase::apply", [](sSpec& spec) { return spec.getDb(); },
        [this](auto& part) { applyTo(part); });
}

void cBackupSpecDatabase::writeJson(std::string& text, uint8_t indent) {
    Vx::cJsonWriteScope scope(text, kName, indent);
    const uint8_t depth = indent + 1;
    (void)depth;
}

void cBackupSpecDatabase::readJson(const picojson::object& root) {
    const picojson::object* object = findObject(root, kName);
    if (!object) return;
}
