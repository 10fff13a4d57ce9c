// Values written are read back, in the same launch and after a reopen, bit for bit.
#include "platform/store/store.h"
#include "platform/store/value_codec.h"

#include "sql_file.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <numeric>

namespace engine {
namespace {

using test::LogCapture;
using test::SqlFile;
using test::TempDir;

// One key with the value written under it. The alternative that value holds picks the setter in
// Write and the getter in Read, so a case needs no separate type tag.
struct Case {
    std::string key;
    StoredValue value;
};

std::vector<int32_t> LongArray() {
    // 10000 consecutive values, -5000 to 4999, so an element that is lost, repeated or moved
    // changes the encoded bytes.
    std::vector<int32_t> values(10000);
    std::iota(values.begin(), values.end(), -5000);
    return values;
}

std::vector<Case> Cases() {
    using I = std::numeric_limits<int32_t>;
    using L = std::numeric_limits<int64_t>;
    using F = std::numeric_limits<float>;
    // The exact type of each initialiser selects the variant alternative, hence the braces with
    // int32_t and int64_t. LongMillis is too large for 32 bits, so a path that narrows longs would
    // alter it. The bit_cast NaN has its sign bit and low payload bits set, which an ordinary
    // quiet NaN would not reveal if they were dropped.
    return {
        {"IntZero", int32_t{0}},
        {"IntNegative", int32_t{-1}},
        {"IntMin", I::min()},
        {"IntMax", I::max()},
        {"LongMin", L::min()},
        {"LongMax", L::max()},
        {"LongMillis", int64_t{3'900'000'000'123}},
        {"FloatNegativeZero", -0.0f},
        {"FloatFraction", 1234.5678f},
        {"FloatDenormal", F::denorm_min()},
        {"FloatMax", F::max()},
        {"FloatInfinity", F::infinity()},
        {"FloatMinusInfinity", -F::infinity()},
        {"FloatQuietNaN", F::quiet_NaN()},
        {"FloatNaNPayload", std::bit_cast<float>(uint32_t{0xffc0'1234})},
        {"ArrayEmpty", std::vector<int32_t>{}},
        {"ArrayExtremes", std::vector<int32_t>{I::min(), -1, 0, 1, I::max()}},
        {"ArrayLong", LongArray()},
        {"Ünïcode key with spaces", int32_t{7}},
    };
}

void Write(Store& store, const Case& c) {
    // The lambda is instantiated once per alternative and if constexpr discards the setters that
    // do not fit, so each type compiles to a single call. A further alternative in StoredValue
    // would need a line here and a case in Read, whose default branch reads an array.
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int32_t>) store.SetInt(c.key, v);
            if constexpr (std::is_same_v<T, int64_t>) store.SetLong(c.key, v);
            if constexpr (std::is_same_v<T, float>) store.SetFloat(c.key, v);
            if constexpr (std::is_same_v<T, std::vector<int32_t>>) store.SetIntArray(c.key, v);
        },
        c.value);
}

// Reads back with the getter of the case's own type and a default that differs from it.
StoredValue Read(const Store& store, const Case& c) {
    // The case numbers rely on the order of the alternatives in StoredValue: int32_t, int64_t,
    // float, then the array. Reordering them would pair values with the wrong getter.
    switch (c.value.index()) {
    case 0:
        return store.GetInt(c.key, 42);
    case 1:
        return store.GetLong(c.key, 42);
    case 2:
        return store.GetFloat(c.key, 42.0f);
    default:
        // An absent key would come back as {42, 42, 42}, which no array case holds. The 3 does not
        // cut or pad a stored array: the cases have 0, 5 and 10000 elements and must return at
        // those lengths.
        return store.GetIntArray(c.key, 42, 3);
    }
}

// Same type and same bytes: NaN payloads and the sign of zero count.
void ExpectSame(const StoredValue& expected, const StoredValue& actual, const std::string& key) {
    EXPECT_EQ(expected.index(), actual.index()) << key;
    // Comparing floats with == would reject a NaN that came back unchanged and accept 0.0 in place
    // of -0.0, so the encoded forms are compared instead.
    EXPECT_EQ(EncodeValue(expected), EncodeValue(actual)) << key;
}

TEST(StoreRoundTrip, EveryTypeSurvivesCloseAndReopen) {
    TempDir dir;
    // Declared before either store, so it captures what both launches log.
    LogCapture logs;
    {
        // The block destroys this store before the directory is opened again, so the second pass
        // cannot be answered from the first object's memory.
        auto store = Store::Open(dir.Path());
        // The reads inside this block would also pass on a store that keeps its values in memory
        // alone, so persistence is asserted separately.
        ASSERT_TRUE(store->IsPersistent());
        for (const Case& c : Cases())
            Write(*store, c);
        for (const Case& c : Cases())
            ExpectSame(c.value, Read(*store, c), c.key);
    }
    auto reopened = Store::Open(dir.Path());
    ASSERT_TRUE(reopened->IsPersistent());
    for (const Case& c : Cases())
        ExpectSame(c.value, Read(*reopened, c), c.key + " (reopened)");
    // The streamed front() is evaluated only when the expectation fails, which means there is at
    // least one line to show.
    EXPECT_TRUE(logs.Lines().empty()) << logs.Lines().front();
}

TEST(StoreRoundTrip, OverwriteKeepsOnlyTheLastValueAndArrayLength) {
    TempDir dir;
    {
        auto store = Store::Open(dir.Path());
        store->SetInt("Level", 3);
        store->SetInt("Level", 4);
        // The array shrinks from 100 elements to 2, so a tail left over from the longer value
        // would show up in the read below.
        store->SetIntArray("Items", std::vector<int32_t>(100, 1));
        store->SetIntArray("Items", std::vector<int32_t>{2, 3});
    }
    auto store = Store::Open(dir.Path());
    EXPECT_EQ(store->GetInt("Level", 0), 4);
    // The length of 100 applies to an absent key only; a stored array comes back at its own length
    // of two.
    EXPECT_EQ(store->GetIntArray("Items", 0, 100), (std::vector<int32_t>{2, 3}));
    // Four writes to two keys leave a count of 2: an overwrite replaces the entry, and an array
    // counts once however long it is.
    EXPECT_EQ(SqlFile(dir.Path() / Store::kDatabaseFile).Count(), 2);
}

TEST(StoreRoundTrip, AbsentKeysReadAsDefaultAndAreNeverCreated) {
    TempDir dir;
    {
        auto store = Store::Open(dir.Path());
        EXPECT_EQ(store->GetInt("CurrentLevel", 1), 1);
        EXPECT_EQ(store->GetLong("FirstPlayTime", -5), -5);
        EXPECT_EQ(store->GetFloat("TotalPlayTime", 0.25f), 0.25f);
        // For an absent array the getter builds its result from the default and the length: here
        // 100 zeros, and below, with length 0, an empty array whatever the default.
        EXPECT_EQ(store->GetIntArray("ItemStatus", 0, 100), std::vector<int32_t>(100, 0));
        EXPECT_EQ(store->GetIntArray("Other", 7, 0), std::vector<int32_t>{});
        // A getter that stored the default it returned would be caught here within the launch, and
        // by the count of 0 once the store is closed.
        EXPECT_FALSE(store->Contains("CurrentLevel"));
        EXPECT_FALSE(store->Contains("ItemStatus"));
    }
    EXPECT_EQ(SqlFile(dir.Path() / Store::kDatabaseFile).Count(), 0);
    auto reopened = Store::Open(dir.Path());
    // The default is now 9 where the first launch passed 1, so a 1 saved by that earlier read
    // could not go unnoticed.
    EXPECT_EQ(reopened->GetInt("CurrentLevel", 9), 9);
    EXPECT_FALSE(reopened->Contains("CurrentLevel"));
}

TEST(StoreRoundTrip, ReturnedAndPassedArraysAreCopies) {
    // No file is needed, since the test concerns memory shared between the caller and the store.
    auto store = Store::InMemory();
    std::vector<int32_t> items(100, 0);
    store->SetIntArray("ItemStatus", items);
    items[0] = 2; // the caller's array, changed after the write

    std::vector<int32_t> read = store->GetIntArray("ItemStatus", 0, 100);
    EXPECT_EQ(read[0], 0);
    read[1] = 3; // changed in place by the caller, not written back
    // A full second read checks both directions at once: neither the 2 put into the source array
    // nor the 3 put into the returned one may appear.
    EXPECT_EQ(store->GetIntArray("ItemStatus", 0, 100), std::vector<int32_t>(100, 0));
}

TEST(StoreRoundTrip, DeleteAllThenReopenReadsAsAFreshInstall) {
    TempDir dir;
    {
        auto store = Store::Open(dir.Path());
        store->SetInt("CurrentLevel", 5);
        store->SetLong("FirstPlayTime", 99);
        store->SetIntArray("ItemStatus", std::vector<int32_t>(100, 1));
        store->DeleteAll();
        // The deletion has to be visible in the same launch, before the reopen below checks the
        // file.
        EXPECT_EQ(store->GetInt("CurrentLevel", 1), 1);
        EXPECT_EQ(store->GetIntArray("ItemStatus", 0, 100), std::vector<int32_t>(100, 0));
        EXPECT_FALSE(store->Contains("FirstPlayTime"));
    }
    {
        auto store = Store::Open(dir.Path());
        EXPECT_EQ(store->GetInt("CurrentLevel", 1), 1);
        EXPECT_EQ(store->GetLong("FirstPlayTime", 0), 0);
        EXPECT_FALSE(store->Contains("ItemStatus"));
        store->SetInt("OpenedGameCounter", 1); // the first write of the next launch
    }
    auto store = Store::Open(dir.Path());
    EXPECT_EQ(store->GetInt("OpenedGameCounter", 0), 1);
    // The count is 1, for OpenedGameCounter alone, so the three deleted keys are really gone from
    // the file and a write after DeleteAll still reaches it.
    EXPECT_EQ(SqlFile(dir.Path() / Store::kDatabaseFile).Count(), 1);
}

TEST(StoreRoundTrip, TypedKeysReachTheSameValuesAsNames) {
    constexpr IntKey best{"BestScore"};
    constexpr LongKey firstPlay{"FirstPlayTime"};
    constexpr FloatKey playTime{"TotalPlayTime"};
    constexpr IntArrayKey items{"ItemStatus"};
    auto store = Store::InMemory();
    store->Set(best, 12);
    // 2 to the power of 40 does not fit in 32 bits, so a typed long key that went through the int
    // path would lose the value.
    store->Set(firstPlay, int64_t{1} << 40);
    store->Set(playTime, 10.5f);
    EXPECT_TRUE(!store->Set(items, std::vector<int32_t>{2, 0})); // in memory only: not in a file
    // Written through the typed key and read by plain name, which shows that the key adds a type
    // to the name and does not change it.
    EXPECT_EQ(store->GetInt("BestScore", 0), 12);
    EXPECT_EQ(store->Get(firstPlay, 0), int64_t{1} << 40);
    EXPECT_EQ(store->Get(playTime, 0), 10.5f);
    EXPECT_EQ(store->Get(items, 0, 100), (std::vector<int32_t>{2, 0}));
    EXPECT_EQ(store->Get(IntKey{"Absent"}, 3), 3);
}

TEST(StoreRoundTrip, ListenerSeesEveryWriteWithItsValue) {
    TempDir dir;
    auto store = Store::Open(dir.Path());
    std::vector<std::pair<std::string, StoredValue>> seen;
    // The key arrives as a view, so it is copied into a string that can outlive the call.
    store->SetWriteListener([&](std::string_view key, const StoredValue& value) {
        seen.emplace_back(std::string(key), value);
    });
    store->SetInt("GemCount", 3);
    store->SetFloat("TotalPlayTime", 20.0f);
    EXPECT_TRUE(store->SetIntArray("ItemStatus", std::vector<int32_t>{2}));
    store->GetInt("GemCount", 0); // reads are not reported
    // An assertion rather than an expectation, because the lines below index three entries.
    // std::get then checks the type as well, as it throws when another alternative is held.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, "GemCount");
    EXPECT_EQ(std::get<int32_t>(seen[0].second), 3);
    EXPECT_EQ(std::get<float>(seen[1].second), 20.0f);
    EXPECT_EQ(std::get<std::vector<int32_t>>(seen[2].second), std::vector<int32_t>{2});
}

TEST(StoreRoundTrip, ReadOfAnotherTypeGivesTheDefaultAndLogsOnce) {
    LogCapture logs;
    auto store = Store::InMemory();
    store->SetInt("TotalPlayTime", 5);
    EXPECT_EQ(store->GetFloat("TotalPlayTime", 1.5f), 1.5f);
    EXPECT_EQ(store->GetFloat("TotalPlayTime", 1.5f), 1.5f);
    // The two mismatched reads must leave the stored int as it was.
    EXPECT_EQ(store->GetInt("TotalPlayTime", 0), 5);
    // Two reads with the wrong type give one log entry, so a getter called every frame does not
    // flood the log.
    EXPECT_EQ(logs.Count({"\"TotalPlayTime\"", "holds type int", "read as type float"}), 1);
}

} // namespace
} // namespace engine
