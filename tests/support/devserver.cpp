#include "tests/support/devserver.h"

#include <cstdlib>
#include <sstream>

namespace varonel {

namespace {

constexpr int START_WAIT_MS = 10000;
const std::string LISTENING = "listening on 127.0.0.1:";

}  // namespace

// A path given at build time wins over the program in the build tree.
std::string devServerProgram() {
#ifdef VARONEL_DEVSERVER_PROGRAM
    return VARONEL_DEVSERVER_PROGRAM;
#else
    return std::string(VARONEL_BINARY_DIR) + "/tools/devserver/varonel-devserver";
#endif
}

DevServer::DevServer(const std::string& folder, DevServerSettings settings) : dataFolder(folder) {
#ifndef _WIN32
    // A proxy from the developer's environment must never carry test traffic
    // off this machine.
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
#endif
    // With port 0 the server picks a port, which is learned from its first output line.
    std::vector<std::string> arguments = {devServerProgram(),
                                          "--port", std::to_string(settings.port),
                                          "--data", dataFolder,
                                          "--gzip", settings.gzip ? "on" : "off",
                                          "--request-log", scratch / "requests.log"};
    if (!settings.certFile.empty()) {
        // TLS arguments are added only when a certificate file is set.
        arguments.insert(arguments.end(), {"--cert", settings.certFile, "--key", settings.keyFile});
    }
#ifdef _WIN32
    startOnHost(arguments);
#else
    int error = 0;
    if (!startProgramWithOutput(arguments, child, error)) {
        why = "cannot start " + arguments[0] + ": " + systemErrorText(error);
        return;
    }
    std::string line;
    if (readProgramLine(child, line, START_WAIT_MS) && line.rfind(LISTENING, 0) == 0) {
        listeningPort = std::stoi(line.substr(LISTENING.size()));
        return;
    }
    // A child that did not announce its port is stopped, so running() turns false and why holds
    // the reason.
    stopProgram(child);
    why = "the devserver did not start listening (port " + std::to_string(settings.port) + ")";
#endif
}

DevServer::~DevServer() { stop(); }

ServerEndpoint DevServer::endpoint() const {
    ServerEndpoint server;
    server.host = "127.0.0.1";
    server.port = static_cast<uint32_t>(listeningPort);
    return server;
}

std::vector<SeenRequest> DevServer::requests() const {
    std::vector<SeenRequest> seen;
    std::istringstream lines(slurp(scratch / "requests.log"));
    std::string line;
    // Each log line is "clientPort target"; a line without a space is skipped.
    while (std::getline(lines, line)) {
        auto space = line.find(' ');
        if (space == std::string::npos) continue;
        seen.push_back({std::stoi(line.substr(0, space)), line.substr(space + 1)});
    }
    return seen;
}

void DevServer::setFaults(const std::string& json) const { writeWholeFile(dataFolder + "/faults.json", json); }

#ifndef _WIN32
void DevServer::stop() { stopProgram(child); }
#endif

}  // namespace varonel
