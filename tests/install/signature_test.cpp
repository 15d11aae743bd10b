// The maker's signature on a download, and the release key a user can set.
#include <gtest/gtest.h>

#include "core/platform.h"
#include "install/signature.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "tools/sign/signing.h"

namespace varonel {

namespace {

// Two key pairs are made: the maker's, which is trusted, and a stranger's, which must never pass.
// LOCALAPPDATA points under tmp so that releaseKey() reads only this test's key file.
struct Signature : ::testing::Test {
    TempFolder tmp;
    ScopedEnv env;
    SigningKeyPair maker;
    SigningKeyPair stranger;

    void SetUp() override {
        env.set("LOCALAPPDATA", tmp / "local");
        ASSERT_TRUE(makeSigningKeyPair(maker));
        ASSERT_TRUE(makeSigningKeyPair(stranger));
    }
};

}  // namespace

TEST_F(Signature, TheBuiltInReleaseKeyHoldsUntilTheUserSetsAnother) {
    // With no key file present, releaseKey() falls back to the built-in key.
    EXPECT_EQ(releaseKey(), BUILT_IN_RELEASE_KEY);
    // The key is written with a trailing "\r\n", which the next line shows is stripped.
    tmp.write(std::string("local/Varonel/") + RELEASE_KEY_FILE, maker.publicKey + "\r\n");
    EXPECT_EQ(releaseKey(), maker.publicKey);
}

TEST_F(Signature, OnlyTheReleaseKeysSignatureOfExactlyTheseBytesPasses) {
    const std::string data = "the plugin package";
    const std::string good = signBytes(data, maker.secretKey);
    std::string message;
    EXPECT_TRUE(verifySignature(data, good, maker.publicKey, "plugin package", message)) << message;

    struct Case {
        const char* what;
        std::string data;
        std::string signature;
        std::string key;
        std::string message;
    };
    const std::string mismatch = "the plugin package does not match the maker's signature - refusing it";
    // Each case spoils exactly one input. The built-in key fails because it is not the maker's
    // key, and the readability and key-format failures get their own messages.
    const Case cases[] = {
        {"one byte changed", "the plugin packagE", good, maker.publicKey, mismatch},
        {"the signature of another file", data, signBytes("another file", maker.secretKey), maker.publicKey, mismatch},
        {"signed by someone else", data, signBytes(data, stranger.secretKey), maker.publicKey, mismatch},
        {"checked against the built-in key", data, good, BUILT_IN_RELEASE_KEY, mismatch},
        {"no signature", data, "", maker.publicKey, "the published plugin package is not signed - refusing it"},
        {"a signature that is no base64", data, "not a signature!", maker.publicKey,
         "the signature of the plugin package is not readable - refusing it"},
        {"a signature cut short", data, good.substr(0, 40), maker.publicKey,
         "the signature of the plugin package is not readable - refusing it"},
        {"a key that is no key", data, good, "abc",
         "the release key is not an Ed25519 public key - refusing the plugin package"},
    };
    for (const Case& c : cases) {
        // The message is cleared so that each case's text is compared on its own.
        message.clear();
        EXPECT_FALSE(verifySignature(c.data, c.signature, c.key, "plugin package", message)) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
    }
}

TEST_F(Signature, TheSigningToolsKeysBelongTogether) {
    EXPECT_EQ(publicKeyOf(maker.secretKey), maker.publicKey);
    // A secret key that cannot be read yields an empty public key.
    EXPECT_EQ(publicKeyOf("no key"), "");
    EXPECT_EQ(signBytes("data", maker.publicKey), "");  // a public key cannot sign
}

}  // namespace varonel
