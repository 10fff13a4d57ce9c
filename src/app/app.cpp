#include "app/app.h"

#include "app/game_components.h"
#include "app/headless_backend.h"
#include "app/startup_stamps.h"
#include "app/window_backend.h"
#include "menus/clear_saved_state.h"
#include "platform/ads/ad_setup.h"
#include "platform/core/log.h"
#include "platform/core/workers.h"
#include "platform/data/command_line.h"
#include "platform/data/data_dir.h"
#include "platform/data/load_error.h"
#include "platform/data/scene_loader.h"
#include "platform/data/settings.h"
#include "platform/data/usage_error.h"
#include "platform/device/devices.h"
#include "platform/mobile/desktop_services.h"
#include "platform/mobile/reminder_file.h"
#include "platform/store/store.h"
#include "platform/store/store_lock.h"
#include "run/game_controller.h"
#include "run/run_setup.h"
#include "services/analytics.h"
#include "services/saved_keys.h"
#include "services/saved_state.h"

#include <functional>
#include <future>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <iostream>
#include <random>

namespace app {
namespace {

using namespace engine;

static_assert(CommandLine::kMaxLevel == game::GameController::kMaxLevel,
              "--level keeps to the game's highest level");

// The run ended, but saved values this launch wrote are not in the file.
constexpr int kExitUnwritten = 3;

int UsageFailure(const char* message) {
    std::cerr << "game: " << EscapeControls(message) << "\ngame: --help lists the flags\n";
    return 2;
}

std::filesystem::path AssetsDir(const Options& options) {
    return options.assetsDir.empty() ? std::filesystem::path(GAME_ASSETS_DIR) : options.assetsDir;
}

// Defaults from assets/settings.json, then the environment, then --set in order.
Settings LoadSettings(const Options& options) {
    Settings settings = Settings::Load(AssetsDir(options) / "settings.json");
    settings.ApplyEnvironment(ProcessEnvironment());
    for (const auto& [key, value] : options.settings)
        settings.Override(key, value, "--set " + key + "=" + value);
    return settings;
}

// The data dir chosen; it is made (when absent) only by a launch that writes to it.
std::filesystem::path PrepareDataDir(const Options& options, Settings& settings) {
    std::string chosen =
        options.dataDir.empty() ? settings.Get("data_dir", "") : options.dataDir.string();
    std::filesystem::path dir = ChooseDataDir(App::kGameName, chosen, ProcessEnvironment());
    if (settings.Has("data_dir")) settings.Override("data_dir", dir.string(), "data dir");
    return dir;
}

// A launch at a level above the highest one reached is practice: it plays with the saved state
// loaded and kept in memory, and writes nothing at all to the data dir (nor makes it). Null for
// every other launch.
std::unique_ptr<Store> OpenForPractice(const Options& options, const std::filesystem::path& dir) {
    int level = options.level.value_or(0);
    if (level <= 0) return nullptr;
    std::unique_ptr<Store> store = Store::Open(dir, StoreWrites::Nothing);
    int32_t reached = store->Get(game::keys::MaxLevelReached, 1);
    if (level <= reached) return nullptr;
    log::Line("Practice launch: level " + std::to_string(level) +
              " is above the highest reached (" + std::to_string(reached) +
              "), so nothing is saved");
    return store;
}

uint64_t ChooseSeed(const Options& options) {
    if (options.seed) return *options.seed;
    uint64_t seed = std::random_device{}();
    log::Line("Seed " + std::to_string(seed) + " (replay with --seed " + std::to_string(seed) +
              ")");
    return seed;
}

Screen ScreenFrom(const Options& options) {
    Screen screen;
    screen.width = options.screenWidth.value_or(screen.width);
    screen.height = options.screenHeight.value_or(screen.height);
    screen.dpi = options.dpi.value_or(screen.dpi);
    return screen;
}

TraceValue StoredToTrace(const StoredValue& value) {
    return std::visit(
        [](const auto& v) -> TraceValue {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, float>)
                return static_cast<double>(v);
            else if constexpr (std::is_same_v<T, std::vector<int32_t>>)
                return &v;
            else
                return static_cast<int64_t>(v);
        },
        value);
}

// The trace hears the scene's objects, the time scale and the saved-state writes.
void InstallTrace(TraceWriter& trace, Scene& scene, Store& store, uint64_t seed) {
    scene.SetTrace(&trace);
    scene.SetObserver(&trace);
    scene.time().SetTimeScaleListener([&trace](float scale) { trace.TimeScale(scale); });
    store.SetWriteListener([&trace](std::string_view key, const StoredValue& value) {
        trace.Save(key, StoredToTrace(value));
    });
    const Screen& screen = scene.screen();
    trace.Event("start", {{"seed", static_cast<int64_t>(seed)},
                          {"width", int64_t{screen.width}},
                          {"height", int64_t{screen.height}},
                          {"dpi", static_cast<double>(screen.dpi)}});
}

bool HasRun(Scene& scene) {
    game::GameController* gc = game::GameController::gameCInstance;
    return gc && &gc->scene() == &scene;
}

// Every line written once the run controller exists carries its distance, from the first
// saved-state writes of the load on.
void AddRunDistance(TraceWriter& trace, Scene& scene) {
    trace.SetExtraFields([&scene](TraceLine& line) {
        if (HasRun(scene)) line.Add("dist", game::CurrentDistance(scene));
    });
}

// What the first round plays, from the flags; the run controller of the loaded scene takes it.
// A scene that cannot play what the flags ask for is bad data: a LoadError naming the file.
void ConfigureRun(Scene& scene, const Options& options, uint64_t seed) {
    game::RunOptions run;
    run.start = options.start;
    run.autoplay = options.autoplay;
    run.autoplayMiss = options.autoplayMiss;
    run.level = options.level.value_or(0);
    run.endless = options.endless;
    run.seed = seed;
    bool asked = run.start || run.autoplay || run.level > 0 || run.endless;
    if (!HasRun(scene)) {
        if (!asked) return; // a scene without a run
        throw LoadError((AssetsDir(options) / "manifest.json").lexically_normal().string() +
                        ": /scene: no object of these scene files carries the run controller "
                        "(GameController), which --start, --autoplay, --level and --endless play");
    }
    std::string errors = game::ConfigureRun(scene, run);
    if (!errors.empty()) {
        errors.pop_back(); // one line per problem; the last newline is the caller's
        throw LoadError(errors);
    }
}

// An output file given on the command line must not be one the game keeps in its data dir.
void RefuseOutputsOntoTheDataDir(const Options& options, const std::filesystem::path& dataDir) {
    const std::pair<const char*, const std::filesystem::path*> outputs[] = {
        {"--trace", &options.trace}, {"--screenshot", &options.screenshot}};
    for (const auto& [flag, path] : outputs) {
        if (!path->empty() && IsDataDirFile(dataDir, *path))
            throw UsageError(std::string(flag) + ": " + path->string() +
                             " is one of the files the game keeps in its data dir " +
                             dataDir.string() + "; choose another path");
    }
}

// At exit: values this launch wrote that never reached the file are said, in one line, and
// turn a clean exit into code 3.
int ReportUnwritten(Store& store, int code) {
    const UnwrittenValues unwritten = store.Unwritten();
    if (!unwritten.Any()) return code;
    std::string what = std::to_string(unwritten.values) +
                       (unwritten.values == 1 ? " saved value" : " saved values");
    if (unwritten.deleteAll) what += unwritten.values ? " and a delete of all" : "a delete of all";
    std::cerr << "game: " << what << " could not be written and are lost ("
              << EscapeControls(unwritten.why) << ")\n";
    return code != 0 ? code : kExitUnwritten;
}

// The device services of the backend: a window draws the promotions and opens addresses in the
// system's browser; headless, both only trace what they would do.
void InstallDevices(Scene& scene, const Options& options) {
    DesktopBridge::Options promo;
    promo.draws = !options.headless;
    promo.squareTexts = {"ENDLESS\nMODE\nNO FINISH\nLINE", "NEW BALLS\nIN THE\nSHOP"};
    promo.interstitialText = "PLAY ENDLESS MODE:\nNO FINISH LINE,\nITS OWN BEST SCORE";
    InstallBridge(scene, std::make_unique<DesktopBridge>(scene, promo));
    InstallUrlOpener(scene, options.headless ? MakeHeadlessUrlOpener(scene, AssetsDir(options))
                                             : MakeSystemUrlOpener(scene, AssetsDir(options)));
}

// The desktop mobile services over the data dir, configured by the settings.
void InstallMobileServices(Scene& scene, const Settings& settings,
                           const std::filesystem::path& dataDir, bool writesNothing) {
    DesktopServicesConfig config;
    config.dataDir = dataDir;
    config.writesNothing = writesNothing;
    config.notificationsAllowed = settings.GetBool("notifications_allowed", true);
    config.ratingCoolingOffDays = settings.GetNumber("rating_cooling_off_days", 122);
    Mobile(scene).Install(scene, DesktopServices(scene, config));
}

// `game --reminders`: reads the data dir's reminders and nothing else (no lock, no store), so
// it may run beside a game that is playing. A data dir that does not exist is not made.
int ListPendingReminders(const Options& options) {
    Settings settings = LoadSettings(options);
    std::string chosen =
        options.dataDir.empty() ? settings.Get("data_dir", "") : options.dataDir.string();
    std::filesystem::path dir = ChooseDataDir(App::kGameName, chosen, ProcessEnvironment());
    std::string out;
    bool ok = ListReminders(dir, SystemWallClockMs(), out);
    (ok ? std::cout : std::cerr) << out;
    return ok ? 0 : 1;
}

// Gives the heap's free pages back to the system (where the C library can), so the memory the
// load's documents took is not kept resident for the whole run.
void ReturnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

std::unique_ptr<Backend> ChooseBackend(const Options& options) {
    if (options.headless) return std::make_unique<HeadlessBackend>();
    return std::make_unique<WindowBackend>();
}

// Runs `make` on a worker while `backend` has the driver build what the first frame draws: after
// the window, the longest two steps of a launch, and they share nothing. The worker's lines are
// held and said after the main thread's, as a launch in one thread says them; what it throws is
// thrown here.
// NOTE: nothing runs beside the window's opening itself. The driver maps, protects and unmaps
// memory all through it (its libraries, its compiled routines), and with a second thread of the
// process running each such change must be shot down on that thread's processor too: a scene
// read beside it made the window some 8 ms later, more than the read took.
std::string MakeBesideFirstFrame(Backend& backend, const std::function<std::string()>& make) {
    std::vector<std::string> lines;
    std::future<std::string> making = std::async(WorkerLaunch(), [&] {
        log::HoldLines hold(lines);
        return make();
    });
    backend.PrepareFirstFrame();
    std::string refused;
    try {
        refused = making.get();
    } catch (...) {
        log::WriteHeld(lines);
        throw;
    }
    log::WriteHeld(lines);
    return refused;
}

} // namespace

int App::Run(std::span<const std::string_view> args) {
    Options options;
    try {
        options = CommandLine::Parse(args);
    } catch (const UsageError& e) {
        return UsageFailure(e.what());
    }
    if (options.help) {
        std::cout << CommandLine::Help("game");
        return 0;
    }
    try {
        if (options.reminders) return ListPendingReminders(options);
        return Start(options);
    } catch (const UsageError& e) {
        return UsageFailure(e.what());
    } catch (const LoadError& e) {
        std::cerr << EscapeControls(e.what()) << "\n";
        return 1;
    }
}

int App::Start(const Options& options) {
    Settings settings = LoadSettings(options);
    InputScript script =
        options.inputScript.empty() ? InputScript() : InputScript::Load(options.inputScript);
    std::filesystem::path dataDir = PrepareDataDir(options, settings);
    RefuseOutputsOntoTheDataDir(options, dataDir);
    ComponentRegistry registry;
    game::RegisterGameComponents(registry);
    const bool loadOnly = options.frames == uint64_t{0} && !options.wipeSavedState;
    // Everything that can refuse the launch is checked before the saved state is touched: a
    // launch that never plays must not change the player's progress.
    std::unique_ptr<Backend> backend = ChooseBackend(options);
    std::string error;
    if (!loadOnly && !backend->Open(options, dataDir, error)) {
        std::cerr << "window: " << EscapeControls(error) << "\n";
        return 1;
    }
    // Declared before the scene so that it outlives it: behaviours may still write while the
    // scene is torn down.
    std::unique_ptr<TraceWriter> trace;
    std::unique_ptr<Scene> made;
    // Reads the scene's files, opens the saved state and makes the scene in it; "" when made,
    // else the one line that refuses the launch. It touches neither the window nor the GL
    // context, and a broken scene file refuses the launch before the saved state is opened.
    auto make = [&]() -> std::string {
        ReadScene read = SceneLoader::ReadAssets(registry, AssetsDir(options));
        std::unique_ptr<Store> store;
        if (loadOnly) {
            store = Store::Open(dataDir, StoreWrites::Nothing);
        } else if (!(store = OpenForPractice(options, dataDir))) {
            MakeDataDir(dataDir);
            std::string refused;
            std::unique_ptr<StoreLock> lock =
                StoreLock::Acquire(dataDir / Store::kDatabaseFile, refused);
            if (!lock) return "game: " + EscapeControls(refused);
            store = Store::Open(dataDir, StoreWrites::ToDataDir, std::move(lock));
        }
        startup::Mark("store");
        uint64_t seed = ChooseSeed(options);
        made = std::make_unique<Scene>(seed);
        Scene& scene = *made;
        scene.screen() = ScreenFrom(options);
        if (!options.trace.empty()) {
            trace = std::make_unique<TraceWriter>(scene, options.trace);
            InstallTrace(*trace, scene, *store, seed);
            AddRunDistance(*trace, scene);
        }
        // A launch that writes no saved state writes no analytics log either.
        const bool writesDataDir = !store->WritesNothing();
        game::InstallSavedState(scene, std::move(store));
        // The game's own way to wipe, before any creation step reads a value it could save back.
        if (options.wipeSavedState) game::ClearSavedState::WipeBeforeLoad(scene);
        InstallAds(scene, settings, seed);
        game::InstallDesktopAnalytics(scene, writesDataDir ? dataDir : std::filesystem::path());
        // The services' files are written as the saved state is: a launch that writes none of
        // it writes none of the reminders, rating, boards or shares either.
        InstallMobileServices(scene, settings, dataDir, !writesDataDir);
        scene.Service<Settings>() = std::move(settings);
        InstallDevices(scene, options);
        SceneLoader(scene, registry).Make(std::move(read));
        // What the load parsed is freed now; handing it back keeps a long run's footprint that
        // of its scene.
        ReturnFreedMemory();
        startup::Mark("scene");
        ConfigureRun(scene, options, seed);
        return "";
    };
    const std::string refused =
        loadOnly || options.headless ? make() : MakeBesideFirstFrame(*backend, make);
    if (!refused.empty()) {
        std::cerr << refused << "\n";
        return 1;
    }
    Scene& scene = *made;
    int code = 0;
    if (!loadOnly) {
        RunContext context{scene, options, script, trace.get(),
                           !game::SavedState(scene).WritesNothing()};
        code = backend->Run(context);
    }
    // The services' last writes before the saved state's exit line, which comes last.
    Mobile(scene).Shutdown();
    return ReportUnwritten(game::SavedState(scene), code);
}

} // namespace app
