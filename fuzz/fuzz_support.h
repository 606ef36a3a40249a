// What the fuzz targets share: a private working directory whose Log.txt goes nowhere (a fuzzer
// logs millions of failures), the headless kit started once, and a file to hand each input over in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Starts the headless kit in a fresh temporary working directory. Call from LLVMFuzzerInitialize.
void StartFuzzKit();
// That directory's absolute path.
const char* FuzzDirectory();
// Writes the input to a file in that directory (named with the given suffix) and returns its path.
const char* WriteInput(const std::uint8_t* data, std::size_t size, const char* name);
