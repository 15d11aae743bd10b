#pragma once
// What the refresh brought from the server, shared by every thread.
#include <string>

#include "engine/geometry_db.h"
#include "net/server_api.h"

namespace varonel {

// Every field is read and written only while stateMutex (core/app_state.h)
// is held, with one exception: `db` is written only by the refresh, and the
// refresh runs only on the one background task, so that task may copy `db`
// without the lock (a copy of a large database under it would stall the
// window). Every other thread reads it under the lock.
struct ServerState {
    GeometryDb db;           // kept in memory after a failed refresh, but then not to be used
    bool dbLoaded = false;   // the last refresh succeeded (new database or not modified)
    std::string dbError;     // the message of the last failed refresh
    VersionInfo publishedPlugin;
    bool publishedPluginKnown = false;
    bool launcherUpdated = false;  // a new launcher build was put in place this run
};

extern ServerState serverState;

}  // namespace varonel
