#include "PageExport.h"

#include "OutputFile.h"
#include "ReplacedCharacters.h"
#include "framework/MessageBox.h"
#include "framework/SysString.h"
#include "host/HostServices.h"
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
    return answer != IDNO;
}

// The page content as plain text in the ANSI code page, converted by the host; characters the
// code page lacks are counted for the end of the pass. False when the host lacks the service
// or the conversion failed.
bool ConvertContent(const void* content, CString& body)
{
    SysString text(CString().AllocSysString());
    if (HostServices::ConvertText(content, text.Address(), kConvertToPlainText) == 0)
        return false;
    body = CString(static_cast<const wchar_t*>(text.Get()));
    CountReplacedCharacters(text.Get());
    return true;
}

}  // namespace

bool PageKindIsExported(int32_t pageKind, const ExportSettings& settings)
{
    switch (pageKind) {
    case kTextPage:
        return true;
    case kFormattedTextPage:
        return settings.rtfAction != 0;
    case kWebPage:
        return settings.includeHtml != 0;
    default:
        return false;
    }
}

void ExportPage(const PageInfo& page, CStdioFile& file)
{
    ExportSettings& settings = GetExportSettings();
    const char* path = page.path != nullptr ? page.path : "";
    if (settings.confirmForPages != 0 && !UserConfirmsPage(path, settings))
        return;

    CString convertedBody;
    std::string_view body;
    if (page.needsConversion != 0) {
        if (!ConvertContent(page.content, convertedBody))
            return;
        body = convertedBody.View();
    } else if (page.content != nullptr) {
        body = static_cast<const char*>(page.content);
    }
    WriteBlock(file, PageBlock(page.title, path, body, settings.includeFullPath != 0));
}
