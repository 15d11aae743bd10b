// What only the Windows flavour of the platform has: registry values and
// command lines built from argument lists.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <filesystem>

#include "core/platform.h"
#include "core/platform_win32.h"
#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace varonel {

namespace {

// Runs the system reg tool with these arguments. It counts as a success only when the program
// started and returned exit code zero, so a failed add fails the ASSERT around it.
bool reg(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"reg"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    StartResult r = startProgram(command, "", true, 30000);
    return r.started && r.exitCode == 0;
}

struct RegistryKeys : ::testing::Test {
    const std::string steam = "HKCU\\Software\\Valve\\Steam";
    const std::string xpilot = "HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\org.vatsim.xpilot";
    // Deletes both keys after every case so a value written by one case cannot reach the next. The
    // results are ignored, so deleting a key that a case never created does not fail the test.
    void TearDown() override {
        reg({"delete", steam, "/f"});
        reg({"delete", xpilot, "/f"});
    }
};

}  // namespace

TEST_F(RegistryKeys, ATextValueIsReadWithForwardSlashesAndAnotherTypeIsIgnored) {
    ASSERT_TRUE(reg({"add", steam, "/v", "SteamPath", "/t", "REG_SZ", "/d", "C:\\Games\\Steam Library", "/f"}));
    EXPECT_EQ(steamFolder(), "C:/Games/Steam Library");

    // The /f switch overwrites the same value with a DWORD. This shows that a value of another
    // type makes steamFolder() return an empty string, not a number.
    ASSERT_TRUE(reg({"add", steam, "/v", "SteamPath", "/t", "REG_DWORD", "/d", "5", "/f"}));
    EXPECT_EQ(steamFolder(), "");

    ASSERT_TRUE(reg({"add", xpilot, "/v", "DisplayVersion", "/t", "REG_SZ", "/d", "2.0.1", "/f"}));
    ASSERT_TRUE(reg({"add", xpilot, "/v", "InstallLocation", "/t", "REG_SZ", "/d", "C:\\xPilot\\\\", "/f"}));
    XPilotInstallRecord record = xpilotInstallRecord();
    EXPECT_EQ(record.version, "2.0.1");
    // Only the start of the path is checked with rfind(..., 0), so whatever the reg tool keeps of
    // the trailing backslashes does not matter.
    EXPECT_EQ(record.installLocation.rfind("C:/xPilot/", 0), 0u) << record.installLocation;
}

// Each case pairs an argument list with the single line expected. A space or an empty argument
// causes quoting, and the first case's forward slashes come out as backslashes. A quote inside an
// argument is escaped with a backslash. Backslashes before a closing or escaped quote are doubled,
// and backslashes before ordinary text are left as they are.
TEST(CommandLine, EveryArgumentReachesTheProgramUnchanged) {
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
    } cases[] = {
        {{"C:/X-Plane 12/X-Plane.exe"}, "\"C:\\X-Plane 12\\X-Plane.exe\""},
        {{"prog", "plain", ""}, "prog plain \"\""},
        {{"prog", "two words", "say \"hi\""}, "prog \"two words\" \"say \\\"hi\\\"\""},
        {{"prog", "C:\\dir 1\\", "a\\\\b"}, "prog \"C:\\dir 1\\\\\" a\\\\b"},
        {{"prog", "x\\\"y"}, "prog \"x\\\\\\\"y\""},
    };
    // The expected line is streamed with the failure so it shows which case broke.
    for (const Case& c : cases) EXPECT_EQ(commandLineOf(c.arguments), c.line) << c.line;
}
TEST(OpenForReadWin32, RefusesADeviceAtOnce) {
    FileHandle file;
    EXPECT_FALSE(openForRead("NUL", file));
    EXPECT_EQ(lastFileError(), NOT_A_REGULAR_FILE);
}

TEST(Elevation, TheSystemsRequestForAdministratorStartsTheProgramInItsFolder) {
    TempFolder tmp;
    // The trailing slash lets folder + "X-Plane.exe" form the program path; the space in the
    // folder name tests quoting of the path.
    const std::string folder = tmp / "X-Plane 12/";
    ASSERT_TRUE(createFolders(folder));
    std::filesystem::copy_file(sleepProgram(), folder + "X-Plane.exe");
    StartResult started = startElevated(folder + "X-Plane.exe", folder);
    // On failure, the system's text for the error code is shown.
    ASSERT_TRUE(started.started) << systemErrorText(started.errorCode);
    std::string lower = folder;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(processRunningUnder(lower));
}

}  // namespace varonel
#endif
