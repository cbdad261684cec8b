#pragma once

#include "run_record.h"

#include <string>
#include <vector>

namespace quillmoor {

// The run record on disk: each line goes out in one write to a file opened
// for appending and is synced before append() returns, so a sudden stop
// loses at most the line being written, never one before it.
class DurableRecordFile final : public RecordFile {
public:
    // Creates the file (and syncs its folder) when it does not exist yet.
    explicit DurableRecordFile(std::string path);
    ~DurableRecordFile() override;
    DurableRecordFile(const DurableRecordFile&) = delete;
    DurableRecordFile& operator=(const DurableRecordFile&) = delete;

    void append(const std::string& line) override;
    std::vector<std::string> readLines() override;

private:
    std::string path_;
    int descriptor_ = -1;
};

} // namespace quillmoor
