/*
 * Keeps the application object constructed last in a module-wide pointer, through which
 * AfxGetAppName finds the name.
 */
#include "CWinApp.h"

namespace {
CWinApp* moduleApp = nullptr;
}

CWinApp::CWinApp(const char* appName) : appName_(appName)
{
    moduleApp = this;
}

CWinApp::~CWinApp()
{
    if (moduleApp == this)
        moduleApp = nullptr;
}

const char* AfxGetAppName()
{
    return moduleApp != nullptr ? moduleApp->AppName() : "";
}
