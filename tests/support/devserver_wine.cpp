// The stand-in server for the Windows tests under Wine: the Linux build's
// varonel-devserver, started through /bin/sh because Wine hands back no
// process or pipe for a host program. Its output goes to a file, its id to
// another, and it is stopped with /bin/kill.
#ifdef _WIN32
#include <chrono>
#include <thread>

#include "tests/support/devserver.h"
#include "tests/support/wine_host.h"

namespace varonel {

namespace {

constexpr int START_WAIT_MS = 10000;
constexpr int STOP_WAIT_MS = 3000;
const std::string LISTENING = "listening on 127.0.0.1:";

std::string shellQuoted(const std::string& text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

void napMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// True while the host process runs (a zombie counts as ended).
bool hostProcessRuns(int64_t pid) {
    std::string stat;
    if (!readWholeFile("/proc/" + std::to_string(pid) + "/stat", stat)) return false;
    auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

}  // namespace

void DevServer::startOnHost(const std::vector<std::string>& arguments) {
    const std::string output = scratch / "server.out";
    const std::string pidFile = scratch / "server.pid";
    std::string command;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const bool isPath = i == 0 || arguments[i - 1] == "--data" || arguments[i - 1] == "--request-log" ||
                            arguments[i - 1] == "--cert" || arguments[i - 1] == "--key";
        command += shellQuoted(isPath ? hostPath(arguments[i]) : arguments[i]) + " ";
    }
    command += ">" + shellQuoted(hostPath(output)) + " 2>&1 & echo $! >" + shellQuoted(hostPath(pidFile));
    StartResult started = startProgram({"/bin/sh", "-c", command}, "", true, NO_WAIT);
    if (!started.started) {
        why = "cannot start /bin/sh: " + systemErrorText(started.errorCode);
        return;
    }
    for (int waited = 0; waited < START_WAIT_MS; waited += 20) {
        std::string pid, out;
        if (child.id <= 0 && readWholeFile(pidFile, pid) && !pid.empty() && pid.back() == '\n')
            child.id = std::stoll(pid);
        if (child.id > 0 && readWholeFile(output, out) && out.rfind(LISTENING, 0) == 0 && out.find('\n') != std::string::npos) {
            listeningPort = std::stoi(out.substr(LISTENING.size()));
            return;
        }
        napMs(20);
    }
    stop();
    why = "the devserver did not start listening: " + slurp(output);
}

void DevServer::stop() {
    if (child.id <= 0) return;
    startProgram({"/bin/kill", std::to_string(child.id)}, "", true, NO_WAIT);
    for (int waited = 0; waited < STOP_WAIT_MS && hostProcessRuns(child.id); waited += 10) napMs(10);
    child.id = -1;
}

}  // namespace varonel
#endif
