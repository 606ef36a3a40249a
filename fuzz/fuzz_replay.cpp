// Fuzzes the replay reader: the input is a file given to --replay, read and checked as the game and
// stage-sim read it before they play it.
#include "fuzz_support.h"

#include "main/replay.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartFuzzKit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Replay replay;
    std::string error;
    ReadReplayFile(WriteInput(data, size, "input.replay"), &replay, &error);
    return 0;
}
