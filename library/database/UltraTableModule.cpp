#include "library/database/UltraTableModule.h"

#include "platform/SqliteDatabase.h"

namespace {

// Dates are ISO 8601 text, which sorts and compares as the dates do; a string's
// length is kept in the declared type only, so a longer path is never cut.
std::string ColumnType(const TUltraTableStructs& column) {
    switch (column.DataType) {
    case TFieldType::ftAutoInc:
        return "INTEGER PRIMARY KEY AUTOINCREMENT";
    case TFieldType::ftInteger:
        return "INTEGER";
    case TFieldType::ftString:
        return "VARCHAR(" + std::to_string(column.Size) + ")";
    case TFieldType::ftDateTime:
        return "TEXT";
    case TFieldType::ftGraphic:
        return "BLOB";
    }
    return "BLOB";
}

} // namespace

std::string TUltraTableModule::DefineFields(std::span<const TUltraTableStructs> definitions) {
    std::string fields;
    for (const TUltraTableStructs& column : definitions) {
        if (!fields.empty())
            fields += ", ";
        fields += column.Name;
        fields += ' ';
        fields += ColumnType(column);
    }
    return fields;
}

bool TUltraTableModule::CreateTable(std::span<const TUltraTableStructs> definitions,
                                    std::string_view tableName) {
    std::string sql = "CREATE TABLE IF NOT EXISTS ";
    sql += tableName;
    sql += " (" + DefineFields(definitions) + ")";
    return FConnection.Execute(sql);
}
