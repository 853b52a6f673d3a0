// Attack files: the bytes as an attack file, every attack looked up by its name, its block
// written out and read back into a fresh block.
#include <cstddef>
#include <cstdint>
#include <string>

#include <picojson.h>

#include "combat/cResourceAttack.h"
#include "file/cPath.h"
#include "system/JsonGetters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const cResourceAttack resource(data, size, Vx::cPath("Param/Bg/Attack.atk"));
    size_t sum = resource.isReady();
    for (const auto& element : resource.getElements()) {
        const cResourceAttackElem* found = resource.findAttack(element->getName().c_str());
        sum += found != nullptr;
        const cAttackData& block = element->getData();
        sum += block.getOwnerName() != nullptr;
        std::string text = "{\"Attack\":[{\n";
        block.writeJson(text, 1);
        text += "}]}";
        picojson::value root;
        std::string error;
        Vx::jsonParse(root, text.data(), text.data() + text.size(), &error);
        if (error.empty() && root.is<picojson::object>()) {
            cAttackData copy;
            sum += copy.readChild(root.get<picojson::object>());
            sum += copy.getExCodeText().size();
        }
    }
    volatile auto sink = sum;  // keep the reads
    (void)sink;
    return 0;
}
