#pragma once
#include "BlockForm.h"
#include "framework/FileEncoding.h"
#include "settings/ExportSettings.h"

// What a pass takes from the settings when its file opens and keeps to its end, whatever
// another pass's dialog sets meanwhile. confirmForPages is not among them: the page
// question's check box clears it in the settings for every pass.
struct PassOptions {
    FileEncoding encoding = FileEncoding::kAnsi;
    BlockForm form = BlockForm::kPlain;
    bool includeFullPath = true;
    bool exportWebPages = true;
    bool convertFormattedText = true;
    bool displayResultFile = false;
};

PassOptions PassOptionsOf(const ExportSettings& settings);
