// varonel-sign, the tool releases are signed with: what it signs, the
// launcher accepts; it never overwrites a key.
#include <gtest/gtest.h>

#include "core/platform.h"
#include "install/signature.h"
#include "tests/support/child_program.h"
#include "tests/support/temp_folder.h"

namespace varonel {

namespace {

const std::string TOOL = std::string(VARONEL_BINARY_DIR) + "/tools/sign/varonel-sign";

// The tool's first output line, or "none" when it printed nothing.
std::string run(const std::vector<std::string>& arguments) {
    std::vector<std::string> command{TOOL};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ChildProgram child;
    int error = 0;
    if (!startProgramWithOutput(command, child, error)) return "could not start (error " + std::to_string(error) + ")";
    std::string line;
    const bool printed = readProgramLine(child, line, 10000);
    stopProgram(child);
    return printed ? line : "none";
}

}  // namespace

TEST(SigningTool, SignsFilesTheLauncherAcceptsWithTheKeysPublicHalf) {
    TempFolder tmp;
    const std::string secret = tmp / "release.key";
    const std::string publicKey = run({"keygen", secret});
    ASSERT_EQ(publicKey.size(), 44u) << publicKey;
    EXPECT_EQ(run({"public", secret}), publicKey);
    const std::string keyText = slurp(secret);

    const std::string package = tmp.write("Varonel-1.4.0.zip", "PK package bytes");
    const std::string other = tmp.write("Varonel-1.3.0.zip", "PK other bytes");
    const std::string sig = run({"sign", secret, package, "xplane", "1.4.0"});
    std::string message;
    EXPECT_TRUE(verifyRelease(package, "xplane", "1.4.0", sig, publicKey, "plugin package", message)) << message;
    EXPECT_FALSE(verifyRelease(other, "xplane", "1.4.0", sig, publicKey, "plugin package", message));
    EXPECT_FALSE(verifyRelease(package, "xplane", "9.9.9", sig, publicKey, "plugin package", message));
    EXPECT_FALSE(verifyRelease(package, "xplane-launcher-win", "1.4.0", sig, publicKey, "plugin package", message));
    EXPECT_FALSE(verifySignature(slurp(package), sig, publicKey, "plugin package", message))
        << "the bytes alone are not what is signed";

    // Nothing is signed that the launcher would never take.
    EXPECT_EQ(run({"sign", secret, package}), "none");
    EXPECT_EQ(run({"sign", secret, package, "xplane", "1..4"}), "none");
    EXPECT_EQ(run({"sign", secret, package, "Xplane Launcher", "1.4.0"}), "none");

    EXPECT_EQ(run({"keygen", secret}), "none");  // refused: a key is never overwritten
    EXPECT_EQ(slurp(secret), keyText);
}

}  // namespace varonel
