/*
 * Wraps SQLite's C interface in two owning classes that report failure through return values and
 * the debug log. A connection is opened and prepares statements; each statement is then bound,
 * stepped until Done, and Reset before it is bound and run again. A failed bind stays recorded in
 * FBindFailed until Reset, so callers may check Step alone.
 */
#include "platform/SqliteDatabase.h"

#include "platform/DebugLog.h"

#include <sqlite3.h>

#include <utility>

namespace platform {

namespace {
// A second user of the file (a checkpoint, a reader) is waited for this long.
constexpr int BusyTimeoutMs = 2000;
} // namespace

SqliteStatement::~SqliteStatement() {
    // Finalising null does nothing, so empty and moved-from statements need no test.
    sqlite3_finalize(FStatement);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : FStatement(std::exchange(other.FStatement, nullptr)), FBindFailed(other.FBindFailed) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    if (this != &other) {
        // The statement held so far is finalised before its handle is overwritten, or it would
        // leak.
        sqlite3_finalize(FStatement);
        FStatement = std::exchange(other.FStatement, nullptr);
        FBindFailed = other.FBindFailed;
    }
    return *this;
}

int SqliteStatement::ParameterIndex(std::string_view name) {
    if (FStatement == nullptr) {
        FBindFailed = true;
        return 0;
    }
    // SQLite counts the colon as part of the parameter's name, and the copy supplies the
    // terminating zero that a string_view may lack.
    std::string colonName = ":";
    colonName += name;
    const int index = sqlite3_bind_parameter_index(FStatement, colonName.c_str());
    // Parameters are numbered from 1; 0 means that the name is unknown.
    if (index == 0)
        FBindFailed = true;
    return index;
}

bool SqliteStatement::Bind(std::string_view name, int64_t value) {
    const int index = ParameterIndex(name);
    if (index == 0 || sqlite3_bind_int64(FStatement, index, value) != SQLITE_OK)
        FBindFailed = true;
    // After one failed bind, later good ones return false too, until Reset.
    return !FBindFailed;
}

bool SqliteStatement::Bind(std::string_view name, std::string_view text) {
    const int index = ParameterIndex(name);
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go right after this
    // call.
    if (index == 0 || sqlite3_bind_text64(FStatement, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                          SQLITE_UTF8) != SQLITE_OK)
        FBindFailed = true;
    return !FBindFailed;
}

bool SqliteStatement::BindNull(std::string_view name) {
    const int index = ParameterIndex(name);
    if (index == 0 || sqlite3_bind_null(FStatement, index) != SQLITE_OK)
        FBindFailed = true;
    return !FBindFailed;
}

SqliteStatement::StepResult SqliteStatement::Step() {
    if (FStatement == nullptr || FBindFailed)
        return StepResult::Error;
    switch (sqlite3_step(FStatement)) {
    case SQLITE_ROW:
        return StepResult::Row;
    case SQLITE_DONE:
        return StepResult::Done;
    default:
        DebugLog(std::string("database statement failed: ") + sqlite3_errmsg(sqlite3_db_handle(FStatement)));
        return StepResult::Error;
    }
}

void SqliteStatement::Reset() {
    if (FStatement != nullptr) {
        // The result is ignored because it repeats the error of the last step, which Step has
        // reported. Resetting alone keeps the bindings, so they are cleared separately; otherwise
        // a forgotten bind would reuse the previous run's value.
        sqlite3_reset(FStatement);
        sqlite3_clear_bindings(FStatement);
    }
    FBindFailed = false;
}

int SqliteStatement::ColumnIndex(std::string_view name) const {
    const int count = FStatement == nullptr ? 0 : sqlite3_column_count(FStatement);
    for (int i = 0; i < count; ++i) {
        const char* column = sqlite3_column_name(FStatement, i);
        if (column != nullptr && name == column)
            return i;
    }
    return -1;
}

int64_t SqliteStatement::IntAt(int column) const {
    // The -1 of ColumnIndex reads as 0, just as a NULL column does.
    return column < 0 ? 0 : sqlite3_column_int64(FStatement, column);
}

std::string SqliteStatement::TextAt(int column) const {
    if (column < 0)
        return {};
    // The text is fetched before its size, because fetching may convert the value and the size
    // must describe the converted form. Using the size keeps embedded zero bytes.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FStatement, column));
    const int size = sqlite3_column_bytes(FStatement, column);
    return text == nullptr ? std::string() : std::string(text, static_cast<size_t>(size));
}

SqliteConnection::~SqliteConnection() {
    Close();
}

namespace {

std::function<bool()>& CommitFaultHook() {
    static std::function<bool()> hook;
    return hook;
}

// A non-zero answer turns the commit into a rollback.
int CommitUnlessFaulted(void*) {
    // Looked up at each commit, so a hook set later also applies to connections already open.
    const auto& hook = CommitFaultHook();
    return hook && hook() ? 1 : 0;
}

} // namespace

void SetCommitFaultHook(std::function<bool()> hook) {
    CommitFaultHook() = std::move(hook);
}

bool SqliteConnection::Open(const std::string& path) {
    Close();
    // NOMUTEX leaves out SQLite's own lock on the connection, so the one-thread rule rests on the
    // caller.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &FDb, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle: it holds the error message, so it is logged
        // first and closed after.
        LogError("cannot open " + path);
        Close();
        return false;
    }
    sqlite3_extended_result_codes(FDb, 1);
    sqlite3_busy_timeout(FDb, BusyTimeoutMs);
    sqlite3_commit_hook(FDb, CommitUnlessFaulted, nullptr);
    return true;
}

// close_v2 waits for statements that are still alive instead of failing.
void SqliteConnection::Close() {
    if (FDb != nullptr)
        sqlite3_close_v2(std::exchange(FDb, nullptr));
}

bool SqliteConnection::Execute(const std::string& sql) {
    if (FDb == nullptr)
        return false;
    // Runs the statements in order and stops at the first failure; earlier ones stay in effect
    // unless a transaction encloses them.
    if (sqlite3_exec(FDb, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        LogError("statement failed");
        return false;
    }
    return true;
}

SqliteStatement SqliteConnection::Prepare(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    // Only the first statement in sql is compiled. The persistent flag tells SQLite that it will
    // be kept and reused.
    if (FDb == nullptr || sqlite3_prepare_v3(FDb, sql.c_str(), static_cast<int>(sql.size()),
                                             SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        LogError("cannot prepare " + sql);
        sqlite3_finalize(statement);
        return {};
    }
    return SqliteStatement(statement);
}

int64_t SqliteConnection::LastInsertRowId() const {
    return FDb == nullptr ? 0 : sqlite3_last_insert_rowid(FDb);
}

int SqliteConnection::Changes() const {
    // Other kinds of statement leave this count as it was, so read it right after the change it is
    // about.
    return FDb == nullptr ? 0 : sqlite3_changes(FDb);
}

void SqliteConnection::LogError(std::string_view what) const {
    std::string line = "database: ";
    line += what;
    // The message belongs to the most recent failed call, so log before making another call on the
    // connection.
    if (FDb != nullptr) {
        line += ": ";
        line += sqlite3_errmsg(FDb);
    }
    DebugLog(line);
}

} // namespace platform
