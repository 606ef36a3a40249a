// A whole file read no further than its cap: what the settings and the catalogue are read with.
#include "kit/kit.h"
#include "scratch.h"

#include <string>

namespace {

TEST(CappedFile, AFileUpToItsCapIsReadWholeAndOneByteMoreIsTooLarge) {
    const std::string directory = ScratchDirectory();
    struct Case {
        std::size_t size;
        WholeFile expected;
    };
    constexpr std::size_t Cap = 10000; // more than a block of reading, and not a multiple of one
    const Case cases[] = {
        {0, WholeFile::Read},
        {1, WholeFile::Read},
        {Cap, WholeFile::Read},
        {Cap + 1, WholeFile::TooLarge},
        {Cap * 1000, WholeFile::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::string written(c.size, '\0');
        // Seven is odd, so the pattern runs through all 256 byte values before it repeats (byte 37
        // is 259, kept as 3): a block dropped or read twice shows in the comparison unless the
        // shift is a multiple of 256.
        for (std::size_t i = 0; i < c.size; ++i)
            written[i] = static_cast<char>(i * 7);
        const std::string path = WriteFile(directory + "/file" + std::to_string(c.size), written);
        // Starts non-empty, so the empty file and the too-large ones pass only if the call clears
        // what was there before.
        std::string bytes = "left over", why;
        EXPECT_EQ(ReadCappedFile(path.c_str(), Cap, &bytes, &why), c.expected);
        EXPECT_EQ(bytes, c.expected == WholeFile::Read ? written : "");
    }
}

TEST(CappedFile, WhatIsNoRegularFileIsNotOpened) {
    const std::string directory = ScratchDirectory();
    std::string bytes, why;
    EXPECT_EQ(ReadCappedFile((directory + "/nothing").c_str(), 100, &bytes, &why), WholeFile::NotOpened);
    EXPECT_FALSE(why.empty());
    // Emptied so that the check after the folder can't pass on the message left by the missing
    // file.
    why.clear();
    EXPECT_EQ(ReadCappedFile(directory.c_str(), 100, &bytes, &why), WholeFile::NotOpened) << "a folder";
    EXPECT_FALSE(why.empty());
    // A plain open of a FIFO for reading waits until something opens it for writing, so refusing
    // it must come without that wait.
    if (FifoThatUnblocks::Supported) {
        FifoThatUnblocks fifo(directory + "/fifo");
        EXPECT_EQ(ReadCappedFile((directory + "/fifo").c_str(), 100, &bytes, &why), WholeFile::NotOpened);
        EXPECT_FALSE(fifo.Blocked());
    }
}

} // namespace
