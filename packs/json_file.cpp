/*
 * Turns JSON documents into two-space-indented text and hands them to the durable replace-file
 * writer, or reads a whole file back and parses it.
 */
#include "packs/json_file.h"

#include <nlohmann/json.hpp>

#include "core/durable_file.h"

namespace varonel {

bool writeJsonDurably(const std::string& path, const nlohmann::json& document) {
    std::string text;
    try {
        text = document.dump(2);
    } catch (const nlohmann::json::exception&) {
        return false;  // invalid UTF-8 in a name: nothing is written
    }
    return replaceFileWithText(path, PART_SUFFIX, text);
}

bool readJsonFile(const std::string& path, nlohmann::json& out) {
    std::string text;
    if (!readWholeFile(path, text)) return false;
    // With exceptions turned off, bad input gives a discarded value instead of throwing, and
    // is_discarded turns that into false.
    out = nlohmann::json::parse(text, nullptr, false);
    return !out.is_discarded();
}

}  // namespace varonel
