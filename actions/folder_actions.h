#pragma once
// Browse: taking an X-Plane folder the user picked by hand.
#include <string>

#include "core/shared_types.h"

namespace varonel {

// Accepts `picked` as the new installation when it is one: stores it (also in
// xproot.txt), forgets the matched packs, refreshes the status fully, logs it
// and starts matching the scenery packs. Otherwise logs why and changes
// nothing. Runs on the window's thread.
TaskResult acceptPickedFolder(const std::string& picked);

}  // namespace varonel
