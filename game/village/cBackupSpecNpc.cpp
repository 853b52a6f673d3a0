#include "village/cBackupSpecNpc.h"

#include "state/sSpec.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/sLogger.h"
#include "village/cSpecNpc.h"

void cBackupSpecNpc::captureFrom(const cSpecNpc& spec) {
    mAigamoFlag = spec.mAigamoFlag;
}

void cBackupSpecNpc::applyTo(cSpecNpc& spec) const {
    spec.mAigamoFlag = mAigamoFlag;
}

void cBackupSpecNpc::capture() {
    sSpec* spec = sSpec::get();
    if (!spec || !spec->getNpc()) {
        VX_WARNING("cBackupSpecNpc::capture: Spec not found");
        return;
    }
    Vx::cScopedLock lock(*spec);
    captureFrom(*spec->getNpc());
}

void cBackupSpecNpc::apply() {
    sSpec* spec = sSpec::get();
    if (!spec || !spec->getNpc()) {
        VX_WARNING("cBackupSpecNpc::apply: Spec not found");
        return;
    }
    Vx::cScopedLock lock(*spec);
    applyTo(*spec->getNpc());
}

void cBackupSpecNpc::writeJson(std::string& text, uint8_t indent) {
    Vx::cJsonWriteScope scope(text, kName, indent);
    const uint8_t depth = indent + 1;
    Vx::jsonWriteU8(text, "mAigamoFlag", mAigamoFlag, depth, "");
}

void cBackupSpecNpc::readJson(const picojson::object& root) {
    const picojson::object* object = findObject(root, kName);
    if (!object) return;
    getU8(mAigamoFlag, *object, "mAigamoFlag");
}
