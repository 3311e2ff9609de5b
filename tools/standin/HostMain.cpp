// kerrow-host: a stand-in for the notebook application. It loads the plug-in, identifies it
// and runs an export pass over a document folder; see Usage() for its command line.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "ConsoleInterruption.h"
#include "DocumentTree.h"
#include "ExportedPages.h"
#include "HostWindow.h"
#include "OptionsAnswerer.h"
#include "PluginSession.h"
#include "ProgramArguments.h"
#include "SystemErrorText.h"
#include "TextEncoding.h"
#include "res/resource.h"

namespace {

enum ExitCode {
    kExported = 0,
    kUsage = 1,
    kPluginFailed = 2,   // the plug-in failed, or told of a failure in a message
    kCancelled = 3,      // the dialog was cancelled
    kNoDocument = 4,     // the document folder cannot be read
    kPagesUnread = 5,    // the pass ran, but some pages could not be read or converted
    kOutOfMemory = 6,
    kPathRefused = 7,    // the dialog refused the output path
    kInterrupted = 8,    // Ctrl-C or the console's closing ended the pass early
};

const char kUsageText[] =
    "usage: kerrow-host info [--plugin DLL]\n"
    "       kerrow-host export DOCUMENT [--plugin DLL] [--report-memory]\n"
    "           [--answer OUTPUT [--rtf skip|convert] [--html on|off] [--full-path on|off]\n"
    "            [--confirm on|off] [--show on|off] [--utf8 on|off] [--markdown on|off]\n"
    "            [--decline PAGE]...]\n"
    "           [--document-name NAME] [--output-name NAME]\n"
    "       kerrow-host --help\n"
    "\n"
    "  info              print what the plug-in reports when it is identified\n"
    "  export DOCUMENT   run an export pass over a document folder: every entry is a page,\n"
    "                    sorted by name; .txt text, .rtf formatted text, .html/.htm web pages\n"
    "  --plugin DLL      the plug-in module (default: Kerrow.dll beside the host)\n"
    "  --report-memory   print the host's peak working set at the end\n"
    "  --answer OUTPUT   answer the plug-in's dialog without a person: type OUTPUT into its\n"
    "                    file field, set the options below, press OK and confirm an\n"
    "                    overwrite; page questions are answered Yes. Without it the dialog\n"
    "                    is shown to the user.\n"
    "  --rtf skip|convert  formatted-text pages (default convert)\n"
    "  --html on|off       web pages (default on)\n"
    "  --full-path on|off  the page's path in each block (default on)\n"
    "  --confirm on|off    ask before each page (default off)\n"
    "  --show on|off       open the file when done (default off)\n"
    "  --utf8 on|off       write the file in UTF-8 (default off)\n"
    "  --markdown on|off   write every page as Markdown, a heading at its depth (default off)\n"
    "  --decline PAGE      answer No for the page with this path (may be repeated)\n"
    "  --document-name NAME, --output-name NAME\n"
    "                    how the host's messages name the document and the output file\n"
    "                    (scripts/export-document.sh passes the Linux paths it was given)\n"
    "\n"
    "Dialogs need an X display (scripts/wine-run.sh runs the host; the scripts start Xvfb).\n"
    "Exit codes: 0 exported, 1 usage, 2 the plug-in failed or told of a failure, 3 cancelled,\n"
    "4 no document folder, 5 some pages could not be read, 6 out of memory, 7 the dialog\n"
    "refused the output path, 8 interrupted (Ctrl-C: the pass ends after the page it is at).\n"
    "A notice of the plug-in (characters replaced, pages it could not have converted) is no\n"
    "failure.\n";

int Usage(const std::string& error)
{
    std::fprintf(stderr, "kerrow-host: %s\nkerrow-host --help shows the commands and options.\n",
                 error.c_str());
    return kUsage;
}

std::wstring DefaultPluginPath()
{
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring path = exe;
    return path.substr(0, path.find_last_of(L'\\') + 1) + L"Kerrow.dll";
}

struct CommandLine {
    std::wstring command;
    std::wstring document;
    std::wstring plugin = DefaultPluginPath();
    bool answer = false;
    bool reportMemory = false;
    DialogAnswers dialog;
    QuestionAnswers questions;
    std::string documentName;  // UTF-8, as messages name the document
    std::string outputName;    // UTF-8, as messages name the output file
};

bool ParseSwitch(const std::wstring& value, bool& flag)
{
    if (value == L"on" || value == L"off") {
        flag = value == L"on";
        return true;
    }
    return false;
}

// Reads the command line into `line`; false, with what was wrong in `error`, when it cannot be
// run. The document of `export` may stand before or after its options.
bool Parse(const std::vector<std::wstring>& args, CommandLine& line, std::string& error)
{
    auto utf8 = [](const std::wstring& text) { return HostText::Utf8FromWide(text); };
    if (args.empty()) {
        error = "no command: give info or export DOCUMENT";
        return false;
    }
    line.command = args[0];
    if (line.command != L"export" && line.command != L"info") {
        error = "unknown command " + utf8(line.command) + ": give info or export DOCUMENT";
        return false;
    }
    bool isExport = line.command == L"export";
    for (size_t i = 1; i < args.size(); ++i) {
        const std::wstring& name = args[i];
        if (name.compare(0, 2, L"--") != 0) {
            if (!isExport || !line.document.empty()) {
                error = "unexpected argument " + utf8(name);
                return false;
            }
            line.document = name;
            continue;
        }
        static const wchar_t* const kOptions[] = {
            L"--plugin",  L"--answer",  L"--rtf",           L"--html",
            L"--full-path", L"--confirm", L"--show",        L"--utf8",
            L"--markdown", L"--decline", L"--report-memory", L"--document-name",
            L"--output-name"};
        if (std::find(std::begin(kOptions), std::end(kOptions), name) == std::end(kOptions)) {
            error = "unknown option " + utf8(name);
            return false;
        }
        if (!isExport && name != L"--plugin") {
            error = "info takes only --plugin, not " + utf8(name);
            return false;
        }
        if (name == L"--report-memory") {
            line.reportMemory = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            error = utf8(name) + " needs a value";
            return false;
        }
        const std::wstring& value = args[++i];
        const char* expected = "on or off";
        bool ok = true;
        if (name == L"--plugin") {
            line.plugin = value;
        } else if (name == L"--answer") {
            line.answer = true;
            line.dialog.outputPath = utf8(value);
        } else if (name == L"--rtf") {
            expected = "skip or convert";
            ok = value == L"skip" || value == L"convert";
            line.dialog.rtfAction = value == L"convert" ? 1 : 0;
        } else if (name == L"--html") {
            ok = ParseSwitch(value, line.dialog.includeHtml);
        } else if (name == L"--full-path") {
            ok = ParseSwitch(value, line.dialog.includeFullPath);
        } else if (name == L"--confirm") {
            ok = ParseSwitch(value, line.dialog.confirmForPages);
        } else if (name == L"--show") {
            ok = ParseSwitch(value, line.dialog.displayResultFile);
        } else if (name == L"--utf8") {
            ok = ParseSwitch(value, line.dialog.utf8Output);
        } else if (name == L"--markdown") {
            ok = ParseSwitch(value, line.dialog.markdownOutput);
        } else if (name == L"--document-name") {
            line.documentName = utf8(value);
        } else if (name == L"--output-name") {
            line.outputName = utf8(value);
        } else {
            line.questions.declinedPages.push_back(HostText::AnsiFromWide(value));
        }
        if (!ok) {
            error = utf8(name) + " takes " + expected + ", not \"" + utf8(value) + "\"";
            return false;
        }
    }
    if (isExport && line.document.empty()) {
        error = "export needs a document folder";
        return false;
    }
    // Only a page question can be answered No, and the host answers questions only when it
    // answers the dialog with confirmation on.
    if (!line.questions.declinedPages.empty() && !(line.answer && line.dialog.confirmForPages)) {
        error = "--decline needs --answer and --confirm on: without page questions no page is "
                "declined";
        return false;
    }
    if (line.documentName.empty())
        line.documentName = utf8(line.document);
    if (line.outputName.empty())
        line.outputName = line.dialog.outputPath;
    return true;
}

int ShowInfo(const PluginSession& plugin)
{
    const PluginIdentity& id = plugin.Identity();
    std::printf("title:          %s\n", HostText::Utf8FromAnsi(id.title).c_str());
    std::printf("menu caption:   %s\n", HostText::Utf8FromAnsi(id.caption).c_str());
    std::printf("description A:  %s\n", HostText::Utf8FromAnsi(id.descriptionA).c_str());
    std::printf("description B:  %s\n", HostText::Utf8FromAnsi(id.descriptionB).c_str());
    std::printf("page procedure: %s\n", id.pageProcName.c_str());
    std::printf("pass procedure: %s\n", id.passProcName.c_str());
    return kExported;
}

// What the pass handed to the plug-in, by kind, what of it the plug-in wrote into the file, as
// far as the file shows it, and what the user or the host left out.
void PrintSummary(const PluginSession::PassReport& report, const CommandLine& line,
                  const std::vector<DocumentPage>& pages)
{
    const size_t* kinds = report.handedByKind;
    size_t handed = kinds[kTextPage] + kinds[kOtherPage] + kinds[kFormattedTextPage] +
                    kinds[kWebPage];
    std::printf("kerrow-host: %u pages of %s handed to the plug-in (%u text, %u formatted, "
                "%u web, %u of other kinds)",
                static_cast<unsigned>(handed), line.documentName.c_str(),
                static_cast<unsigned>(kinds[kTextPage]),
                static_cast<unsigned>(kinds[kFormattedTextPage]),
                static_cast<unsigned>(kinds[kWebPage]), static_cast<unsigned>(kinds[kOtherPage]));
    // A Markdown file has no star lines to know its blocks by: its count is not told.
    ExportedPages exported;
    std::wstring output = HostText::WideFromUtf8(line.dialog.outputPath);
    if (line.answer && !line.dialog.markdownOutput &&
        CountExportedPages(output, pages, report.handed, exported)) {
        const size_t* wrote = exported.byKind;
        std::printf("; %u exported (%u text, %u formatted, %u web, %u of other kinds)",
                    static_cast<unsigned>(wrote[kTextPage] + wrote[kFormattedTextPage] +
                                          wrote[kWebPage] + wrote[kOtherPage]),
                    static_cast<unsigned>(wrote[kTextPage]),
                    static_cast<unsigned>(wrote[kFormattedTextPage]),
                    static_cast<unsigned>(wrote[kWebPage]),
                    static_cast<unsigned>(wrote[kOtherPage]));
    }
    std::printf("; %u declined", static_cast<unsigned>(Host().declinedPages));
    if (report.unreadable > 0)
        std::printf("; %u could not be read", static_cast<unsigned>(report.unreadable));
    if (line.answer)
        std::printf("; output %s", line.outputName.c_str());
    std::printf("\n");
    if (report.titleCharactersReplaced > 0)
        std::fprintf(stderr,
                     "kerrow-host: %u characters of page names are not in code page %u and were "
                     "replaced in titles and paths\n",
                     static_cast<unsigned>(report.titleCharactersReplaced), GetACP());
}

// A message of the plug-in that tells of a failure, as opposed to a notice: the replaced
// characters' message and that of the pages the host could not convert (which the host has
// told of itself) are notices; the others say the file is not complete.
bool TellsOfFailure(const std::string& message, const PluginSession& plugin)
{
    for (UINT id : {IDS_CHARACTERS_REPLACED, IDS_PAGES_NOT_CONVERTED}) {
        std::string notice = plugin.MessageStart(id);
        if (!notice.empty() && message.compare(0, notice.size(), notice) == 0)
            return false;
    }
    return true;
}

void PrintPeakMemory()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)))
        std::printf("kerrow-host: peak working set %.1f MB\n",
                    static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0));
}

// A path named with --decline that no page of the document has: it answered nothing.
void TellDeclinedPathsNoPageHas(const std::vector<DocumentPage>& pages, const CommandLine& line)
{
    for (const std::string& declined : line.questions.declinedPages) {
        bool found = std::any_of(pages.begin(), pages.end(),
                                 [&](const DocumentPage& page) { return page.path == declined; });
        if (!found)
            std::fprintf(stderr, "kerrow-host: --decline %s: no page of the document has this path\n",
                         HostText::Utf8FromAnsi(declined).c_str());
    }
}

// The plug-in's message as the user gave the paths: the output path it was typed becomes
// the name the user knows it by.
std::string AsTheUserNamedIt(std::string message, const CommandLine& line)
{
    const std::string& typed = line.dialog.outputPath;
    if (typed.empty() || typed == line.outputName)
        return message;
    for (size_t at = message.find(typed); at != std::string::npos;
         at = message.find(typed, at + line.outputName.size()))
        message.replace(at, typed.size(), line.outputName);
    return message;
}

// Tells how a pass that ended early left the file.
void TellEndedEarly(const char* why, const PluginSession::PassReport& report, size_t pages)
{
    std::fprintf(stderr,
                 "kerrow-host: %s: the pass was ended after %u of %u pages; the file holds the "
                 "blocks of the pages handed before\n",
                 why, static_cast<unsigned>(report.pagesTaken), static_cast<unsigned>(pages));
}

int Export(PluginSession& plugin, const CommandLine& line, const std::vector<DocumentPage>& pages)
{
    Host().answers = line.questions;
    Host().answers.unattended = line.answer;

    std::string error;
    PluginSession::PassReport report;
    PluginSession::PassResult result;
    std::vector<std::string> messages;
    std::string refusal;
    if (line.answer) {
        OptionsAnswerer answerer(line.dialog);
        result = plugin.ExportDocument(pages, report, error);
        messages = answerer.Stop();
        refusal = answerer.Refusal();
    } else {
        result = plugin.ExportDocument(pages, report, error);
    }
    ConsoleInterruption::PassEnded();
    bool toldOfFailure = false;
    for (const std::string& message : messages) {
        std::fprintf(stderr, "Kerrow: %s\n", AsTheUserNamedIt(message, line).c_str());
        toldOfFailure = toldOfFailure || TellsOfFailure(message, plugin);
    }
    if (line.reportMemory)
        PrintPeakMemory();

    switch (result) {
    case PluginSession::PassResult::Failed:
        std::fprintf(stderr, "kerrow-host: %s\n", error.c_str());
        return kPluginFailed;
    case PluginSession::PassResult::Cancelled:
        if (!refusal.empty()) {
            std::fprintf(stderr, "Kerrow: %s\n", AsTheUserNamedIt(refusal, line).c_str());
            std::fputs("kerrow-host: the dialog refused the output path; nothing was exported\n",
                       stderr);
            return kPathRefused;
        }
        // The plug-in cancels the pass itself when its file will not open, and says so.
        if (toldOfFailure) {
            std::fputs("kerrow-host: the plug-in could not start the export; nothing was "
                       "exported\n",
                       stderr);
            return kPluginFailed;
        }
        std::fputs("kerrow-host: the export was cancelled\n", stderr);
        return kCancelled;
    case PluginSession::PassResult::OutOfMemory:
        PrintSummary(report, line, pages);
        TellEndedEarly("out of memory", report, pages.size());
        return kOutOfMemory;
    case PluginSession::PassResult::Interrupted:
        PrintSummary(report, line, pages);
        TellEndedEarly("interrupted", report, pages.size());
        return kInterrupted;
    case PluginSession::PassResult::Exported:
        break;
    }
    PrintSummary(report, line, pages);
    TellDeclinedPathsNoPageHas(pages, line);
    if (toldOfFailure)
        return kPluginFailed;
    return report.unreadable > 0 ? kPagesUnread : kExported;
}

int Run(const std::vector<std::wstring>& args)
{
    if (args.size() == 1 && (args[0] == L"--help" || args[0] == L"-h")) {
        std::fputs(kUsageText, stdout);
        return kExported;
    }
    CommandLine line;
    std::string error;
    if (!Parse(args, line, error))
        return Usage(error);
    ConsoleInterruption::Watch();
    // The document is walked before any window is made, so that a missing folder is told
    // the same way with a display or without one.
    std::vector<DocumentPage> pages;
    if (line.command == L"export") {
        std::wstring output = HostText::WideFromUtf8(line.dialog.outputPath);
        if (!WalkDocument(line.document, pages, output)) {
            std::fprintf(stderr, "kerrow-host: cannot read the document folder %s: %s\n",
                         line.documentName.c_str(), SystemErrorText(GetLastError()).c_str());
            return kNoDocument;
        }
        if (ConsoleInterruption::Requested()) {
            std::fputs("kerrow-host: interrupted before the pass started; nothing was exported\n",
                       stderr);
            return kInterrupted;
        }
    }
    if (!CreateMainWindow()) {
        // Without an X display Wine makes no window and sets no error code.
        DWORD failure = GetLastError();
        std::fprintf(stderr, "kerrow-host: cannot create the main window: %s\n",
                     failure != ERROR_SUCCESS
                         ? SystemErrorText(failure).c_str()
                         : "no display (windows need an X display: set DISPLAY, or run the host "
                           "through the scripts, which start Xvfb)");
        return kPluginFailed;
    }
    PluginSession plugin;
    if (!plugin.Load(line.plugin, error)) {
        std::fprintf(stderr, "kerrow-host: %s: %s\n", HostText::Utf8FromWide(line.plugin).c_str(),
                     error.c_str());
        return kPluginFailed;
    }
    return line.command == L"info" ? ShowInfo(plugin) : Export(plugin, line, pages);
}

}  // namespace

int main()
{
    std::vector<std::wstring> args = ProgramArguments();
    try {
        return Run(args);
    } catch (const std::bad_alloc&) {
        std::fputs("kerrow-host: out of memory\n", stderr);
        return kOutOfMemory;
    }
}
