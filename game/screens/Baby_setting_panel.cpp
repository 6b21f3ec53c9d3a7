// Baby_setting_panel.cpp — the main menu's settings panel; all of it is the shared fan, driven by
// the main menu's row of the panel table.

#include "Baby_setting_panel.h"

