#include "OutputFile.h"

#include "framework/MessageBox.h"
#include "res/resource.h"

namespace {

void ReportWriteFailure(const CStdioFile& file)
{
    CString message;
    if (message.Format(IDS_CANNOT_WRITE_FILE, static_cast<const char*>(file.GetFilePath())))
        AfxMessageBox(message, MB_ICONEXCLAMATION);
}

}  // namespace

void WriteBlock(CStdioFile& file, const CString& block)
{
    bool failedBefore = file.HasError();
    if (!file.WriteString(block) && !failedBefore)
        ReportWriteFailure(file);
}

void CloseOutputFile(CStdioFile& file)
{
    bool failedBefore = file.HasError();
    if (!file.Close() && !failedBefore)
        ReportWriteFailure(file);
}
