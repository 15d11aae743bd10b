/*
 * Loads, once per pass, the list of airports with a published taxi network, then lets each file's
 * airports take a network's centreline runs. Each identifier and publisher pair is fetched at most
 * once through the cache. loadTaxiNetworks fixes the deadline and Cancel flag that every later
 * fetch shares, so it must run before applyTaxiNetwork. Once the deadline passes, the outOfTime
 * flag latches and no new request is made. A failed fetch is cached as an unavailable network, so
 * it is not asked for again.
 */
#include "pass/taxi_networks.h"

#include <chrono>

namespace varonel {

namespace {

void say(const LogSink& log, const std::string& line) {
    if (log) log(line);
}

std::string durationText(int ms) {
    // Picks the largest whole unit: 180000 gives "3 minute(s)", 90000 gives "90 s", 1500 gives
    // "1500 ms".
    if (ms % 60000 == 0) return std::to_string(ms / 60000) + " minute(s)";
    if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
    return std::to_string(ms) + " ms";
}

bool cancelled(const TaxiNetworks& networks) { return networks.bounds.cancel && networks.bounds.cancel->load(); }

// True (and said once) when the shared limit is used up.
bool outOfTime(TaxiNetworks& networks, const LogSink& log) {
    // The flag latches, so the warning is logged once and later calls return true without reading
    // the clock.
    if (!networks.outOfTime && std::chrono::steady_clock::now() >= networks.bounds.endBy) {
        networks.outOfTime = true;
        say(log, "!! the taxi networks took longer than " + durationText(networks.limitMs) +
                     " together - the rest are left lit");
    }
    return networks.outOfTime;
}

}  // namespace

TaxiNetworks loadTaxiNetworks(const ServerEndpoint& server, const LogSink& log, const std::atomic<bool>* cancel,
                              int limitMs) {
    TaxiNetworks networks;
    networks.server = server;
    networks.limitMs = limitMs;
    // The deadline is counted from here, so the list request below and every later network request
    // draw from the same limit.
    networks.bounds = {std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs), cancel};
    if (server.host.empty()) return networks;
    std::string message;
    if (!fetchFtgAirports(server, networks.airports, networks.pairs, message, networks.bounds)) {
        say(log, "!! could not read the FTG airport list (" + message + ") - taxi networks left lit");
        // Emptying both sets on failure makes every later applyTaxiNetwork call return at its
        // first check.
        networks.airports.clear();
        networks.pairs.clear();
    }
    return networks;
}

void applyTaxiNetwork(TaxiNetworks& networks, const std::string& airport, bool globalFile,
                      const std::string& publisher, AirportGeometry& geometry, PassHash& hash, const LogSink& log) {
    if (networks.airports.count(airport) == 0) return;
    std::string networkPublisher;
    if (!globalFile) {
        // In a pack file a network applies only when the pack's chosen publisher has one for this
        // airport; an empty publisher takes none.
        if (publisher.empty() || networks.pairs.count(airport + KEY_SEPARATOR + publisher) == 0) return;
        networkPublisher = publisher;
    }
    // The global file uses an empty publisher, so the canonical network and a publisher's network
    // are cached under different keys.
    const std::string key = airport + KEY_SEPARATOR + networkPublisher;
    auto cached = networks.cache.find(key);
    if (cached == networks.cache.end()) {
        // Only a new fetch is stopped; networks already cached still apply after Cancel or the
        // deadline.
        if (cancelled(networks) || outOfTime(networks, log)) return;
        FtgNetwork network;
        std::string message;
        if (!fetchFtgNetwork(networks.server, airport, networkPublisher, network, message, networks.bounds)) {
            // A request the shared limit or Cancel cut short is not this network's fault.
            if (!outOfTime(networks, log) && !cancelled(networks) && !message.empty())
                say(log, "!! FTG network " + airport + ": " + message);
            network = FtgNetwork{};  // a failed fetch is remembered as not available
        }
        cached = networks.cache.emplace(key, std::move(network)).first;
    }
    const FtgNetwork& network = cached->second;
    if (!network.available) return;
    // The global file takes only a canonical network, and a pack file only its publisher's
    // geometry; a mismatch leaves the lights alone.
    if (globalFile == network.publisherGeometry) {
        say(log, "   " + airport + ": FTG network published, but not for this scenery - taxiway lights left alone");
        return;
    }
    geometry.networkLines = network.runs;
    // Feeding the revision makes the pass hash depend on which network version was taken.
    hash.feed(network.pubRev);
    const std::string tag = globalFile ? " [canonical]" : " [" + networkPublisher + "'s network]";
    say(log, "   " + airport + ": FTG network " + std::to_string(network.runs.size()) + " edge(s)" + tag +
                 " - its taxiway centreline lights go with the pass");
}

}  // namespace varonel
