#pragma once
// Which files a restore may act on. The manifest lies in the plugin folder,
// where anybody who may write there may edit it, and a row naming any file
// would have the restore replace or delete that file (and the old-copies scan
// delete the file beside it). So only the files of the X-Plane installation,
// of the packs its scenery_packs.ini names, and those beside a valid mark of
// ours are acted on.
#include <set>
#include <string>
#include <vector>

#include "core/shared_types.h"
#include "scenery/manifest.h"

namespace varonel {

// The files of the manifest's rows a restore may act on, in order. `aptDats`
// are the installation's (listAptDats); `root` may be empty, and then the
// installation is the one the manifest's folder lies in. Every other file is
// named in `log` with "!! " and left alone, and added to `outOfScope` when
// given. The rows the manifest reader refused for a NUL byte are named too.
std::vector<std::string> filesInScope(const Manifest& manifest, const std::string& root,
                                      const std::vector<std::string>& aptDats, const LogSink& log,
                                      std::set<std::string>* outOfScope = nullptr);

}  // namespace varonel
