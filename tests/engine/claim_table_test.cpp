/*
 * Checks ClaimTable membership against a std::set built from the same identifiers. Random
 * identifiers of 0 to 8 characters are used, for tables of 0 to 5000 entries. Duplicates, the
 * empty string, a case difference, a 200-character identifier and near misses, including one with
 * an embedded NUL, must all answer exactly as the set does.
 */
#include "engine/claim_table.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

namespace varonel {

TEST(ClaimTable, HoldsExactlyTheIdentifiersItWasGiven) {
    std::mt19937 random(11);
    const std::string letters = "ABKLOXY019-_ \xE9";
    auto identifier = [&] {
        std::string id;
        for (size_t n = random() % 9; n > 0; --n) id += letters[random() % letters.size()];
        return id;
    };
    for (size_t count : {0u, 1u, 7u, 300u, 5000u}) {
        std::vector<std::string> given;
        for (size_t i = 0; i < count; ++i) given.push_back(identifier());
        // The round of seven replaces its random identifiers with hand-picked edge cases.
        if (count == 7) given = {"", "KSEA", "KSEA", "K", "KSEAX", "kSEA", std::string(200, 'L')};
        const std::set<std::string, std::less<>> expected(given.begin(), given.end());
        const ClaimTable table(std::vector<std::string_view>(given.begin(), given.end()));
        for (const std::string& id : given) EXPECT_TRUE(table.contains(id)) << id;
        for (int i = 0; i < 3000; ++i) {
            const std::string asked = identifier();
            EXPECT_EQ(table.contains(asked), expected.count(asked) != 0) << asked << " among " << count;
        }
        for (std::string_view near : std::vector<std::string_view>{"KSE", "KSEAA", "SEA", " KSEA", {"KSEA\0", 5}})
            EXPECT_EQ(table.contains(near), expected.count(near) != 0) << near;
    }
}

}  // namespace varonel
