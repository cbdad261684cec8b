// Single-row inserts into one SQLite file, each in a transaction of its own:
// through ExecuteCmd(sql, 0) and through raw ODBC (autocommit off,
// SQLExecDirect, SQLEndTran), in one run. The two alternate insert by insert
// so that both meet the same disk; the ratio of their times is printed, once
// with SQLite's synchronous writes off (our own cost shows) and once with the
// driver's default (the disk's flush dominates).
//
// Usage: bench_quarto_inserts [--inserts N] [--only-quarto]
#include "cls_database.h"
#include "dynamic_installer.h"
#include "odbc_data_access.h"

#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Counts messages instead of showing them; runPass learns of a failure from the return codes.
class CountingNotifier final : public quarto::Notifier {
public:
    void showMessage(const std::u16string&, const std::u16string&) override { ++messages; }
    int messages = 0;
};

// A private ODBC configuration and folder for the run.
struct Workspace {
    Workspace() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quarto-bench-XXXXXX").string();
        // mkdtemp creates the folder and writes its final name over the X's, so the pattern has to
        // be a writable string and is read only afterwards.
        if (!mkdtemp(pattern.data()))
            std::exit(1);
        folder = pattern;
        std::ofstream(folder / "odbcinst.ini")
            << "[SQLite3]\nDriver=" << QUARTO_SQLITE_DRIVER << "\n";
        // The driver manager finds its configuration through these variables, so they must be set
        // before the first ODBC handle is allocated.
        setenv("ODBCSYSINI", folder.c_str(), 1);
        setenv("ODBCINI", (folder / "odbc.ini").c_str(), 1);
    }
    // runPass has closed its connections by the time this runs, since its locals end before main's
    // workspace does.
    ~Workspace() { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
};

// Row 7 gives "(id, name) VALUES (7, 'row 7')" after the table's name.
std::string insertOf(const char* table, long row) {
    return std::string("INSERT INTO ") + table + " (id, name) VALUES (" + std::to_string(row) +
           ", 'row " + std::to_string(row) + "')";
}

// Widens byte by byte, which is correct for ASCII only.
std::u16string utf16(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "bench_quarto_inserts: %s\n", what);
    std::exit(1);
}

// The hand-written ODBC side: one statement handle, one transaction per insert.
class RawOdbc {
public:
    // Taken by value because SQLDriverConnect wants a mutable buffer. The ODBC version has to be
    // set before a connection handle can be allocated from the environment.
    explicit RawOdbc(std::string connectionString) {
        SQLAllocHandle(SQL_HANDLE_ENV, nullptr, &environment_);
        SQLSetEnvAttr(environment_, SQL_ATTR_ODBC_VERSION,
                      reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, environment_, &connection_);
        // A statement handle needs an open connection, so the order of the two calls matters; ||
        // skips the second when the first fails.
        if (!SQL_SUCCEEDED(SQLDriverConnect(connection_, nullptr,
                                            reinterpret_cast<SQLCHAR*>(connectionString.data()),
                                            SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)) ||
            !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection_, &statement_)))
            fail("raw ODBC cannot open the database");
    }
    // Handles go in the reverse order of their creation: a connection must be disconnected before
    // it is freed, and the environment goes last.
    ~RawOdbc() {
        SQLFreeHandle(SQL_HANDLE_STMT, statement_);
        SQLDisconnect(connection_);
        SQLFreeHandle(SQL_HANDLE_DBC, connection_);
        SQLFreeHandle(SQL_HANDLE_ENV, environment_);
    }

    bool execute(std::string sql) {
        const bool done =
            SQL_SUCCEEDED(SQLExecDirect(statement_, reinterpret_cast<SQLCHAR*>(sql.data()),
                                        static_cast<SQLINTEGER>(sql.size())));
        // Closes any open cursor but keeps the handle, so the next insert reuses it.
        SQLFreeStmt(statement_, SQL_CLOSE);
        return done;
    }

    bool insertInTransaction(const std::string& sql) {
        SQLSetConnectAttr(connection_, SQL_ATTR_AUTOCOMMIT,
                          reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
        const bool done = execute(sql);
        // The transaction must end before autocommit comes back on, because switching it on
        // commits whatever is still open, and a failed insert would then not be rolled back.
        SQLEndTran(SQL_HANDLE_DBC, connection_, done ? SQL_COMMIT : SQL_ROLLBACK);
        SQLSetConnectAttr(connection_, SQL_ATTR_AUTOCOMMIT,
                          reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
        return done;
    }

private:
    SQLHENV environment_ = nullptr;
    SQLHDBC connection_ = nullptr;
    SQLHSTMT statement_ = nullptr;
};

void runPass(const Workspace& workspace, const char* label, const char* syncPragma, long inserts,
             bool onlyQuarto) {
    // The label doubles as the file name, so each pass starts on a database of its own.
    const std::string database = (workspace.folder / (std::string(label) + ".db")).string();
    // "OFF" appends ";SyncPragma=OFF"; a null pointer leaves the key out and the driver's default
    // applies.
    const std::string connectionString =
        "Driver=SQLite3;Database=" + database +
        (syncPragma ? std::string(";SyncPragma=") + syncPragma : std::string());

    // These three are declared before the clsDatabase that is given them, so they outlive it.
    quarto::odbc::OdbcDataAccess data;
    CountingNotifier notifier;
    quarto::odbc::DynamicInstaller installer;
    quarto::clsDatabase quarto(data, notifier, installer);
    if (quarto.ConnectToDatabase(utf16(connectionString)) != 0 ||
        quarto.ExecuteCmd(u"CREATE TABLE through_quarto (id INTEGER, name TEXT)", 1) != 0)
        fail("ExecuteCmd cannot open the database");
    // Both connections stay open on the same file, each writing to its own table. This one is
    // opened even with --only-quarto, which skips just its inserts.
    RawOdbc raw(connectionString);
    if (!raw.execute("CREATE TABLE through_odbc (id INTEGER, name TEXT)"))
        fail("raw ODBC cannot create its table");

    Clock::duration quartoTime{};
    Clock::duration rawTime{};
    for (long row = 1; row <= inserts; ++row) {
        // Both statements are built before the clock starts, so neither side is charged for making
        // its text.
        const std::u16string quartoSql = utf16(insertOf("through_quarto", row));
        const std::string rawSql = insertOf("through_odbc", row);
        // Alternating which goes first keeps any order effect out of the ratio.
        for (int turn = 0; turn < 2; ++turn) {
            // Row 1 is odd, so turn 0 gives true == false and raw ODBC goes first; row 2 gives
            // true == true and ExecuteCmd does.
            const bool quartoTurn = (turn == 0) == (row % 2 == 0);
            if (!quartoTurn && onlyQuarto)
                continue;
            const auto start = Clock::now();
            const bool done =
                quartoTurn ? quarto.ExecuteCmd(quartoSql, 0) == 0 : raw.insertInTransaction(rawSql);
            (quartoTurn ? quartoTime : rawTime) += Clock::now() - start;
            if (!done)
                fail("an insert failed");
        }
    }
    // Each timed side ran exactly `inserts` times, so 2 s over 10000 inserts comes to 200 us.
    const auto perInsert = [inserts](Clock::duration total) {
        return std::chrono::duration<double, std::micro>(total).count() /
               static_cast<double>(inserts);
    };
    // rawTime is still zero here, so there is no ratio to form.
    if (onlyQuarto) {
        std::printf("%-20s ExecuteCmd %9.1f us/insert\n", label, perInsert(quartoTime));
        return;
    }
    std::printf("%-20s ExecuteCmd %9.1f us/insert   raw ODBC %9.1f us/insert   ratio %.3f"
                "  (goal: at most 1.10)\n",
                label, perInsert(quartoTime), perInsert(rawTime),
                perInsert(quartoTime) / perInsert(rawTime));
}

} // namespace

int main(int argc, char** argv) {
    long inserts = 10000;
    bool onlyQuarto = false;
    for (int i = 1; i < argc; ++i) {
        // "--inserts" as the last argument has no value to take and falls through to the usage
        // message.
        if (std::strcmp(argv[i], "--inserts") == 0 && i + 1 < argc)
            inserts = std::strtol(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--only-quarto") == 0)
            onlyQuarto = true;
        else
            fail("usage: bench_quarto_inserts [--inserts N] [--only-quarto]");
    }
    // strtol gives 0 for text that is no number, so "--inserts abc" stops here too, and perInsert
    // never divides by zero.
    if (inserts <= 0)
        fail("--inserts takes a positive number");
    // Has to exist before the first runPass, which relies on its environment variables and folder.
    const Workspace workspace;
    std::printf("%ld single-row inserts each way, one transaction each, SQLite file in %s\n",
                inserts, workspace.folder.c_str());
    runPass(workspace, "synchronous=OFF", "OFF", inserts, onlyQuarto);
    runPass(workspace, "driver default", nullptr, inserts, onlyQuarto);
    return 0;
}
