/*
 * Copies the settings into a pass's own options, where any value but 0 turns an option on: an
 * rtfAction of 2 converts formatted text just as 1 does.
 */
#include "PassOptions.h"

PassOptions PassOptionsOf(const ExportSettings& settings)
{
    PassOptions options;
    options.encoding = settings.utf8Output != 0 ? FileEncoding::kUtf8 : FileEncoding::kAnsi;
    options.form = settings.markdownOutput != 0 ? BlockForm::kMarkdown : BlockForm::kPlain;
    options.includeFullPath = settings.includeFullPath != 0;
    options.exportWebPages = settings.includeHtml != 0;
    options.convertFormattedText = settings.rtfAction != 0;
    options.displayResultFile = settings.displayResultFile != 0;
    return options;
}
