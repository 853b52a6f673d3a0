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
    sSpec* spec = sSpec::get();
    if (!spec || !spec->getDb()) {
        VX_WARNING("cBackupSpecDatabase::capture: Spec not found");
        return;
    }
    Vx::cScopedLock lock(*spec);
    captureFrom(*spec->getDb());
}

void cBackupSpecDatabase::apply() {
    sSpec* spec = sSpec::get();
    if (!spec || !spec->getDb()) {
        VX_WARNING("cBackupSpecDatabase::apply: Spec not found");
        return;
    }
    Vx::cScopedLock lock(*spec);
    applyTo(*spec->getDb());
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
