/*
 * Loads the system libcurl on first use and binds each function the client calls into one static
 * table. The table is handed out only when the library opened and every symbol bound.
 */
#include "net/curl_library.h"

#include <mutex>

#include "core/platform.h"

namespace varonel {

const CurlLibrary* curlLibrary() {
    static CurlLibrary functions;
    static bool loaded = false;
    static std::once_flag once;
    // Concurrent first callers wait here until the binding is done. The outcome is fixed for the
    // process: a failed load is never tried again, so every later call also returns nullptr.
    std::call_once(once, [] {
        void* library = loadSystemLibrary("libcurl.so.4");
        CurlLibrary& f = functions;
        // The && chain stops at the first symbol that does not bind, leaving later fields null and
        // `loaded` false, so a partly bound table is never returned.
        loaded = library && bindLibrarySymbol(library, "curl_global_init", f.globalInit) &&
                 bindLibrarySymbol(library, "curl_easy_init", f.easyInit) && bindLibrarySymbol(library, "curl_easy_setopt", f.easySetopt) &&
                 bindLibrarySymbol(library, "curl_easy_perform", f.easyPerform) &&
                 bindLibrarySymbol(library, "curl_easy_getinfo", f.easyGetinfo) &&
                 bindLibrarySymbol(library, "curl_easy_cleanup", f.easyCleanup) && bindLibrarySymbol(library, "curl_free", f.free) &&
                 bindLibrarySymbol(library, "curl_share_init", f.shareInit) && bindLibrarySymbol(library, "curl_share_setopt", f.shareSetopt) &&
                 bindLibrarySymbol(library, "curl_share_cleanup", f.shareCleanup) && bindLibrarySymbol(library, "curl_url", f.url) &&
                 bindLibrarySymbol(library, "curl_url_set", f.urlSet) && bindLibrarySymbol(library, "curl_url_get", f.urlGet) &&
                 bindLibrarySymbol(library, "curl_url_cleanup", f.urlCleanup);
    });
    return loaded ? &functions : nullptr;
}

}  // namespace varonel
