/*
 * Checks string and array records that find their data by an offset from the record's own address.
 * The data either stays in a loaded image and is shared, or sits in an owned heap block that
 * starts with a count. The tests build image records by hand, copy or assign them, then look at
 * the data address, the ownership flag and the block's count. Some destroy the source or the copy
 * before reading the other, so a block held by two records would be read after its release.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "model/RelString.h"

namespace {

using Vx::kRelOwnedBit;
using Vx::RelArray;
using Vx::RelString;

// The u64 an owned block starts with.
uint64_t blockCount(const void* data) {
    // Valid for an owned block alone: its count lies in the 8 bytes before the data, while for
    // shared data those bytes are just another part of the image.
    uint64_t n;
    std::memcpy(&n, static_cast<const uint8_t*>(data) - 8, 8);
    return n;
}

// A string record inside loaded bytes, as a file holds one: offset to the text, length.
struct ImageWithString {
    // The text starts at byte 32, which leaves room for 31 characters and the terminator. The
    // alignment lets the start of the buffer be used as a record.
    alignas(16) uint8_t bytes[64] = {};
    RelString* record() { return reinterpret_cast<RelString*>(bytes); }
    ImageWithString(const char* text) {
        std::memcpy(bytes + 32, text, std::strlen(text) + 1);
        record()->mOffset = 32;
        record()->mLength = std::strlen(text);
    }
};

TEST(RelString, RecordStatesAndCopies) {
    struct Case {
        const char* name;
        const char* assign;  // null: copy from an image string instead
        const char* imageText;
        uint64_t length;
        bool owning;
    };
    const Case cases[] = {
        {"assigned text owns a block", "hello", nullptr, 5, true},
        {"assigned empty text stays empty", "", nullptr, 0, false},
        {"assigned null stays empty", nullptr, nullptr, 0, false},
        {"copy of an image string shares it", nullptr, "joint", 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RelString s;
        // Declared outside the branch because a shared string still reads these bytes in the
        // checks below.
        std::unique_ptr<ImageWithString> image;
        // imageText picks the branch, so the null row, which has neither text, reaches
        // assignRelString with a null pointer.
        if (c.imageText) {
            image = std::make_unique<ImageWithString>(c.imageText);
            Vx::copyRelString(s, *image->record());
            EXPECT_EQ(s.data(), reinterpret_cast<const char*>(image->bytes + 32));
        } else {
            Vx::assignRelString(s, c.assign);
        }
        EXPECT_EQ(s.size(), c.length);
        EXPECT_EQ(s.owns(), c.owning);
        EXPECT_EQ(std::strlen(s.c_str()), c.length);
        if (c.owning) {
            EXPECT_EQ(blockCount(s.data()), c.length);
        }
    }
}

TEST(RelString, AssigningEmptyToAnOwningStringFreesItAndReadsEmpty) {
    RelString s;
    Vx::assignRelString(s, "texture");
    ASSERT_TRUE(s.owns());
    Vx::assignRelString(s, "");
    EXPECT_FALSE(s.owns());
    EXPECT_EQ(s.size(), 0u);
    EXPECT_STREQ(s.c_str(), "");
    // An emptied string points at the common empty text, so a reader gets a terminated string
    // rather than null.
    EXPECT_EQ(s.c_str(), Vx::relEmptyText());
}

TEST(RelString, ImageStringMovedElsewhereReadsTheSameAndFreesNothing) {
    ImageWithString image("Root");
    // A copy at another address (a live structure) keeps pointing into the image.
    auto copy = std::make_unique<RelString>(*image.record());
    EXPECT_EQ(copy->view(), "Root");
    EXPECT_FALSE(copy->owns());
    copy.reset();  // nothing to free: AddressSanitizer would see a bad free
    EXPECT_STREQ(reinterpret_cast<const char*>(image.bytes + 32), "Root");
}

TEST(RelString, CopyOfAnOwningStringDuplicatesItsBlock) {
    auto source = std::make_unique<RelString>();
    Vx::assignRelString(*source, "abcde");
    RelString copy(*source);
    EXPECT_TRUE(copy.owns());
    EXPECT_NE(copy.data(), source->data());
    // The count covers the 5 characters without the terminator, which the copy must still hold at
    // index 5.
    EXPECT_EQ(blockCount(copy.data()), 5u);
    EXPECT_EQ(copy.data()[5], '\0');
    copy.reset();
    EXPECT_EQ(source->view(), "abcde");  // the source keeps its own block
    RelString again;
    again = *source;
    // Destroying the source first shows that assignment, like construction, made a second block.
    source.reset();
    EXPECT_EQ(again.view(), "abcde");
}

TEST(RelArray, EmptyArrayHasNullDataAndCountZero) {
    RelArray a;
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_EQ(a.size(), 0u);
    RelArray copy;
    Vx::copyRelArray8(copy, a);
    EXPECT_EQ(copy.data(), nullptr);
}

TEST(RelArray, CopiesOfOwningAndSharedArrays) {
    // An owning byte array of 3 bytes, as a copy made from one would own it.
    alignas(16) uint8_t image[48] = {};
    auto* shared = reinterpret_cast<RelArray*>(image);
    const uint8_t bytes[3] = {7, 8, 9};
    std::memcpy(image + 32, bytes, 3);
    shared->mOffset = 32;
    shared->mCount = 3;

    RelArray owningBytes;
    {
        // Make an owning source by hand: count, then the bytes.
        auto* block = static_cast<uint8_t*>(std::malloc(11));
        const uint64_t n = 3;
        std::memcpy(block, &n, 8);
        std::memcpy(block + 8, bytes, 3);
        // The offset is counted from this record's address, so a bytewise copy of the record
        // elsewhere would point to the wrong place.
        owningBytes.mOffset = static_cast<int64_t>(reinterpret_cast<uintptr_t>(block + 8) -
                                                   reinterpret_cast<uintptr_t>(&owningBytes));
        // Ownership is a flag inside the record's count, while the count in the block stays a
        // plain 3.
        owningBytes.mCount = 3 | kRelOwnedBit;
    }
    RelArray copy;
    Vx::copyRelBytes(copy, owningBytes);
    EXPECT_TRUE(copy.owns());
    EXPECT_NE(copy.data(), owningBytes.data());
    EXPECT_EQ(blockCount(copy.data()), 3u);
    EXPECT_EQ(std::memcmp(copy.data(), bytes, 3), 0);

    RelArray sharedCopy;
    Vx::copyRelBytes(sharedCopy, *shared);
    EXPECT_FALSE(sharedCopy.owns());
    // The address is the image's, so the copy's stored offset must differ from 32: it is counted
    // from another record.
    EXPECT_EQ(sharedCopy.data(), image + 32);

    // Eight-byte elements.
    alignas(16) uint8_t image8[64] = {};
    auto* shared8 = reinterpret_cast<RelArray*>(image8);
    const uint64_t elements[2] = {0x1111, 0x2222};
    std::memcpy(image8 + 32, elements, 16);
    shared8->mOffset = 32;
    shared8->mCount = 2;
    RelArray copy8;
    Vx::copyRelArray8(copy8, *shared8);
    EXPECT_EQ(copy8.size(), 2u);
    // Reading the second element checks that the data is still laid out in 8-byte steps.
    EXPECT_EQ(static_cast<const uint64_t*>(copy8.data())[1], 0x2222u);
}

}  // namespace
