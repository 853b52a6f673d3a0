/*
 * Parses a grass field from a file's bytes and serves the developer menu that tunes it. The
 * constructor reads the header, the blade records and then the grid cells, checking each size
 * against the file before it reads, and uploads the blades as a vertex buffer. Menu edits change
 * the header in place; only a size range edit also rewrites the blades, which means building the
 * buffer again because it is immutable. The blade array is therefore the source and the buffer a
 * copy that must follow it.
 */
#include "graphics/cResourceGrass.h"

#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "debug/cDebugMenuItem.h"
#include "device/Buffer.h"
#include "device/CGraphicsException.h"
#include "file/cPath.h"
#include "file/sFile.h"
#include "graphics/sPrint.h"
#include "graphics/sTexture.h"
#include "input/sKeyboard.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

namespace Vx {

namespace {

constexpr size_t kBladeCountAt = 136;
constexpr size_t kBladeOffsetAt = 138;
constexpr uint8_t kLastGeometry = 4;
// A grid of empty cells larger than this is taken as damage: nothing in the file backs it.
constexpr size_t kMaxEmptyCells = 65536;

// Copies the bytes because a value in the file need not be aligned for its type; casting the
// pointer would be undefined. The caller checks that the bytes are there.
template <class T>
T readAt(const uint8_t* data, size_t at) {
    T value;
    std::memcpy(&value, data + at, sizeof(T));
    return value;
}

void printText(uint32_t color, const char* format, ...) __attribute__((format(printf, 2, 3)));
void printText(uint32_t color, const char* format, ...) {
    sPrint* print = sPrint::get();
    if (!print) return;
    // Text beyond 511 characters is cut off by vsnprintf.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    print->printColor(color, "%s", text);
}

bool dataFileExists(const std::string& name) {
    const int fd = openDataFile(makeFullPath(name));
    if (fd < 0) return false;
    close(fd);
    return true;
}

}  // namespace

// Blades and cells are parsed into local vectors and moved into the members only once everything
// has passed, so a failure part way never leaves cells without their blades. The header is filled
// first and stays filled on such a failure.
cResourceGrass::cResourceGrass(const uint8_t* data, size_t size, const std::string& path) : mPath(path) {
    if (!data || size < kHeaderSize) {
        VX_WARNING("cResourceGrass: the file is shorter than its header (%zu bytes): %s", data ? size : 0,
                   path.c_str());
        return;
    }
    HEADER_T& h = mHeader;
    std::memcpy(h.mHead, data, sizeof(h.mHead));
    h.mColumns = readAt<uint16_t>(data, 8);
    h.mRows = readAt<uint16_t>(data, 10);
    std::memcpy(h.mReserved12, data + 12, sizeof(h.mReserved12));
    std::memcpy(h.mReserved16, data + 16, sizeof(h.mReserved16));
    std::memcpy(h.mReserved24, data + 24, sizeof(h.mReserved24));
    h.mSize[0] = readAt<float>(data, 28);
    h.mSize[1] = readAt<float>(data, 32);
    h.mSizeRange.mMin = readAt<float>(data, 48);
    h.mSizeRange.mMax = readAt<float>(data, 52);
    h.mWindBending = readAt<float>(data, 56);
    h.mWindCycle = readAt<float>(data, 60);
    h.mTextureId = readAt<uint32_t>(data, 64);
    h.mUvSegment[0] = data[68];
    h.mUvSegment[1] = data[69];
    h.mGeometry = data[70];
    h.mShadowReceive = data[71];
    std::memcpy(h.mExtra, data + 72, sizeof(h.mExtra));

    // Widened to size_t before multiplying, as two 16-bit counts can exceed the range of int.
    const size_t cellCount = size_t{h.mColumns} * h.mRows;
    if (cellCount == 0) return;
    const size_t bladeCount = readAt<uint16_t>(data, kBladeCountAt);
    const size_t bladeOffset = readAt<uint16_t>(data, kBladeOffsetAt);
    const size_t bladeBytes = bladeCount * kBladeSize;
    // The offset is compared first so that the subtraction cannot wrap below zero. Comparing what
    // remains also avoids an addition.
    if (bladeOffset > size || size - bladeOffset < bladeBytes) {
        VX_WARNING("cResourceGrass: %zu blades at %zu leave the file: %s", bladeCount, bladeOffset,
                   path.c_str());
        return;
    }
    std::vector<std::array<uint8_t, kBladeSize>> blades(bladeCount);
    for (size_t i = 0; i < bladeCount; ++i) {
        std::memcpy(blades[i].data(), data + bladeOffset + i * kBladeSize, kBladeSize);
    }
    // At most size after the check above, so size - cellsAt cannot wrap.
    const size_t cellsAt = bladeOffset + bladeBytes;
    // Each cell of a field with blades has a record in the file, so the file bounds the grid;
    // the empty cells of a field without blades come from the header alone and are capped.
    if (bladeCount != 0 ? (size - cellsAt) / kCellHeaderSize < cellCount : cellCount > kMaxEmptyCells) {
        VX_WARNING("cResourceGrass: %zu cells leave the file: %s", cellCount, path.c_str());
        return;
    }
    std::vector<GRASS_CELL_T> cells(cellCount);
    if (bladeCount != 0) {
        size_t at = cellsAt;
        for (size_t c = 0; c < cellCount; ++c) {
            // The check on the whole grid counted only the cell headers. The index lists take up
            // space too, so each header is checked again where it really starts.
            if (size - at < kCellHeaderSize) {
                VX_WARNING("cResourceGrass: cell %zu of %zu leaves the file: %s", c, cellCount, path.c_str());
                return;
            }
            GRASS_CELL_T& cell = cells[c];
            const size_t count = readAt<uint16_t>(data, at);
            std::memcpy(cell.mBounds, data + at + 4, sizeof(cell.mBounds));
            std::memcpy(cell.mExtra, data + at + 20, sizeof(cell.mExtra));
            at += kCellHeaderSize;
            // Halving the bytes that remain gives the number of 16-bit indices that still fit.
            if ((size - at) / 2 < count) {
                VX_WARNING("cResourceGrass: the %zu indices of cell %zu leave the file: %s", count, c,
                           path.c_str());
                return;
            }
            cell.mIndices.resize(count);
            for (size_t i = 0; i < count; ++i) {
                const uint16_t index = readAt<uint16_t>(data, at + i * 2);
                // Guarantees that an index held by a cell is a valid position in mBlades, so users
                // of the cells can rely on it.
                if (index >= bladeCount) {
                    VX_WARNING("cResourceGrass: cell %zu names blade %u of %zu: %s", c, unsigned{index},
                               bladeCount, path.c_str());
                    return;
                }
                cell.mIndices[i] = index;
            }
            // Cells follow one another without padding: a cell with 3 indices takes 28 + 6 = 34
            // bytes, so the next one's floats may start off a 4-byte boundary.
            at += count * 2;
        }
    }
    mBlades = std::move(blades);
    mCells = std::move(cells);
    makeVertexBuffer();
}

cResourceGrass::~cResourceGrass() = default;

// Drops the old buffer first, so without blades or after a failed upload the pointer is null
// rather than out of date. A failure is only logged, and the blades themselves stay.
void cResourceGrass::makeVertexBuffer() {
    mpVertexBuffer.reset();
    if (mBlades.empty()) return;
    try {
        mpVertexBuffer = Zarnik::createImmutableBuffer(Zarnik::CImmutableBuffer::KIND_VERTEX, mBlades.data(),
                                                       static_cast<uint32_t>(mBlades.size() * kBladeSize));
    } catch (const Zarnik::CGraphicsException& e) {
        VX_WARNING("cResourceGrass: %s: %s", mPath.c_str(), e.what());
    }
}

// An index past the last blade gives 0.
float cResourceGrass::getBladeSize(size_t blade) const {
    return blade < mBlades.size() ? readAt<float>(mBlades[blade].data(), 12) : 0.0f;
}

// Follows the order of the Geometry enum. The value may come straight from a file, so anything
// above 4 gives an empty name instead of reading past the table.
const char* cResourceGrass::geometryName(uint8_t geometry) {
    static const char* const kNames[] = {"Single", "Cross", "Billboard", "Cross3", "Cross4"};
    return geometry <= kLastGeometry ? kNames[geometry] : "";
}

void cResourceGrass::editItem(cDebugMenuItem& item, int32_t step) {
    HEADER_T& h = mHeader;
    const auto s = static_cast<float>(step);
    // The item ids lie above the range of a signed 32-bit integer, so the kind is compared as
    // unsigned.
    switch (static_cast<uint32_t>(item.mKind)) {
        case ITEM_SIZE:
            item.editVector2(h.mSize, s);
            break;
        case ITEM_SIZE_RANGE:
            item.editRange(h.mSizeRange, 0.01f * s, 0.01f, 10.0f);
            // A step draws a new random size for each blade and discards the old ones, including
            // those loaded from the file. With a range of 0.7 to 1.3, a random value of 0.5 gives
            // 0.7 + 0.6 * 0.5 = 1.0. A zero step leaves the blades alone.
            if (step != 0 && !mBlades.empty()) {
                const float low = h.mSizeRange.mMin;
                const float span = h.mSizeRange.mMax - low;
                for (std::array<uint8_t, kBladeSize>& blade : mBlades) {
                    const float factor = low + span * randomFloat(0.0f, 1.0f);
                    std::memcpy(blade.data() + 12, &factor, sizeof(factor));
                }
                // The blades are drawn from the buffer, so it follows them.
                makeVertexBuffer();
            }
            break;
        case ITEM_WIND_BENDING:
            // Steps of 0.01, stopping at 0 with no upper limit.
            h.mWindBending = std::max(0.0f, h.mWindBending + 0.01f * s);
            break;
        case ITEM_WIND_CYCLE:
            h.mWindCycle = std::max(0.0f, h.mWindCycle + 0.01f * s);
            break;
        case ITEM_TEXTURE: {
            sKeyboard* keyboard = sKeyboard::get();
            if (!keyboard) break;
            // The text follows the keyboard on each call, but the header changes only when Enter
            // is triggered.
            item.mText = keyboard->editText(item.mText);
            const cKey* enter = keyboard->findKey(sKeyboard::KEY_ENTER);
            if (!enter || enter->mTrigger == 0) break;
            // Enter with mApply at 0 clears the texture instead of looking up the name.
            if (item.mApply == 0) {
                h.mTextureId = 0;
                break;
            }
            const uint32_t id = sTexture::nameToId(item.mText);
            const sTexture* textures = sTexture::get();
            if (!textures) break;
            sFile* file = sFile::get();
            // Reads the file only if the texture is not loaded yet and the file can be opened. The
            // read is synchronous so that the lookup below can already find the texture.
            if (!textures->findTexture(id) && file && dataFileExists(item.mText)) {
                sFile::READ_PARAM_T param;
                param.mSync = 1;
                file->read(cPath(item.mText), param);
            }
            // A name that still finds no texture leaves the previous id in place.
            if (textures->findTexture(id)) h.mTextureId = id;
            break;
        }
        case ITEM_UV_SEGMENT: {
            // The decide button switches between the two segment counts, and the step then applies
            // to the chosen one.
            if (debug_input::decidePressed()) item.mComponent = item.mComponent == 0 ? 1 : 0;
            uint8_t& value = h.mUvSegment[item.mComponent == 0 ? 0 : 1];
            // The sum is cut to 8 bits, so both 1 - 1 and 255 + 1 arrive at 0, which is raised to
            // 1: an edit never leaves a count of zero.
            value = static_cast<uint8_t>(value + step);
            if (value == 0) value = 1;
            break;
        }
        case ITEM_GEOMETRY: {
            // Computed as a signed 32-bit value so that going below 0 can be seen. The choice
            // wraps round: 4 + 1 gives 0 and 0 - 1 gives 4.
            int32_t value = int32_t{h.mGeometry} + step;
            if (value < 0) value = kLastGeometry;
            if (value > kLastGeometry) value = 0;
            h.mGeometry = static_cast<uint8_t>(value);
            break;
        }
        case ITEM_SHADOW_RECEIVE:
            // Either direction toggles the flag, and a nonzero value other than 1 from the file
            // becomes 0.
            if (step != 0) h.mShadowReceive = h.mShadowReceive != 0 ? 0 : 1;
            break;
        default:
            break;
    }
}

// Changes nothing in the header; it handles the same ids as editItem, and an unknown id prints
// nothing.
void cResourceGrass::printItem(cDebugMenuItem& item, bool selected, uint32_t color) {
    const HEADER_T& h = mHeader;
    switch (static_cast<uint32_t>(item.mKind)) {
        case ITEM_SIZE:
            item.printVector(2, "Size          : ", h.mSize, selected, color);
            break;
        case ITEM_SIZE_RANGE:
            item.printRange("Size Range  : ", h.mSizeRange.mMin, h.mSizeRange.mMax, selected, color);
            break;
        case ITEM_WIND_BENDING:
            printText(color, "WindBending : %0.2f [rate]\n", static_cast<double>(h.mWindBending));
            break;
        case ITEM_WIND_CYCLE:
            printText(color, "WindCycle   : %0.2f [rate]\n", static_cast<double>(h.mWindCycle));
            break;
        case ITEM_TEXTURE:
            printText(color, "Texture     : \"%s\"  %s\n", item.mText.c_str(),
                      selected ? "(Enter to apply)" : "");
            break;
        case ITEM_UV_SEGMENT: {
            printText(color, "UvSegment   : ");
            for (int i = 0; i < 2; ++i) {
                // On the selected line only the count being edited keeps the line's colour and the
                // other falls back to the default. On an unselected line both use the colour
                // passed in.
                const uint32_t c = !selected || item.mComponent == i ? color : cDebugMenuItem::kDefaultColor;
                printText(c, "%d%s", int{h.mUvSegment[i]}, i == 0 ? "," : "\n");
            }
            break;
        }
        case ITEM_GEOMETRY:
            printText(color, "Geometry    : %d/%d %s\n", int{h.mGeometry}, int{kLastGeometry},
                      geometryName(h.mGeometry));
            break;
        case ITEM_SHADOW_RECEIVE:
            printText(color, "Shadow Receive : %s\n", h.mShadowReceive != 0 ? "On" : "Off");
            break;
        default:
            break;
    }
}

}  // namespace Vx
