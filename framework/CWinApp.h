#pragma once

// The module's single application object. It carries the name that message boxes show as
// their caption and has no behaviour of its own.
class CWinApp {
public:
    explicit CWinApp(const char* appName);
    ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    const char* AppName() const { return appName_; }

private:
    const char* appName_;
};

// The application's name, or an empty text when the module has no application object.
const char* AfxGetAppName();
