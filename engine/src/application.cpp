// application.cpp — the one application object a program makes.
#include "eng/application.h"

namespace eng {

namespace {
Application* gApplication = nullptr;
}  // namespace

Application::Application() {
    if (!gApplication) gApplication = this;
}

Application::~Application() {
    if (gApplication == this) gApplication = nullptr;
}

Application* Application::get() { return gApplication; }

}  // namespace eng
