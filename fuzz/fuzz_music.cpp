// Fuzzes the music loader: the file is opened, checked and decoded by exactly the code that
// PlayAudioFile's worker thread runs (resampling and channel conversion included), on this thread.
//
// Every Ogg page carries a CRC, and a page whose CRC is wrong is skipped whole; a plain byte mutator
// would almost never get past that to the headers and packets. So each mutation is followed by
// recomputing the CRC of every page found in the input.
#include "fuzz_support.h"

#include "kit/core/audio.h"

#include <cstring>

extern "C" size_t LLVMFuzzerMutate(std::uint8_t* data, size_t size, size_t maxSize);

namespace {

std::uint32_t crcTable[256];

void MakeCrcTable() {
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t r = i << 24;
        for (int k = 0; k < 8; ++k)
            r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
        crcTable[i] = r;
    }
}

// Ogg's CRC: polynomial 0x04C11DB7, no reflection, initial 0, computed with the CRC field zeroed.
void FixPageCrcs(std::uint8_t* data, size_t size) {
    constexpr size_t HeaderBytes = 27, CrcAt = 22;
    for (size_t at = 0; at + HeaderBytes <= size;) {
        if (std::memcmp(data + at, "OggS", 4) != 0) {
            ++at;
            continue;
        }
        const size_t segments = data[at + 26];
        if (at + HeaderBytes + segments > size) break;
        size_t length = HeaderBytes + segments;
        for (size_t i = 0; i < segments; ++i)
            length += data[at + HeaderBytes + i];
        if (at + length > size) length = size - at;
        std::memset(data + at + CrcAt, 0, 4);
        std::uint32_t crc = 0;
        for (size_t i = 0; i < length; ++i)
            crc = (crc << 8) ^ crcTable[((crc >> 24) & 0xFF) ^ data[at + i]];
        for (int b = 0; b < 4; ++b)
            data[at + CrcAt + b] = static_cast<std::uint8_t>(crc >> (8 * b));
        at += length;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MakeCrcTable();
    StartFuzzKit();
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(std::uint8_t* data, size_t size, size_t maxSize, unsigned int) {
    size = LLVMFuzzerMutate(data, size, maxSize);
    FixPageCrcs(data, size);
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DecodeMusicFile(WriteInput(data, size, "music.ogg"));
    return 0;
}
