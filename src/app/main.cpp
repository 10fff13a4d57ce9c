/*
 * Stamps the launch's start before anything else, then returns the app's exit code.
 */
#include "app/app.h"
#include "app/startup_stamps.h"

#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    app::startup::Mark("main");
    std::vector<std::string_view> args(argv + 1, argv + argc);
    return app::App().Run(args);
}
