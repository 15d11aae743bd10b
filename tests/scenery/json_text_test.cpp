#include "core/json_text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace varonel {

namespace {

TEST(JsonText, ValidUtf8IsStoredAsItIs) {
    for (std::string text : {"", "C:/X-Plane 12/apt.dat", "/home/zoë/Custom Scenery/Zürich 日本/apt.dat", "\x7f"})
        EXPECT_EQ(toJsonText(text), text);
}

TEST(JsonText, EveryByteStringComesBackExactlyAndDumpsAsJson) {
    const std::string cases[] = {
        "Caf\xe9/apt.dat",                  // a Latin-1 byte
        "\xc3",                             // a sequence cut short at the end
        "\xc3\x28 \xe2\x82 \xf0\x28\x8c",   // broken sequences mid-text
        "\xed\xa0\x80",                     // an encoded surrogate
        "\xc0\xaf",                         // an overlong "/"
        "\xf4\x8f\xbe\x80\xf4\x8f\xbf\xbf", // valid, but in the range used for escapes
        "\x80\xbf\xc0\xff\xfe",
    };
    for (const std::string& bytes : cases) {
        std::string text = toJsonText(bytes);
        EXPECT_EQ(fromJsonText(text), bytes);
        nlohmann::json value = text;
        EXPECT_NO_THROW(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict));
        EXPECT_EQ(nlohmann::json::parse(value.dump()).get<std::string>(), text);
    }
}

TEST(JsonText, DifferentBytesNeverShareAText) {
    // "é" in UTF-8 and in Latin-1 must stay two different paths.
    EXPECT_NE(toJsonText("\xc3\xa9"), toJsonText("\xe9"));
    EXPECT_NE(toJsonText("\xf4\x8f\xbe\xa9"), toJsonText("\xe9"));
}

}  // namespace

}  // namespace varonel
