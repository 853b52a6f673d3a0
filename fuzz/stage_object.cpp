// One stage object: the bytes as one element of BgObject.json's "BgObject" list, made by its
// "Type" with the event components built by stand-ins, updated and written back. The text is
// read again and written twice more: the first rewrite may still lose what names no flag, the
// second must then give the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <picojson.h>

#include "collision/sPhysics.h"
#include "event/sEvent.h"
#include "stage/cBgDatabase.h"
#include "stage/iBgObject.h"
#include "stage/tBg.h"
#include "support/FuzzEventComponent.h"
#include "support/FuzzSupport.h"
#include "system/JsonGetters.h"

namespace {

const std::vector<std::string> kModels = {"Model/Bg/A.zkmdl"};

std::string write(iBgObject& object) {
    std::string text = "{\n";
    object.writeJson(text, kModels);
    return text + "}\n";
}

// The text read into a new object and written; the kind must survive.
std::string rewrite(tBg& stage, const std::string& text, uint8_t type) {
    picojson::value root;
    std::string error;
    Vx::jsonParse(root, text.data(), text.data() + text.size(), &error);
    if (!error.empty() || !root.is<picojson::object>()) std::abort();
    std::unique_ptr<iBgObject> copy =
        iBgObject::createFromJson(stage, root.get<picojson::object>(), kModels, "fuzz");
    if (!copy || copy->getType() != type) std::abort();
    return write(*copy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool installed = [] {
        yoha::fuzz::installFuzzEventMakers();
        return true;
    }();
    (void)installed;
    static sEvent registry;
    static cBgDatabase database("Fuzz", "Fuzz");
    // Bodies of objects off the current stage wait in the queue and leave with their objects.
    static Vx::sPhysics physics;
    // What the last input left queued for removal goes now.
    physics.update();
    const std::string_view text = yoha::fuzz::asText(data, size);
    picojson::value root;
    std::string error;
    // As the stage reads its files: a damaged document is logged and what was read of it used.
    Vx::jsonParse(root, text.data(), text.data() + text.size(), &error);
    if (!root.is<picojson::object>()) return 0;
    tBg stage(database);
    std::unique_ptr<iBgObject> object =
        iBgObject::createFromJson(stage, root.get<picojson::object>(), kModels, "fuzz");
    if (!object) return 0;
    object->update();
    (void)object->isDrawnIn(0xFFFFFFFFu);
    const std::string first = write(*object);
    // A model object whose model the stage lacks writes nothing at all.
    if (first == "{\n}\n") return 0;

    const std::string second = rewrite(stage, first, object->getType());
    if (rewrite(stage, second, object->getType()) != second) std::abort();
    object.reset();
    physics.update();
    return 0;
}
