// libcurl, loaded at the first request rather than at every start. Linked
// in, it and the libraries it brings (TLS, Kerberos, LDAP, ...) took about
// 12 ms of every start, a third of a restore that makes no request at all.
// These are the libcurl functions the client calls, each passing its call
// on to the loaded library; without the library every call fails the way
// libcurl reports a failure, and the client says so.
#include <cstdarg>
#include <mutex>

#include <curl/curl.h>

#include "core/platform.h"

namespace {

struct Curl {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_free) free = nullptr;
    decltype(&curl_share_init) shareInit = nullptr;
    decltype(&curl_share_setopt) shareSetopt = nullptr;
    decltype(&curl_share_cleanup) shareCleanup = nullptr;
    decltype(&curl_url) url = nullptr;
    decltype(&curl_url_set) urlSet = nullptr;
    decltype(&curl_url_get) urlGet = nullptr;
    decltype(&curl_url_cleanup) urlCleanup = nullptr;
    bool loaded = false;
};

template <typename Function>
bool bind(void* library, const char* name, Function& out) {
    out = reinterpret_cast<Function>(librarySymbol(library, name));
    return out != nullptr;
}

const Curl& curl() {
    static Curl functions;
    static std::once_flag once;
    std::call_once(once, [] {
        void* library = loadSystemLibrary("libcurl.so.4");
        Curl f;
        f.loaded = library && bind(library, "curl_global_init", f.globalInit) &&
                   bind(library, "curl_easy_init", f.easyInit) && bind(library, "curl_easy_setopt", f.easySetopt) &&
                   bind(library, "curl_easy_perform", f.easyPerform) &&
                   bind(library, "curl_easy_getinfo", f.easyGetinfo) &&
                   bind(library, "curl_easy_cleanup", f.easyCleanup) && bind(library, "curl_free", f.free) &&
                   bind(library, "curl_share_init", f.shareInit) &&
                   bind(library, "curl_share_setopt", f.shareSetopt) &&
                   bind(library, "curl_share_cleanup", f.shareCleanup) && bind(library, "curl_url", f.url) &&
                   bind(library, "curl_url_set", f.urlSet) && bind(library, "curl_url_get", f.urlGet) &&
                   bind(library, "curl_url_cleanup", f.urlCleanup);
        if (f.loaded) functions = f;
    });
    return functions;
}

}  // namespace

// The names are in parentheses: curl.h also defines some of them as macros.
extern "C" {

CURLcode(curl_global_init)(long flags) { return curl().loaded ? curl().globalInit(flags) : CURLE_FAILED_INIT; }

CURL*(curl_easy_init)(void) { return curl().loaded ? curl().easyInit() : nullptr; }

// libcurl reads the one value after the option by the option's range: a
// long, an object or function pointer, a curl_off_t or a blob pointer. It is
// passed on read the same way.
CURLcode(curl_easy_setopt)(CURL* handle, CURLoption option, ...) {
    if (!curl().loaded) return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        result = curl().easySetopt(handle, option, va_arg(args, long));
    } else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB) {
        result = curl().easySetopt(handle, option, va_arg(args, curl_off_t));
    } else {
        result = curl().easySetopt(handle, option, va_arg(args, void*));
    }
    va_end(args);
    return result;
}

CURLcode(curl_easy_perform)(CURL* handle) { return curl().loaded ? curl().easyPerform(handle) : CURLE_FAILED_INIT; }

// Every piece of information is written through the one pointer given.
CURLcode(curl_easy_getinfo)(CURL* handle, CURLINFO info, ...) {
    if (!curl().loaded) return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, info);
    void* out = va_arg(args, void*);
    va_end(args);
    return curl().easyGetinfo(handle, info, out);
}

void(curl_easy_cleanup)(CURL* handle) {
    if (curl().loaded) curl().easyCleanup(handle);
}

void(curl_free)(void* pointer) {
    if (curl().loaded) curl().free(pointer);
}

CURLSH*(curl_share_init)(void) { return curl().loaded ? curl().shareInit() : nullptr; }

// What to share is an int (a curl_lock_data); the rest are pointers.
CURLSHcode(curl_share_setopt)(CURLSH* share, CURLSHoption option, ...) {
    if (!curl().loaded) return CURLSHE_NOT_BUILT_IN;
    va_list args;
    va_start(args, option);
    CURLSHcode result;
    if (option == CURLSHOPT_SHARE || option == CURLSHOPT_UNSHARE)
        result = curl().shareSetopt(share, option, va_arg(args, int));
    else
        result = curl().shareSetopt(share, option, va_arg(args, void*));
    va_end(args);
    return result;
}

CURLSHcode(curl_share_cleanup)(CURLSH* share) {
    return curl().loaded ? curl().shareCleanup(share) : CURLSHE_NOT_BUILT_IN;
}

CURLU*(curl_url)(void) { return curl().loaded ? curl().url() : nullptr; }

CURLUcode(curl_url_set)(CURLU* url, CURLUPart part, const char* content, unsigned int flags) {
    return curl().loaded ? curl().urlSet(url, part, content, flags) : CURLUE_OUT_OF_MEMORY;
}

CURLUcode(curl_url_get)(CURLU* url, CURLUPart part, char** content, unsigned int flags) {
    return curl().loaded ? curl().urlGet(url, part, content, flags) : CURLUE_OUT_OF_MEMORY;
}

void(curl_url_cleanup)(CURLU* url) {
    if (curl().loaded) curl().urlCleanup(url);
}

}  // extern "C"
