#pragma once

#include "odbc_data_access.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarto::testing {

using Row = std::vector<std::optional<std::u16string>>;

// Every row of `sql`, read on a connection of its own so that it sees only
// what the connection under test has committed.
inline std::vector<Row> readRows(const std::u16string& connectionString, const std::u16string& user,
                                 const std::u16string& password, const std::u16string& sql) {
    auto connection = std::make_shared<odbc::OdbcConnection>();
    connection->setConnectionString(connectionString);
    connection->open(user, password);
    odbc::OdbcRecordset recordset;
    recordset.setActiveConnection(connection);
    recordset.setSource(sql);
    recordset.open();
    std::vector<Row> rows;
    for (; !recordset.eof(); recordset.moveNext()) {
        Row row;
        for (std::size_t i = 0; i < recordset.fieldCount(); ++i)
            row.push_back(recordset.field(i));
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace quarto::testing
