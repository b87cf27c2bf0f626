// A fault hook that fails nothing and records the file layer's host operations in their order,
// each as "<op> <last part of the host path>" ("write ~ZEL0001.TMP", "sync ~ZEL0001.TMP",
// "rename ~ZEL0001.TMP", "sync-folder ARCHIV"), so that a test can check which reached the
// disk before which.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dosfs.h"

namespace platform::testing {

class FsRecorder final : public FaultHook {
public:
    // Only the operations that change what is on the disk, or send it there, are recorded.
    DosErr before(FsOp op, const std::string& host_path, std::uint32_t&) override {
        const char* name = nullptr;
        switch (op) {
            case FsOp::Create: name = "create"; break;
            case FsOp::Write: name = "write"; break;
            case FsOp::Remove: name = "remove"; break;
            case FsOp::Rename: name = "rename"; break;
            case FsOp::Sync: name = "sync"; break;
            case FsOp::SyncFolder: name = "sync-folder"; break;
            default: return DosErr::None;
        }
        const std::size_t slash = host_path.find_last_of('/');
        std::string last = slash == std::string::npos ? host_path : host_path.substr(slash + 1);
        if (last.empty()) last = host_path;
        if (ops.empty() || ops.back() != std::string(name) + " " + last || op != FsOp::Write)
            ops.push_back(std::string(name) + " " + last);  // a run of writes to one file is one entry
        return DosErr::None;
    }
    // Position of the first (or last) entry equal to `entry`, -1 when there is none.
    long first(const std::string& entry) const {
        const auto it = std::find(ops.begin(), ops.end(), entry);
        return it == ops.end() ? -1 : static_cast<long>(it - ops.begin());
    }
    long last(const std::string& entry) const {
        const auto it = std::find(ops.rbegin(), ops.rend(), entry);
        return it == ops.rend() ? -1 : static_cast<long>(ops.rend() - it) - 1;
    }
    std::string joined() const {
        std::string out;
        for (const std::string& s : ops) out += (out.empty() ? "" : ", ") + s;
        return out;
    }
    std::vector<std::string> ops;
};

}  // namespace platform::testing
