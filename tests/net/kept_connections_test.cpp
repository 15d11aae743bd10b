// The connections the HTTP client keeps open between requests stay the
// launcher's own: a program it starts (the simulator) never inherits one.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "net/http.h"
#include "tests/support/devserver.h"

namespace varonel {

namespace {

// Our own sockets, by descriptor number.
std::set<std::string> ownSockets() {
    std::set<std::string> sockets;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (target.rfind("socket:", 0) == 0) sockets.insert(entry.path().filename().string());
    }
    return sockets;
}

// The descriptor's flags as the system shows them (octal, "flags:" line).
long descriptorFlags(const std::string& fd) {
    std::string info;
    if (!readWholeFile("/proc/self/fdinfo/" + fd, info)) return -1;
    const size_t at = info.find("flags:");
    return at == std::string::npos ? -1 : std::stol(info.substr(at + 6), nullptr, 8);
}

constexpr long CLOSED_ON_EXEC = 02000000;  // O_CLOEXEC

}  // namespace

TEST(KeptConnections, AreClosedOnExecSoNoStartedProgramInheritsThem) {
#ifdef _WIN32
    GTEST_SKIP() << "WinHTTP's sockets are never inherited; the Windows start hands over no handle";
#endif
    TempFolder data;
    data.write("version/xplane.json", R"({"version": "1.0.3"})");
    DevServer server(data.path());
    ASSERT_TRUE(server.running()) << server.failure();
    const std::set<std::string> before = ownSockets();
    for (int request = 0; request < 3; ++request) {
        std::string body;
        std::string failure;
        ASSERT_TRUE(httpGet(server.endpoint(), "/api/version?pub=1&platform=xplane", AnswerKind::SMALL, body, nullptr,
                            failure))
            << failure;
    }
    int kept = 0;
    for (const std::string& fd : ownSockets()) {
        if (before.count(fd)) continue;
        ++kept;
        const long flags = descriptorFlags(fd);
        EXPECT_TRUE(flags >= 0 && (flags & CLOSED_ON_EXEC) != 0) << "socket " << fd << " would go with a started program";
    }
    EXPECT_GT(kept, 0) << "no connection was kept to look at";
}

}  // namespace varonel
