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
    withSpecPart(
        "cBackupSpecNpc::capture", [](sSpec& spec) { return spec.getNpc(); },
        [this](auto& part) { captureFrom(part); });
}

void cBackupSpecNpc::apply() {
    withSpecPart(
        "cBackupSpecNpc::apply", [](sSpec& spec) { return spec.getNpc(); },
        [this](auto& part) { applyTo(part); });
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
