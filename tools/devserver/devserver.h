#pragma once
// The stand-in for the maker's server: answers every endpoint from a data
// folder, and misbehaves on request (faults.json) so tests can see how the
// launcher copes with a server that fails.
#include <cstdint>
#include <string>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace varonel {

struct DevServerOptions {
    int port = 0;  // 0: any free port
    std::string dataFolder = ".";
    bool gzip = true;         // compress JSON answers for clients that accept gzip
    std::string requestLog;   // file getting one line per request; empty: none
    std::string certFile;     // with keyFile: speak TLS
    std::string keyFile;
};

// What an endpoint answers when nothing goes wrong.
struct Answer {
    int status = 200;
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
};

// The answer of the data folder to a request.
Answer answerFor(const std::string& dataFolder, const httplib::Request& request);

// The misbehaviour chosen for one request path.
struct Fault {
    std::string mode;  // empty: none
    int status = 500;  // for "status"
    int ms = 0;        // wait of "stall", "stall-body" and "trickle"
    int chunks = 4;    // pieces of "trickle"
    int64_t bytes = -1;    // size of "bomb" (decoded), "flood" and the claim of "lying-gzip"; -1: the mode's default
    char fill = '\0';      // what "bomb" expands to
    std::string location;  // where "redirect" points
};

// Reads faults.json of the data folder and takes the fault for `path`,
// counting it against its "times".
Fault takeFault(const std::string& dataFolder, const std::string& path);

// The hostile modes ("bomb", "lying-gzip", "flood", "drip", "redirect"): true when the fault
// was one of them and the response is written.
bool deliverHostile(const Answer& answer, const Fault& fault, httplib::Response& response);

// Writes the answer into the response, spoiled as the fault says.
void deliver(const DevServerOptions& options, const httplib::Request& request, Answer answer,
             const Fault& fault, httplib::Response& response);

}  // namespace varonel
