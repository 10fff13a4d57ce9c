#pragma once
// Where the device keeps files only after being told to: the web page's data dir lives in memory
// and reaches the browser's storage (IndexedDB) only when synced. Elsewhere files are on disk
// as soon as they are written, and this does nothing.
namespace engine {

// Starts copying the data dir's files to lasting storage; returns at once. Calls while a copy
// runs merge into one more copy after it.
void KeepSavedFiles();

} // namespace engine
