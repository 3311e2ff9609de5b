/*
 * Takes one page from the host to the output file: ExportPage asks the user when the settings want
 * it, gets the body, builds a PageBlock over it and hands that to WriteBlock. The block only
 * points at its texts, so it is built and written while they are still alive. ExportPage doesn't
 * test the page's kind itself; PageKindIsExported answers that for the caller.
 */
#include "PageExport.h"

#include "ConvertedText.h"
#include "OutputFile.h"
#include "framework/MessageBox.h"
#include "framework/SysString.h"
#include "framework/TextUpToNul.h"
#include "host/HostServices.h"
#include "settings/ExportSettings.h"
#include "res/resource.h"

namespace {

constexpr UINT kPageQuestionType = MB_ICONQUESTION | MB_YESNO;
constexpr int32_t kConvertToPlainText = 1;

// The host's check box writes straight into confirmForPages, so clearing it stops the
// questions for the rest of the pass. A host without the service gets the plain box.
bool UserConfirmsPage(const char* path, ExportSettings& settings)
{
    CString question;
    question.Format(IDS_EXPORT_PAGE_QUESTION, path);
    CString checkLabel;
    checkLabel.LoadString(IDS_SHOW_CONFIRMATION);
    int answer = 0;
    if (!HostServices::MessageBoxWithCheckBox(question, kPageQuestionType, checkLabel,
                                              &settings.confirmForPages, &answer))
        answer = AfxMessageBox(question, kPageQuestionType);
    // Any answer but No exports the page, the initial 0 included.
    return answer != IDNO;
}

}  // namespace

bool PageKindIsExported(int32_t pageKind, const PassOptions& options)
{
    switch (pageKind) {
    case kTextPage:
        return true;
    case kFormattedTextPage:
        return options.convertFormattedText;
    case kWebPage:
        return options.exportWebPages;
    default:
        return false;
    }
}

void ExportPage(const PageInfo& page, ExportPass& pass)
{
    // The live settings, not the pass's options: a check box cleared at one page must count at the
    // next.
    ExportSettings& settings = GetExportSettings();
    const char* path = page.path != nullptr ? page.path : "";
    if (settings.confirmForPages != 0 && !UserConfirmsPage(path, settings))
        return;

    const PassOptions& options = pass.options;
    if (page.needsConversion != 0) {
        // Owns the host's result for this branch. The body and the block are views into it, so it
        // must outlive WriteBlock.
        SysString text(CString().AllocSysString());
        if (HostServices::ConvertText(page.content, text.Address(), kConvertToPlainText) == 0) {
            ++pass.unconvertedPages;
            return;
        }
        std::wstring_view body = TrimConvertedText(ConvertedTextOf(text.Get()));
        PageBlock block(page.title, path, body, options.includeFullPath, options.form);
        pass.replacedCharacters += WriteBlock(pass.file, block, options.encoding);
    } else {
        std::string_view body = page.content != nullptr
                                    ? TextUpToNul(static_cast<const char*>(page.content))
                                    : std::string_view();
        PageBlock block(page.title, path, body, options.includeFullPath, options.form);
        WriteBlock(pass.file, block, options.encoding);
    }
}
