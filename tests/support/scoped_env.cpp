#include "tests/support/scoped_env.h"

#include <cstdlib>

namespace {

void apply(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
    // An empty value removes the variable here.
    _putenv_s(name.c_str(), value ? value->c_str() : "");
#else
    if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
#endif
}

}  // namespace

ScopedEnv::~ScopedEnv() {
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) apply(it->first, it->second);
}

void ScopedEnv::set(const std::string& name, const std::optional<std::string>& value) {
    const char* old = std::getenv(name.c_str());
    saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    apply(name, value);
}
