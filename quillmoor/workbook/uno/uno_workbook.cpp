/*
 * Opens workbook files in an office over UNO, and reads, marks and saves their cells.
 * UnoApplication::open resolves the path, reuses a live UnoWorkbook from the shared OpenWorkbooks
 * list, then a copy the office already has open, and only then loads the file after checking its
 * format. A UnoWorkbook holds the office's model and gives out UnoWorksheets, which in turn keep
 * it alive. Only a workbook loaded here is closed here, and its office lock file is followed from
 * before the load until close(). Office calls are made inside OfficeConnection::call or the
 * workbook's run, so helpers such as cell() and markableCell() must be called from within such
 * work.
 */
#include "uno_workbook.h"

#include "file_replacement.h"
#include "office_lock.h"
#include "office_watcher.h"
#include "stale_lock.h"
#include "uno_interaction.h"
#include "uno_properties.h"
#include "whole_workbook.h"
#include "workbook_formats.h"
#include "workbook_path.h"
#include "zip_check.h"

#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/document/XTypeDetection.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XLoadable.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/io/IOException.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/IndexOutOfBoundsException.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XUsedAreaCursor.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/CellProtection.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <com/sun/star/util/XProtectable.hpp>
#include <rtl/ref.hxx>

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace quillmoor::uno {
namespace {

using css::beans::PropertyValue;
using css::uno::Any;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

// A name that is absent, or whose value has another type, leaves the default: an empty string for
// "FilterName", false for "Hidden". Callers rely on that and test for empty instead of catching an
// error. If a name occurs twice, the later value wins.
template <typename T> T lookup(const Sequence<PropertyValue>& values, const char* name) {
    T result{};
    for (const PropertyValue& value : values)
        if (value.Name.equalsAscii(name))
            value.Value >>= result;
    return result;
}

// Our own resolution of a file name the office reports, so symlinks compare equal.
std::string realPath(const std::string& path) {
    // An empty path comes from a document without a file URL, such as a new unsaved one. It stays
    // empty and so never equals the path of a real file.
    if (path.empty())
        return path;
    char resolved[PATH_MAX];
    // realpath fails for a file that no longer exists; the name is then compared as the office
    // gave it.
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// `what` must read on after "is": "a PNG file" gives "is a PNG file, not a workbook that can be
// saved in its own format."
automation::AutomationError notAWorkbook(const std::string& given, const std::string& what) {
    return invalidFileFormat(given, " is " + what +
                                        ", not a workbook that can be saved in its own format.");
}

} // namespace

// The list holds weak references, so it never keeps a workbook open by itself. An entry whose
// workbook has gone is erased here, under the same lock that found it.
std::shared_ptr<UnoWorkbook> OpenWorkbooks::find(const std::string& path) {
    std::lock_guard lock(mutex_);
    const auto found = byPath_.find(path);
    if (found == byPath_.end())
        return nullptr;
    std::shared_ptr<UnoWorkbook> workbook = found->second.lock();
    if (!workbook)
        byPath_.erase(found);
    return workbook;
}

void OpenWorkbooks::add(const std::string& path, const std::shared_ptr<UnoWorkbook>& workbook) {
    std::lock_guard lock(mutex_);
    // Assignment rather than insertion: a workbook that lost its office may still have an entry
    // under this path, and the newly loaded one must take its place.
    byPath_[path] = workbook;
}

// Returns strong references, so the workbooks stay alive while the caller closes them after the
// lock has been released. Expired entries are skipped but stay in the map until find() meets them.
std::vector<std::shared_ptr<UnoWorkbook>> OpenWorkbooks::all() {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<UnoWorkbook>> live;
    for (const auto& [path, entry] : byPath_)
        if (auto workbook = entry.lock())
            live.push_back(std::move(workbook));
    return live;
}

UnoApplication::UnoApplication(std::shared_ptr<OfficeConnection> connection,
                               std::shared_ptr<OpenWorkbooks> workbooks,
                               std::string configuredProfile, bool shown)
    : connection_(std::move(connection)), workbooks_(std::move(workbooks)),
      configuredProfile_(std::move(configuredProfile)), shown_(shown) {}

// `path` is kept as the caller gave it for error messages; `resolved` is the key for the list, the
// office and the lock file. Two spellings that resolve to one path therefore share one
// UnoWorkbook.
std::shared_ptr<Workbook> UnoApplication::open(const std::string& path) {
    const std::string resolved = resolveWorkbookPath(path);
    // One that lost its office (ended, or killed) is replaced, not handed out again.
    if (std::shared_ptr<UnoWorkbook> open = workbooks_->find(resolved); open && open->usable())
        return open;
    std::shared_ptr<UnoWorkbook> workbook;
    try {
        // Capturing by reference is sound although the work runs on another thread: call() returns
        // or throws only once the work has ended, even past the deadline.
        workbook =
            connection_->call(CallLength::Lengthy, [&] { return openResolved(path, resolved); });
    } catch (...) {
        // Runs for every failure, a refused format included, because the lock may have been put
        // under watch before the load failed. The original error is then passed on unchanged.
        dropLockOfFailedLoad(resolved);
        throw;
    }
    // Registered only after a complete load, so a failed open leaves nothing behind for the next
    // one to find.
    workbooks_->add(resolved, workbook);
    return workbook;
}

// For a shown office the lock is that office's own affair. Otherwise the lock file is deleted only
// when the office no longer answers and the lock names our profile, so a lock held by another user
// or profile stays. An office that still answers looks after its own lock.
void UnoApplication::dropLockOfFailedLoad(const std::string& path) {
    if (shown_)
        return;
    // Our office ended under the load (its deadline, a crash): nothing else removes its lock.
    const std::string lockPath = officeLockPath(path);
    if (!connection_->answers() && lockNamesProfile(officeLockText(lockPath), profileUrl()))
        std::remove(lockPath.c_str());
    // The watch ends in either case: the load is over, and a later lock on this file may belong to
    // somebody else.
    OfficeWatcher::forgetLockFile(lockPath);
}

std::string UnoApplication::profileUrl() const {
    return configuredProfile_.empty() ? std::string() : toUtf8(fileUrl(configuredProfile_));
}

// Runs inside the call() made by open(), so the office calls in findLoaded() and load() share one
// lengthy limit rather than having one each.
std::shared_ptr<UnoWorkbook> UnoApplication::openResolved(const std::string& given,
                                                          const std::string& path) {
    if (Reference<css::frame::XModel> model = findLoaded(path); model.is()) {
        // Already open in the office (the user's window, or another engine):
        // work on that copy and leave it open when we are done.
        const OUString filter = lookup<OUString>(model->getArgs(), "FilterName");
        if (!Reference<css::sheet::XSpreadsheetDocument>(model, UNO_QUERY).is() ||
            !isWorkbookFilter(toUtf8(filter)))
            throw notAWorkbook(given, "open in the office as " + toUtf8(filter));
        // Not owned: close() leaves the document open, and no lock file is recorded for it. No
        // file identity is passed either, since the moment of its load is unknown here.
        return std::make_shared<UnoWorkbook>(connection_, model, path, false);
    }
    // Before the load: a change made meanwhile then counts as one made after it.
    const std::optional<FileIdentity> loaded = fileIdentity(path);
    Reference<css::frame::XModel> model = load(given, path);
    return std::make_shared<UnoWorkbook>(connection_, model, path, true, loaded);
}

// `path` must already be resolved, because only the office's side is resolved here. Documents with
// a URL other than file: yield an empty path and do not match.
Reference<css::frame::XModel> UnoApplication::findLoaded(const std::string& path) {
    // The desktop lists the documents in windows; one that an office of ours
    // loaded without a view is only in the office's list of all documents.
    const Reference<css::container::XEnumerationAccess> lists[] = {
        connection_->desktop()->getComponents(),
        {connection_->createService("com.sun.star.frame.GlobalEventBroadcaster"), UNO_QUERY}};
    for (const auto& documents : lists) {
        // The query for the second list gives null when the service does not offer an enumeration;
        // the desktop's list alone is then used.
        if (!documents.is())
            continue;
        const Reference<css::container::XEnumeration> items = documents->createEnumeration();
        while (items->hasMoreElements()) {
            // The desktop may also list components that are not documents; for those the query
            // gives null and they are passed over.
            const Reference<css::frame::XModel> model(items->nextElement(), UNO_QUERY);
            if (model.is() && realPath(pathOfUrl(model->getURL())) == path)
                return model;
        }
    }
    return nullptr;
}

namespace {

// No window shows it: a model without a frame and a view spares the office
// the view's memory (7 MB). Nothing when the load fails, as the desktop's
// loader gives: the handler's requests tell why.
Reference<css::lang::XComponent> loadWithoutView(const OfficeConnection& connection,
                                                 const OUString& url,
                                                 const Sequence<PropertyValue>& arguments) {
    const Reference<css::frame::XLoadable> document(
        connection.createService("com.sun.star.sheet.SpreadsheetDocument"), UNO_QUERY_THROW);
    Sequence<PropertyValue> withUrl(arguments);
    withUrl.realloc(arguments.getLength() + 1);
    // XLoadable::load has no URL parameter, so the URL travels as one more property. With five
    // arguments the copy grows to six and the URL goes to index 5; the caller's sequence stays as
    // it was.
    withUrl.getArray()[arguments.getLength()] = property("URL", Any(url));
    try {
        document->load(withUrl);
    } catch (const css::io::IOException&) {
        try {
            Reference<css::util::XCloseable>(document, UNO_QUERY_THROW)->close(true);
        } catch (const css::uno::Exception&) {
            // Half made, it may refuse; it goes with its last reference.
        }
        // load() turns this null into loadFailure with the handler's requests. Exceptions other
        // than IOException pass through to the caller.
        return nullptr;
    }
    return Reference<css::lang::XComponent>(document, UNO_QUERY_THROW);
}

} // namespace

// Everything that can be refused without loading is refused first: the detected type, the filter,
// the archive, the password. Only then are a stale lock removed, the new lock watched and the
// document loaded. The result is checked once more, because a load can succeed with data left out.
Reference<css::frame::XModel> UnoApplication::load(const std::string& given,
                                                   const std::string& path) {
    const OUString url = fileUrl(path);
    // One handler serves both the detection and the load. Requests left by the detection end the
    // method at once, so those read after the load come from the load alone.
    const rtl::Reference<AbortingInteractionHandler> handler(new AbortingInteractionHandler);
    const Any handlerValue(Reference<css::task::XInteractionHandler>(handler.get()));

    // Decide the format first: the office would open a text file named .xls as text.
    const Reference<css::document::XTypeDetection> detection(
        connection_->createService("com.sun.star.document.TypeDetection"), UNO_QUERY_THROW);
    // Not const: the detection takes the descriptor as an in-out argument and may add what it
    // found, such as the "FilterName" read below.
    Sequence<PropertyValue> descriptor =
        properties({property("URL", Any(url)), property("InteractionHandler", handlerValue)});
    // True lets the detection look into the file's content instead of going by the name alone.
    const OUString type = detection->queryTypeByDescriptor(descriptor, true);
    // Asked before the empty type is looked at, since a recorded question explains the failure
    // better than "is damaged".
    if (!handler->requests().empty())
        throw loadFailure(handler->requests(), given, "");
    if (type.isEmpty())
        throw invalidFileFormat(given, " is damaged or is not a workbook.");
    const Sequence<PropertyValue> typeInfo =
        Reference<css::container::XNameAccess>(detection, UNO_QUERY_THROW)
            ->getByName(type)
            .get<Sequence<PropertyValue>>();
    // The filter found for this very file comes first; the type's preferred one is the fallback.
    // If both are missing, the empty name goes to isWorkbookFilter like any other.
    OUString filter = lookup<OUString>(descriptor, "FilterName");
    if (filter.isEmpty())
        filter = lookup<OUString>(typeInfo, "PreferredFilter");
    if (!isWorkbookFilter(toUtf8(filter))) {
        if (type == "generic_Text" || filter.startsWith("Text"))
            throw invalidFileFormat(given,
                                    " is not a workbook: it holds plain text, or it is damaged.");
        // The type's display name reads better in the message; the internal type name stands in
        // when there is none.
        OUString kind = lookup<OUString>(typeInfo, "UIName");
        throw notAWorkbook(given, "a " + toUtf8(kind.isEmpty() ? type : kind) + " file");
    }
    // Done on the file itself, before the office opens it, so damage and a password each get their
    // own message instead of a general load failure.
    const ArchiveCheck archive = checkWorkbookArchive(path);
    if (archive.damage)
        throw invalidFileFormat(given, " is damaged: " + *archive.damage + ".");
    if (archive.passwordProtected)
        throw passwordProtected(given);
    // A dead office of ours would keep the file locked until deleted by hand.
    removeStaleOfficeLock(path, configuredProfile_);

    // "Hidden" is also read back from the model's arguments by UnoWorkbook::shown(). Naming the
    // filter holds the load to the format checked above, and save() takes it from there again.
    // Macros do not run and links are not updated, so opening leaves the content as it was stored.
    const Sequence<PropertyValue> arguments = properties(
        {property("Hidden", Any(!shown_)),
         property("MacroExecutionMode", Any(css::document::MacroExecMode::NEVER_EXECUTE)),
         property("UpdateDocMode", Any(css::document::UpdateDocMode::NO_UPDATE)),
         property("InteractionHandler", handlerValue), property("FilterName", Any(filter))});
    // The lock our office is about to write goes with it however the load
    // ends, the program's own kill -9 included.
    if (!shown_)
        OfficeWatcher::watchLockOfProfile(officeLockPath(path), profileUrl());
    Reference<css::lang::XComponent> component;
    try {
        // "_blank" gives the document a new window, so it does not replace one the user has open.
        component = shown_ ? Reference<css::frame::XComponentLoader>(connection_->desktop(),
                                                                     UNO_QUERY_THROW)
                                 ->loadComponentFromURL(url, "_blank", 0, arguments)
                           : loadWithoutView(*connection_, url, arguments);
    } catch (const css::lang::IllegalArgumentException& error) {
        // The questions asked so far go along with the office's message, because an aborted
        // question often shows up only as a general exception.
        throw loadFailure(handler->requests(), given, toUtf8(error.Message));
    } catch (const css::io::IOException& error) {
        throw loadFailure(handler->requests(), given, toUtf8(error.Message));
    }
    // A null component gives a null model here, not an exception; the last check below handles it.
    Reference<css::frame::XModel> model(component, UNO_QUERY);
    const std::vector<Any> requests = handler->requests();
    if (model.is() && (!requests.empty() ||
                       !Reference<css::sheet::XSpreadsheetDocument>(model, UNO_QUERY).is())) {
        // Loaded with a complaint (data left out, say): saving it would lose
        // part of the user's workbook, so do not keep it.
        Reference<css::util::XCloseable>(model, UNO_QUERY_THROW)->close(true);
        // Without any request, the only way into this branch is a model that is not a spreadsheet.
        if (requests.empty())
            throw notAWorkbook(given, "not a spreadsheet");
        throw loadFailure(requests, given, "");
    }
    if (!model.is())
        throw loadFailure(requests, given, "");
    return model;
}

// `owned` decides who closes the document. `loaded` is the file's identity from just before the
// load, which save() later hands to the replacement as the last state seen.
UnoWorkbook::UnoWorkbook(std::shared_ptr<OfficeConnection> connection,
                         Reference<css::frame::XModel> model, std::string path, bool owned,
                         std::optional<FileIdentity> loaded)
    : connection_(std::move(connection)), model_(std::move(model)), path_(std::move(path)),
      owned_(owned), lastSeen_(loaded) {
    if (!owned_)
        return;
    lockPath_ = officeLockPath(path_);
    // Read after the load, when the office has written its lock. The text is kept because close()
    // removes the file only if it still holds exactly this. Empty means there is no lock to look
    // after.
    lockContent_ = officeLockText(lockPath_);
    // Should the program die, its office's lock goes with the office.
    if (!lockContent_.empty())
        OfficeWatcher::watchLockFile(lockPath_, lockContent_);
}

UnoWorkbook::~UnoWorkbook() {
    close();
}

// A document whose arguments lack "Hidden" counts as shown; a closed one does not.
bool UnoWorkbook::shown() {
    return run([&] { return model_.is() && !lookup<bool>(model_->getArgs(), "Hidden"); });
}

// Reads local state only and makes no call to the office, so an office that has just died may
// still pass until its bridge is seen to go.
bool UnoWorkbook::usable() const {
    return connection_->alive() && model_.is();
}

// May be called repeatedly and from several threads: the first call clears the model under the
// mutex, and later ones return at once. The engine closes all listed workbooks before it ends its
// office, and the destructor then finds nothing left to do.
void UnoWorkbook::close() noexcept {
    std::lock_guard lock(closeMutex_);
    if (!owned_ || !model_.is())
        return;
    bool closed = false;
    try {
        connection_->call(CallLength::Quick, [&] {
            // True hands the duty to close over to whoever objects, so a document still busy is
            // closed by the office later.
            Reference<css::util::XCloseable>(model_, UNO_QUERY_THROW)->close(true);
        });
        closed = true;
    } catch (...) {
        // Gone with the office, hung, or closed there already.
    }
    // Cleared even when the close failed: usable() then turns false, and the next open() of this
    // path loads the file afresh.
    model_.clear();
    // The lock is deleted by hand only when the close failed, the office no longer answers, and
    // the file still holds our text. If another office has locked the workbook since, the text
    // differs and its lock stays.
    if (!closed && !lockContent_.empty() && !connection_->answers() &&
        officeLockText(lockPath_) == lockContent_)
        std::remove(lockPath_.c_str());
    if (!lockContent_.empty())
        OfficeWatcher::forgetLockFile(lockPath_);
}

std::shared_ptr<Worksheet> UnoWorkbook::worksheet(std::int16_t position) {
    return run([&]() -> std::shared_ptr<Worksheet> {
        // The same exception that a disposed bridge raises; raiseOfficeError reports it as the
        // office being gone.
        if (!model_.is())
            throw css::lang::DisposedException("closed", nullptr);
        const Reference<css::container::XIndexAccess> sheets(
            Reference<css::sheet::XSpreadsheetDocument>(model_, UNO_QUERY_THROW)->getSheets(),
            UNO_QUERY_THROW);
        const sal_Int32 count = sheets->getCount();
        // Positions count from 1 and the office's indexes from 0. With three sheets, position 3
        // reads index 2, while 0 and 4 raise noSuchSheet.
        if (position < 1 || position > count)
            throw noSuchSheet(path_, count, position);
        Reference<css::sheet::XSpreadsheet> sheet(sheets->getByIndex(position - 1),
                                                  UNO_QUERY_THROW);
        // The sheet shares ownership of the workbook, so the document is not closed by the
        // destructor while a worksheet is still in use.
        return std::make_shared<UnoWorksheet>(shared_from_this(), sheet);
    });
}

// The document is stored under a temporary name that replaceWholeFile supplies. Only when that
// returns are the file identity and the modified flag updated; after a failure both stay as they
// were, and the document still counts as unsaved.
void UnoWorkbook::save() {
    run(
        [&] {
            if (!model_.is())
                throw css::lang::DisposedException("closed", nullptr);
            const Reference<css::frame::XStorable> storable(model_, UNO_QUERY_THROW);
            if (storable->isReadonly())
                throw saveDenied(path_, "it was opened read-only (the file or its folder cannot "
                                        "be written).");
            // store() would rewrite the file in place: a crash midway leaves half a workbook.
            const OUString filter = lookup<OUString>(model_->getArgs(), "FilterName");
            // The filter the document was loaded with, so a workbook keeps its format. "Overwrite"
            // lets the office write to a temporary name that already exists.
            const Sequence<PropertyValue> arguments =
                properties({property("FilterName", Any(filter)), property("Overwrite", Any(true))});
            // Without a known container for the filter, `checks.damage` stays unset and no
            // completeness check of the copy is asked for.
            const std::optional<WorkbookContainer> container = workbookContainer(toUtf8(filter));
            ReplacementChecks checks;
            checks.lastSeen = lastSeen_;
            if (container)
                checks.damage = [container](const std::string& copy) {
                    return incompleteWorkbook(copy, *container);
                };
            // The new identity replaces the old one, so the next save compares against the file
            // this save wrote and does not take it for somebody else's change.
            lastSeen_ = replaceWholeFile(
                path_,
                [&](const std::string& temporary) {
                    // Translated here, where the path is known; left alone, raiseOfficeError would
                    // turn it into a general office error that does not name the workbook.
                    try {
                        storable->storeToURL(fileUrl(temporary), arguments);
                    } catch (const css::io::IOException& error) {
                        throw saveFailure(path_, toUtf8(error.Message));
                    }
                },
                checks);
            // As store() would: the document holds nothing unsaved now.
            Reference<css::util::XModifiable>(model_, UNO_QUERY_THROW)->setModified(false);
        },
        CallLength::Lengthy);
}

UnoWorksheet::UnoWorksheet(std::shared_ptr<UnoWorkbook> workbook,
                           Reference<css::sheet::XSpreadsheet> sheet)
    : workbook_(std::move(workbook)), sheet_(std::move(sheet)) {}

// Throws cellError for a position outside the sheet, so callers do not have to handle a null cell.
Reference<css::uno::XInterface> UnoWorksheet::cell(std::int16_t row, std::int16_t column) {
    if (row < 1 || column < 1)
        throw cellError(row, column, " is outside the sheet: rows and columns count from 1.");
    try {
        // The office takes the column first and counts from 0: row 2, column 3 becomes
        // getCellByPosition(2, 1), which is C2.
        return sheet_->getCellByPosition(column - 1, row - 1);
    } catch (const css::lang::IndexOutOfBoundsException&) {
        throw cellError(row, column, " is outside the sheet.");
    }
}

std::string UnoWorksheet::cellText(std::int16_t row, std::int16_t column) {
    return workbook_->run([&] {
        return toUtf8(
            Reference<css::text::XTextRange>(cell(row, column), UNO_QUERY_THROW)->getString());
    });
}

std::int16_t UnoWorksheet::usedColumns() {
    return workbook_->run([&] {
        const Reference<css::sheet::XSheetCellCursor> cursor = sheet_->createCursor();
        // False moves the cursor without extending it, so afterwards it stands on the last used
        // cell alone.
        Reference<css::sheet::XUsedAreaCursor>(cursor, UNO_QUERY_THROW)->gotoEndOfUsedArea(false);
        const sal_Int32 last = Reference<css::sheet::XCellRangeAddressable>(cursor, UNO_QUERY_THROW)
                                   ->getRangeAddress()
                                   .EndColumn;
        // EndColumn counts from 0: a sheet used up to column D gives 3 and returns 4. The result
        // is at least 1, and the upper bound keeps the cast within 16 bits.
        return static_cast<std::int16_t>(std::clamp<sal_Int32>(last + 1, 1, INT16_MAX));
    });
}

// All three setters get their cell here, so a refused cell raises an error before anything in it
// has changed. Both conditions are needed: cells are locked by default, which has no effect until
// the sheet is protected.
Reference<css::beans::XPropertySet> UnoWorksheet::markableCell(std::int16_t row,
                                                               std::int16_t column) {
    Reference<css::beans::XPropertySet> properties(cell(row, column), UNO_QUERY_THROW);
    // The office ignores format changes to locked cells of a protected sheet
    // without a word; the marks would be lost unnoticed.
    if (Reference<css::util::XProtectable>(sheet_, UNO_QUERY_THROW)->isProtected() &&
        properties->getPropertyValue("CellProtection").get<css::util::CellProtection>().IsLocked)
        throw cellError(row, column,
                        " of " + quotedName(workbook_->path()) +
                            " is on a protected sheet and cannot be marked.");
    return properties;
}

void UnoWorksheet::setCellText(std::int16_t row, std::int16_t column, const std::string& text) {
    workbook_->run([&] {
        // setString keeps "=1+1" as text, where setFormula would make it a formula.
        const Reference<css::text::XTextRange> range(markableCell(row, column), UNO_QUERY_THROW);
        range->setString(toUString(text));
    });
}

void UnoWorksheet::setCellBold(std::int16_t row, std::int16_t column) {
    workbook_->run([&] {
        markableCell(row, column)->setPropertyValue("CharWeight", Any(css::awt::FontWeight::BOLD));
    });
}

void UnoWorksheet::setCellColour(std::int16_t row, std::int16_t column, std::int32_t colour) {
    // CharColor takes red in the high byte, so pure red is 0xFF0000, or 16711680. A value that
    // cannot be converted is refused before any call to the office.
    const std::optional<std::int32_t> rgb = rgbFromBgr(colour);
    if (!rgb)
        throw notAColour(colour);
    workbook_->run([&] {
        markableCell(row, column)->setPropertyValue("CharColor", Any(static_cast<sal_Int32>(*rgb)));
    });
}

} // namespace quillmoor::uno
