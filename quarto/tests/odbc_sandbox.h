#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace quarto::testing {

// A throwaway ODBC configuration: a temporary folder with its own
// odbcinst.ini, and ODBCSYSINI and ODBCINI pointing into it for as long as the
// sandbox lives, so nothing touches /etc or the home directory.
class OdbcSandbox {
public:
    explicit OdbcSandbox(const std::string& odbcinstIni) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quarto-odbc-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        folder = pattern;
        write("odbcinst.ini", odbcinstIni);
        for (const char* name : {"ODBCSYSINI", "ODBCINI"})
            if (const char* value = std::getenv(name))
                saved_[name] = value;
        setenv("ODBCSYSINI", folder.c_str(), 1);
        setenv("ODBCINI", userIni().c_str(), 1);
    }

    ~OdbcSandbox() {
        for (const char* name : {"ODBCSYSINI", "ODBCINI"}) {
            if (const auto value = saved_.find(name); value != saved_.end())
                setenv(name, value->second.c_str(), 1);
            else
                unsetenv(name);
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    OdbcSandbox(const OdbcSandbox&) = delete;
    OdbcSandbox& operator=(const OdbcSandbox&) = delete;

    std::filesystem::path userIni() const { return folder / "user-odbc.ini"; }
    // The folder as a path prefix, closing separator included.
    std::string prefix() const { return folder.string() + "/"; }

    void write(const std::string& name, const std::string& content) const {
        std::ofstream(folder / name, std::ios::binary) << content;
    }

    std::string read(const std::filesystem::path& path) const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }

    std::filesystem::path folder;

private:
    std::map<std::string, std::string> saved_;
};

// Driver sections for the sandbox: Debian's SQLite driver under its own name
// and under driver 0's name, both with our setup library, and the PostgreSQL
// driver.
inline std::string testDriverSections() {
    const std::string sqlite =
        std::string("Driver=") + QUARTO_SQLITE_DRIVER + "\nSetup=" + QUARTO_SETUP_LIBRARY + "\n\n";
    return "[SQLite3]\n" + sqlite + "[Microsoft Access Driver (*.Mdb)]\n" + sqlite +
           "[PostgreSQL Unicode]\nDriver=" + QUARTO_POSTGRES_DRIVER + "\n\n";
}

} // namespace quarto::testing
