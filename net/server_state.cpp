#include "net/server_state.h"

ServerState serverState;
