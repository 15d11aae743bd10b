#pragma once
// Downloads that run on the pilot's machine (plugin packages, launcher builds)
// must carry the maker's detached Ed25519 signature ("sig" of the version
// answer) of the download's release statement (install/release_statement.h);
// the launcher checks it against the release key before writing the download
// into X-Plane or over itself.
#include <string>

namespace varonel {

// The maker's release key (public; the secret half never leaves the maker's
// offline machine).
inline constexpr const char* BUILT_IN_RELEASE_KEY = "+0M3L3Kt4RHEgpaXtrQoNjtNQ0iuwoPesO+Y1xSWrMM=";

// The setting that overrides it, in the user data folder: the base64 public
// key on its first line.
inline constexpr const char* RELEASE_KEY_FILE = "release-key.txt";

// The release key in use: the first line of RELEASE_KEY_FILE when that file
// exists, else BUILT_IN_RELEASE_KEY.
std::string releaseKey();

// True when a signature was published; else false with the refusal, naming
// `what` ("plugin package", "launcher build").
bool isSigned(const std::string& signature, const std::string& what, std::string& message);

// True when `signature` (base64) is the release key's signature of exactly
// `data`; else false with a one-line refusal naming `what`.
bool verifySignature(const std::string& data, const std::string& signature, const std::string& publicKey,
                     const std::string& what, std::string& message);

// True when `signature` is the release key's signature of the release
// statement of the downloaded `file` as `name` at `version`: a file signed
// for another version, product or system does not pass.
bool verifyRelease(const std::string& file, const std::string& name, const std::string& version,
                   const std::string& signature, const std::string& publicKey, const std::string& what,
                   std::string& message);

}  // namespace varonel
