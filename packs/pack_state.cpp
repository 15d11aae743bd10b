#include "packs/pack_state.h"

PackState packState;
