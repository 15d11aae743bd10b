/*
 * The launcher's version string, fixed by VARONEL_VERSION at build time.
 */
#include "install/self_update.h"

namespace varonel {

const char* const launcherVersion = VARONEL_VERSION;

}  // namespace varonel
