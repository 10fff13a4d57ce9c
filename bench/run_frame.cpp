// The run's frame during a real round, and the autoplay soak, both on the shipped scene
// (assets/, loaded as the game loads it, over a saved state in memory).
//
//   bench_run_frame [benchmark flags]   ns per frame of an endless round played by the bot, heap
//                                       allocations per frame, per frame that creates nothing,
//                                       the same round over a saved state and analytics log in a
//                                       data dir (as the game keeps them), and an empty scene's
//                                       frame as the baseline
//   bench_run_frame --soak ROUNDS [--shard I --shards N] [--miss P]
//                                       plays ROUNDS autoplay rounds headless at 1/60 s per
//                                       frame over levels 1 to 30 and endless (this shard's share
//                                       of them), and fails if live objects or memory grow, or if
//                                       the ball ever lands or rolls on nothing
//   bench_run_frame --digest FRAMES     plays FRAMES frames of a few seeded rounds (endless and
//                                       levels, with misses) and prints one hash per round of
//                                       every object's name, liveness, place and scale after
//                                       every frame: two builds that print the same lines
//                                       stepped the same behaviours in the same order
#include "app/game_components.h"
#include "platform/core/scene.h"
#include "platform/data/load_error.h"
#include "platform/data/scene_loader.h"
#include "platform/data/settings.h"
#include "run/autoplay.h"
#include "run/game_controller.h"
#include "run/landing_watch.h"
#include "run/round_starter.h"
#include "run/run_setup.h"
#include "services/analytics.h"
#include "services/saved_state.h"

#include "allocation_counter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace {

// Counts the objects made and removed, to tell frames that create something from those that
// do not.
class PlaceCounter final : public engine::SceneObserver {
public:
    void Instantiated(engine::Object&, std::string_view) override { ++changes; }
    void Destroyed(engine::Object&) override { ++changes; }
    uint64_t changes = 0;
};

struct Round {
    // `dataDir` empty: the saved state in memory, no analytics file.
    explicit Round(uint64_t seed, bool endless, int level, double miss, bool start,
                   const std::filesystem::path& dataDir = {})
        : scene(seed), clock(1.0 / 60) {
        scene.SetObserver(&places);
        game::InstallSavedState(scene, dataDir.empty() ? engine::Store::InMemory()
                                                       : engine::Store::Open(dataDir));
        if (!dataDir.empty()) game::InstallDesktopAnalytics(scene, dataDir);
        std::filesystem::path assets = GAME_ASSETS_DIR;
        engine::ComponentRegistry registry;
        game::RegisterGameComponents(registry);
        try {
            engine::Settings& settings = scene.Service<engine::Settings>();
            settings = engine::Settings::Load(assets / "settings.json");
            // The time query goes to this machine, where nothing answers it at once: what is
            // measured never waits on a name lookup or on the internet.
            settings.Override("time_server_host", "127.0.0.1", "bench_run_frame");
            settings.Override("time_server_port", "9", "bench_run_frame");
            engine::SceneLoader(scene, registry).LoadAssets(assets);
        } catch (const engine::LoadError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            std::exit(1);
        }
        game::RunOptions options;
        options.autoplay = true;
        options.autoplayMiss = miss;
        options.start = start;
        options.endless = endless;
        options.level = endless ? 0 : level;
        options.seed = seed;
        std::string error = game::ConfigureRun(scene, options);
        if (!error.empty()) {
            std::fprintf(stderr, "%s", error.c_str());
            std::exit(2);
        }
    }
    void Frame() { scene.RunFrame(clock); }

    engine::Scene scene;
    engine::FixedClock clock;
    PlaceCounter places;
};

// One measured frame of the round, kept out of line so a profiler can count it alone: under
// `valgrind --tool=callgrind --toggle-collect='*MeasuredFrame*'` with
// `--benchmark_filter=BM_RunFrame`, the instructions collected over the 20,000 measured frames
// give a figure per frame that the machine's load does not change.
[[gnu::noinline]] void MeasuredFrame(Round& round) {
    round.Frame();
}

// The bot's endless round, started from the menu, measured past its opening.
void MeasureRound(benchmark::State& state, Round& round) {
    round.Frame();
    round.scene.Find("GameController")->Get<game::GameController>()->StartNewGame();
    for (int i = 0; i < 600; ++i)
        round.Frame(); // past the opening, at speed
    // A quiet frame makes and removes nothing, and follows a frame that did neither (objects
    // made in a frame get their first-run step in the next).
    uint64_t frames = 0, quietFrames = 0, quietAllocations = 0;
    uint64_t allocations = bench::AllocationCount();
    bool lastChanged = true;
    for (auto _ : state) {
        uint64_t changesBefore = round.places.changes, before = bench::AllocationCount();
        MeasuredFrame(round);
        ++frames;
        bool changed = round.places.changes != changesBefore;
        if (!changed && !lastChanged) {
            ++quietFrames;
            quietAllocations += bench::AllocationCount() - before;
        }
        lastChanged = changed;
    }
    auto* gc = round.scene.Find("GameController")->Get<game::GameController>();
    if (gc->gameOver) state.SkipWithError("the bot crashed: the frames measured were not a round");
    state.counters["allocs/frame"] =
        static_cast<double>(bench::AllocationCount() - allocations) / static_cast<double>(frames);
    state.counters["allocs/quiet frame"] =
        quietFrames ? static_cast<double>(quietAllocations) / static_cast<double>(quietFrames) : 0;
    state.counters["quiet frames"] = static_cast<double>(quietFrames) / static_cast<double>(frames);
    state.counters["live objects"] = static_cast<double>(round.scene.LiveObjectCount());
}

void BM_RunFrame(benchmark::State& state) {
    Round round(7, true, 0, 0, false);
    MeasureRound(state, round);
}
BENCHMARK(BM_RunFrame)->Iterations(20000);

// A fresh directory, removed with what is in it at the end.
struct ScratchDir {
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~ScratchDir() {
        std::error_code error;
        if (!path.empty()) std::filesystem::remove_all(path, error);
    }
    std::filesystem::path path;
};

// The same round with the saved state and the analytics log in a data dir: the play time is
// written to the file every ten seconds.
void BM_RunFrameOnDisk(benchmark::State& state) {
    ScratchDir dir;
    if (dir.path.empty()) return state.SkipWithError("no scratch dir");
    Round round(7, true, 0, 0, false, dir.path); // closed before the dir is removed
    MeasureRound(state, round);
}
BENCHMARK(BM_RunFrameOnDisk)->Iterations(20000);

// The baseline: the engine's frame over a scene with nothing in it.
void BM_EmptySceneFrame(benchmark::State& state) {
    engine::Scene scene;
    engine::FixedClock clock(1.0 / 60);
    for (auto _ : state)
        scene.RunFrame(clock);
}
BENCHMARK(BM_EmptySceneFrame)->Iterations(20000);

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

struct SoakOptions {
    long rounds = 10000;
    int shard = 0, shards = 1;
    double miss = 0.02;
};

// One scene per configuration (levels 1 to 30, endless), each playing its share of the rounds
// in a row, as one unattended process would.
int Soak(const SoakOptions& o) {
    constexpr int kConfigs = 31;
    long perConfig = (o.rounds + kConfigs - 1) / kConfigs;
    long played = 0, crashes = 0, finishes = 0;
    size_t maxLive = 0;
    long residentAfterFirst = 0;
    for (int config = o.shard; config < kConfigs; config += o.shards) {
        bool endless = config == kConfigs - 1;
        Round round(1000 + static_cast<uint64_t>(config), endless, config + 1, o.miss, true);
        auto* starter = round.scene.Find("RoundStarter")->Get<game::RoundStarter>();
        auto* gc = round.scene.Find("GameController")->Get<game::GameController>();
        size_t liveAtStart = 0;
        int finishedLevels = 0, lastLevel = gc->currentLevel;
        game::LandingWatch landings; // every landing on a floor
        while (starter->RoundsStarted() <= perConfig) {
            round.Frame();
            landings.AfterFrame(*gc);
            if (gc->currentLevel != lastLevel) ++finishedLevels, lastLevel = gc->currentLevel;
            size_t live = round.scene.LiveObjectCount();
            maxLive = std::max(maxLive, live);
            if (starter->RoundsStarted() == 2 && liveAtStart == 0) liveAtStart = live;
            if (live > 1000) {
                std::fprintf(stderr, "soak: config %d: %zu live objects\n", config, live);
                return 1;
            }
        }
        if (landings.OffFloor() > 0) {
            std::fprintf(stderr, "soak: config %d: %d frames of %d landings on nothing, first %s\n",
                         config, landings.OffFloor(), landings.Landings(),
                         landings.FirstMiss().c_str());
            return 1;
        }
        played += starter->RoundsStarted() - 1;
        crashes += starter->GivenUp();
        finishes += finishedLevels;
        if (!residentAfterFirst) residentAfterFirst = ResidentKiB();
        std::printf(
            "config %-7s rounds %ld  given up %d  finished %d  landings %d  live %zu..%zu\n",
            endless ? "endless" : ("level " + std::to_string(config + 1)).c_str(),
            static_cast<long>(starter->RoundsStarted() - 1), starter->GivenUp(), finishedLevels,
            landings.Landings(), liveAtStart, round.scene.LiveObjectCount());
    }
    long resident = ResidentKiB();
    std::printf("shard %d/%d: %ld rounds, %ld given up, %ld levels finished, max live objects %zu, "
                "resident %ld KiB after the first configuration, %ld KiB at the end\n",
                o.shard, o.shards, played, crashes, finishes, maxLive, residentAfterFirst,
                resident);
    if (resident > residentAfterFirst + 32 * 1024) {
        std::fprintf(stderr, "soak: memory grew by %ld KiB\n", resident - residentAfterFirst);
        return 1;
    }
    return 0;
}

// FNV-1a over the bytes of each value.
struct Digest {
    uint64_t hash = 1469598103934665603ull;
    void Bytes(const void* data, size_t size) {
        auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ p[i]) * 1099511628211ull;
    }
    template <class T>
    void Value(const T& v) {
        Bytes(&v, sizeof v);
    }
};

void FoldScene(Digest& d, const engine::Scene& scene) {
    d.Value(scene.Frame());
    for (const engine::Object* o : scene.Objects()) {
        d.Bytes(o->Name().data(), o->Name().size());
        d.Value(o->IsLive());
        engine::Vec3 p = o->Position(), s = o->LossyScale();
        d.Value(p.x), d.Value(p.y), d.Value(p.z), d.Value(s.x), d.Value(s.y), d.Value(s.z);
        for (auto& b : o->Behaviours())
            d.Value(b->IsEnabled());
    }
}

int PrintDigests(long frames) {
    struct Config {
        const char* name;
        uint64_t seed;
        bool endless;
        int level;
        double miss;
        bool start;
    };
    const Config configs[] = {{"endless", 7, true, 0, 0.02, true},
                              {"level 1", 3, false, 1, 0.05, true},
                              {"level 4", 11, false, 4, 0.2, true},
                              {"menus", 5, false, 1, 0.1, false}};
    for (const Config& c : configs) {
        Round round(c.seed, c.endless, c.level, c.miss, c.start);
        Digest d;
        for (long i = 0; i < frames; ++i) {
            round.Frame();
            FoldScene(d, round.scene);
        }
        std::printf("%-8s %ld frames  %016llx  %zu live objects\n", c.name, frames,
                    static_cast<unsigned long long>(d.hash), round.scene.LiveObjectCount());
    }
    return 0;
}

bool ParseSoak(int argc, char** argv, SoakOptions& o) {
    bool soak = false;
    for (int i = 1; i + 1 < argc; ++i) {
        std::string flag = argv[i];
        if (flag == "--soak")
            soak = true, o.rounds = std::atol(argv[++i]);
        else if (flag == "--shard")
            o.shard = std::atoi(argv[++i]);
        else if (flag == "--shards")
            o.shards = std::atoi(argv[++i]);
        else if (flag == "--miss")
            o.miss = std::atof(argv[++i]);
    }
    return soak;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--digest") == 0) {
        long frames = std::atol(argv[2]);
        if (frames <= 0) {
            std::fprintf(stderr, "bench_run_frame --digest FRAMES: FRAMES must be above 0\n");
            return 2;
        }
        return PrintDigests(frames);
    }
    SoakOptions soak;
    if (ParseSoak(argc, argv, soak)) {
        if (soak.rounds <= 0 || soak.shards <= 0 || soak.shard < 0 || soak.shard >= soak.shards ||
            !(soak.miss > 0 && soak.miss <= 1)) {
            std::fprintf(stderr, "bench_run_frame --soak ROUNDS [--shard I --shards N] [--miss P]: "
                                 "bad value (P must be above 0: an endless round ends only "
                                 "in a crash)\n");
            return 2;
        }
        return Soak(soak);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
