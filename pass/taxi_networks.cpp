#include "pass/taxi_networks.h"

namespace {

void say(const LogSink& log, const std::string& line) {
    if (log) log(line);
}

}  // namespace

TaxiNetworks loadTaxiNetworks(const ServerEndpoint& server, const LogSink& log) {
    TaxiNetworks networks;
    networks.server = server;
    if (server.host.empty()) return networks;
    std::string message;
    if (!fetchFtgAirports(server, networks.airports, networks.pairs, message)) {
        say(log, "!! could not read the FTG airport list (" + message + ") - taxi networks left lit");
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
        if (publisher.empty() || networks.pairs.count(airport + KEY_SEPARATOR + publisher) == 0) return;
        networkPublisher = publisher;
    }
    const std::string key = airport + KEY_SEPARATOR + networkPublisher;
    auto cached = networks.cache.find(key);
    if (cached == networks.cache.end()) {
        FtgNetwork network;
        std::string message;
        if (!fetchFtgNetwork(networks.server, airport, networkPublisher, network, message)) {
            if (!message.empty()) say(log, "!! FTG network " + airport + ": " + message);
            network = FtgNetwork{};  // a failed fetch is remembered as not available
        }
        cached = networks.cache.emplace(key, std::move(network)).first;
    }
    const FtgNetwork& network = cached->second;
    if (!network.available) return;
    if (globalFile == network.publisherGeometry) {
        say(log, "   " + airport + ": FTG network published, but not for this scenery - taxiway lights left alone");
        return;
    }
    geometry.networkLines = network.runs;
    hash.feed(network.pubRev);
    const std::string tag = globalFile ? " [canonical]" : " [" + networkPublisher + "'s network]";
    say(log, "   " + airport + ": FTG network " + std::to_string(network.runs.size()) + " edge(s)" + tag +
                 " - its taxiway centreline lights go with the pass");
}
