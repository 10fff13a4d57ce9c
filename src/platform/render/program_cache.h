#pragma once
// Linked shader programs kept between launches as the driver's own binaries, so that a launch
// after the first links none from source (on a software driver the six programs take 7 to 10 ms
// from source and 2 from binaries, all before the first frame).
//
// The file belongs to one driver: it names the driver it was made by (vendor, renderer, version)
// and holds, per program, a fingerprint of the program's sources and the binary with its format
// and a checksum. What does not match this driver, these sources or its checksum is passed over
// (the program is linked from source), and a file that cannot be read whole is ignored with one
// line saying what was wrong; no byte of it reaches the driver unchecked. Nothing here touches GL.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ProgramCache {
public:
    struct Entry {
        std::string name;
        std::uint64_t sources = 0; // SourcesFingerprint() of the program it was linked from
        std::uint32_t format = 0;  // the driver's binary format
        std::vector<std::uint8_t> bytes;
    };

    // A fingerprint of a program's sources (and of whether they are built for OpenGL ES).
    static std::uint64_t SourcesFingerprint(std::initializer_list<const char*> parts, bool gles);

    explicit ProgramCache(std::string driver) : driver_(std::move(driver)) {}

    // Reads the cache at `path` for this driver. A file that is not there is an empty cache; one
    // that cannot be read whole, or was made by another driver, is one too, and `problem` says
    // why in one line (empty when there was nothing to say).
    static ProgramCache Read(const std::filesystem::path& path, std::string driver,
                             std::string& problem);
    // Its bytes, as Read() takes them (for tests and the fuzz target).
    static ProgramCache Parse(std::string_view bytes, std::string driver, std::string& problem);

    // The binary of program `name` linked from sources with this fingerprint, or null.
    const Entry* Find(std::string_view name, std::uint64_t sources) const;
    // Keeps `entry` in place of any of the same name.
    void Put(Entry entry);

    std::vector<std::uint8_t> Serialize() const;
    // Replaces the file at `path` whole (see WriteWholeFile). False with `error` set.
    bool Write(const std::filesystem::path& path, std::string& error) const;

    const std::vector<Entry>& Entries() const { return entries_; }

    // Bounds a file is read within: more entries, or a larger one, is not a cache this game made.
    static constexpr std::size_t kMostEntries = 64;
    static constexpr std::size_t kLargestBinary = 16u << 20;

private:
    std::string driver_;
    std::vector<Entry> entries_;
};

} // namespace engine
