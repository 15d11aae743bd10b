// varonel-devserver: serves the endpoints of the maker's server and the
// downloads from a data folder on 127.0.0.1 until stopped (SIGTERM, Ctrl-C).
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <httplib.h>

#include "core/platform.h"
#include "tools/devserver/devserver.h"

using namespace varonel;

namespace {

// Set by the signal handler and read by the stopper thread: a lock-free
// atomic serves both (a sig_atomic_t is safe only within one thread).
std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void onStopSignal(int) { stopRequested = true; }

int usage(FILE* out) {
    std::fprintf(out,
                 "usage: varonel-devserver [--port N] [--data DIR] [--gzip on|off]\n"
                 "                         [--request-log FILE] [--cert FILE --key FILE]\n"
                 "  --port N            port on 127.0.0.1; 0 (the default) takes any free port\n"
                 "  --data DIR          the data folder (default: the current folder)\n"
                 "  --gzip on|off       gzip JSON answers for clients that accept it (default on)\n"
                 "  --request-log FILE  one line per request: client port, then the request target\n"
                 "  --cert/--key FILE   speak TLS with this PEM certificate and key\n");
    return out == stdout ? 0 : 2;
}

bool parseOptions(int argc, char** argv, DevServerOptions& options, bool& help) {
    help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "--port" && hasValue) {
            try {
                options.port = std::stoi(argv[++i]);
            } catch (const std::exception&) {
                return false;
            }
            if (options.port < 0 || options.port > 65535) return false;
        } else if (arg == "--data" && hasValue) {
            options.dataFolder = argv[++i];
        } else if (arg == "--gzip" && hasValue) {
            const std::string value = argv[++i];
            if (value != "on" && value != "off") return false;
            options.gzip = value == "on";
        } else if (arg == "--request-log" && hasValue) {
            options.requestLog = argv[++i];
        } else if (arg == "--cert" && hasValue) {
            options.certFile = argv[++i];
        } else if (arg == "--key" && hasValue) {
            options.keyFile = argv[++i];
        } else {
            return false;
        }
    }
    return options.certFile.empty() == options.keyFile.empty();
}

}  // namespace

int main(int argc, char** argv) {
    // Every request reads its file afresh: freed buffers stay for the next one.
    keepFreedMemoryForReuse();
    DevServerOptions options;
    bool help = false;
    if (!parseOptions(argc, argv, options, help)) return usage(stderr);
    if (help) return usage(stdout);

    std::unique_ptr<httplib::Server> server;
    if (options.certFile.empty())
        server = std::make_unique<httplib::Server>();
    else
        server = std::make_unique<httplib::SSLServer>(options.certFile.c_str(), options.keyFile.c_str());
    if (!server->is_valid()) {
        std::fprintf(stderr, "devserver: cannot load the certificate or key\n");
        return 1;
    }

    FileHandle requestLog;
    std::mutex logMutex;
    if (!options.requestLog.empty() && !createForWrite(options.requestLog, requestLog)) {
        std::fprintf(stderr, "devserver: cannot write %s\n", options.requestLog.c_str());
        return 1;
    }

    server->set_keep_alive_max_count(1000);
    // Small answers go out at once instead of waiting on the client's delayed ack.
    server->set_tcp_nodelay(true);
    server->Get(".*", [&](const httplib::Request& request, httplib::Response& response) {
        if (requestLog.isOpen()) {
            // Written before answering, so a client that has its answer finds the line.
            const std::string line = std::to_string(request.remote_port) + " " + request.target + "\n";
            std::lock_guard<std::mutex> lock(logMutex);
            writeAll(requestLog, line.data(), line.size());
        }
        // A fault for the whole target (query included) goes before one for its path.
        Fault fault = takeFault(options.dataFolder, request.target);
        if (fault.mode.empty()) fault = takeFault(options.dataFolder, request.path);
        deliver(options, request, answerFor(options.dataFolder, request), fault, response);
    });

    int port = options.port;
    if (port == 0)
        port = server->bind_to_any_port("127.0.0.1");
    else if (!server->bind_to_port("127.0.0.1", port))
        port = -1;
    if (port <= 0) {
        std::fprintf(stderr, "devserver: cannot listen on 127.0.0.1:%d\n", options.port);
        return 1;
    }

    std::signal(SIGTERM, onStopSignal);
    std::signal(SIGINT, onStopSignal);
    // Ends at once on a stop signal: waiting for idle keep-alive connections
    // would only slow the tests down, and the request log is written unbuffered.
    std::thread stopper([] {
        while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::_Exit(0);
    });

    std::printf("listening on 127.0.0.1:%d\n", port);
    std::fflush(stdout);
    server->listen_after_bind();
    return 1;
}
