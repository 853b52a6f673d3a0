// Stage events: the bytes as a stage object's JSON, read into each volume (its "Event" member
// with every component kind built by a stand-in component, and its shape keys), written back
// and read again into a fresh volume of the same kind, which is written once more.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <picojson.h>

#include "event/cEventObject.h"
#include "event/sEvent.h"
#include "support/FuzzEventComponent.h"
#include "support/FuzzSupport.h"
#include "system/JsonGetters.h"

namespace {

std::unique_ptr<cEventObject> makeVolume(int shape) {
    switch (shape) {
        case 1:
            return std::make_unique<cEventSphere>();
        case 2:
            return std::make_unique<cEventPlane>();
        case 3:
            return std::make_unique<cEventBox>();
        default:
            return std::make_unique<cEventObject>();
    }
}

std::string writeAll(const cEventObject& object) {
    std::string text = "{\n";
    object.writeShape(text, 3);
    object.writeEventJson(text);
    text += "\"_e\":0\n}\n";
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool installed = [] {
        yoha::fuzz::installFuzzEventMakers();
        return true;
    }();
    (void)installed;
    static sEvent registry;
    const std::string_view text = yoha::fuzz::asText(data, size);
    picojson::value root;
    std::string error;
    // As the stage reads its files: a damaged document is logged and what was read of it used.
    Vx::jsonParse(root, text.data(), text.data() + text.size(), &error);
    if (!root.is<picojson::object>()) return 0;
    size_t sum = 0;
    for (int shape = 0; shape < 4; ++shape) {
        std::unique_ptr<cEventObject> volume = makeVolume(shape);
        sum += volume->readShape(root.get<picojson::object>());
        volume->readEventJson(root.get<picojson::object>());
        sum += volume->mComponents.size();
        const std::string written = writeAll(*volume);
        picojson::value again;
        Vx::jsonParse(again, written.data(), written.data() + written.size(), &error);
        if (!error.empty() || !again.is<picojson::object>()) continue;
        std::unique_ptr<cEventObject> copy = makeVolume(shape);
        copy->readShape(again.get<picojson::object>());
        copy->readEventJson(again.get<picojson::object>());
        sum += writeAll(*copy).size();
        sum += volume->clone()->mComponents.size();
    }
    volatile auto sink = sum;  // keep the reads
    (void)sink;
    return 0;
}
