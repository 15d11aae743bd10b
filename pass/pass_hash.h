#pragma once
// The fingerprint of the taxi networks a pass took in, carried in the
// signature of every file it records.
#include <cstdint>
#include <string>

namespace varonel {

// 64-bit FNV-1a with its usual multiplier, but this start value: the
// signatures the plugin already compares were made with it.
inline constexpr uint64_t PASS_HASH_START = 0x14650FB0739D0383ULL;
inline constexpr uint64_t PASS_HASH_MULTIPLIER = 0x100000001B3ULL;

struct PassHash {
    uint64_t value = PASS_HASH_START;
    void feed(const std::string& bytes);
};

// The map revision while nothing was fed; otherwise revision + "+" + the low
// 48 bits of the hash as twelve lowercase hexadecimal digits.
std::string passSignature(const std::string& revision, const PassHash& hash);

}  // namespace varonel
