#pragma once
// The stand-in server for tests: starts the built varonel-devserver on
// 127.0.0.1 with a data folder, and stops it again when the fixture goes.
//
//   TempFolder data;
//   data.write("geometry.json", R"({"rev": "r1", "airports": {...}})");
//   DevServer server(data.path());
//   ASSERT_TRUE(server.running()) << server.failure();
//   appState.server = server.endpoint();
//
// The data folder layout and faults.json are described in the README
// ("The stand-in server").
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/platform.h"
#include "tests/support/child_program.h"
#include "tests/support/temp_folder.h"

namespace varonel {

struct DevServerSettings {
    int port = 0;           // 0: any free port
    bool gzip = true;       // gzip JSON answers for clients that accept it
    std::string certFile;   // with keyFile: speak TLS
    std::string keyFile;
};

// One request as the server saw it.
struct SeenRequest {
    int clientPort = 0;  // the same port twice means the same connection
    std::string target;  // path and query as sent
};

struct DevServer {
    explicit DevServer(const std::string& dataFolder, DevServerSettings settings = {});
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    bool running() const { return child.id > 0; }
    // Why the server did not start; empty while it runs.
    const std::string& failure() const { return why; }
    int port() const { return listeningPort; }
    // 127.0.0.1 and the port.
    ServerEndpoint endpoint() const;

    // Every request so far, in the order they came.
    std::vector<SeenRequest> requests() const;
    // Writes faults.json into the data folder; it applies from the next request.
    void setFaults(const std::string& json) const;
    // Stops the server now; later connections are refused.
    void stop();

    // The Windows tests run under Wine and use the build machine's server,
    // started through the host's shell (Wine gives no handle to such a child).
    void startOnHost(const std::vector<std::string>& arguments);

    std::string dataFolder;
    TempFolder scratch;  // holds the request log
    ChildProgram child;
    int listeningPort = 0;
    std::string why;
};

// Path of the built devserver program.
std::string devServerProgram();

}  // namespace varonel
