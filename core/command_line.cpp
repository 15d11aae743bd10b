#include "core/command_line.h"

#include <algorithm>

namespace varonel {

long long readPortNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Saturate: any port this large is out of range anyway.
        value = std::min<long long>(value * 10 + (text[i] - '0'), 1LL << 40);
    }
    return negative ? -value : value;
}

void applyHostOption(const std::vector<std::string>& arguments, ServerEndpoint& server) {
    // The last argument is never an option name: --host needs a value after it.
    if (arguments.size() < 3) return;
    for (size_t i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] != "--host") continue;
        const std::string& value = arguments[i + 1];
        std::string host = value;
        long long port = server.port;
        auto colon = value.find(':');
        if (colon != std::string::npos && colon == value.rfind(':')) {
            host = value.substr(0, colon);
            port = readPortNumber(value.substr(colon + 1));
        }
        if (!host.empty()) server.host = host;
        server.port = (port >= 1 && port <= 65535) ? static_cast<uint32_t>(port) : 443;
    }
}

}  // namespace varonel
