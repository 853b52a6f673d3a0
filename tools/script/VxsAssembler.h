#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace yoha::tools {

// Assembles the text form of a script into a compiled .vxs image.
//
// One statement a line; ';' starts a comment. A line may begin with labels ("name:").
//
//   .script THREADS SHARED LOCAL   a script header (16 bytes): thread count, shared area
//                                  and per-thread local area in 4-byte units; its code follows
//   .word V, ...                   32-bit words: integers (base from prefix) or @label offsets
//   .float F, ...                  32-bit floats
//   .string "text"                 bytes, a zero byte, zero padding to whole words
//   G.C item, item, ...            an instruction of group G, command C
//
// Instruction items, operands first, then inline arguments:
//   r0..r46                        register operand (28-46: the shared registers)
//   #5  #-2  #0x10  #1.5  #@label  immediate operand (a '.' makes it a float)
//   [r1+16]  [r1-8]  [r1]          memory operand: register + signed 32-bit offset
//   [r5+r2-8]  [r5+r2]             indexed operand: register + register + signed 16-bit offset
//   @label                         inline word: the label's offset in the image
//   $5  $-1  $2.5                  inline word: integer, or float when it has a '.'
//   "text"                         inline string
//   b2=V  b3=V  n16=V              bytes 2, 3, or 2-3 of the instruction word, when no
//                                  operand descriptor uses them
//
// Operand layout: one operand has its descriptor in byte 3; two operands put the first in
// byte 2 and the second in byte 3 (after a first register) or in byte 0 of a continuation
// word behind the first operand's extension word; every further operand takes a word of
// its own with its descriptor in byte 3. Extension words follow their descriptor's word.
struct VxsAsmError {
    int mLine = 0;
    std::string mMessage;
};

struct VxsAsmResult {
    std::vector<uint8_t> mImage;
    std::vector<VxsAsmError> mErrors;
    std::map<std::string, uint32_t> mLabels;

    bool ok() const { return mErrors.empty(); }
    // "LINE: message" lines.
    std::string errorText() const;
    uint32_t label(const std::string& name) const;
};

VxsAsmResult assembleVxs(std::string_view text);

}  // namespace yoha::tools
