// Setting_Playarea.cpp — the stages' settings panel; all of it is the shared fan, driven by the
// stages' row of the panel table.

#include "Setting_Playarea.h"

