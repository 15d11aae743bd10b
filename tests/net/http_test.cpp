// The HTTP client against the stand-in server on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "net/http.h"
#include "tests/net/download.h"
#include "tests/support/devserver.h"

namespace varonel {

namespace {

// The version answer served for VERSION_PATH; the good-answer, compression and TLS tests compare
// the received body with it byte for byte, so SetUp must write this same string.
const std::string JSON = R"({"version": "1.0.3", "url": "/xplane/plugin.tgz"})";
// The query string is part of the target the server records, so comparisons made through targets()
// include it exactly.
const std::string VERSION_PATH = "/api/version?pub=1&platform=xplane";

// Each test gets a fresh TempFolder that its DevServer serves from, and `failure` receives the
// reason text from httpGet or downloadText.
struct HttpTest : ::testing::Test {
    TempFolder data;
    std::string failure;
    void SetUp() override {
        data.write("version/xplane.json", JSON);
        data.write("geometry.json", R"({"rev": "r7", "airports": {}})");
        // The plugin file is 5000 bytes of 'p', and every download check compares against
        // std::string(5000, 'p').
        data.write("files/xplane/plugin.tgz", std::string(5000, 'p'));
    }
    // Lists the request targets in the order the server received them, so a test can count retries
    // and see the exact path that went out.
    std::vector<std::string> targets(const DevServer& server) {
        std::vector<std::string> out;
        for (const SeenRequest& r : server.requests()) out.push_back(r.target);
        return out;
    }
};

TEST_F(HttpTest, AGoodAnswerArrivesWhole) {
    DevServer server(data.path());
    ASSERT_TRUE(server.running()) << server.failure();
    // The body starts as "stale" and the status as -1 so the test can show that httpGet overwrites
    // both.
    std::string body = "stale";
    int status = -1;
    EXPECT_TRUE(httpGet(server.endpoint(), VERSION_PATH, AnswerKind::SMALL, body, &status, failure));
    EXPECT_EQ(body, JSON);
    EXPECT_EQ(status, 200);
    // A single recorded target shows that a good answer is not asked for a second time.
    EXPECT_EQ(targets(server), std::vector<std::string>{VERSION_PATH});
}

TEST_F(HttpTest, ARefusedConnectionGivesNothing) {
    DevServer server(data.path());
    ASSERT_TRUE(server.running()) << server.failure();
    // The endpoint is copied before stop(), so the request goes to a port where nothing listens
    // any more.
    const ServerEndpoint gone = server.endpoint();
    server.stop();
    std::string body = "stale";
    int status = -1;
    EXPECT_FALSE(httpGet(gone, VERSION_PATH, AnswerKind::SMALL, body, &status, failure));
    EXPECT_EQ(body, "");
    // A failure with no HTTP answer sets the status to 0 and empties the body, even though it held
    // "stale".
    EXPECT_EQ(status, 0);
}

TEST_F(HttpTest, AServerThatSendsNoAnswerIsAskedTwice) {
    DevServer server(data.path());
    ASSERT_TRUE(server.running()) << server.failure();
    // In garbage-head mode the reply cannot be read as an answer, so the client asks once more;
    // the two identical targets show exactly one retry.
    server.setFaults(R"({"/api/version": {"mode": "garbage-head"}})");
    std::string body;
    int status = -1;
    EXPECT_FALSE(httpGet(server.endpoint(), VERSION_PATH, AnswerKind::SMALL, body, &status, failure));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(body, "");
    EXPECT_EQ(targets(server), (std::vector<std::string>{VERSION_PATH, VERSION_PATH}));
}

// Unlike a missing answer, an error status counts as a failure that is final: the status is
// returned and the server sees exactly one request.
TEST_F(HttpTest, AnAnswerWithAnErrorStatusIsFinal) {
    struct Case {
        const char* what;
        std::string path;
        std::string faults;
        int status;
    };
    // The 304 case relies on rev=r7 matching the "r7" that SetUp writes into geometry.json, since
    // its faults are empty.
    const Case cases[] = {
        {"not modified", "/api/suppress/geometry?rev=r7", "{}", 304},
        {"not found", "/api/version?pub=1&platform=nowhere", "{}", 404},
        {"server error", VERSION_PATH, R"({"/api/version": {"mode": "status", "status": 500}})", 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new server for each case lets every request count start at zero.
        DevServer server(data.path());
        ASSERT_TRUE(server.running()) << server.failure();
        server.setFaults(c.faults);
        std::string body;
        int status = 0;
        EXPECT_FALSE(httpGet(server.endpoint(), c.path, AnswerKind::SMALL, body, &status, failure));
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(server.requests().size(), 1u);
    }
}

TEST_F(HttpTest, ABodyCutHalfWayIsEmptiedAndNotRetried) {
    DevServer server(data.path());
    ASSERT_TRUE(server.running()) << server.failure();
    // In cut mode the status line arrives but the body stops short, so the status stays 200, the
    // body is emptied, and there is no retry.
    server.setFaults(R"({"/xplane/plugin.tgz": {"mode": "cut"}})");
    std::string body;
    int status = 0;
    EXPECT_FALSE(httpGet(server.endpoint(), "/xplane/plugin.tgz", AnswerKind::SMALL, body, &status, failure));
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, "");
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(HttpTest, CompressedAnswersArriveDecoded) {
    for (const char* mode : {"gzip", "deflate"}) {
        SCOPED_TRACE(mode);
        DevServer server(data.path(), DevServerSettings{0, false, "", ""});
        ASSERT_TRUE(server.running()) << server.failure();
        // The faults JSON is built from the mode, for example {"/api/version": {"mode": "gzip"}}.
        server.setFaults(std::string(R"({"/api/version": {"mode": ")") + mode + "\"}}");
        std::string body;
        // A null status pointer is accepted when only the body matters.
        EXPECT_TRUE(httpGet(server.endpoint(), VERSION_PATH, AnswerKind::SMALL, body, nullptr, failure));
        // Getting JSON back unchanged shows that the client decodes the compressed body.
        EXPECT_EQ(body, JSON);
    }
}

// The connection cache holds one entry, and a request to a different server replaces it.
TEST_F(HttpTest, RequestsToOneServerShareOneConnectionAndAnotherServerRetiresIt) {
    DevServer first(data.path());
    DevServer second(data.path());
    ASSERT_TRUE(first.running() && second.running()) << first.failure() << second.failure();
    std::string body;
    ASSERT_TRUE(httpGet(first.endpoint(), VERSION_PATH, AnswerKind::SMALL, body, nullptr, failure));
    ASSERT_TRUE(httpGet(first.endpoint(), VERSION_PATH, AnswerKind::SMALL, body, nullptr, failure));
    // After two finished requests the single entry has no users and stays alive for reuse.
    auto cache = connectionCacheSnapshot();
    ASSERT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache[0].port, first.port());
    EXPECT_EQ(cache[0].users, 0);
    EXPECT_TRUE(cache[0].alive);

    ASSERT_TRUE(httpGet(second.endpoint(), VERSION_PATH, AnswerKind::SMALL, body, nullptr, failure));
    cache = connectionCacheSnapshot();
    ASSERT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache[0].port, second.port());

    // The first server's entry was retired, so this third request needs a new connection.
    ASSERT_TRUE(httpGet(first.endpoint(), VERSION_PATH, AnswerKind::SMALL, body, nullptr, failure));
    const auto seen = first.requests();
    ASSERT_EQ(seen.size(), 3u);
    // clientPort is the source port the server saw, so equal ports mean the same TCP connection.
    EXPECT_EQ(seen[0].clientPort, seen[1].clientPort) << "the second request reuses the connection";
#ifndef _WIN32
    // WinHTTP keeps idle sockets in its session's own pool, below the cache.
    EXPECT_NE(seen[1].clientPort, seen[2].clientPort) << "the retired connection was closed";
#endif
}

// Four concurrent downloads share one cache entry, and its user count returns to 0 once all of
// them finish.
TEST_F(HttpTest, RequestsOnSeveralThreadsShareTheServersEntry) {
    DevServer server(data.path());
    ASSERT_TRUE(server.running()) << server.failure();
    // A trickle of 3 chunks 100 ms apart stretches each answer over time, so the downloads run at
    // the same time.
    server.setFaults(R"({"/xplane/plugin.tgz": {"mode": "trickle", "chunks": 3, "ms": 100}})");
    std::vector<std::future<std::string>> downloads;
    for (int i = 0; i < 4; ++i) {
        // The lambdas capture server by reference; every future is read below before server leaves
        // scope.
        downloads.push_back(std::async(std::launch::async, [&] {
            std::string body;
            std::string why;
            // Arguments 5 and false are the time-out in seconds and no retry; "failed" turns a
            // failure into a mismatch in the check.
            return downloadText(server.endpoint(), "/xplane/plugin.tgz", body, 5, false, why) ? body : "failed";
        }));
    }
    for (auto& download : downloads) EXPECT_EQ(download.get(), std::string(5000, 'p'));
    const auto cache = connectionCacheSnapshot();
    ASSERT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache[0].users, 0);
    EXPECT_TRUE(cache[0].alive);
}

// An entry that is busy is marked not alive when retired but stays in the cache until its last
// user finishes.
TEST_F(HttpTest, ADownloadInProgressOutlivesTheRetirementOfItsEntry) {
    DevServer first(data.path());
    DevServer second(data.path());
    ASSERT_TRUE(first.running() && second.running()) << first.failure() << second.failure();
    // With 5 chunks 200 ms apart, the download lasts about 1000 ms, long enough for the second
    // request to arrive while it runs.
    first.setFaults(R"({"/xplane/plugin.tgz": {"mode": "trickle", "chunks": 5, "ms": 200}})");
    auto download = std::async(std::launch::async, [&] {
        std::string body;
        std::string why;
        return downloadText(first.endpoint(), "/xplane/plugin.tgz", body, 5, false, why) ? body : "failed";
    });
    // Waits up to 500 × 10 ms = 5 s until the first server has seen the download's request before
    // the second server retires its entry.
    for (int i = 0; i < 500 && first.requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string body;
    ASSERT_TRUE(httpGet(second.endpoint(), VERSION_PATH, AnswerKind::SMALL, body, nullptr, failure));
    auto cache = connectionCacheSnapshot();
    // cache[0] is the retired entry of the first server, still held by the running download.
    ASSERT_EQ(cache.size(), 2u) << "the busy entry stays until its download ends";
    EXPECT_FALSE(cache[0].alive);
    EXPECT_EQ(cache[0].users, 1);

    EXPECT_EQ(download.get(), std::string(5000, 'p'));
    cache = connectionCacheSnapshot();
    ASSERT_EQ(cache.size(), 1u);
    // Once the download ends, only the second server's entry remains.
    EXPECT_EQ(cache[0].port, second.port());
}

TEST_F(HttpTest, APathCannotNameAnotherHost) {
    DevServer server(data.path());
    ASSERT_TRUE(server.running()) << server.failure();
    std::string body;
    int status = 0;
    // The path has no leading slash; the server records it with "/" in front, as a path on the
    // same server, and answers 404.
    EXPECT_FALSE(httpGet(server.endpoint(), "@198.51.100.7/x", AnswerKind::SMALL, body, &status, failure));
    EXPECT_EQ(status, 404);
    EXPECT_EQ(targets(server), std::vector<std::string>{"/@198.51.100.7/x"});
}

TEST_F(HttpTest, ASlowButSteadyDownloadCompletes) {
    DevServer server(data.path());
    ASSERT_TRUE(server.running()) << server.failure();
    // Five pieces 400 ms apart: the whole transfer outlasts the 1 s time-out,
    // but data never stops for that long.
    server.setFaults(R"({"/xplane/plugin.tgz": {"mode": "trickle", "chunks": 5, "ms": 400}})");
    std::string body;
    // Here 1 is the time-out and true allows a retry; 5 × 400 ms = 2000 ms in total still succeeds
    // because no single gap reaches 1 s.
    EXPECT_TRUE(downloadText(server.endpoint(), "/xplane/plugin.tgz", body, 1, true, failure));
    EXPECT_EQ(body, std::string(5000, 'p'));
}

TEST_F(HttpTest, ADownloadThatStopsSendingFailsWithoutRetry) {
    DevServer server(data.path());
    ASSERT_TRUE(server.running()) << server.failure();
    // The body stalls for 3000 ms, more than the 1 s time-out, after the answer has begun, so
    // there is no retry and the body is emptied.
    server.setFaults(R"({"/xplane/plugin.tgz": {"mode": "stall-body", "ms": 3000}})");
    std::string body;
    EXPECT_FALSE(downloadText(server.endpoint(), "/xplane/plugin.tgz", body, 1, true, failure));
    EXPECT_EQ(body, "");
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(HttpTest, ADownloadWithoutAnswerIsRetriedOnlyWhenAsked) {
    for (bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "retry" : "no retry");
        DevServer server(data.path());
        ASSERT_TRUE(server.running()) << server.failure();
        // The first request waits past the time-out before its answer; a second one is served.
        server.setFaults(R"({"/xplane/plugin.tgz": {"mode": "stall", "ms": 2500, "times": 1}})");
        std::string body;
        // With retry the second request is served, so the result, body and request count all
        // depend on the flag.
        EXPECT_EQ(downloadText(server.endpoint(), "/xplane/plugin.tgz", body, 1, retry, failure), retry);
        EXPECT_EQ(body, retry ? std::string(5000, 'p') : "");
        EXPECT_EQ(server.requests().size(), retry ? 2u : 1u);
    }
}

TEST_F(HttpTest, Port443SpeaksVerifiedTls) {
    const std::string certs = std::string(VARONEL_SOURCE_DIR) + "/tests/net/data/";
    DevServer server(data.path(), DevServerSettings{443, true, certs + "loopback.pem", certs + "loopback.key"});
    // The test is skipped when port 443 cannot be bound.
    if (!server.running()) GTEST_SKIP() << "port 443 on 127.0.0.1 is not available: " << server.failure();
    std::string body;
    int status = 0;
    EXPECT_FALSE(httpGet(server.endpoint(), VERSION_PATH, AnswerKind::SMALL, body, &status, failure))
        << "an unknown authority is refused";
    EXPECT_EQ(status, 0);
    // No recorded request means the refusal happened before any HTTP request was sent.
    EXPECT_TRUE(server.requests().empty());

#ifdef _WIN32
    GTEST_SKIP() << "WinHTTP trusts only the system's certificate store, where the test authority is not";
#endif
    // Once the test authority's CA file is set, the same server's certificate is accepted.
    ASSERT_TRUE(setHttpCaFileForTests(certs + "test-ca.pem"));
    EXPECT_TRUE(httpGet(server.endpoint(), VERSION_PATH, AnswerKind::SMALL, body, &status, failure));
    EXPECT_EQ(body, JSON);

    // This is the same port under another name; the certificate does not match that name, so the
    // handshake fails and the status stays 0.
    ServerEndpoint otherName{"localhost", 443};
    EXPECT_FALSE(httpGet(otherName, VERSION_PATH, AnswerKind::SMALL, body, &status, failure))
        << "a certificate for another name is refused";
    EXPECT_EQ(status, 0);
}

}  // namespace

}  // namespace varonel
