// Built by scripts/check-packages.sh against the unpacked quarto package alone
// (its headers, libquarto.a and quarto.pc): the installed library links and
// reads the data source given as its argument.
#include "cls_database.h"
#include "dynamic_installer.h"
#include "odbc_data_access.h"

#include <cstdio>
#include <string>

namespace {

class PrintingNotifier final : public quarto::Notifier {
public:
    void showMessage(const std::u16string& text, const std::u16string&) override {
        std::fprintf(stderr, "message of %zu characters\n", text.size());
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    quarto::odbc::OdbcDataAccess dataAccess;
    quarto::odbc::DynamicInstaller installer;
    PrintingNotifier notifier;
    quarto::clsDatabase database(dataAccess, notifier, installer);
    const std::string dsn = argv[1];
    if (database.ConnectToDatabase(std::u16string(dsn.begin(), dsn.end())) != 0)
        return 1;
    return database.ExecuteCmd(u"INSERT INTO book VALUES (3, 'Ivanhoe')", 0) == 0 ? 0 : 1;
}
