#include "net/curl_library.h"

#include <mutex>

#include "core/platform.h"

namespace {

template <typename Function>
bool bind(void* library, const char* name, Function& out) {
    out = reinterpret_cast<Function>(librarySymbol(library, name));
    return out != nullptr;
}

}  // namespace

const CurlLibrary* curlLibrary() {
    static CurlLibrary functions;
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [] {
        void* library = loadSystemLibrary("libcurl.so.4");
        CurlLibrary& f = functions;
        loaded = library && bind(library, "curl_global_init", f.globalInit) &&
                 bind(library, "curl_easy_init", f.easyInit) && bind(library, "curl_easy_setopt", f.easySetopt) &&
                 bind(library, "curl_easy_perform", f.easyPerform) &&
                 bind(library, "curl_easy_getinfo", f.easyGetinfo) &&
                 bind(library, "curl_easy_cleanup", f.easyCleanup) && bind(library, "curl_free", f.free) &&
                 bind(library, "curl_share_init", f.shareInit) && bind(library, "curl_share_setopt", f.shareSetopt) &&
                 bind(library, "curl_share_cleanup", f.shareCleanup) && bind(library, "curl_url", f.url) &&
                 bind(library, "curl_url_set", f.urlSet) && bind(library, "curl_url_get", f.urlGet) &&
                 bind(library, "curl_url_cleanup", f.urlCleanup);
    });
    return loaded ? &functions : nullptr;
}
