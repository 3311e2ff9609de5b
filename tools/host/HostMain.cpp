// kerrow-host: a stand-in for the notebook application. It loads the plug-in, identifies it
// and runs an export pass over a document folder.
//
//   kerrow-host info [--plugin DLL]
//   kerrow-host export DOCUMENT [--plugin DLL] [--answer OUTPUT [options]]
//
// Without --answer the plug-in's dialog is shown to the user. With it the host answers the
// dialog itself through the dialog's windows, and the page questions too:
//   --rtf skip|convert  --html on|off  --full-path on|off  --confirm on|off  --show on|off
//   --decline PAGE      answer No for this page path (may be repeated)
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "DocumentTree.h"
#include "HostWindow.h"
#include "OptionsAnswerer.h"
#include "PluginSession.h"
#include "TextEncoding.h"

namespace {

// kPluginFailed covers more than the plug-in's own failure: main returns it when the main window
// cannot be created, and Export when the pass ended well but messages were collected on the way.
enum ExitCode { kExported = 0, kUsage = 1, kPluginFailed = 2, kCancelled = 3, kNoDocument = 4 };

int Usage()
{
    std::fputs("usage: kerrow-host info [--plugin DLL]\n"
               "       kerrow-host export DOCUMENT [--plugin DLL] [--answer OUTPUT\n"
               "           [--rtf skip|convert] [--html on|off] [--full-path on|off]\n"
               "           [--confirm on|off] [--show on|off] [--decline PAGE]...]\n",
               stderr);
    return kUsage;
}

std::wstring DefaultPluginPath()
{
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring path = exe;
    return path.substr(0, path.find_last_of(L'\\') + 1) + L"Kerrow.dll";
}

// What Parse fills in. The defaults stand for options that were not given, so the plug-in beside
// the executable is used unless --plugin names another.
struct CommandLine {
    std::wstring command;
    std::wstring document;
    std::wstring plugin = DefaultPluginPath();
    bool answer = false;
    DialogAnswers dialog;
    QuestionAnswers questions;
};

// Leaves the flag as it was when the value is neither "on" nor "off"; the comparison is
// case-sensitive.
bool ParseSwitch(const std::wstring& value, bool& flag)
{
    if (value == L"on" || value == L"off") {
        flag = value == L"on";
        return true;
    }
    return false;
}

// Stops at the first argument it cannot use. The line may then be half filled, so the caller must
// not use it after false. A repeated option overwrites its earlier value, except --decline, which
// adds to a list.
bool Parse(const std::vector<std::wstring>& args, CommandLine& line)
{
    if (args.empty())
        return false;
    line.command = args[0];
    size_t i = 1;
    if (line.command == L"export") {
        if (args.size() < 2)
            return false;
        line.document = args[i++];
    } else if (line.command != L"info") {
        return false;
    }
    for (; i < args.size(); ++i) {
        const std::wstring& name = args[i];
        // Each option takes exactly one value, so a name in last place fails: in "export Doc
        // --html" the name is at index 2 of 3 arguments and nothing follows it.
        if (i + 1 >= args.size())
            return false;
        const std::wstring& value = args[++i];
        bool ok = true;
        if (name == L"--plugin") {
            line.plugin = value;
        } else if (name == L"--answer") {
            line.answer = true;
            line.dialog.outputPath = HostText::Utf8FromWide(value);
        } else if (name == L"--rtf") {
            // The action is set even for a bad value, which does no harm because ok then ends the
            // parse.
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
        } else if (name == L"--decline") {
            // Kept in ANSI because the page is later searched for in the ANSI text of the
            // plug-in's question.
            line.questions.declinedPages.push_back(HostText::AnsiFromWide(value));
        } else {
            ok = false;
        }
        if (!ok)
            return false;
    }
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

// Reads the whole document first, so a folder that cannot be read ends the command before any pass
// starts. The plug-in must already be loaded.
int Export(PluginSession& plugin, const CommandLine& line)
{
    std::vector<DocumentPage> pages;
    if (!ReadDocument(line.document, pages)) {
        std::fprintf(stderr, "kerrow-host: cannot read the document folder %s\n",
                     HostText::Utf8FromWide(line.document).c_str());
        return kNoDocument;
    }
    // The answers must be in the shared host state before the pass, since the message box service
    // reads them there while the pass runs. The unattended flag is set second because copying the
    // questions overwrites it.
    Host().answers = line.questions;
    Host().answers.unattended = line.answer;

    std::string error;
    PluginSession::PassResult result;
    std::vector<std::string> messages;
    if (line.answer) {
        // Created before the pass so that it is already there when the plug-in's dialog opens;
        // Stop then hands over the messages it gathered.
        OptionsAnswerer answerer(line.dialog);
        result = plugin.ExportDocument(pages, error);
        messages = answerer.Stop();
    } else {
        result = plugin.ExportDocument(pages, error);
    }
    // Printed before the result is looked at, so they are shown for a failed or cancelled pass
    // too.
    for (const std::string& message : messages)
        std::fprintf(stderr, "Kerrow: %s\n", message.c_str());

    switch (result) {
    case PluginSession::PassResult::Failed:
        std::fprintf(stderr, "kerrow-host: %s\n", error.c_str());
        return kPluginFailed;
    case PluginSession::PassResult::Cancelled:
        std::fputs("kerrow-host: the export was cancelled\n", stderr);
        return kCancelled;
    case PluginSession::PassResult::Exported:
        break;
    }
    std::printf("kerrow-host: exported %u pages of %s", static_cast<unsigned>(pages.size()),
                HostText::Utf8FromWide(line.document).c_str());
    if (line.answer)
        std::printf(" into %s", line.dialog.outputPath.c_str());
    std::printf("\n");
    // A pass that reports success still gives exit code 2 when there were messages, so a script
    // notices them.
    return messages.empty() ? kExported : kPluginFailed;
}

}  // namespace

int main()
{
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    // Skips the program's own name and copies the strings, since LocalFree releases the array and
    // its strings together.
    std::vector<std::wstring> args(argv + 1, argv + count);
    LocalFree(argv);

    CommandLine line;
    if (!Parse(args, line))
        return Usage();
    // The window comes before the plug-in is loaded, so that VHK_GetMainWnd has a handle to return
    // from the plug-in's first call on.
    if (!CreateMainWindow()) {
        std::fputs("kerrow-host: cannot create the main window\n", stderr);
        return kPluginFailed;
    }
    PluginSession plugin;
    std::string error;
    if (!plugin.Load(line.plugin, error)) {
        std::fprintf(stderr, "kerrow-host: %s: %s\n", HostText::Utf8FromWide(line.plugin).c_str(),
                     error.c_str());
        return kPluginFailed;
    }
    return line.command == L"info" ? ShowInfo(plugin) : Export(plugin, line);
}
