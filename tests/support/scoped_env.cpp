#include "tests/support/scoped_env.h"

#include <cstdlib>

#ifdef _WIN32
#include "core/platform_win32.h"
#endif

namespace varonel {

namespace {

// Names and values are UTF-8; Windows takes them as UTF-16, whatever the code page.
void apply(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
    // An empty value removes the variable here.
    _wputenv_s(wideText(name).c_str(), value ? wideText(*value).c_str() : L"");
#else
    if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
#endif
}

std::optional<std::string> current(const std::string& name) {
#ifdef _WIN32
    const wchar_t* old = _wgetenv(wideText(name).c_str());
    return old ? std::optional<std::string>(utf8Text(old)) : std::nullopt;
#else
    const char* old = std::getenv(name.c_str());
    return old ? std::optional<std::string>(old) : std::nullopt;
#endif
}

}  // namespace

ScopedEnv::~ScopedEnv() {
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) apply(it->first, it->second);
}

void ScopedEnv::set(const std::string& name, const std::optional<std::string>& value) {
    saved.emplace_back(name, current(name));
    apply(name, value);
}

}  // namespace varonel
