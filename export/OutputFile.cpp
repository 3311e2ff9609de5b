#include "OutputFile.h"

#include "framework/MessageBox.h"
#include "framework/TextEncoder.h"
#include "res/resource.h"

namespace {

void ReportWriteFailure(const CStdioFile& file)
{
    CString message;
    if (message.Format(IDS_CANNOT_WRITE_FILE, static_cast<const char*>(file.GetFilePath())))
        AfxMessageBox(message, MB_ICONEXCLAMATION);
}

}  // namespace

void StartOutputFile(CStdioFile& file, FileEncoding encoding)
{
    if (encoding == FileEncoding::kUtf8)
        file.WriteString("\xEF\xBB\xBF");
}

size_t WriteBlock(CStdioFile& file, const PageBlock& block, FileEncoding encoding)
{
    bool failedBefore = file.HasError();
    TextEncoder encoder(GetACP(), encoding);
    size_t replaced = 0;
    for (const BlockPiece& piece : block) {
        replaced += piece.convertedText.empty() ? encoder.Encode(file, piece.text)
                                                : encoder.Encode(file, piece.convertedText);
    }
    if (file.HasError() && !failedBefore)
        ReportWriteFailure(file);
    return replaced;
}

bool CloseOutputFile(CStdioFile& file)
{
    bool failedBefore = file.HasError();
    bool closed = file.Close();
    if (!closed && !failedBefore)
        ReportWriteFailure(file);
    return closed;
}
