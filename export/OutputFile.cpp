#include "OutputFile.h"

#include "MarkdownEscape.h"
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

// A text of the page in the Markdown form, escaped a piece at a time, each piece then encoded
// as the plain form encodes the same text. Returns what the encoder counts, and the NULs that
// the escaping wrote as spaces.
size_t WriteMarkdownPiece(CStdioFile& file, const BlockPiece& piece, const TextEncoder& encoder)
{
    size_t replaced = 0;
    if (!piece.convertedText.empty()) {
        replaced += EscapeMarkdownParagraphs(piece.convertedText, [&](std::wstring_view text) {
            replaced += encoder.Encode(file, text);
        });
    } else if (piece.markup == PageMarkup::kHeading) {
        replaced += encoder.Encode(file, EscapeMarkdownHeading(piece.text, GetACP()));
    } else {
        EscapeMarkdownParagraphs(piece.text, GetACP(), [&](std::string_view text) {
            replaced += encoder.Encode(file, text);
        });
    }
    return replaced;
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
        replaced += piece.markup != PageMarkup::kNone ? WriteMarkdownPiece(file, piece, encoder)
                    : piece.convertedText.empty()     ? encoder.Encode(file, piece.text)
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
