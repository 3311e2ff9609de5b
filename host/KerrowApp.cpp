#include "framework/CWinApp.h"

// The module's application object; its name is the caption of every message box.
CWinApp theApp("Kerrow");
