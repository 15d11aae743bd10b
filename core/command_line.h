#pragma once
// The launcher's command line: only --host host[:port] exists.
#include <string>
#include <vector>

#include "core/shared_types.h"

namespace varonel {

// Applies every --host of the arguments (program name first) to `server`.
void applyHostOption(const std::vector<std::string>& arguments, ServerEndpoint& server);

// Reads a port the lenient way: leading spaces and a sign are accepted,
// reading stops at the first non-digit, no digits give 0.
long long readPortNumber(const std::string& text);

}  // namespace varonel
