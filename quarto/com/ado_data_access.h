#pragma once

#include "data_access.h"

namespace quarto::com {

// New ADO objects, created in process by ADO's class identifiers and asked for
// IDispatch only: every call goes through late binding.
class AdoDataAccess final : public DataAccess {
public:
    std::shared_ptr<Connection> newConnection() override;
    std::shared_ptr<Recordset> newRecordset() override;
    std::unique_ptr<Command> newCommand() override;
};

} // namespace quarto::com
