/*
 * Wraps libsodium's Ed25519. Keys and signatures cross this interface as standard padded base64,
 * and the secret is decoded into a temporary buffer that is wiped with sodium_memzero after use.
 * makeSigningKeyPair creates both halves, publicKeyOf and signBytes each decode the secret through
 * secretFromBase64 first, and signRelease signs the statement that releaseStatementOf builds for a
 * file, name and version.
 */
#include "tools/sign/signing.h"

#include <sodium.h>

#include <vector>

#include "install/release_statement.h"

namespace varonel {

namespace {

std::string toBase64(const unsigned char* bytes, size_t size) {
    // The encoded length includes a terminating zero, which is dropped after encoding.
    std::string text(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1);  // the terminating zero
    return text;
}

bool secretFromBase64(const std::string& text, std::vector<unsigned char>& secret) {
    secret.assign(crypto_sign_SECRETKEYBYTES, 0);
    size_t size = 0;
    // No ignore set is passed, so any character outside the alphabet fails, and text decoding to
    // fewer bytes than a secret key is refused by the size check. sodium_init runs on every call,
    // and its return of 1 when already started still passes.
    return sodium_init() >= 0 &&
           sodium_base642bin(secret.data(), secret.size(), text.c_str(), text.size(), nullptr, &size, nullptr,
                             sodium_base64_VARIANT_ORIGINAL) == 0 &&
           size == crypto_sign_SECRETKEYBYTES;
}

}  // namespace

bool makeSigningKeyPair(SigningKeyPair& pair) {
    if (sodium_init() < 0) return false;
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    std::vector<unsigned char> secret(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(publicKey, secret.data());
    pair.publicKey = toBase64(publicKey, sizeof publicKey);
    pair.secretKey = toBase64(secret.data(), secret.size());
    sodium_memzero(secret.data(), secret.size());
    return true;
}

std::string publicKeyOf(const std::string& secretKey) {
    std::vector<unsigned char> secret;
    if (!secretFromBase64(secretKey, secret)) return {};
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    // An Ed25519 secret key holds its public key in its second half, and this call extracts it
    // without signing anything.
    crypto_sign_ed25519_sk_to_pk(publicKey, secret.data());
    sodium_memzero(secret.data(), secret.size());
    return toBase64(publicKey, sizeof publicKey);
}

std::string signBytes(const std::string& data, const std::string& secretKey) {
    std::vector<unsigned char> secret;
    if (!secretFromBase64(secretKey, secret)) return {};
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                         secret.data());
    sodium_memzero(secret.data(), secret.size());
    return toBase64(signature, sizeof signature);
}

std::string signRelease(const std::string& path, const std::string& name, const std::string& version,
                        const std::string& secretKey) {
    std::string statement;
    // Returns empty when the statement can't be built, and signBytes returns empty for a bad key.
    if (!releaseStatementOf(path, name, version, statement)) return {};
    return signBytes(statement, secretKey);
}

}  // namespace varonel
