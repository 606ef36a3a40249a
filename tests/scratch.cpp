#include "scratch.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

std::string SourcePath(const std::string& relative) {
    return std::string(BARNSTORM_SOURCE_DIR) + "/" + relative;
}

std::string ScratchDirectory() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path dir = std::filesystem::path(BARNSTORM_SCRATCH_DIR) / "files" /
                                      (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

std::string WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return path;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void GameInScratchDirectory::SetUp() {
    home = std::filesystem::current_path();
    directory = ScratchDirectory();
    std::filesystem::create_directory_symlink(SourcePath("data"), directory / "data");
    std::filesystem::current_path(directory);
    setenv("XDG_CONFIG_HOME", (directory / "config").c_str(), 1);
}

void GameInScratchDirectory::TearDown() {
    std::filesystem::current_path(home);
}
