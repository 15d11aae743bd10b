#pragma once
// Release signing: Ed25519 key pairs and detached signatures, as base64
// texts (the standard alphabet, padded). The launcher only ever verifies; this
// side lives with the tool and the tests.
#include <string>

namespace varonel {

struct SigningKeyPair {
    std::string publicKey;  // 32 bytes, base64
    std::string secretKey;  // 64 bytes, base64: keep it offline
};

// A fresh key pair; false only when the crypto library cannot start.
bool makeSigningKeyPair(SigningKeyPair& pair);

// The public half of a base64 secret key; empty when the text is not one.
std::string publicKeyOf(const std::string& secretKey);

// The base64 detached signature of `data`; empty when the key is not one.
std::string signBytes(const std::string& data, const std::string& secretKey);

// The "sig" of a version answer: the signature of the release statement
// (install/release_statement.h) of the file at `path` as `name` (the version
// answer's name: "xplane", "xplane-launcher-linux", "xplane-launcher-win")
// at `version`. Empty when the file cannot be read or the key is not one.
std::string signRelease(const std::string& path, const std::string& name, const std::string& version,
                        const std::string& secretKey);

}  // namespace varonel
