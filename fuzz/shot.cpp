// Shot files: the bytes as a shot file, every shot looked up by its name, each of its blocks
// written out and read back into a fresh block of the same class.
#include <cstddef>
#include <cstdint>
#include <string>

#include <picojson.h>

#include "combat/cResourceShot.h"
#include "file/cPath.h"
#include "system/JsonGetters.h"

namespace {

// The block's text as its member of an object, read back into copy.
size_t roundTrip(const iInternalData& block, iInternalData& copy) {
    // The text becomes {"<type name>":[{ ... }]}, a one-element array under the block's own type
    // name; the inner braces come from here, not from writeJson.
    std::string text = "{\"";
    text += block.getTypeName();
    text += "\":[{\n";
    block.writeJson(text, 1);
    text += "}]}";
    picojson::value root;
    std::string error;
    Vx::jsonParse(root, text.data(), text.data() + text.size(), &error);
    // Text that does not parse to an object counts as 0 and the run goes on.
    if (!error.empty() || !root.is<picojson::object>()) return 0;
    // picojson's get throws on a type mismatch, so a throwing read also counts as 0 and the
    // remaining blocks still get their turn.
    try {
        return copy.readChild(root.get<picojson::object>()) ? 1 : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const cResourceShot resource(data, size, Vx::cPath("Param/Bg/Shot.shot"));
    size_t sum = resource.isReady();
    for (const auto& element : resource.getElements()) {
        // Any non-null result counts, so shots sharing a name are not told apart.
        sum += resource.findShot(element->getName().c_str()) != nullptr;
        sum += element->getAttack().getOwnerName() != nullptr;
        // Must be read back before the move block, because its Type picks the class of the move
        // copy below.
        cShotDataBasic basic;
        sum += roundTrip(element->getBasic(), basic);
        if (const cShotDataMove* move = element->getMove()) {
            auto copy = cResourceShotElem::createMove(basic.Type, nullptr);
            sum += roundTrip(*move, *copy);
            sum += static_cast<size_t>(copy->getMaxRadius());
        }
        cAttackData attack;
        sum += roundTrip(element->getAttack(), attack);
        if (const cShotDataDraw* draw = element->getDraw()) {
            // The copy's class has to follow the draw type, since roundTrip sees both blocks only
            // as iInternalData.
            if (draw->Type == cShotDataDraw::TYPE_MODEL) {
                cShotDataDrawModel copy;
                sum += roundTrip(*draw, copy);
            } else {
                cShotDataDraw copy;
                sum += roundTrip(*draw, copy);
            }
        }
        // A null slot is skipped without ending the loop, so spreads after a gap are still
        // reached.
        for (uint32_t i = 0; i < cResourceShotElem::kSpreadCount; ++i) {
            if (const cShotDataSpread* spread = element->getSpread(i)) {
                cShotDataSpread copy;
                sum += roundTrip(*spread, copy);
            }
        }
        if (const cShotDataScript* script = element->getScript()) {
            cShotDataScript copy;
            sum += roundTrip(*script, copy);
        }
        if (const cShotDataPhysics* physics = element->getPhysics()) {
            cShotDataPhysics copy;
            sum += roundTrip(*physics, copy);
        }
        if (const cShotDataDebris* debris = element->getDebris()) {
            cShotDataDebris copy;
            sum += roundTrip(*debris, copy);
        }
    }
    volatile auto sink = sum;  // keep the reads
    (void)sink;
    // The sum never affects the result: a failed round trip is not an error here.
    return 0;
}
