// Which Roboto files the window loads.
#include <gtest/gtest.h>

#include "core/platform.h"
#include "tests/support/temp_folder.h"
#include "ui/style.h"

namespace varonel {

// The expected paths depend on the machine: the two system Roboto files are checked first, so the
// test holds whether or not both are installed there.
TEST(Fonts, XPlanesOwnRobotoComesBeforeTheSystemsAndEachFileIsChosenOnItsOwn) {
    TempFolder xplane;
    const std::string root = xplane.path() + "/";
    const std::string systemRegular = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf";
    const std::string systemBold = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf";
    const bool systemHasThem = fileStatus(systemRegular).exists && fileStatus(systemBold).exists;

    // With no fonts in the X-Plane folder, findFonts falls back to the system files, or to empty
    // strings when the system lacks either of the two.
    FontFiles none = findFonts(root);
    EXPECT_EQ(none.regular, systemHasThem ? systemRegular : "");
    EXPECT_EQ(none.bold, systemHasThem ? systemBold : "");
    EXPECT_EQ(findFonts("").regular, none.regular);  // no X-Plane folder known

    const std::string ownRegular = xplane.write("Resources/fonts/Roboto-Regular.ttf", "font");
    FontFiles regularOnly = findFonts(root);
    EXPECT_EQ(regularOnly.regular, ownRegular);
    // Only the regular file is in the X-Plane folder, so bold still comes from the fallback, which
    // shows each file is looked up separately.
    EXPECT_EQ(regularOnly.bold, none.bold);

    const std::string ownBold = xplane.write("Resources/fonts/Roboto-Bold.ttf", "font");
    EXPECT_EQ(findFonts(root).bold, ownBold);
}

}  // namespace varonel
