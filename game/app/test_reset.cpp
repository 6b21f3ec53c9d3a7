// test_reset.cpp — each floor resets its own state; this is the one call that resets them all.

#include "test_reset.h"

#include "AdmobHelper.h"
#include "globals.h"

void resetGameForTest() {
    resetGlobalsForTest();
    AdmobHelper::resetForTest();
}
