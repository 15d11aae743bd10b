#include "net/refresh.h"

#include <mutex>
#include <utility>

#include "core/app_state.h"
#include "engine/geometry_text.h"
#include "net/http.h"
#include "net/server_state.h"

namespace varonel {

namespace {

// Only a revision that cannot change the meaning of the query is sent.
bool sendableRevision(const std::string& revision) {
    if (revision.empty() || revision.size() > 64) return false;
    for (char c : revision) {
        const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!alnum) return false;
    }
    return true;
}

std::string databaseSummary(const GeometryDb& db) {
    return "Database: " + std::to_string(db.airports.size()) + " airport(s), " + std::to_string(db.barCount) +
           " bar(s), " + std::to_string(db.variantCount) + " add-on map(s)  [rev " + db.revision + "]";
}

// Fetches the database; true with `fresh` filled, or true with `notModified`
// set, or false with the message.
bool fetchDatabase(const ServerEndpoint& server, const std::string& revision, GeometryDb& fresh, bool& notModified,
                   std::string& message) {
    notModified = false;
    std::string path = "/api/suppress/geometry";
    const bool revisionSent = sendableRevision(revision);
    if (revisionSent) path += "?rev=" + revision;
    std::string body;
    int status = 0;
    std::string failure;
    const bool ok = httpGet(server, path, AnswerKind::GEOMETRY, body, &status, failure);
    if (ok && !body.empty()) {
        const GeometryTextResult read = readGeometryText(body, fresh);
        if (read == GeometryTextResult::NOT_JSON) message = server.host + " sent something we could not read";
        if (read == GeometryTextResult::NO_AIRPORTS) message = "no airports in the database";
        return read == GeometryTextResult::READ;
    }
    if (!ok && revisionSent && status == 304) {
        notModified = true;
        return true;
    }
    message = failure.empty() ? "no answer from " + server.host : failure;
    return false;
}

}  // namespace

void refreshFromServer() {
    ServerEndpoint server;
    std::string revision;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        server = appState.server;
        if (serverState.dbLoaded) revision = serverState.db.revision;
    }

    GeometryDb fresh;
    bool notModified = false;
    std::string message;
    const bool loaded = fetchDatabase(server, revision, fresh, notModified, message);
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        if (loaded) {
            // Swapped, so the old tables are freed after the lock is let go.
            if (!notModified) std::swap(serverState.db, fresh);
            serverState.dbLoaded = true;
            serverState.dbError.clear();
            appendLogLocked(databaseSummary(serverState.db));
        } else {
            // The old database stays in memory but counts as absent, so the
            // next refresh asks for the whole of it again.
            serverState.dbError = message;
            serverState.dbLoaded = false;
            appendLogLocked("!! " + message);
        }
    }

    VersionInfo plugin;
    if (fetchVersionInfo(server, PLUGIN_PLATFORM, plugin, message)) {
        std::lock_guard<std::mutex> lock(stateMutex);
        serverState.publishedPlugin = plugin;
        serverState.publishedPluginKnown = true;
    }
}

}  // namespace varonel
