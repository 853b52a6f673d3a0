#include "state/cBackupSpecCharacter.h"

#include "state/cSpecCharacter.h"
#include "state/sSpec.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/sLogger.h"

cBackupSpecCharacter::cBackupSpecCharacter() {
    const cSpecCharacter spec;
    captureFrom(spec);
}

void cBackupSpecCharacter::captureFrom(const cSpecCharacter& spec) {
    mFlags = spec.mFlags;
}

void cBackupSpecCharacter::applyTo(cSpecCharacter& spec) const {
    spec.mFlags = mFlags;
}

void cBackupSpecCharacter::capture() {
    withSpecPart(
        "cBackupSpecCharacter::capture", [](sSpec& spec) { return spec.getCharacter(); },
        [this](auto& part) { captureFrom(part); });
}

void cBackupSpecCharacter::apply() {
    withSpecPart(
        "cBackupSpecCharacter::apply", [](sSpec& spec) { return spec.getCharacter(); },
        [this](auto& part) { applyTo(part); });
}

void cBackupSpecCharacter::writeJson(std::string& text, uint8_t indent) {
    Vx::cJsonWriteScope scope(text, kName, indent);
    const uint8_t depth = indent + 1;
    Vx::jsonWriteU8(text, "mFlags", mFlags, depth, "");
}

void cBackupSpecCharacter::readJson(const picojson::object& root) {
    const picojson::object* object = findObject(root, kName);
    if (!object) return;
    getU8(mFlags, *object, "mFlags");
}
