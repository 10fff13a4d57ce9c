// A file is written whole or not at all: a failed write leaves no partial file behind and the
// old file as it was.
#include "platform/core/whole_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace engine {
namespace {

// Writes files with WriteWholeFile and looks at the result on disk. Read gives back the bytes, and
// Entries counts what the directory holds, so a leftover temporary file shows as one entry too
// many. The tests cover a fresh write, a replacement, a full device and a missing parent
// directory.
std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

size_t Entries(const std::filesystem::path& dir) {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

TEST(WholeFile, WritesANewFileAndReplacesAnOldOneWhole) {
    test::TempDir dir;
    const std::filesystem::path path = dir.Path() / "shot.png";
    std::string error;
    ASSERT_TRUE(WriteWholeFile(path, Bytes("first"), error)) << error;
    EXPECT_EQ(Read(path), "first");
    ASSERT_TRUE(WriteWholeFile(path, Bytes("second, longer"), error)) << error;
    EXPECT_EQ(Read(path), "second, longer");
    EXPECT_EQ(Entries(dir.Path()), 1u); // no temporary file left
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // 0044 is the read bit of group and of others: mode 0600 gives 0 and fails, 0644 gives 0044
    // and passes.
    EXPECT_NE(st.st_mode & 0044, 0u) << "readable as a file made by fopen would be";
}

TEST(WholeFile, ADeviceThatTakesNothingIsAFailure) {
    std::string error;
    // Linux fails writes to /dev/full with ENOSPC, whose text ends the message expected below.
    EXPECT_FALSE(WriteWholeFile("/dev/full", Bytes("png bytes"), error));
    EXPECT_EQ(error, "cannot write /dev/full: No space left on device");
}

TEST(WholeFile, AFailedWriteLeavesTheOldFileAndNoPartOfTheNew) {
    test::TempDir dir;
    const std::filesystem::path path = dir.Path() / "sub" / "shot.png";
    std::string error;
    EXPECT_FALSE(WriteWholeFile(path, Bytes("x"), error)); // no such dir
    EXPECT_NE(error.find(path.string()), std::string::npos);
    // Zero also shows that the missing sub was not created on the way.
    EXPECT_EQ(Entries(dir.Path()), 0u);
}

} // namespace
} // namespace engine
