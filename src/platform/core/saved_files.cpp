#include "platform/core/saved_files.h"

namespace engine {

void KeepSavedFiles() {}

} // namespace engine
