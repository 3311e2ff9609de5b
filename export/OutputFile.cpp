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

bool CloseOutputFile(CStdioFile& file)
{
    bool failedBefore = file.HasError();
    bool closed = file.Close();
    if (!closed && !failedBefore)
        ReportWriteFailure(file);
    return closed;
}
