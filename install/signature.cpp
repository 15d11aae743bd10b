/*
 * Checks release signatures with libsodium's detached Ed25519 verification. verifyRelease builds
 * the file's release statement and hands it to verifySignature. verifySignature first requires a
 * signature at all, then decodes the base64 key and signature to their exact sizes before
 * verifying. releaseKey chooses the key, preferring the user's override file.
 */
#include "install/signature.h"

#include <sodium.h>

#include "core/platform.h"
#include "install/release_statement.h"
#include "xplane/user_settings.h"

namespace varonel {

namespace {

// Decodes padded standard base64 into exactly `size` bytes.
bool decodeExactly(const std::string& text, unsigned char* out, size_t size) {
    size_t decoded = 0;
    // No characters are skipped, and the decoded length must equal size exactly: for a 32-byte
    // key, text decoding to 31 or 33 bytes fails.
    return sodium_base642bin(out, size, text.c_str(), text.size(), nullptr, &decoded, nullptr,
                             sodium_base64_VARIANT_ORIGINAL) == 0 &&
           decoded == size;
}

}  // namespace

std::string releaseKey() {
    const std::string folder = userDataFolder();
    std::string line;
    // Without a user data folder or a readable override file, the built-in key is used.
    if (folder.empty() || !readFirstLine(folder + "/" + RELEASE_KEY_FILE, line)) return BUILT_IN_RELEASE_KEY;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

bool isSigned(const std::string& signature, const std::string& what, std::string& message) {
    if (!signature.empty()) return true;
    message = "the published " + what + " is not signed - refusing it";
    return false;
}

bool verifySignature(const std::string& data, const std::string& signature, const std::string& publicKey,
                     const std::string& what, std::string& message) {
    if (!isSigned(signature, what, message)) return false;
    if (sodium_init() < 0) {
        message = "the signature check could not start - refusing the " + what;
        return false;
    }
    unsigned char key[crypto_sign_PUBLICKEYBYTES];
    if (!decodeExactly(publicKey, key, sizeof key)) {
        message = "the release key is not an Ed25519 public key - refusing the " + what;
        return false;
    }
    unsigned char bytes[crypto_sign_BYTES];
    if (!decodeExactly(signature, bytes, sizeof bytes)) {
        message = "the signature of the " + what + " is not readable - refusing it";
        return false;
    }
    // The signature must cover exactly these bytes; any change to the statement's name, version,
    // size or digest fails.
    if (crypto_sign_verify_detached(bytes, reinterpret_cast<const unsigned char*>(data.data()), data.size(), key) != 0) {
        message = "the " + what + " does not match the maker's signature - refusing it";
        return false;
    }
    return true;
}

bool verifyRelease(const std::string& file, const std::string& name, const std::string& version,
                   const std::string& signature, const std::string& publicKey, const std::string& what,
                   std::string& message) {
    std::string statement;
    // An unreadable file is reported before any signature test, so its message names the file.
    if (!releaseStatementOf(file, name, version, statement)) {
        message = "could not read " + file;
        return false;
    }
    return verifySignature(statement, signature, publicKey, what, message);
}

}  // namespace varonel
