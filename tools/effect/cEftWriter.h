#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Vx {
class cEftResChain;
}

namespace yoha::tools {

// Writes an effect file in either form from a loaded chain.
//
// Record form: the header (36 bytes, magic "eft", size 36, its element count set to the
// number of records), each record at its kind's size, one count byte and the texture names,
// each ended by a NUL. A chain without header, with more than 255 records or texture names,
// or with a name holding a NUL cannot be written: the writer says why and gives false.
//
// JSON form: "Group" (one object), "Effects" (one object per record with the keys the reader
// knows: the common keys, the texture blocks, the emitter keys and the particle, shine, ring and
// slash-trail keys) and "Textures", every value a
// text as the program's files keep them.
bool writeEftRecords(const Vx::cEftResChain& chain, std::vector<uint8_t>& out, std::string* error = nullptr);
bool writeEftJson(const Vx::cEftResChain& chain, std::string& out, std::string* error = nullptr);

}  // namespace yoha::tools
