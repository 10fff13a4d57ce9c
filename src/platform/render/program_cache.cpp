/*
 * Keeps compiled shader binaries in a single file, tagged with the driver that made them and a
 * fingerprint of their sources. Read loads the file and hands its bytes to Parse, which takes over
 * either all the programs or none; Find then looks one up, Put replaces one, and Write stores what
 * Serialize lays out. Parse and Serialize must agree on the order and width of every field. A
 * cache without entries is a normal result, and the problem text tells a bad file from one that is
 * absent or made by another driver.
 */
#include "platform/render/program_cache.h"

#include "platform/core/whole_file.h"

#include <algorithm>
#include <optional>
#include <system_error>

namespace engine {
namespace {

// Compared byte for byte at the front of the file. A change to the layout below needs a new text
// here, so that older files are refused instead of misread.
constexpr std::string_view kMagic = "shader programs 1\n";
constexpr std::size_t kLongestName = 256, kLongestDriver = 4096;

// Passing an earlier result as the starting hash continues it: hashing "a" and then "b" from there
// equals hashing "ab".
std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t hash = 14695981039346656037ull) {
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string_view View(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    // Lowest byte first whatever the machine's own order: 0x0102 is written as 02 01 00 00.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutU64(std::vector<std::uint8_t>& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutText(std::vector<std::uint8_t>& out, std::string_view text) {
    PutU32(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// Reads little-endian fields off the front of the bytes; a read past the end fails, and every
// later read fails with it.
class Reader {
public:
    // Keeps a view, not a copy, so the bytes must outlive the reader and the views it returns.
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    bool Ok() const { return ok_; }
    std::size_t At() const { return at_; }

    std::uint64_t Number(int size) {
        if (!Take(static_cast<std::size_t>(size))) return 0;
        std::uint64_t v = 0;
        // Take has already moved past the field, so it starts at at_ - size.
        for (int i = 0; i < size; ++i)
            v |= std::uint64_t{static_cast<unsigned char>(bytes_[at_ - size + i])} << (8 * i);
        return v;
    }
    std::string_view Bytes(std::size_t size) {
        if (!Take(size)) return {};
        return bytes_.substr(at_ - size, size);
    }

private:
    bool Take(std::size_t size) {
        // Compares with what is left instead of adding to the position, since a huge size could
        // make the sum wrap round. The position never passes the end, so the subtraction cannot
        // wrap.
        if (!ok_ || bytes_.size() - at_ < size) return ok_ = false;
        at_ += size;
        return true;
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

} // namespace

std::uint64_t ProgramCache::SourcesFingerprint(std::initializer_list<const char*> parts,
                                               bool gles) {
    std::uint64_t hash = Fnv1a(gles ? "es" : "desktop");
    for (const char* part : parts) {
        hash = Fnv1a(part, hash);
        // The length is given because a view made from the plain literal would stop at the zero
        // and be empty.
        hash = Fnv1a(std::string_view("\0", 1), hash); // parts "ab" + "c" differ from "a" + "bc"
    }
    return hash;
}

// Every early return hands back a cache that has the driver's name but no entries, so the caller
// can go on and fill it.
ProgramCache ProgramCache::Parse(std::string_view bytes, std::string driver, std::string& problem) {
    ProgramCache cache(std::move(driver));
    problem.clear();
    Reader in(bytes);
    if (in.Bytes(kMagic.size()) != kMagic) {
        problem = "not a program cache (its first line is not \"" +
                  std::string(kMagic.substr(0, kMagic.size() - 1)) + "\")";
        return cache;
    }
    const std::size_t driverLength = in.Number(4);
    if (in.Ok() && driverLength > kLongestDriver) {
        problem = "a driver name of " + std::to_string(driverLength) + " bytes";
        return cache;
    }
    // Another driver's binaries mean nothing to this one: an update made them stale, which is
    // no fault of the file.
    if (in.Bytes(driverLength) != cache.driver_ && in.Ok()) return cache;
    // A file cut off within the driver name also gets here: the count then reads as 0, the loop is
    // skipped and the check after it reports the cut.
    const std::size_t count = in.Number(4);
    if (in.Ok() && count > kMostEntries) {
        problem = std::to_string(count) + " programs, more than " + std::to_string(kMostEntries);
        return cache;
    }
    // Collected apart from the cache, so that one bad program near the end leaves none of the
    // earlier ones in it.
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < count && in.Ok(); ++i) {
        Entry entry;
        const std::size_t nameLength = in.Number(4);
        if (in.Ok() && nameLength > kLongestName) {
            problem = "program " + std::to_string(i + 1) + " has a name of " +
                      std::to_string(nameLength) + " bytes";
            return cache;
        }
        entry.name = std::string(in.Bytes(nameLength));
        entry.sources = in.Number(8);
        entry.format = static_cast<std::uint32_t>(in.Number(4));
        const std::size_t size = in.Number(4);
        const std::uint64_t checksum = in.Number(8);
        // Checked before the bytes are taken, so an absurd size is reported as such and not as a
        // file cut short.
        if (in.Ok() && size > kLargestBinary) {
            problem =
                "program '" + entry.name + "' has a binary of " + std::to_string(size) + " bytes";
            return cache;
        }
        const std::string_view binary = in.Bytes(size);
        // Leaves before the checksum test, which would otherwise blame the program for a file that
        // merely ends too soon.
        if (!in.Ok()) break;
        if (Fnv1a(binary) != checksum) {
            problem = "program '" + entry.name + "' does not match its checksum";
            return cache;
        }
        entry.bytes.assign(binary.begin(), binary.end());
        entries.push_back(std::move(entry));
    }
    if (!in.Ok()) {
        problem = "cut short at byte " + std::to_string(bytes.size());
        return cache;
    }
    if (in.At() != bytes.size()) {
        problem = std::to_string(bytes.size() - in.At()) + " bytes after the last program";
        return cache;
    }
    cache.entries_ = std::move(entries);
    return cache;
}

ProgramCache ProgramCache::Read(const std::filesystem::path& path, std::string driver,
                                std::string& problem) {
    problem.clear();
    std::error_code unknown;
    const std::filesystem::file_status status = std::filesystem::status(path, unknown);
    // A missing file is no problem, as on a first run: the text stays empty. The error_code
    // overload above reports failure without throwing.
    if (path.empty() || !std::filesystem::exists(status)) return ProgramCache(driver);
    // A folder or a device would be read as empty, or block: said as what it is.
    if (!std::filesystem::is_regular_file(status)) {
        problem = "program cache " + path.string() + ": not a file";
        return ProgramCache(driver);
    }
    std::string error;
    const std::optional<std::string> bytes = ReadWholeFile(path, error);
    if (!bytes) {
        problem = "program cache " + path.string() + ": cannot be read";
        return ProgramCache(driver);
    }
    ProgramCache cache = Parse(*bytes, std::move(driver), problem);
    if (!problem.empty()) problem = "program cache " + path.string() + ": " + problem;
    return cache;
}

// The pointer leads into entries_, so the next Put can leave it dangling.
const ProgramCache::Entry* ProgramCache::Find(std::string_view name, std::uint64_t sources) const {
    for (const Entry& e : entries_) {
        // A name whose sources have changed counts as not found, so a stale binary is not
        // returned.
        if (e.name == name && e.sources == sources) return &e;
    }
    return nullptr;
}

void ProgramCache::Put(Entry entry) {
    // Drops the old entry whatever its sources, which keeps one binary per name. The new entry was
    // passed by value, so erasing cannot destroy it even if it was copied from this list.
    std::erase_if(entries_, [&](const Entry& e) { return e.name == entry.name; });
    entries_.push_back(std::move(entry));
}

std::vector<std::uint8_t> ProgramCache::Serialize() const {
    std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
    PutText(out, driver_);
    PutU32(out, static_cast<std::uint32_t>(entries_.size()));
    for (const Entry& e : entries_) {
        PutText(out, e.name);
        PutU64(out, e.sources);
        PutU32(out, e.format);
        PutU32(out, static_cast<std::uint32_t>(e.bytes.size()));
        // Covers the binary alone; damage to the name or the fingerprint does not show in it.
        PutU64(out, Fnv1a(View(e.bytes)));
        out.insert(out.end(), e.bytes.begin(), e.bytes.end());
    }
    return out;
}

bool ProgramCache::Write(const std::filesystem::path& path, std::string& error) const {
    const std::vector<std::uint8_t> bytes = Serialize();
    return WriteWholeFile(path, bytes, error);
}

} // namespace engine
