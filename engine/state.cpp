// The process-wide engine state record.
#include "engine/engine.h"

engine_state eng;
