#pragma once

#include "platform/MountTable.h"
#include "support/TestEnvironment.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace corvane_test {

// While it lives, the system's mount table (as the program reads and rereads
// it) is a file of the test whose only drives are the folders it names: a
// drive can then leave the table, or its folder be moved away, mid-scan.
class StandInMounts {
public:
    explicit StandInMounts(const std::vector<std::string>& drives) {
        ::setenv("CORVANE_MOUNTINFO", FTable.c_str(), 1);
        Write(drives);
    }
    ~StandInMounts() {
        ::unsetenv("CORVANE_MOUNTINFO");
        platform::RefreshMounts();
    }
    StandInMounts(const StandInMounts&) = delete;
    StandInMounts& operator=(const StandInMounts&) = delete;

    // Replaces the table: each folder (with or without its trailing "/") a
    // fixed drive of a device of its own.
    void Write(const std::vector<std::string>& drives) {
        std::string text;
        int device = 0;
        for (std::string folder : drives) {
            if (folder.size() > 1 && folder.ends_with('/'))
                folder.pop_back();
            ++device;
            text += std::to_string(100 + device) + " 1 8:" + std::to_string(device) + " / " + folder +
                    " rw - ext4 /dev/standin" + std::to_string(device) + " rw\n";
        }
        WriteFile(FTable, text);
        platform::RefreshMounts();
    }

private:
    std::string FTable = MakeTempFolder() + "mountinfo";
};

} // namespace corvane_test
