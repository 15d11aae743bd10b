#include "net/refresh.h"

#include <mutex>

#include <nlohmann/json.hpp>

#include "net/http.h"
#include "net/server_state.h"

namespace {

std::mutex checkMutex;
LauncherUpdateCheck launcherUpdateCheck;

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
    const bool ok = httpGet(server, path, AnswerKind::LARGE, body, &status, failure);
    if (ok && !body.empty()) {
        nlohmann::json document = nlohmann::json::parse(body, nullptr, false);
        if (document.is_discarded()) {
            message = server.host + " sent something we could not read";
            return false;
        }
        bool read = false;
        try {
            read = readGeometryDb(document, fresh);
        } catch (...) {
            read = false;
        }
        if (!read) message = "no airports in the database";
        return read;
    }
    if (!ok && revisionSent && status == 304) {
        notModified = true;
        return true;
    }
    message = failure.empty() ? "no answer from " + server.host : failure;
    return false;
}

}  // namespace

void setLauncherUpdateCheck(LauncherUpdateCheck check) {
    std::lock_guard<std::mutex> lock(checkMutex);
    launcherUpdateCheck = std::move(check);
}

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
            if (!notModified) serverState.db = std::move(fresh);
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

    LauncherUpdateCheck check;
    {
        std::lock_guard<std::mutex> lock(checkMutex);
        check = launcherUpdateCheck;
    }
    bool updated = false;
    message.clear();
    const bool checked = !check || check(server, LOG, updated, message);
    std::lock_guard<std::mutex> lock(stateMutex);
    if (checked)
        serverState.launcherUpdated = updated;
    else
        appendLogLocked("!! launcher update: " + message);
}
