// Latency of the saved-state store, per operation type, against a 16.7 ms frame.
//
//   bench_store [writes per type] [paced writes] [data dir]
//
// Writes, back to back: each call timed alone, 10,000 per type by default, on a real file. This
// is far faster than the game ever writes; the log cannot restart while writes keep arriving
// during the worker's checkpoint, so its 16 MB cap is reached and paid on the writing thread.
// Writes, paced: one every 10 ms (still faster than any of the game's rules write). Reads: timed
// in batches of 100 calls (one read is shorter than the clock's own cost), per-read figures.
// Baselines from the same run: a bare std::unordered_map lookup for reads, and a bare SQLite
// insert of a record of the same size, same journal mode, SQLite's own checkpoints, for writes.
#include "platform/store/store.h"
#include "platform/core/log.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameNs = 16.7e6;
constexpr int kReadBatch = 100;

struct Figures {
    double p50, p99, max;
    long overMs; // calls that took longer than 1 ms
};

Figures Summarise(std::vector<double> ns) {
    std::sort(ns.begin(), ns.end());
    const auto at = [&](double q) { return ns[static_cast<size_t>(q * (ns.size() - 1))]; };
    return {at(0.50), at(0.99), ns.back(),
            std::count_if(ns.begin(), ns.end(), [](double v) { return v > 1e6; })};
}

double Ns(Clock::duration d) {
    return std::chrono::duration<double, std::nano>(d).count();
}

// Times each call of `operation`, after `pause` (not timed).
Figures TimeEach(int count, const std::function<void(int)>& operation,
                 std::chrono::milliseconds pause = {}) {
    std::vector<double> ns(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (pause.count() > 0) std::this_thread::sleep_for(pause);
        const auto start = Clock::now();
        operation(i);
        ns[static_cast<size_t>(i)] = Ns(Clock::now() - start);
    }
    return Summarise(ns);
}

Figures TimeBatches(int count, const std::function<void()>& operation) {
    std::vector<double> ns(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        for (int j = 0; j < kReadBatch; ++j)
            operation();
        ns[static_cast<size_t>(i)] = Ns(Clock::now() - start) / kReadBatch;
    }
    return Summarise(ns);
}

void Print(const char* what, const Figures& f, const Figures* baseline) {
    std::printf("%-36s p50 %7.0f ns  p99 %7.0f ns  max %9.0f ns  >1 ms: %3ld  p99 %.3f%% of frame",
                what, f.p50, f.p99, f.max, f.overMs, 100.0 * f.p99 / kFrameNs);
    if (baseline) std::printf("  (p50 x%.1f baseline)", f.p50 / baseline->p50);
    std::printf("\n");
}

void PrintLogSize(const std::string& dir) {
    std::error_code error;
    const auto size =
        std::filesystem::file_size(std::filesystem::path(dir) / "saved_state.db-wal", error);
    std::printf("write-ahead log now: %.1f MB\n", error ? 0.0 : static_cast<double>(size) / 1e6);
}

// A bare SQLite table with the store's pragmas: what one insert costs without the store.
Figures BaselineWrites(const std::filesystem::path& dir, int count, int recordSize,
                       std::chrono::milliseconds pause = {}) {
    sqlite3* db = nullptr;
    sqlite3_open((dir / ("baseline" + std::to_string(recordSize) + ".db")).c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; CREATE TABLE t(name "
                 "TEXT PRIMARY KEY, record BLOB) WITHOUT ROWID",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* put = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO t VALUES('BestScore', ?1)", -1, &put, nullptr);
    std::vector<uint8_t> record(static_cast<size_t>(recordSize), 7);
    const Figures f = TimeEach(
        count,
        [&](int i) {
            record[0] = static_cast<uint8_t>(i);
            sqlite3_bind_blob(put, 1, record.data(), recordSize, SQLITE_STATIC);
            sqlite3_step(put);
            sqlite3_reset(put);
        },
        pause);
    sqlite3_finalize(put);
    sqlite3_close(db);
    return f;
}

void BenchWrites(engine::Store& store, const std::string& dir, int writes, int paced) {
    const Figures rawInt = BaselineWrites(dir, writes, 2 + 24 + 4 + 16);
    const Figures rawArray = BaselineWrites(dir, writes, 2 + 24 + 400 + 16);
    Print("baseline: bare SQLite insert (46 B)", rawInt, nullptr);
    Print("baseline: bare SQLite insert (442 B)", rawArray, nullptr);
    Print("write int", TimeEach(writes, [&](int i) { store.SetInt("BestScore", i); }), &rawInt);
    Print("write long", TimeEach(writes, [&](int i) { store.SetLong("FirstPlayTime", i); }),
          &rawInt);
    Print("write float",
          TimeEach(writes, [&](int i) { store.SetFloat("TotalPlayTime", i * 0.5f); }), &rawInt);
    std::vector<int32_t> items(100, 1);
    const auto writeItems = [&](int i) {
        items[0] = i;
        store.SetIntArray("ItemStatus", items);
    };
    Print("write int array (100)", TimeEach(writes, writeItems), &rawArray);
    PrintLogSize(dir);
    const auto pause = std::chrono::milliseconds(10);
    const Figures rawPaced = BaselineWrites(dir, paced, 2 + 24 + 4 + 16, pause);
    Print("baseline: bare SQLite insert, paced", rawPaced, nullptr);
    const auto writeGems = [&](int i) { store.SetInt("GemCount", i); };
    Print("write int, paced", TimeEach(paced, writeGems, pause), &rawPaced);
    PrintLogSize(dir);
}

void BenchReads(const engine::Store& store, int count) {
    std::unordered_map<std::string, int32_t> map{{"BestScore", 1}, {"GemCount", 2}};
    volatile int64_t sink = 0;
    const Figures raw = TimeBatches(count, [&] { sink = sink + map.find("BestScore")->second; });
    Print("baseline: unordered_map lookup", raw, nullptr);
    Print("read int", TimeBatches(count, [&] { sink = sink + store.GetInt("BestScore", 0); }),
          &raw);
    Print("read long", TimeBatches(count, [&] { sink = sink + store.GetLong("FirstPlayTime", 0); }),
          &raw);
    Print(
        "read float",
        TimeBatches(
            count, [&] { sink = sink + static_cast<int64_t>(store.GetFloat("TotalPlayTime", 0)); }),
        &raw);
    Print("read absent key (default)",
          TimeBatches(count, [&] { sink = sink + store.GetInt("Absent", 3); }), &raw);
    Print("read int array (100, a copy)",
          TimeBatches(count, [&] { sink = sink + store.GetIntArray("ItemStatus", 0, 100)[0]; }),
          &raw);
}

} // namespace

int main(int argc, char** argv) {
    const int writes = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int paced = argc > 2 ? std::atoi(argv[2]) : 1500;
    std::string dir = argc > 3 ? argv[3] : "/tmp/store-bench-XXXXXX";
    if (argc <= 3 && mkdtemp(dir.data()) == nullptr) return 2;
    if (writes <= 0 || paced <= 0) return 2;
    engine::log::SetEchoToStderr(false);
    auto store = engine::Store::Open(dir);
    if (!store->IsPersistent()) return 2;
    for (int i = 0; i < 25; ++i)
        store->SetInt("Marker" + std::to_string(i), 1); // catalogue size

    std::printf("saved-state store: %d writes per type, %d paced, data dir %s\n", writes, paced,
                dir.c_str());
    BenchWrites(*store, dir, writes, paced);
    BenchReads(*store, writes);

    store.reset();
    const auto start = Clock::now();
    store = engine::Store::Open(dir);
    std::printf("open with 30 keys (decrypt all, integrity check): %.2f ms\n",
                Ns(Clock::now() - start) / 1e6);
    store.reset();
    if (argc <= 3) std::filesystem::remove_all(dir);
    return 0;
}
