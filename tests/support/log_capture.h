#pragma once
// Collects the engine log lines written while it lives, and keeps them off stderr.
#include "platform/core/log.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine::test {

class LogCapture {
public:
    LogCapture() {
        log::SetEchoToStderr(false);
        id_ = log::AddListener([this](std::string_view line) { lines_.emplace_back(line); });
    }
    ~LogCapture() {
        log::RemoveListener(id_);
        log::SetEchoToStderr(true);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Lines that contain every one of `parts`.
    int Count(std::initializer_list<std::string_view> parts) const {
        int count = 0;
        for (const std::string& line : lines_) {
            bool all = true;
            for (std::string_view part : parts)
                all = all && line.find(part) != std::string::npos;
            count += all ? 1 : 0;
        }
        return count;
    }
    // Whether a line contains `part`.
    bool Has(std::string_view part) const { return Count({part}) > 0; }
    const std::vector<std::string>& Lines() const { return lines_; }
    void Clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    int id_ = 0;
};

} // namespace engine::test
