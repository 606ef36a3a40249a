// Shared set-up for tests that run game code on the headless platform.
#pragma once

#include "kit/headless.h"
#include "kit/kit.h"

#include <gtest/gtest.h>

#include <string>

// Starts the headless kit before each test and ends it after; every scripted device starts idle.
class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// A path inside the source tree.
std::string SourcePath(const std::string& relative);
// A fresh, empty scratch directory for the running test.
std::string ScratchDirectory();
// Writes bytes to a file; returns the path.
std::string WriteFile(const std::string& path, const std::string& bytes);
std::string ReadWholeFile(const std::string& path);
