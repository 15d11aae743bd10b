#pragma once
// Sets (or clears) environment variables for one test and puts the old
// values back when it ends.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace varonel {

struct ScopedEnv {
    ScopedEnv() = default;
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // Sets `name` to `value`; std::nullopt removes it.
    void set(const std::string& name, const std::optional<std::string>& value);

    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

}  // namespace varonel
