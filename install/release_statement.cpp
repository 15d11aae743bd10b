/*
 * Builds the text that a release signature covers, either from given facts or by streaming a file
 * through SHA-256 to learn its size and digest. The statement always has the same line order, so
 * signer and checker produce byte-identical text.
 */
#include "install/release_statement.h"

#include <sodium.h>

#include <vector>

#include "core/platform.h"

namespace varonel {

std::string releaseStatement(const std::string& name, const std::string& version, int64_t size,
                             const std::string& sha256Hex) {
    return "varonel release\nname " + name + "\nversion " + version + "\nsize " + std::to_string(size) +
           "\nsha256 " + sha256Hex + "\n";
}

bool releaseStatementOf(const std::string& path, const std::string& name, const std::string& version,
                        std::string& statement) {
    // libsodium must be initialised before hashing; a negative result means it could not be, and
    // no statement is made.
    if (sodium_init() < 0) return false;
    FileHandle file;
    if (!openForRead(path, file)) return false;
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    // A 1 MiB buffer on the heap keeps memory bounded however large the download is.
    std::vector<unsigned char> block(size_t{1} << 20);
    int64_t size = 0;
    int64_t n = 0;
    while ((n = readSome(file, reinterpret_cast<char*>(block.data()), block.size())) > 0) {
        crypto_hash_sha256_update(&state, block.data(), static_cast<unsigned long long>(n));
        size += n;
    }
    closeFile(file);
    // A negative count means a read error ended the loop, so a partial hash is never turned into a
    // statement.
    if (n < 0) return false;
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    // 32 digest bytes become 64 lowercase hex digits plus the terminating zero.
    char hex[2 * crypto_hash_sha256_BYTES + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    statement = releaseStatement(name, version, size, hex);
    return true;
}

}  // namespace varonel
