#pragma once

#include "automation/automation_error.h"

#include <com/sun/star/task/XInteractionHandler.hpp>
#include <cppuhelper/implbase1.hxx>

#include <mutex>
#include <string>
#include <vector>

namespace quillmoor::uno {

namespace css = ::com::sun::star;

// Answers every question the office asks while loading with "abort" (no
// dialog can hang a hidden office) and keeps the questions to explain the failure.
class AbortingInteractionHandler : public cppu::WeakImplHelper1<css::task::XInteractionHandler> {
public:
    void SAL_CALL
    handle(const css::uno::Reference<css::task::XInteractionRequest>& request) override;

    std::vector<css::uno::Any> requests() const;

private:
    mutable std::mutex mutex_;
    std::vector<css::uno::Any> requests_;
};

// Why loading `path` failed, from the questions the office asked on the way;
// `detail` is the office's own message when it gave one.
automation::AutomationError loadFailure(const std::vector<css::uno::Any>& requests,
                                        const std::string& path, const std::string& detail);

} // namespace quillmoor::uno
