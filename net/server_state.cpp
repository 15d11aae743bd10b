#include "net/server_state.h"

namespace varonel {

ServerState serverState;

}  // namespace varonel
