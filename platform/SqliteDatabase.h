#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// One prepared SQLite statement, finalised when it goes. Values reach the
// statement only through named parameters (":Name"), never through its text.
//
// A bind that fails (a name the statement does not have, or an engine error)
// is remembered, and the next Step refuses to run the statement: a value that
// was meant for it is never silently dropped.
class SqliteStatement {
public:
    enum class StepResult { Row, Done, Error };

    SqliteStatement() = default;
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool Valid() const { return FStatement != nullptr; }

    // name without the colon.
    bool Bind(std::string_view name, int64_t value);
    bool Bind(std::string_view name, std::string_view text);
    bool BindNull(std::string_view name);

    StepResult Step();
    // Ready to run again, with every parameter unbound and the bind failure forgotten.
    void Reset();

    // The column of that name in the current row, -1 when there is none.
    int ColumnIndex(std::string_view name) const;
    int64_t IntAt(int column) const;
    std::string TextAt(int column) const;

private:
    friend class SqliteConnection;
    explicit SqliteStatement(sqlite3_stmt* statement) : FStatement(statement) {}
    int ParameterIndex(std::string_view name);

    sqlite3_stmt* FStatement = nullptr;
    bool FBindFailed = false;
};

// One connection to an SQLite database file (or ":memory:"), closed when it
// goes. Statements prepared from it must go before it does.
//
// Threads: one thread at a time, as the caller's lock arranges.
class SqliteConnection {
public:
    SqliteConnection() = default;
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Opens (creating when missing) the file; false, and closed, on failure.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return FDb != nullptr; }

    // Runs statements that take no values (schema, pragmas); false on the first failure.
    bool Execute(const std::string& sql);
    // An invalid statement when sql cannot be prepared (the error goes to the debug log).
    SqliteStatement Prepare(const std::string& sql);
    // The rowid that the last insert gave.
    int64_t LastInsertRowId() const;
    // Rows that the last insert, update or delete changed.
    int Changes() const;

private:
    void LogError(std::string_view what) const;

    sqlite3* FDb = nullptr;
};

// Makes every commit for which hook answers true fail, as a full disk or a
// lost device would, so that tests can reach what follows. Empty (the
// default) in the program.
void SetCommitFaultHook(std::function<bool()> hook);

} // namespace platform
