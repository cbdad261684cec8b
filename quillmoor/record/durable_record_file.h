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
    // The file is made (and its folder synced) at the first append.
    explicit DurableRecordFile(std::string path);
    ~DurableRecordFile() override;
    DurableRecordFile(const DurableRecordFile&) = delete;
    DurableRecordFile& operator=(const DurableRecordFile&) = delete;

    void append(const std::string& line) override;
    std::vector<std::string> readLines() override;

private:
    void openForAppending();

    std::string path_;
    int descriptor_ = -1;
};

} // namespace quillmoor
