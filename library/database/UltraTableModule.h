#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {
class SqliteConnection;
}

// The column types a library table is made of.
enum class TFieldType : uint8_t { ftAutoInc, ftInteger, ftString, ftDateTime, ftGraphic };

// One column of a table: its name, type and (for strings) its length in characters.
struct TUltraTableStructs {
    std::string_view Name;
    TFieldType DataType;
    int Size;
};

// Makes one table of the database from its column definitions. No column is
// required (NOT NULL); an auto-increment column numbers new rows itself.
class TUltraTableModule {
public:
    explicit TUltraTableModule(platform::SqliteConnection& connection) : FConnection(connection) {}

    // Creates the table unless it exists: an existing table keeps its rows.
    // Names come from the program's own constants, never from outside.
    bool CreateTable(std::span<const TUltraTableStructs> definitions, std::string_view tableName);
    // The column list of the table's CREATE statement, in definition order.
    static std::string DefineFields(std::span<const TUltraTableStructs> definitions);

private:
    platform::SqliteConnection& FConnection;
};
