#pragma once
// The Custom Sceneries list's choices: a map picked for a pack, and "Do not
// suppress". Both run on the window's thread; the file is written and flushed
// without the lock, then the list is updated under it.
#include <cstdint>
#include <string>

#include "core/shared_types.h"

namespace varonel {

// The pick for the pack of packs[index] ("" = the base map). Picking a map
// for a dismissed pack puts it back on the list. An index beyond the list
// does nothing. Fails when publishers.json was not written.
TaskResult savePick(uint64_t index, const std::string& publisher);

// The "Do not suppress" toggle for the pack of packs[index]. Fails when
// launcher_packs.json was not written.
TaskResult setDoNotSuppress(uint64_t index, bool on);

}  // namespace varonel
