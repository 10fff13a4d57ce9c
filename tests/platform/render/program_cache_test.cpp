// The kept programs' file: read back as written, and a file of another driver, of other sources
// or damaged in any part gives nothing to the driver.
#include "platform/render/program_cache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

namespace engine {
namespace {

// The driver's identity is compared as one string, so a change in any part, such as the version,
// makes a kept file count as another driver's.
constexpr const char* kDriver = "Vendor\nRenderer\n4.5 (Core Profile)\ndesktop";

ProgramCache TwoPrograms() {
    ProgramCache cache(kDriver);
    cache.Put({"solid", 11, 0x8741, {1, 2, 3, 4, 5}});
    // 300 bytes do not fit in a one-byte length, so reading this entry back also exercises the
    // second byte of its size field.
    cache.Put({"text", 22, 0x8741, std::vector<std::uint8_t>(300, 7)});
    return cache;
}

std::string Bytes(const ProgramCache& cache) {
    const std::vector<std::uint8_t> bytes = cache.Serialize();
    return {bytes.begin(), bytes.end()};
}

TEST(ProgramCache, ReadsBackWhatItWrote) {
    std::string problem;
    const ProgramCache read = ProgramCache::Parse(Bytes(TwoPrograms()), kDriver, problem);
    EXPECT_EQ(problem, "");
    ASSERT_EQ(read.Entries().size(), 2u);
    const ProgramCache::Entry* text = read.Find("text", 22);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->format, 0x8741u);
    EXPECT_EQ(text->bytes, std::vector<std::uint8_t>(300, 7));
    // The first entry is read correctly too, so the entries' boundaries hold on both sides.
    EXPECT_EQ(read.Find("solid", 11)->bytes, (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
    // Other sources, or another program's name, find nothing.
    EXPECT_EQ(read.Find("solid", 12), nullptr);
    EXPECT_EQ(read.Find("sky", 11), nullptr);
}

TEST(ProgramCache, PutReplacesTheProgramOfTheSameName) {
    ProgramCache cache = TwoPrograms();
    // Put goes by name alone, while Find wants name and fingerprint together. The entry under
    // fingerprint 11 is therefore gone, not kept beside the new one.
    cache.Put({"solid", 13, 1, {9}});
    ASSERT_EQ(cache.Entries().size(), 2u);
    EXPECT_EQ(cache.Find("solid", 11), nullptr);
    EXPECT_EQ(cache.Find("solid", 13)->bytes, std::vector<std::uint8_t>{9});
}

TEST(ProgramCache, AnotherDriversFileIsEmptyAndNoFault) {
    // Starts out filled to show that Parse clears it: a driver mismatch is an ordinary miss,
    // reported by an empty cache and an empty problem, unlike damage.
    std::string problem = "left over";
    const ProgramCache read =
        ProgramCache::Parse(Bytes(TwoPrograms()), "Vendor\nRenderer\n4.6\ndesktop", problem);
    EXPECT_TRUE(read.Entries().empty());
    EXPECT_EQ(problem, "");
}

TEST(ProgramCache, FingerprintsTellSourcesPartsAndApiApart) {
    const auto print = ProgramCache::SourcesFingerprint;
    EXPECT_EQ(print({"void main() {}", "x"}, false), print({"void main() {}", "x"}, false));
    EXPECT_NE(print({"void main() {}", "x"}, false), print({"void main() {}", "y"}, false));
    // Both lists join to the same text "abc", so the fingerprint must also depend on where one
    // part ends and the next begins.
    EXPECT_NE(print({"ab", "c"}, false), print({"a", "bc"}, false));
    EXPECT_NE(print({"ab", "c"}, false), print({"ab", "c"}, true));
}

// One way to spoil a good file. The function gets its own copy of the bytes, so the cases cannot
// affect each other.
struct Damage {
    const char* name;
    std::string (*apply)(std::string bytes);
    const char* problem; // the start of what is said
};

// GoogleTest finds this by its name and argument types, and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const Damage& d, std::ostream* out) {
    *out << d.name;
}

// Offsets into TwoPrograms()'s bytes: the magic line (18), the driver's length and name (4 + 42),
// the count (4), then the first program: its name's length and name (4 + 5), fingerprint (8),
// format (4), size (4), checksum (8) and binary (5).
constexpr std::size_t kCount = 18 + 4 + 42, kFirstName = kCount + 4,
                      kFirstSize = kFirstName + 4 + 5 + 8 + 4, kFirstBinary = kFirstSize + 4 + 8;

// Overwrites four bytes with v, lowest byte first, as the file stores its numbers: 100000 is
// 0x000186A0 and becomes A0 86 01 00.
std::string SetU32(std::string bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(v >> (8 * i));
    return bytes;
}

class ProgramCacheDamage : public testing::TestWithParam<Damage> {};

TEST_P(ProgramCacheDamage, GivesNothingAndSaysWhatWasWrong) {
    const std::string good = Bytes(TwoPrograms());
    // kFirstName is where the name's length lies, so the name itself starts 4 bytes on. If the
    // layout changes, this stops the test before a damage lands on the wrong field.
    ASSERT_EQ(good.substr(kFirstName + 4, 5), "solid"); // the offsets above hold
    std::string problem;
    const ProgramCache read = ProgramCache::Parse(GetParam().apply(good), kDriver, problem);
    EXPECT_TRUE(read.Entries().empty());
    // rfind from position 0 can match only at the start, so this is a prefix test; details after
    // the prefix, such as the exact byte, are left free.
    EXPECT_EQ(problem.rfind(GetParam().problem, 0), 0u) << problem;
}

// Oversized fields are refused by their own limit before the file's length is considered: a binary
// of 4294967295 bytes is named as such, while 5000 passes the limit and is then found to run past
// the end of the 438-byte file. The last argument turns each case's name into the test's suffix,
// so names must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, ProgramCacheDamage,
    testing::Values(
        Damage{"Empty", [](std::string) { return std::string(); }, "not a program cache"},
        Damage{"OtherText", [](std::string) { return std::string("{\"programs\": []}\n"); },
               "not a program cache"},
        Damage{"CutInTheDriversName", [](std::string b) { return b.substr(0, 30); },
               "cut short at byte 30"},
        Damage{"CutInABinary", [](std::string b) { return b.substr(0, b.size() - 10); },
               "cut short at byte"},
        Damage{"BytesAfterTheLast", [](std::string b) { return b + "xyz"; },
               "3 bytes after the last program"},
        Damage{"AFlippedBinaryByte",
               [](std::string b) {
                   // Turns the binary's third byte from 3 into 0x43. The lengths still add up, so
                   // only the checksum can tell.
                   b[kFirstBinary + 2] ^= 0x40;
                   return b;
               },
               "program 'solid' does not match its checksum"},
        Damage{"AHugeDriverName", [](std::string b) { return SetU32(b, 18, 1u << 30); },
               "a driver name of 1073741824 bytes"},
        Damage{"TooManyPrograms", [](std::string b) { return SetU32(b, kCount, 100000); },
               "100000 programs, more than 64"},
        Damage{"AHugeName", [](std::string b) { return SetU32(b, kFirstName, 1u << 31); },
               "program 1 has a name of"},
        Damage{"AHugeBinary", [](std::string b) { return SetU32(b, kFirstSize, 0xffffffffu); },
               "program 'solid' has a binary of 4294967295 bytes"},
        Damage{"ABinaryLongerThanTheFile",
               [](std::string b) { return SetU32(b, kFirstSize, 5000); }, "cut short at byte"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramCache, AFileNotThereIsEmptyAndOneThatCannotBeReadIsSaid) {
    const std::string dir = testing::TempDir();
    std::string problem = "left over";
    // A missing file is the normal state before the first write, so it also clears the problem.
    EXPECT_TRUE(
        ProgramCache::Read(dir + "/no_such_programs.bin", kDriver, problem).Entries().empty());
    EXPECT_EQ(problem, "");
    // The process id keeps test runs going on at the same time from sharing a file.
    const std::string path = dir + "/programs_test_" + std::to_string(getpid()) + ".bin";
    std::string error;
    ASSERT_TRUE(TwoPrograms().Write(path, error)) << error;
    EXPECT_EQ(ProgramCache::Read(path, kDriver, problem).Entries().size(), 2u);
    EXPECT_EQ(problem, "");
    // One byte appended to a file that just read well: the whole cache is refused, including the
    // two intact programs before it. Read puts the path in front of what Parse would say.
    std::ofstream(path, std::ios::binary | std::ios::app) << "!";
    EXPECT_TRUE(ProgramCache::Read(path, kDriver, problem).Entries().empty());
    EXPECT_EQ(problem, "program cache " + path + ": 1 bytes after the last program");
    // A folder where the file should be.
    EXPECT_TRUE(ProgramCache::Read(dir, kDriver, problem).Entries().empty());
    EXPECT_EQ(problem, "program cache " + dir + ": not a file");
    std::remove(path.c_str());
}

} // namespace
} // namespace engine
