// The --host option.
#include <gtest/gtest.h>

#include "core/command_line.h"

namespace varonel {

// Every case starts from a default ServerEndpoint, so defaultServerHost and 443 are whatever
// applyHostOption leaves when the value gives nothing usable. For example, "example:0" keeps 443
// but still sets the host.
TEST(HostOption, FollowsTheParsingRules) {
    struct Case {
        std::vector<std::string> args;
        std::string host;
        uint32_t port;
    } cases[] = {
        {{"prog"}, defaultServerHost, 443},
        {{"prog", "--host"}, defaultServerHost, 443},                  // no value after it
        {{"prog", "--host", "example:8080"}, "example", 8080},
        {{"prog", "--host", "example:0"}, "example", 443},             // out of range
        {{"prog", "--host", "example:70000"}, "example", 443},
        {{"prog", "--host", "example:-5"}, "example", 443},
        {{"prog", "--host", "example: +81x"}, "example", 81},          // lenient number
        {{"prog", "--host", "example:"}, "example", 443},              // no digits: 0
        {{"prog", "--host", "a:b:c"}, "a:b:c", 443},                   // two colons: all host
        {{"prog", "--host", ":8443"}, defaultServerHost, 8443},        // empty host keeps it
        {{"prog", "--host", "x", "--host", "y:99"}, "y", 99},          // last one wins
        {{"prog", "--host", "--host", "z"}, "z", 443},                 // the value is scanned too
        {{"prog", "--HOST", "x"}, defaultServerHost, 443},             // case-sensitive
        {{"prog", "other", "--host"}, defaultServerHost, 443},
        {{"prog", "--host", "example:99999999999999999999"}, "example", 443},
    };
    // A fresh endpoint per case stops one case's host or port from carrying into the next.
    for (const Case& c : cases) {
        ServerEndpoint server;
        applyHostOption(c.args, server);
        // The joined arguments label each failure with the case that caused it.
        std::string label;
        for (const auto& a : c.args) label += a + " ";
        EXPECT_EQ(server.host, c.host) << label;
        EXPECT_EQ(server.port, c.port) << label;
    }
}

// A later value with no colon changes only the host. "b" replaces "a", but 8080 from "a:8080"
// stays, while the table's "x" then "y:99" replaces both.
TEST(HostOption, AValueWithoutPortKeepsAnEarlierPort) {
    ServerEndpoint server;
    applyHostOption({"prog", "--host", "a:8080", "--host", "b"}, server);
    EXPECT_EQ(server.host, "b");
    EXPECT_EQ(server.port, 8080u);
}

}  // namespace varonel
