#pragma once

#include "document.h"
#include "posting_step.h"

#include <cstdint>
#include <memory>
#include <string>

namespace quillmoor {

// The posting's progress, one instance for the whole run. Before window load
// every number is 0, every text empty and the page an empty document.
struct PostingState {
    std::int16_t intCurrentRow = 0;
    PostingStep intStep = PostingStep{0};
    std::string strCity;
    std::string strRegion;
    std::string strFromEMail;
    bool blnHoldStep = false;
    // Our own: the row counter has reached its last value and that row has
    // been posted.
    bool lastRowReached = false;

    // Self-creating: read while it holds no document, it becomes an empty one.
    Document& docPage() {
        if (!document_)
            document_ = std::make_shared<EmptyDocument>();
        return *document_;
    }
    void setDocPage(std::shared_ptr<Document> document) { document_ = std::move(document); }

private:
    std::shared_ptr<Document> document_;
};

} // namespace quillmoor
