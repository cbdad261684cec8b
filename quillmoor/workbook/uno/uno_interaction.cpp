/*
 * Declines what the office asks during a load and later explains the failure from those questions.
 * handle() stores each request and then selects its abort continuation; requests() hands out what
 * was stored, and loadFailure() turns the first entry into an error. The stored requests are
 * shared under a mutex, since UNO may deliver calls on another thread.
 */
#include "uno_interaction.h"

#include "office_failures.h"
#include "uno_connection.h"

#include <com/sun/star/document/BrokenPackageRequest.hpp>
#include <com/sun/star/document/FilterOptionsRequest.hpp>
#include <com/sun/star/document/LockFileCorruptRequest.hpp>
#include <com/sun/star/document/LockFileIgnoreRequest.hpp>
#include <com/sun/star/document/LockedDocumentRequest.hpp>
#include <com/sun/star/document/OwnLockOnDocumentRequest.hpp>
#include <com/sun/star/task/ErrorCodeRequest.hpp>
#include <com/sun/star/task/XInteractionAbort.hpp>
#include <com/sun/star/ucb/InteractiveIOException.hpp>

#include <cstdio>

namespace quillmoor::uno {

void AbortingInteractionHandler::handle(
    const css::uno::Reference<css::task::XInteractionRequest>& request) {
    if (!request.is())
        return;
    {
        // The lock covers only the push. Reading the continuations and selecting one can call back
        // into the office, and that must not happen while requests() is kept waiting.
        std::lock_guard lock(mutex_);
        requests_.push_back(request->getRequest());
    }
    for (const auto& continuation : request->getContinuations()) {
        // The query gives an empty reference for a continuation of another kind, such as approve,
        // so those are passed over.
        const css::uno::Reference<css::task::XInteractionAbort> abort(continuation,
                                                                      css::uno::UNO_QUERY);
        if (abort.is()) {
            abort->select();
            return;
        }
    }
    // No abort offered: choosing nothing makes the office take its default, which fails the load.
}

// Returns a copy made under the lock, so questions that arrive later do not change what the caller
// is reading.
std::vector<css::uno::Any> AbortingInteractionHandler::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

namespace {

using automation::AutomationError;

// Sorts the codes into not found, permission denied and, for the rest, a read error that carries
// the number.
AutomationError fromIoError(css::ucb::IOErrorCode code, const std::string& path) {
    switch (code) {
    case css::ucb::IOErrorCode_NOT_EXISTING:
    case css::ucb::IOErrorCode_NOT_EXISTING_PATH:
        return workbookNotFound(path);
    case css::ucb::IOErrorCode_ACCESS_DENIED:
    case css::ucb::IOErrorCode_LOCKING_VIOLATION:
    case css::ucb::IOErrorCode_WRITE_PROTECTED:
        return permissionDenied(quotedName(path) + " cannot be opened.");
    default:
        return cannotRead(path, static_cast<int>(code));
    }
}

// `who` lands in the middle of a sentence, so it must be a name or a phrase such as "another
// user".
AutomationError lockedBy(const std::string& who, const std::string& path) {
    return permissionDenied(quotedName(path) + " is locked for editing by " + who +
                            ". Close it there (or delete a lock left behind) and try again.");
}

// Tries one request type after another. `>>=` succeeds only if the Any holds that type or one
// derived from it, so a new case for a derived type must stand before its base.
AutomationError fromRequest(const css::uno::Any& request, const std::string& path) {
    css::document::LockedDocumentRequest locked;
    if (request >>= locked)
        return lockedBy(locked.UserInfo.isEmpty() ? "another user" : toUtf8(locked.UserInfo), path);
    css::document::OwnLockOnDocumentRequest ownLock;
    if (request >>= ownLock)
        return lockedBy("you in another office session", path);
    css::document::LockFileIgnoreRequest lockIgnored;
    css::document::LockFileCorruptRequest lockCorrupt;
    if ((request >>= lockIgnored) || (request >>= lockCorrupt))
        return lockedBy("someone whose lock file cannot be read", path);
    css::document::BrokenPackageRequest broken;
    if (request >>= broken)
        return invalidFileFormat(path, " is damaged or is not a workbook.");
    css::document::FilterOptionsRequest filterOptions;
    if (request >>= filterOptions)
        return invalidFileFormat(path, " is not a workbook (it holds text).");
    // Exceptions derived from this one, such as InteractiveAugmentedIOException, match as well and
    // are sorted by their Code.
    css::ucb::InteractiveIOException io;
    if (request >>= io)
        return fromIoError(io.Code, path);
    css::task::ErrorCodeRequest code;
    if (request >>= code) {
        // Sixteen bytes are enough: "0x", at most eight digits for a 32-bit value and the ending
        // NUL make 11. An ErrCode of 3088 prints as 0xC10.
        char number[16];
        std::snprintf(number, sizeof number, "0x%X", static_cast<unsigned>(code.ErrCode));
        return invalidFileFormat(path, " cannot be read (the office reports " +
                                           std::string(number) + ").");
    }
    // DocumentPasswordRequest, DocumentMSPasswordRequest2 and their kin.
    if (toUtf8(request.getValueTypeName()).find("PasswordRequest") != std::string::npos)
        return passwordProtected(path);
    // An unrecognised question still gives an error, which names its UNO type.
    return cannotOpen(path, "the office asked " + toUtf8(request.getValueTypeName()) + ".");
}

} // namespace

AutomationError loadFailure(const std::vector<css::uno::Any>& requests, const std::string& path,
                            const std::string& detail) {
    // The first question decides, and `detail` is then ignored; it is used only when the office
    // asked nothing.
    if (!requests.empty())
        return fromRequest(requests.front(), path);
    return cannotOpen(path, detail);
}

} // namespace quillmoor::uno
