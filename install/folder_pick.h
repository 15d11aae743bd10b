#pragma once
// Taking an X-Plane folder the user picked by hand (the Browse button).
#include <string>

// Accepts `picked` as the new installation when it is one: stores it (also in
// xproot.txt), forgets the matched packs, refreshes the status fully, logs it
// and starts matching the scenery packs. Otherwise logs why and changes
// nothing. True when the folder was taken.
bool acceptPickedFolder(const std::string& picked);
