// The key/value store against SQLite doing the same work on records shaped
// like the library's: 8-digit id keys and values of 60 to 200 bytes.

#include "core/TextEngine.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

struct Record {
    std::string Key;
    std::string Value;
};

// The count seeds the generator, so the store and SQLite get identical records at the same size.
// The records come back in rising key order.
std::vector<Record> MakeRecords(int64_t count) {
    std::mt19937 random(static_cast<unsigned>(count));
    std::vector<Record> records(static_cast<size_t>(count));
    for (size_t i = 0; i < records.size(); ++i) {
        char key[24];
        // Zero padding makes text order the same as number order: index 0 gives "00000001" and
        // index 99 gives "00000100". Eight digits hold up to 99,999,999 records.
        std::snprintf(key, sizeof key, "%08zu", i + 1);
        records[i].Key = key;
        // The remainder runs from 0 to 140, which gives lengths from 60 to 200. The characters
        // then run from 32 to 126, printable ASCII, so no value holds a line break or a zero byte.
        records[i].Value.resize(60 + random() % 141);
        for (auto& c : records[i].Value)
            c = static_cast<char>(' ' + random() % 95);
    }
    return records;
}

// The keys in a fixed random order, so lookups do not walk the store in order.
std::vector<std::string> ShuffledKeys(const std::vector<Record>& records) {
    std::vector<std::string> keys;
    for (const auto& record : records)
        keys.push_back(record.Key);
    // The fixed seed gives both Find benchmarks the same lookup order at the same count.
    std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
    return keys;
}

// Puts the file in CORVANE_HOME, or in the system's temporary folder when that variable is unset
// or empty. The folder is created if need be; a file left there by an earlier run is not removed
// here.
std::string BenchFile(const std::string& name) {
    const char* home = std::getenv("CORVANE_HOME");
    const std::filesystem::path folder =
        home && *home ? home : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

// Fills the store through Put alone and does not call Save; a caller that needs the file on disk
// saves it itself.
void FillStore(TTextEngine& store, const std::string& path, const std::vector<Record>& records) {
    store.New(path);
    for (const auto& record : records)
        store.Put(record.Key, record.Value);
}

// Counts records, not rounds: 50 rounds over 1,000 records report 50,000 items. The save
// benchmarks leave this out, since one round there is one save whatever the size.
void SetItems(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Ids arrive in rising order while the library grows; shuffled shows the
// cost of inserting in the middle.
void BM_TextEnginePut(benchmark::State& state, bool shuffled) {
    auto records = MakeRecords(state.range(0));
    // Shuffled once before the timed loop, so only the insertions differ between the two variants.
    if (shuffled)
        std::shuffle(records.begin(), records.end(), std::mt19937(3));
    for (auto _ : state) {
        // A new store each round keeps every Put an insertion of a new key. Its construction and
        // destruction fall within the timed part.
        TTextEngine store;
        FillStore(store, BenchFile("put.dat"), records);
        benchmark::DoNotOptimize(store.GetCount());
    }
    SetItems(state);
}

void BM_TextEngineFind(benchmark::State& state) {
    const auto records = MakeRecords(state.range(0));
    const auto keys = ShuffledKeys(records);
    TTextEngine store;
    FillStore(store, BenchFile("find.dat"), records);
    std::string value;
    for (auto _ : state) {
        for (const auto& key : keys)
            benchmark::DoNotOptimize(store.Find(key, value));
    }
    SetItems(state);
}

void BM_TextEngineSave(benchmark::State& state) {
    const auto records = MakeRecords(state.range(0));
    TTextEngine store;
    FillStore(store, BenchFile("save.dat"), records);
    for (auto _ : state) {
        state.PauseTiming();
        // Puts the first record again with the value it already has, untimed, so each timed save
        // follows an edit while the contents stay the same.
        store.Put(records.front().Key, records.front().Value);
        state.ResumeTiming();
        if (!store.Save())
            state.SkipWithError("save failed");
    }
}

void BM_TextEngineLoadFromFile(benchmark::State& state) {
    const auto records = MakeRecords(state.range(0));
    const std::string path = BenchFile("load.dat");
    {
        // The scope ends the writing store before the timed loads begin, and each of those starts
        // from a store of its own.
        TTextEngine store;
        FillStore(store, path, records);
        store.Save();
    }
    for (auto _ : state) {
        TTextEngine store;
        if (!store.LoadFromFile(path))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(store.GetCount());
    }
    SetItems(state);
}

// A text store whose lines come in descending key order: each line once
// belonged before every line read so far.
void BM_TextStoreLoadDescending(benchmark::State& state) {
    const std::string path = BenchFile("descending.txt");
    {
        std::string text;
        // With 100,000 lines the first key is "00100000" and the last "00000001". Each line is the
        // key, four separator bytes, the value and a CR LF pair.
        for (int64_t i = state.range(0); i > 0; --i) {
            char key[16];
            std::snprintf(key, sizeof key, "%08lld", static_cast<long long>(i));
            text += std::string(key) + "\x7B\xFF\xFF\x7B" + "value of " + key + "\r\n";
        }
        // Binary mode keeps the separator and the line ends byte for byte as built.
        std::FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    for (auto _ : state) {
        TTextEngine store;
        // The keys are all different, so a count equal to the number of lines shows that none was
        // dropped or merged.
        if (!store.LoadFromFile(path) || store.GetCount() != state.range(0))
            state.SkipWithError("load failed");
    }
    SetItems(state);
}

// --- SQLite doing the same work ----------------------------------------------

class Database {
public:
    // Owns the connection, hence no copies: two owners would close it twice. Statements from
    // Prepare belong to the caller and must be finalized before this object goes, because
    // sqlite3_close refuses to close a connection that still has some.
    explicit Database(const std::string& path) { sqlite3_open(path.c_str(), &FDb); }
    ~Database() { sqlite3_close(FDb); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void Exec(const char* sql) { sqlite3_exec(FDb, sql, nullptr, nullptr, nullptr); }
    sqlite3_stmt* Prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(FDb, sql, -1, &statement, nullptr);
        return statement;
    }

private:
    sqlite3* FDb = nullptr;
};

// SQLITE_STATIC makes SQLite keep the pointer without copying the text, so the string must stay
// alive and unchanged until the parameter is bound anew or the statement is finalized. Parameters
// count from 1, result columns from 0.
void BindText(sqlite3_stmt* statement, int column, const std::string& text) {
    sqlite3_bind_text(statement, column, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

void BindBlob(sqlite3_stmt* statement, int column, const std::string& bytes) {
    sqlite3_bind_blob(statement, column, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
}

// Without the removal, the table and rows of an earlier run would remain, and the inserts would
// replace rows instead of adding them.
std::string FreshDatabase(const std::string& name) {
    const std::string path = BenchFile(name);
    std::filesystem::remove(path);
    return path;
}

// Inserts every record in one transaction; the commit makes them durable.
void FillDatabase(const std::string& path, const std::vector<Record>& records) {
    Database db(path);
    db.Exec("CREATE TABLE IF NOT EXISTS store (key TEXT PRIMARY KEY, value BLOB)");
    // Outside a transaction SQLite would commit each insert on its own, and the figure would
    // mostly show the cost of those commits.
    db.Exec("BEGIN");
    sqlite3_stmt* insert = db.Prepare("INSERT OR REPLACE INTO store (key, value) VALUES (?1, ?2)");
    for (const auto& record : records) {
        BindText(insert, 1, record.Key);
        BindBlob(insert, 2, record.Value);
        sqlite3_step(insert);
        // A stepped statement must be reset before its parameters can be bound again.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    db.Exec("COMMIT");
}

void BM_SqlitePut(benchmark::State& state) {
    const auto records = MakeRecords(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // Deleting the last round's file is untimed; opening the database, creating the table,
        // inserting, committing and closing are all timed.
        const std::string path = FreshDatabase("put.sqlite");
        state.ResumeTiming();
        FillDatabase(path, records);
    }
    SetItems(state);
}

void BM_SqliteFind(benchmark::State& state) {
    const auto records = MakeRecords(state.range(0));
    const auto keys = ShuffledKeys(records);
    const std::string path = FreshDatabase("find.sqlite");
    FillDatabase(path, records);
    Database db(path);
    sqlite3_stmt* select = db.Prepare("SELECT value FROM store WHERE key = ?1");
    std::string value;
    // One read transaction spares SQLite a lock and a cache check per lookup.
    db.Exec("BEGIN");
    for (auto _ : state) {
        for (const auto& key : keys) {
            BindText(select, 1, key);
            // The blob's pointer holds only until the statement is stepped or reset, so the bytes
            // are copied out before the reset.
            if (sqlite3_step(select) == SQLITE_ROW)
                value.assign(static_cast<const char*>(sqlite3_column_blob(select, 0)),
                             static_cast<size_t>(sqlite3_column_bytes(select, 0)));
            sqlite3_reset(select);
            benchmark::DoNotOptimize(value.data());
        }
    }
    db.Exec("COMMIT");
    sqlite3_finalize(select);
    SetItems(state);
}

// SQLite's counterpart of saving a store after an edit: commit that edit.
void BM_SqliteSave(benchmark::State& state) {
    const auto records = MakeRecords(state.range(0));
    const std::string path = FreshDatabase("save.sqlite");
    FillDatabase(path, records);
    Database db(path);
    // Replaces the first record with its own value, so the table keeps its size from round to
    // round. Here the edit is timed together with the commit, while BM_TextEngineSave times the
    // save alone.
    sqlite3_stmt* update = db.Prepare("INSERT OR REPLACE INTO store (key, value) VALUES (?1, ?2)");
    for (auto _ : state) {
        db.Exec("BEGIN");
        BindText(update, 1, records.front().Key);
        BindBlob(update, 2, records.front().Value);
        sqlite3_step(update);
        sqlite3_reset(update);
        db.Exec("COMMIT");
    }
    sqlite3_finalize(update);
}

void BM_SqliteLoad(benchmark::State& state) {
    const auto records = MakeRecords(state.range(0));
    const std::string path = FreshDatabase("load.sqlite");
    FillDatabase(path, records);
    // Each round opens the file anew and copies every row into memory, since the column pointers
    // do not outlast the next step. That matches a store that holds all its records once loaded.
    for (auto _ : state) {
        Database db(path);
        sqlite3_stmt* select = db.Prepare("SELECT key, value FROM store");
        std::vector<Record> loaded;
        while (sqlite3_step(select) == SQLITE_ROW) {
            loaded.push_back({std::string(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                                          static_cast<size_t>(sqlite3_column_bytes(select, 0))),
                              std::string(static_cast<const char*>(sqlite3_column_blob(select, 1)),
                                          static_cast<size_t>(sqlite3_column_bytes(select, 1)))});
        }
        sqlite3_finalize(select);
        benchmark::DoNotOptimize(loaded.size());
    }
    SetItems(state);
}

// The shared sizes let each store figure be set beside the SQLite figure for the same count.
void Sizes(benchmark::internal::Benchmark* bench) {
    bench->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK_CAPTURE(BM_TextEnginePut, InIdOrder, false)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_TextEnginePut, Shuffled, true)->Apply(Sizes);
// Inserts in rising key order, so its counterpart is the InIdOrder run, not the Shuffled one.
BENCHMARK(BM_SqlitePut)->Apply(Sizes);
BENCHMARK(BM_TextEngineFind)->Apply(Sizes);
BENCHMARK(BM_SqliteFind)->Apply(Sizes);
BENCHMARK(BM_TextEngineSave)->Apply(Sizes);
BENCHMARK(BM_SqliteSave)->Apply(Sizes);
BENCHMARK(BM_TextEngineLoadFromFile)->Apply(Sizes);
BENCHMARK(BM_SqliteLoad)->Apply(Sizes);
// The second size is twice the first: a load that grows in step with the lines takes about twice
// as long, a quadratic one about four times.
BENCHMARK(BM_TextStoreLoadDescending)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
