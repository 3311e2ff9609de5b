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

void WriteBlock(CStdioFile& file, const PageBlock& block)
{
    bool failedBefore = file.HasError();
    for (const BlockPiece& piece : block) {
        if (piece.fromPage)
            file.WriteText(piece.text);
        else
            file.WriteString(piece.text);
    }
    if (file.HasError() && !failedBefore)
        ReportWriteFailure(file);
}

void CloseOutputFile(CStdioFile& file)
{
    bool failedBefore = file.HasError();
    if (!file.Close() && !failedBefore)
        ReportWriteFailure(file);
}
