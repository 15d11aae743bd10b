#pragma once
// The connection cache of both HTTP clients: one entry per host and port,
// shared by the requests that run at the same time. Asking for another server
// retires every other entry: idle ones close at once, busy ones when their
// last user lets go; a failed request retires its entry so the next one
// builds a fresh connection. The client holds its own mutex around every call
// and says how an entry's handle is closed.
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "net/http.h"

namespace varonel {

// Entry: the client's own entry type, with `host`, `port`, `users` and `alive`.
template <typename Entry>
struct ConnectionCache {
    std::list<std::unique_ptr<Entry>> entries;

    // The live entry for host:port with one more user, or null.
    Entry* take(const std::string& host, int port) {
        for (auto& entry : entries) {
            if (entry->alive && entry->host == host && entry->port == port) {
                ++entry->users;
                return entry.get();
            }
        }
        return nullptr;
    }

    template <typename Close>
    void retireAll(Close close) {
        for (auto it = entries.begin(); it != entries.end();) {
            Entry& entry = **it;
            if (entry.alive) {
                entry.alive = false;
                if (entry.users == 0) {
                    close(entry);
                    it = entries.erase(it);
                    continue;
                }
            }
            ++it;
        }
    }

    // A new live entry for host:port with its first user.
    Entry* add(std::unique_ptr<Entry> entry, const std::string& host, int port) {
        entry->host = host;
        entry->port = port;
        entry->users = 1;
        entry->alive = true;
        entries.push_back(std::move(entry));
        return entries.back().get();
    }

    template <typename Close>
    void release(Entry* connection, bool failed, Close close) {
        if (failed) connection->alive = false;
        if (--connection->users > 0 || connection->alive) return;
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->get() == connection) {
                close(*connection);
                entries.erase(it);
                return;
            }
        }
    }

    std::vector<CachedConnectionInfo> snapshot() const {
        std::vector<CachedConnectionInfo> out;
        for (const auto& entry : entries) out.push_back({entry->host, entry->port, entry->users, entry->alive});
        return out;
    }
};

}  // namespace varonel
