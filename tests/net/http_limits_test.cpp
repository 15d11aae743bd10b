// The HTTP client against a hostile stand-in server: answers too large, too
// slow, and redirects.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <regex>
#include <utility>

#include "core/durable_file.h"
#include "net/http.h"
#include "net/server_api.h"
#include "tests/net/download.h"
#include "tests/support/devserver.h"

namespace varonel {

namespace {

const std::string JSON = R"({"version": "1.0.3", "url": "/xplane/plugin.tgz"})";
const std::string VERSION_PATH = "/api/version?pub=1&platform=xplane";
const std::string PACKAGE = std::string(5000, 'p');
// 1 MiB, which the failure texts print as "1 MB".
constexpr int64_t CAP = 1 << 20;

// Fills the folder each DevServer is given as its data, holding the version answer, the geometry
// and a 5000-byte package.
void fill(TempFolder& data) {
    data.write("version/xplane.json", JSON);
    data.write("geometry.json", R"({"rev": "r7", "airports": {}})");
    data.write("files/xplane/plugin.tgz", PACKAGE);
}

struct HttpLimitsTest : ::testing::Test {
    TempFolder data;
    void SetUp() override { fill(data); }
    // Resets any limits and CA file a test set, so they do not carry into the next test.
    void TearDown() override {
        resetAnswerLimitsForTests();
        setHttpCaFileForTests("");
    }
};

// One hostile answer: the request, what the stand-in server does to it, and
// (where the cases of a test differ in it) what the client says.
struct Hostile {
    const char* what;
    AnswerKind kind;
    std::string path;
    std::string fault;
    // Empty by default, for tests whose cases all expect the same failure text.
    std::string failure = "";
};

// Has `server` do `c.fault` to every request of `c.path`.
void serveHostile(DevServer& server, const Hostile& c) {
    // The fault is keyed by the path without its query. VERSION_PATH, for example, gives
    // {"/api/version": {...}}.
    server.setFaults("{\"" + c.path.substr(0, c.path.find('?')) + "\": {" + c.fault + "}}");
}

// One request of the given kind, as its callers make it.
bool fetch(const ServerEndpoint& server, const std::string& path, AnswerKind kind, std::string& body,
           std::string& failure) {
    // Downloads go to a file with a 4 s silence time-out and retries allowed; other kinds go
    // through httpGet without a status pointer.
    if (kind == AnswerKind::DOWNLOAD) return downloadText(server, path, body, 4, true, failure);
    return httpGet(server, path, kind, body, nullptr, failure);
}

TEST_F(HttpLimitsTest, AnAnswerPastItsCapIsStoppedAsItArrives) {
    // 256 MB each: far past the 1 MB cap, yet small enough to end if the cap failed.
    const Hostile cases[] = {
        {"gzip bomb on a small answer", AnswerKind::SMALL, VERSION_PATH, R"("mode": "bomb", "bytes": 268435456)"},
        {"endless body on a small answer", AnswerKind::SMALL, VERSION_PATH, R"("mode": "flood", "bytes": 268435456)"},
        {"gzip bomb on the geometry", AnswerKind::GEOMETRY, "/api/suppress/geometry",
         R"("mode": "bomb", "bytes": 268435456)"},
        {"endless download", AnswerKind::DOWNLOAD, "/xplane/plugin.tgz", R"("mode": "flood", "bytes": 268435456)"},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.what);
        // A 1 MiB cap with a 60000 ms deadline, so only the size rule can end these requests.
        setAnswerLimitsForTests(c.kind, {CAP, 60000});
        DevServer server(data.path());
        ASSERT_TRUE(server.running()) << server.failure();
        serveHostile(server, c);
        // Starts as "stale" to show that a failed fetch clears the body.
        std::string body = "stale";
        std::string failure;
        EXPECT_FALSE(fetch(server.endpoint(), c.path, c.kind, body, failure));
        EXPECT_EQ(body, "");
        EXPECT_EQ(failure, "127.0.0.1 sent an answer larger than 1 MB - stopped reading it");
        // Exactly one request arrives even though the download passes retry = true.
        EXPECT_EQ(server.requests().size(), 1u) << "a broken rule is not retried";
    }
}

TEST_F(HttpLimitsTest, AnAnswerThatKeepsDrippingIsGivenUpAtTheDeadline) {
    // Data never stops for the silence time-out, yet the whole answer would
    // take several seconds.
    const Hostile cases[] = {
        {"a small answer byte by byte", AnswerKind::SMALL, VERSION_PATH, R"("mode": "drip", "ms": 100)"},
        {"a download byte by byte", AnswerKind::DOWNLOAD, "/xplane/plugin.tgz", R"("mode": "drip", "ms": 100)"},
        {"no answer head before the deadline", AnswerKind::SMALL, VERSION_PATH, R"("mode": "stall", "ms": 3000)"},
        // Longer than the 4 s silence time-out: the deadline still comes first.
        {"no answer head for longer than the silence time-out", AnswerKind::SMALL, VERSION_PATH,
         R"("mode": "stall", "ms": 6000)"},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.what);
        // A 1500 ms deadline. Dripping at 100 ms a byte, the roughly 50-byte JSON needs about 5 s
        // and the 5000-byte package about 500 s.
        setAnswerLimitsForTests(c.kind, {CAP, 1500});
        DevServer server(data.path());
        ASSERT_TRUE(server.running()) << server.failure();
        serveHostile(server, c);
        std::string body;
        std::string failure;
        EXPECT_FALSE(fetch(server.endpoint(), c.path, c.kind, body, failure));
        EXPECT_EQ(body, "");
        EXPECT_EQ(failure, "127.0.0.1 did not finish its answer within 1500 ms - gave up");
        EXPECT_EQ(server.requests().size(), 1u);
    }
}

TEST_F(HttpLimitsTest, AServerThatDripsIsGivenUpWithinTheLowSpeedWindow) {
    // Each answer would take far longer than the 2 s window, yet far less than
    // its 60 s deadline, and data never stops for the silence time-out.
    const Hostile cases[] = {
        {"a small answer byte by byte", AnswerKind::SMALL, VERSION_PATH, R"("mode": "drip", "ms": 100)"},
        {"the geometry byte by byte", AnswerKind::GEOMETRY, "/api/suppress/geometry", R"("mode": "drip", "ms": 100)"},
        {"a download byte by byte", AnswerKind::DOWNLOAD, "/xplane/plugin.tgz", R"("mode": "drip", "ms": 100)"},
        {"a download whose answer never starts", AnswerKind::DOWNLOAD, "/xplane/plugin.tgz",
         R"("mode": "stall", "ms": 5000)"},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.what);
        // The third value is a 2000 ms low-speed window, and the deadline is 60000 ms.
        setAnswerLimitsForTests(c.kind, {CAP, 60000, 2000});
        DevServer server(data.path());
        ASSERT_TRUE(server.running()) << server.failure();
        serveHostile(server, c);
        std::string body;
        std::string failure;
        const auto start = std::chrono::steady_clock::now();
        // The download's silence time-out is longer than the stall.
        const bool ok = c.kind == AnswerKind::DOWNLOAD
                            ? downloadText(server.endpoint(), c.path, body, 10, true, failure)
                            : fetch(server.endpoint(), c.path, c.kind, body, failure);
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_FALSE(ok);
        EXPECT_EQ(body, "");
        // The measured rate varies from run to run, so only the shape of the message is matched.
        EXPECT_TRUE(
            std::regex_match(failure, std::regex(R"(127\.0\.0\.1 is sending too slowly \([0-9]+ B/s\) - gave up)")))
            << failure << " after " << seconds << " s";
        EXPECT_EQ(server.requests().size(), 1u) << "a broken rule is not retried";
    }
}

// No limits are set here, so the defaults apply: 4 MB for small answers and taxi networks, 64 MB
// for the geometry and 128 MB for downloads.
TEST_F(HttpLimitsTest, EachAnswerIsCappedNearItsHonestSize) {
    // Twice each cap in force, or far more.
    const Hostile cases[] = {
        {"a small answer", AnswerKind::SMALL, VERSION_PATH, R"("mode": "bomb", "fill": " ", "bytes": 8388608)",
         "127.0.0.1 sent an answer larger than 4 MB - stopped reading it"},
        {"the geometry", AnswerKind::GEOMETRY, "/api/suppress/geometry",
         R"("mode": "bomb", "fill": " ", "bytes": 134217728)",
         "127.0.0.1 sent an answer larger than 64 MB - stopped reading it"},
        {"the geometry, endless", AnswerKind::GEOMETRY, "/api/suppress/geometry", R"("mode": "flood")",
         "127.0.0.1 sent an answer larger than 64 MB - stopped reading it"},
        {"a taxi network", AnswerKind::NETWORK, "/api/ftg/EDDM/net?platform=xplane",
         R"("mode": "bomb", "fill": " ", "bytes": 8388608)",
         "127.0.0.1 sent an answer larger than 4 MB - stopped reading it"},
        {"a download", AnswerKind::DOWNLOAD, "/xplane/plugin.tgz", R"("mode": "flood", "bytes": 268435456)",
         "127.0.0.1 sent an answer larger than 128 MB - stopped reading it"},
    };
    // Each case leaves the size out or asks for at least twice the cap in force, and the failure
    // text names that cap.
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.what);
        DevServer server(data.path());
        ASSERT_TRUE(server.running()) << server.failure();
        serveHostile(server, c);
        std::string body;
        std::string failure;
        EXPECT_FALSE(fetch(server.endpoint(), c.path, c.kind, body, failure));
        EXPECT_EQ(body, "");
        EXPECT_EQ(failure, c.failure);
    }
}

TEST_F(HttpLimitsTest, ABrokenOrLyingGzipAnswerSaysSo) {
    struct Case {
        const char* what;
        std::string fault;
    };
    // Whatever the trailer claims, whether far past the 64 MB geometry cap or one byte too few,
    // the answer is reported as invalid gzip, never as too large.
    const Case cases[] = {
        {"a few bytes whose trailer claims 500 MiB", R"("mode": "lying-gzip", "bytes": 524288000)"},
        {"a trailer claiming more than the cap", R"("mode": "lying-gzip", "bytes": 4294967295)"},
        {"a trailer claiming one byte too few", R"("mode": "lying-gzip", "bytes": 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DevServer server(data.path());
        ASSERT_TRUE(server.running()) << server.failure();
        server.setFaults(R"({"/api/suppress/geometry": {)" + c.fault + "}}");
        std::string body;
        std::string failure;
        int status = 0;
        EXPECT_FALSE(
            httpGet(server.endpoint(), "/api/suppress/geometry", AnswerKind::GEOMETRY, body, &status, failure));
        EXPECT_EQ(failure, "127.0.0.1 sent an answer that is not valid gzip - gave up");
        EXPECT_EQ(body, "");
    }
}

TEST_F(HttpLimitsTest, ADownloadGoesToItsFileAsItArrives) {
    TempFolder folder;
    const std::string file = folder / "plugin.tgz";
    DevServer server(data.path());
    ASSERT_TRUE(server.running()) << server.failure();
    // The package arrives in 5 pieces, 250 ms apart, so progress is reported while it is still
    // incomplete.
    server.setFaults(R"({"/xplane/plugin.tgz": {"mode": "trickle", "chunks": 5, "ms": 250}})");
    std::mutex seenMutex;
    std::vector<std::pair<int64_t, int64_t>> onDisk;  // bytes received, bytes in the part file
    std::string failure;
    ASSERT_TRUE(
        httpDownload(server.endpoint(), "/xplane/plugin.tgz", file, 4, false, failure, [&](int64_t received, int64_t) {
            std::lock_guard<std::mutex> lock(seenMutex);
            // Records the bytes received together with the size of the part file at that moment.
            onDisk.emplace_back(received, fileStatus(file + PART_SUFFIX).size);
        }));
    EXPECT_EQ(slurp(file), PACKAGE);
    // On success the part file is gone, leaving only the final file.
    EXPECT_FALSE(exists(file + PART_SUFFIX));
    bool midWay = false;
    for (const auto& [received, written] : onDisk) {
        // Only reports strictly between 0 and the whole 5000 bytes count as mid-way.
        if (received > 0 && received < 5000) {
            midWay = true;
            EXPECT_EQ(written, received) << "what arrived is in the file, not held back";
        }
    }
    EXPECT_TRUE(midWay);
}

TEST_F(HttpLimitsTest, TheServerApiReportsABrokenRuleInsteadOfNoAnswer) {
    setAnswerLimitsForTests(AnswerKind::SMALL, {CAP, 60000});
    for (const char* mode : {"bomb", "flood"}) {
        SCOPED_TRACE(mode);
        DevServer server(data.path());
        ASSERT_TRUE(server.running()) << server.failure();
        server.setFaults(std::string(R"({"/api/ftg/airports": {"mode": ")") + mode + R"(", "bytes": 268435456}})");
        std::set<std::string> icaos;
        std::set<std::string> keys;
        std::string message;
        // The limit failure reaches the caller's message unchanged, not as an empty answer.
        EXPECT_FALSE(fetchFtgAirports(server.endpoint(), icaos, keys, message));
        EXPECT_EQ(message, "127.0.0.1 sent an answer larger than 1 MB - stopped reading it");
    }
}

TEST_F(HttpLimitsTest, RedirectsAreFollowedTenTimesAtMost) {
    TempFolder otherData;  // its own faults.json: none
    fill(otherData);
    DevServer other(otherData.path());
    ASSERT_TRUE(other.running()) << other.failure();
    // An absolute URL on the second server's port.
    const std::string elsewhere = "http://127.0.0.1:" + std::to_string(other.port());
    struct Case {
        const char* what;
        std::string path;
        std::string fault;
        bool ok;
        std::string expected;
        std::string failure;
    };
    const Case cases[] = {
        {"one redirect to the same place", VERSION_PATH,
         R"("mode": "redirect", "location": ")" + VERSION_PATH + R"(", "times": 1)", true, JSON, ""},
        {"ten redirects", VERSION_PATH, R"("mode": "redirect", "location": ")" + VERSION_PATH + R"(", "times": 10)",
         true, JSON, ""},
        {"eleven redirects", VERSION_PATH, R"("mode": "redirect", "location": ")" + VERSION_PATH + R"(", "times": 11)",
         false, "", "127.0.0.1 redirected more than 10 times - gave up"},
        {"a redirect to another server", VERSION_PATH,
         R"("mode": "redirect", "status": 301, "location": ")" + elsewhere + VERSION_PATH + "\"", true, JSON, ""},
        {"a download redirected to another server", "/xplane/plugin.tgz",
         R"("mode": "redirect", "location": ")" + elsewhere + "/xplane/plugin.tgz\"", true, PACKAGE, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DevServer server(data.path());
        ASSERT_TRUE(server.running()) << server.failure();
        // Faults are keyed without the query, like serveHostile does.
        const std::string path = c.path.substr(0, c.path.find('?'));
        server.setFaults("{\"" + path + "\": {" + c.fault + "}}");
        std::string body;
        std::string failure;
        // The package path is fetched as a download; every other path as a small answer.
        const AnswerKind kind = path == "/xplane/plugin.tgz" ? AnswerKind::DOWNLOAD : AnswerKind::SMALL;
        EXPECT_EQ(fetch(server.endpoint(), c.path, kind, body, failure), c.ok);
        EXPECT_TRUE(body == c.expected) << body.size() << " bytes";
        EXPECT_EQ(failure, c.failure);
    }
}

TEST_F(HttpLimitsTest, ARedirectToAnotherServerLeavesTheFirstServersConnectionAlone) {
    TempFolder otherData;
    fill(otherData);
    DevServer other(otherData.path());
    DevServer server(data.path());
    ASSERT_TRUE(other.running() && server.running()) << other.failure() << server.failure();
    // Redirects the download to the second server. The later version request must still go to the
    // first server.
    server.setFaults(R"({"/xplane/plugin.tgz": {"mode": "redirect", "location": "http://127.0.0.1:)" +
                     std::to_string(other.port()) + R"(/xplane/plugin.tgz"}})");
    std::string body;
    std::string failure;
    ASSERT_TRUE(downloadText(server.endpoint(), "/xplane/plugin.tgz", body, 4, false, failure));
    EXPECT_EQ(body, PACKAGE);
    int status = 0;
    ASSERT_TRUE(httpGet(server.endpoint(), VERSION_PATH, AnswerKind::SMALL, body, &status, failure));
    EXPECT_EQ(body, JSON);
    std::vector<std::string> asked;
    for (const SeenRequest& r : server.requests()) asked.push_back(r.target);
    EXPECT_EQ(asked, (std::vector<std::string>{"/xplane/plugin.tgz", VERSION_PATH}))
        << "the next request to the first server goes there, not where the redirect pointed";
    // The second server saw only the redirected download.
    EXPECT_EQ(other.requests().size(), 1u);
}

TEST_F(HttpLimitsTest, AnEncryptedRequestIsNeverRedirectedToPlainHttp) {
    const std::string certs = std::string(VARONEL_SOURCE_DIR) + "/tests/net/data/";
    // TLS on port 443 with the loopback certificate. The test is skipped when that port cannot be
    // taken.
    DevServer server(data.path(), DevServerSettings{443, true, certs + "loopback.pem", certs + "loopback.key"});
    if (!server.running()) GTEST_SKIP() << "port 443 on 127.0.0.1 is not available: " << server.failure();
#ifdef _WIN32
    GTEST_SKIP() << "WinHTTP trusts only the system's certificate store, where the test authority is not";
#endif
    // Lets the client trust the test authority that signed the loopback certificate.
    ASSERT_TRUE(setHttpCaFileForTests(certs + "test-ca.pem"));
    TempFolder plainData;
    fill(plainData);
    DevServer plain(plainData.path());
    ASSERT_TRUE(plain.running()) << plain.failure();

    server.setFaults(R"({"/api/version": {"mode": "redirect", "location": "http://127.0.0.1:)" +
                     std::to_string(plain.port()) + VERSION_PATH + R"("}})");
    std::string body;
    std::string failure;
    int status = 0;
    EXPECT_FALSE(httpGet(server.endpoint(), VERSION_PATH, AnswerKind::SMALL, body, &status, failure));
    EXPECT_EQ(failure, "127.0.0.1 redirected to an address without encryption - refused");
    // The refused redirect still reports its 302 status, and the plain server gets no request.
    EXPECT_EQ(status, 302);
    EXPECT_TRUE(plain.requests().empty());

    // The https location has no port, so it names this same server on 443. "times": 1 lets the
    // followed request be answered normally.
    server.setFaults(R"({"/api/version": {"mode": "redirect", "location": "https://127.0.0.1)" + VERSION_PATH +
                     R"(", "times": 1}})");
    EXPECT_TRUE(httpGet(server.endpoint(), VERSION_PATH, AnswerKind::SMALL, body, &status, failure))
        << "from https to https is fine";
    EXPECT_EQ(body, JSON);
}

TEST_F(HttpLimitsTest, ADownloadReportsItsProgressUpToTheWholeSize) {
    DevServer server(data.path());
    ASSERT_TRUE(server.running()) << server.failure();
    server.setFaults(R"({"/xplane/plugin.tgz": {"mode": "trickle", "chunks": 5, "ms": 250}})");
    std::mutex seenMutex;
    std::vector<std::pair<int64_t, int64_t>> seen;
    std::string body;
    std::string failure;
    ASSERT_TRUE(downloadText(server.endpoint(), "/xplane/plugin.tgz", body, 4, false, failure,
                             [&](int64_t received, int64_t total) {
                                 std::lock_guard<std::mutex> lock(seenMutex);
                                 seen.emplace_back(received, total);
                             }));
    EXPECT_EQ(body, PACKAGE);
    // The reports during the 5 pieces plus the final one give at least three.
    ASSERT_GE(seen.size(), 3u) << "some reports while the pieces come, one at the end";
    // The received count never goes down between reports.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1].first, seen[i].first);
    // The first report comes before all 5000 bytes have arrived.
    EXPECT_LT(seen.front().first, 5000);
    // The last report is (5000, 5000): the whole size, received in full.
    EXPECT_EQ(seen.back(), std::make_pair(int64_t{5000}, int64_t{5000}));
}

}  // namespace

}  // namespace varonel
