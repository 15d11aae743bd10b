#pragma once
// libcurl, loaded at the first request rather than linked: linked in, it and
// the libraries it brings (TLS, Kerberos, LDAP, ...) load at every start,
// also for a restore that makes no request at all.
#include <curl/curl.h>

namespace varonel {

// The libcurl functions the client calls.
struct CurlLibrary {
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
};

// The system's libcurl, loaded on the first call; nullptr when it cannot be
// loaded or lacks one of the functions.
const CurlLibrary* curlLibrary();

}  // namespace varonel
