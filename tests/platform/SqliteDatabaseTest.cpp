/*
 * Exercises the SQLite wrapper on a database in memory. The fixture opens the connection, creates
 * table T and prepares one insert that the tests bind, step and reset; results are read back
 * through separate SELECT statements. Binding errors, odd bytes and bad SQL must all surface as
 * results the caller can test.
 */
#include "platform/SqliteDatabase.h"

#include <gtest/gtest.h>

namespace {

using platform::SqliteConnection;
using platform::SqliteStatement;

class SqliteStatements : public testing::Test {
protected:
    // A constructor cannot use ASSERT macros, which return from the function, so a failed setup is
    // recorded and the test still runs.
    SqliteStatements() {
        EXPECT_TRUE(FDb.Open(":memory:"));
        EXPECT_TRUE(FDb.Execute("CREATE TABLE T (Id INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT)"));
        FInsert = FDb.Prepare("INSERT INTO T (Id, Name) VALUES (:Id, :Name)");
    }

    // A failed query gives -1, which no expected count can equal.
    int64_t Count() {
        SqliteStatement count = FDb.Prepare("SELECT COUNT(*) FROM T");
        return count.Step() == SqliteStatement::StepResult::Row ? count.IntAt(0) : -1;
    }

    SqliteConnection FDb;
    // Declared after FDb and therefore destroyed before it, so the statement goes before its
    // connection.
    SqliteStatement FInsert;
};

// A value bound to a name the statement lacks would otherwise be dropped
// silently and the row written without it.
TEST_F(SqliteStatements, BindOfAnUnknownNameFailsTheStatement) {
    EXPECT_TRUE(FInsert.BindNull("Id"));
    EXPECT_FALSE(FInsert.Bind("Title", std::string_view("x")));
    EXPECT_EQ(FInsert.Step(), SqliteStatement::StepResult::Error);
    EXPECT_EQ(Count(), 0);

    // Reset clears the failed bind, so the same statement can be bound again and run.
    FInsert.Reset();
    FInsert.BindNull("Id");
    FInsert.Bind("Name", std::string_view("x"));
    EXPECT_EQ(FInsert.Step(), SqliteStatement::StepResult::Done);
    // The null Id lets SQLite choose the number. It is 1, so the failed insert used none up.
    EXPECT_EQ(FDb.LastInsertRowId(), 1);
    EXPECT_EQ(Count(), 1);
}

TEST_F(SqliteStatements, TextKeepsEveryByteAndColumnsAreFoundByName) {
    // The length 8 takes in the zero byte and the last byte 0xFF, which is not valid UTF-8.
    const std::string text("a'b\"c\0d\xFF", 8);
    FInsert.BindNull("Id");
    FInsert.Bind("Name", text);
    ASSERT_EQ(FInsert.Step(), SqliteStatement::StepResult::Done);

    SqliteStatement select = FDb.Prepare("SELECT * FROM T");
    ASSERT_EQ(select.Step(), SqliteStatement::StepResult::Row);
    EXPECT_EQ(select.TextAt(select.ColumnIndex("Name")), text);
    EXPECT_EQ(select.IntAt(select.ColumnIndex("Id")), 1);
    EXPECT_EQ(select.ColumnIndex("Missing"), -1);
    // The -1 of an unknown column can be passed straight on and reads as empty text.
    EXPECT_EQ(select.TextAt(-1), "");
}

TEST_F(SqliteStatements, BadSqlGivesAnInvalidStatementThatNeverRuns) {
    SqliteStatement bad = FDb.Prepare("SELEC nothing");
    EXPECT_FALSE(bad.Valid());
    EXPECT_EQ(bad.Step(), SqliteStatement::StepResult::Error);
    EXPECT_FALSE(FDb.Execute("DROP TABLE Missing"));
}

} // namespace
