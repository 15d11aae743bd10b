// varonel-sign: makes release keys and signs release files.
//
//   varonel-sign keygen SECRET_FILE                 writes a new secret key, prints its public key
//   varonel-sign public SECRET_FILE                 prints the public key of a secret key
//   varonel-sign sign SECRET_FILE FILE NAME VERSION prints the "sig" of a version answer: the
//       signature of FILE's release statement as NAME ("xplane" for the plugin,
//       "xplane-launcher-linux" or "xplane-launcher-win" for the launcher) at VERSION
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/platform.h"
#include "net/server_api.h"
#include "tools/sign/signing.h"

using namespace varonel;

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: varonel-sign keygen SECRET_FILE | public SECRET_FILE | sign SECRET_FILE FILE NAME VERSION\n"
                 "  NAME is the version answer's name: xplane (the plugin), xplane-launcher-linux or\n"
                 "  xplane-launcher-win (the launcher); VERSION is the published version, such as 1.4.0\n");
    return 2;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "varonel-sign: %s\n", message.c_str());
    return 1;
}

// Lower-case letters, digits and dashes, as the version request's platform names.
bool isReleaseName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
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
    if (command == "sign" && argc == 6) {
        const std::string file = argv[3];
        const std::string name = argv[4];
        const std::string version = argv[5];
        if (!isReleaseName(name)) return fail("\"" + name + "\" is not a version answer's name");
        // The launcher takes no other version: a signature for one would never pass.
        if (!isVersionNumber(version)) return fail("\"" + version + "\" is not a version number such as 1.4.0");
        if (publicKeyOf(secret).empty()) return fail(secretFile + " holds no secret key");
        const std::string signature = signRelease(file, name, version, secret);
        if (signature.empty()) return fail("could not read " + file);
        std::printf("%s\n", signature.c_str());
        return 0;
    }
    return usage();
}
