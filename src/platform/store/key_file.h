#pragma once
// The file that holds the saved state's encryption key, beside the database.
#include "platform/store/record_cipher.h"

#include <filesystem>

namespace engine {

struct KeyFileResult {
    enum class Status {
        Loaded,   // an existing key was read
        Created,  // there was no key file; a new key was made and written
        Unusable, // the file exists but cannot serve as a key; it was left as it is
    };
    Status status = Status::Unusable;
    RecordCipher::Key key{};
};

// Reads the key at `path`, or creates it there if no file exists.
//
// A new key file is written to a temporary file with mode 0600, synced, and then linked into
// place, so a kill at any moment leaves either no key file or a complete one, and a key file
// that appeared meanwhile is never replaced. An existing key file is never replaced or
// rewritten: losing it would lose every stored value. If others may read it, its mode is set
// back to 0600 with a log line. A file of the wrong size, or one that cannot be read, is logged
// and reported Unusable. Needs libsodium initialised; never throws.
KeyFileResult LoadOrCreateKeyFile(const std::filesystem::path& path);

// Reads the key at `path` and changes nothing: a missing file is Unusable (not logged), and one
// open to others is read as it is.
KeyFileResult ReadKeyFile(const std::filesystem::path& path);

} // namespace engine
