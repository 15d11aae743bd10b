// The folders are layers: each may include only itself and the folders below
// it, and the file-handling layers never reach the process-wide state, so
// they stay testable on their own and usable from any program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace varonel {

namespace {

namespace fs = std::filesystem;

// VARONEL_LAYER_ORDER is a whitespace-separated list; a layer's index grows with its height, so a
// lower index is a layer below.
std::vector<std::string> layerOrder() {
    std::istringstream in(VARONEL_LAYER_ORDER);
    std::vector<std::string> layers;
    for (std::string name; in >> name;) layers.push_back(name);
    return layers;
}

// Returns -1 for a name that is not a layer; callers treat such includes as outside the layer
// rule.
int layerIndex(const std::vector<std::string>& layers, const std::string& name) {
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i] == name) return static_cast<int>(i);
    return -1;
}

struct SourceFile {
    std::string layer;
    std::string path;  // relative to the source folder
    std::string text;
};

// Walks each layer folder recursively and keeps regular .cpp and .h files only. The text is read
// in binary, and the path is recorded relative to VARONEL_SOURCE_DIR with forward slashes.
std::vector<SourceFile> sourcesOf(const std::vector<std::string>& layers) {
    std::vector<SourceFile> files;
    for (const std::string& layer : layers) {
        const fs::path folder = fs::path(VARONEL_SOURCE_DIR) / layer;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            files.push_back({layer, fs::relative(entry.path(), VARONEL_SOURCE_DIR).generic_string(), text.str()});
        }
    }
    return files;
}

// "folder/file.h" for every quoted include of `text`.
std::vector<std::string> includesOf(const std::string& text) {
    // Matches only quoted includes, with optional spaces before and after '#'; angle-bracket
    // includes are never collected.
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, include)) found.push_back(match[1]);
    }
    return found;
}

// Drops comments and literals: only code counts.
std::string codeOnly(const std::string& text) {
    std::string code;
    for (size_t i = 0; i < text.size(); ++i) {
        // A line comment is skipped to its newline; the newline is then replaced by the single
        // space appended below.
        if (text.compare(i, 2, "//") == 0) {
            i = text.find('\n', i);
            if (i == std::string::npos) break;
        } else if (text.compare(i, 2, "/*") == 0) {
            i = text.find("*/", i + 2);
            if (i == std::string::npos) break;
            ++i;
        } else if (text[i] == '"' || text[i] == '\'') {
            // Skips to the matching quote, and a backslash skips the next character. "a\"b"
            // therefore becomes one space instead of ending early.
            const char quote = text[i];
            while (++i < text.size() && text[i] != quote)
                if (text[i] == '\\') ++i;
        } else {
            code += text[i];
            continue;
        }
        // Each dropped comment or literal leaves one space, so identifiers on either side cannot
        // merge into a false match.
        code += ' ';
    }
    return code;
}

TEST(Layers, AFolderIncludesOnlyItselfAndTheFoldersBelowIt) {
    const std::vector<std::string> layers = layerOrder();
    // Requiring at least ten names keeps an empty or wrong list from letting the test pass with
    // nothing checked.
    ASSERT_GE(layers.size(), 10u);
    for (const SourceFile& file : sourcesOf(layers)) {
        const int own = layerIndex(layers, file.layer);
        for (const std::string& include : includesOf(file.text)) {
            // Takes the first path part: "core/app_state.h" gives "core". A bare "x.h" gives the
            // whole name, which is not a layer.
            const std::string folder = include.substr(0, include.find('/'));
            const int used = layerIndex(layers, folder);
            if (used < 0) continue;  // a header beside the file or from a library
            EXPECT_LE(used, own) << file.path << " includes " << include << ", a layer above " << file.layer;
        }
    }
}

TEST(Layers, TheFileHandlingLayersNeverReachTheProcessWideState) {
    // \b keeps these to whole identifiers, so a name merely containing LOG does not match.
    static const std::regex global(
        R"(\b(appState|stateMutex|LOG|appendLogLocked|currentServer|publishProgress|logSnapshot|waitUntilIdle)\b)");
    // Only engine, scenery and pass are held to this rule.
    for (const SourceFile& file : sourcesOf({"engine", "scenery", "pass"})) {
        const std::string code = codeOnly(file.text);
        std::smatch match;
        EXPECT_FALSE(std::regex_search(code, match, global)) << file.path << " uses " << match[1];
    }
}

}  // namespace

}  // namespace varonel
