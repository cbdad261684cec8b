#pragma once

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace localsite_test {

// A new empty file under /tmp whose name starts with `prefix`; the caller removes it.
inline std::string freshTempFile(const std::string& prefix) {
    std::string path = "/tmp/" + prefix + "-XXXXXX";
    const int fd = mkstemp(path.data());
    EXPECT_GE(fd, 0) << path;
    if (fd >= 0)
        close(fd);
    return path;
}

} // namespace localsite_test
