#include "app/app.h"
#include "app/startup_stamps.h"

#include <cstdlib>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    app::startup::Mark("main");
    std::vector<std::string_view> args(argv + 1, argv + argc);
    int code = app::App().Run(args);
    // Ends the process as a return from main would; a web page's main, whose frames waited for
    // the browser, has no caller left to hand the code to.
    std::exit(code);
}
