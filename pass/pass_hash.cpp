/*
 * Accumulates an FNV-1a style hash byte by byte and renders it as a suffix on the map revision.
 */
#include "pass/pass_hash.h"

#include <cstdio>

namespace varonel {

void PassHash::feed(const std::string& bytes) {
    for (char c : bytes) {
        // XOR comes before the multiply, as FNV-1a requires. Casting to unsigned char keeps a high
        // byte from sign-extending.
        value ^= static_cast<unsigned char>(c);
        value *= PASS_HASH_MULTIPLIER;
    }
}

std::string passSignature(const std::string& revision, const PassHash& hash) {
    if (hash.value == PASS_HASH_START) return revision;
    char digits[24];
    // The 48-bit mask fits in twelve hex digits, and %012llx pads with zeros; e.g. 0xabc becomes
    // 000000000abc.
    std::snprintf(digits, sizeof digits, "%012llx", static_cast<unsigned long long>(hash.value & 0xFFFFFFFFFFFFULL));
    return revision + "+" + digits;
}

}  // namespace varonel
