// launch_files.cpp — prints the resources the launch and the first scene's first seconds open
// (GameApp's launchFiles), one a line. scripts/web-build runs it under node to split the page's
// resources in two: these come with the page, the rest while the first scene plays.
#include <cstdio>

#include "GameApp.h"

int main() {
    for (const std::string& name : launchFiles()) std::printf("%s\n", name.c_str());
    return 0;
}
