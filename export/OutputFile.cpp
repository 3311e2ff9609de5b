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
    // Where the encoder would only turn LF into CR LF, the escaping writes straight into the
    // file's buffer, CR LF itself, with no second walk over the bytes.
    if (piece.convertedText.empty() && encoder.CopiesByteTexts()) {
        if (piece.markup == PageMarkup::kHeading)
            EscapeMarkdownHeading(piece.text, GetACP(), file);
        else
            EscapeMarkdownParagraphs(piece.text, GetACP(), file);
        return 0;
    }
    struct Target {
        CStdioFile& file;
        const TextEncoder& encoder;
        size_t replaced;
    } target{file, encoder, 0};
    // One reference captured: the write fits in the function object itself, no allocation.
    auto write = [&target](auto text) { target.replaced += target.encoder.Encode(target.file, text); };
    if (!piece.convertedText.empty())
        target.replaced += EscapeMarkdownParagraphs(piece.convertedText, write);
    else if (piece.markup == PageMarkup::kHeading)
        EscapeMarkdownHeading(piece.text, GetACP(), write);
    else
        EscapeMarkdownParagraphs(piece.text, GetACP(), write);
    return target.replaced;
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
