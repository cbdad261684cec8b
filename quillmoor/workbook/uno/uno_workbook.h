#pragma once

#include "file_replacement.h"
#include "office_failures.h"
#include "spreadsheet.h"
#include "uno_connection.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quillmoor::uno {

class UnoWorkbook;

// The workbooks an engine has handed out, by file name: a second open of the
// same file gets the same workbook, never a second writable copy.
class OpenWorkbooks {
public:
    std::shared_ptr<UnoWorkbook> find(const std::string& path);
    void add(const std::string& path, const std::shared_ptr<UnoWorkbook>& workbook);
    std::vector<std::shared_ptr<UnoWorkbook>> all();

private:
    std::mutex mutex_;
    std::map<std::string, std::weak_ptr<UnoWorkbook>> byPath_;
};

class UnoApplication final : public SpreadsheetApplication {
public:
    // `configuredProfile`: the office profile folder the engine uses; a lock
    // that a dead office on it left is taken over. `shown`: workbooks open in
    // a window of the office (the user's own office), else hidden (ours).
    UnoApplication(std::shared_ptr<OfficeConnection> connection,
                   std::shared_ptr<OpenWorkbooks> workbooks, std::string configuredProfile,
                   bool shown);
    std::shared_ptr<Workbook> open(const std::string& path) override;

private:
    std::shared_ptr<UnoWorkbook> openResolved(const std::string& given, const std::string& path);
    Reference<css::frame::XModel> findLoaded(const std::string& path);
    Reference<css::frame::XModel> load(const std::string& given, const std::string& path);
    // After a load that failed: the lock of our office, if it went, goes too.
    void dropLockOfFailedLoad(const std::string& path);
    // The URL an office on the configured profile writes into its locks.
    std::string profileUrl() const;

    std::shared_ptr<OfficeConnection> connection_;
    std::shared_ptr<OpenWorkbooks> workbooks_;
    std::string configuredProfile_;
    bool shown_;
};

class UnoWorkbook final : public Workbook, public std::enable_shared_from_this<UnoWorkbook> {
public:
    // `owned`: we loaded the document, so we close it when done; `loaded`:
    // the file as it was when we loaded it (nothing for a document the office
    // had open already, which its user may save there).
    UnoWorkbook(std::shared_ptr<OfficeConnection> connection, Reference<css::frame::XModel> model,
                std::string path, bool owned, std::optional<FileIdentity> loaded = std::nullopt);
    ~UnoWorkbook() override;
    UnoWorkbook(const UnoWorkbook&) = delete;
    UnoWorkbook& operator=(const UnoWorkbook&) = delete;

    std::shared_ptr<Worksheet> worksheet(std::int16_t position) override;
    // Writes a new copy in the document's own format and, once it is read back
    // whole, puts it in the file's place, so the file on disk is always a whole
    // workbook. A file another program changed since is left as it is.
    void save() override;

    const std::string& path() const { return path_; }
    // Whether the office loaded it into a window of its own.
    bool shown();
    // False once the document was closed or its office went away.
    bool usable() const;
    // Closes the document if we loaded it, dropping unsaved changes. Should
    // its office be gone, the lock file it left is removed, or the file could
    // not be opened again until someone deleted it by hand.
    void close() noexcept;
    // Runs `call` against the office in time, naming this workbook when the
    // office lost it.
    template <typename Call>
    auto run(Call&& call, CallLength length = CallLength::Quick) -> decltype(call());

private:
    std::shared_ptr<OfficeConnection> connection_;
    Reference<css::frame::XModel> model_;
    std::string path_;
    bool owned_;
    // The file as we last loaded or stored it.
    std::optional<FileIdentity> lastSeen_;
    // The office's lock file for the document as it was right after loading.
    std::string lockPath_;
    std::string lockContent_;
    std::mutex closeMutex_;
};

class UnoWorksheet final : public Worksheet {
public:
    UnoWorksheet(std::shared_ptr<UnoWorkbook> workbook, Reference<css::sheet::XSpreadsheet> sheet);
    std::string cellText(std::int16_t row, std::int16_t column) override;
    std::int16_t usedColumns() override;
    void setCellText(std::int16_t row, std::int16_t column, const std::string& text) override;
    void setCellBold(std::int16_t row, std::int16_t column) override;
    void setCellColour(std::int16_t row, std::int16_t column, std::int32_t colour) override;

private:
    Reference<css::uno::XInterface> cell(std::int16_t row, std::int16_t column);
    Reference<css::beans::XPropertySet> markableCell(std::int16_t row, std::int16_t column);

    std::shared_ptr<UnoWorkbook> workbook_;
    Reference<css::sheet::XSpreadsheet> sheet_;
};

template <typename Call> auto UnoWorkbook::run(Call&& call, CallLength length) -> decltype(call()) {
    try {
        return connection_->call(length, call);
    } catch (const automation::AutomationError& error) {
        if (!error.is(automation::HostError::ServerUnavailable))
            throw;
        throw workbookGone(path_, error);
    }
}

} // namespace quillmoor::uno
