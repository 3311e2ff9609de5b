#pragma once
#include <cstddef>

#include "PassOptions.h"
#include "framework/CStdioFile.h"

// One open export pass: its file, the options it started with, and what it has to tell at
// its end.
struct ExportPass {
    CStdioFile file;
    PassOptions options;
    // Characters of converted pages the file holds in place of others.
    size_t replacedCharacters = 0;
    // Pages left out because the host could not convert them.
    size_t unconvertedPages = 0;
    // Pages of this pass whose call is running (a host may call again from inside one):
    // the pass is not ended under them.
    int runningPages = 0;
};
