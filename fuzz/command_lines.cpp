// Character command lines and input table: the input is a code area, two line tables and an
// input table. A character gets a script whose image is a fixed header followed by the
// input's code; its combo and special tables are built through tCharacter::buildCommandLines,
// its input table lies in the image, then 120 frames run the input gathering, both commands
// with pad words from the input, the special command's judge at the kind each pad word names
// and the input table's match (from an attack when the pad word's top bit is set).
//
// Input: u32 combo table offset, u32 special table offset, u32 input table offset (all in the
// image, the header counted; past the image: none), u32 pad word count (at most 120), that
// many u32 pad words, then the code.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "character/cChrCmdCombo.h"
#include "character/cChrInput.h"
#include "character/tCharacter.h"
#include "script/CmdLineAsm.h"
#include "script/VxsAssembler.h"
#include "script/tScriptCmd.h"
#include "support/FuzzSupport.h"
#include "system/sTask.h"

namespace {

constexpr uint32_t kFrames = 120;

uint32_t readWord(const uint8_t* data, size_t size, size_t at) {
    uint32_t v = 0;
    if (at + 4 <= size) std::memcpy(&v, data + at, 4);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yoha::fuzz::enterTempFolder();
    static const std::vector<uint8_t> header = yoha::tools::assembleVxs(yoha::tools::cmdline::script("")).mImage;
    if (size < 16) return 0;
    const uint32_t comboOffset = readWord(data, size, 0);
    const uint32_t spatkOffset = readWord(data, size, 4);
    const uint32_t inputOffset = readWord(data, size, 8);
    const size_t padCount = std::min<size_t>(std::min<uint32_t>(readWord(data, size, 12), kFrames), (size - 16) / 4);
    std::vector<uint32_t> pads(padCount);
    for (size_t i = 0; i < padCount; ++i) pads[i] = readWord(data, size, 16 + 4 * i);
    const size_t codeAt = 16 + 4 * padCount;
    std::vector<uint8_t> image = header;
    image.insert(image.end(), data + codeAt, data + size);

    Vx::sTask tasks(1);
    {
        tCharacter character;
        character.mScript = std::make_unique<tScriptCmd>(image, "fuzz.vxs", nullptr);
        const uint8_t* code = character.mScript->getImage();
        const size_t codeSize = character.mScript->getImageSize();
        character.mComboTable = code && comboOffset < codeSize ? code + comboOffset : nullptr;
        character.mSpatkTable = code && spatkOffset < codeSize ? code + spatkOffset : nullptr;
        character.buildCommandLines(*character.mScript);
        character.mInputTable = code && inputOffset < codeSize ? code + inputOffset : nullptr;
        character.mInputTableEnd = character.mInputTable ? code + codeSize : nullptr;
        for (uint32_t frame = 0; frame < kFrames; ++frame) {
            const uint32_t pad = pads.empty() ? 0u : pads[frame % pads.size()];
            character.mInput->press(1, pad & 0xFFFu);
            character.setFlag(1, (pad >> 16) & 0x7FFFu);
            character.clearFlag(1, ~(pad >> 16) & 0x7FFFu);
            character.setFrameDelta(static_cast<float>((pad >> 12) & 3u) * 0.5f);
            character.mInput->readInput();
            character.mInput->update();
            character.mCmdCombo->update();
            character.mCmdSpatk->update();
            character.mCmdSpatk->tryAccept(static_cast<uint8_t>((pad >> 14) % 6u));
            character.mActionTime = static_cast<float>(frame % 8u);
            const int32_t matched = character.matchInputTable(-1, (pad >> 31) != 0);
            if (matched >= 0) character.mAction = static_cast<uint16_t>(matched);
            // Starting the request stands in for the action update, so op 3 lists can pass.
            if (character.mCmdCombo->mAction >= 0) character.mAction = static_cast<uint16_t>(character.mCmdCombo->mAction);
            character.mActionTime += 1.0f;
        }
        character.mScript.reset();
    }
    return 0;
}
