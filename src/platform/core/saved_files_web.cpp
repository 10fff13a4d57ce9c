#include "platform/core/saved_files.h"

#include <emscripten.h>

namespace engine {

void KeepSavedFiles() {
    // The page's script (web/shell.js) owns the sync: one at a time, a request during one queues
    // exactly one more.
    EM_ASM({
        if (Module.keepSavedFiles) Module.keepSavedFiles();
    });
}

} // namespace engine
