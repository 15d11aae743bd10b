// varonel-sign: makes release keys and signs release files.
//
//   varonel-sign keygen SECRET_FILE      writes a new secret key, prints its public key
//   varonel-sign public SECRET_FILE      prints the public key of a secret key
//   varonel-sign sign SECRET_FILE FILE   prints the base64 signature of FILE (the "sig" of a version answer)
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/platform.h"
#include "tools/sign/signing.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: varonel-sign keygen SECRET_FILE | public SECRET_FILE | sign SECRET_FILE FILE\n");
    return 2;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "varonel-sign: %s\n", message.c_str());
    return 1;
}

bool readSecret(const std::string& path, std::string& secret) {
    if (!readWholeFile(path, secret)) return false;
    while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r' || secret.back() == ' '))
        secret.pop_back();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string command = argv[1];
    const std::string secretFile = argv[2];
    if (command == "keygen" && argc == 3) {
        if (fileStatus(secretFile).exists) return fail(secretFile + " exists - not overwriting a key");
        SigningKeyPair pair;
        if (!makeSigningKeyPair(pair)) return fail("the crypto library did not start");
        // Owner-only from the first byte: the file is created empty and locked down before the key goes in.
        if (!writeWholeFile(secretFile, "")) return fail("could not write " + secretFile);
        std::error_code error;
        std::filesystem::permissions(secretFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     error);
        if (error || !writeWholeFile(secretFile, pair.secretKey + "\n")) return fail("could not write " + secretFile);
        std::printf("%s\n", pair.publicKey.c_str());
        return 0;
    }
    std::string secret;
    if (!readSecret(secretFile, secret)) return fail("could not read " + secretFile);
    if (command == "public" && argc == 3) {
        const std::string publicKey = publicKeyOf(secret);
        if (publicKey.empty()) return fail(secretFile + " holds no secret key");
        std::printf("%s\n", publicKey.c_str());
        return 0;
    }
    if (command == "sign" && argc == 4) {
        std::string data;
        if (!readWholeFile(argv[3], data)) return fail(std::string("could not read ") + argv[3]);
        const std::string signature = signBytes(data, secret);
        if (signature.empty()) return fail(secretFile + " holds no secret key");
        std::printf("%s\n", signature.c_str());
        return 0;
    }
    return usage();
}
