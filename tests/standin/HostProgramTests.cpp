// Whole export passes through the stand-in host program, which loads Kerrow.dll, reads a
// document folder and answers the options dialog from its command line.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "DocumentTree.h"
#include "ExportedPages.h"
#include "PageReadAhead.h"
#include "RtfToText.h"
#include "support/AnsiText.h"
#include "support/ChildProcess.h"
#include "support/ExpectedBlock.h"
#include "support/Registry.h"
#include "support/PassTest.h"
#include "support/TempFiles.h"
#include "support/WindowAutomation.h"

namespace {

struct HostRun {
    bool finished = false;
    DWORD exitCode = 0;
    std::string output;
};

std::string ExeFolder()
{
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string folder(exe);
    return folder.substr(0, folder.find_last_of('\\'));
}

// kerrow-host.exe started with the arguments (UTF-8), its output going to a log file. It is
// waited for within a bound and ended if it outlives it, or with the test program if that
// ends first.
class HostProcess {
public:
    HostProcess(const std::vector<std::string>& args, const std::string& outputLog)
        : outputLog_(outputLog)
    {
        std::wstring command =
            L"\"" + WideFromUtf8((ExeFolder() + "\\kerrow-host.exe").c_str()) + L"\"";
        for (const std::string& arg : args)
            command += L" \"" + WideFromUtf8(arg.c_str()) + L"\"";
        SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
        log_ = CreateFileA(outputLog.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                           CREATE_ALWAYS, 0, nullptr);
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = log_;
        startup.hStdError = log_;
        started_ = StartChildProcess(command, true, startup, process_);
    }
    ~HostProcess()
    {
        Wait();
        if (started_) {
            CloseHandle(process_.hThread);
            CloseHandle(process_.hProcess);
        }
        CloseHandle(log_);
    }
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    DWORD Id() const { return started_ ? process_.dwProcessId : 0; }

    HostRun Wait()
    {
        if (started_ && !waited_) {
            waited_ = true;
            run_.finished = WaitForSingleObject(process_.hProcess, 60000) == WAIT_OBJECT_0;
            if (!run_.finished)
                TerminateProcess(process_.hProcess, 99);
            GetExitCodeProcess(process_.hProcess, &run_.exitCode);
            FlushFileBuffers(log_);
            run_.output = ReadFileBytes(outputLog_);
        }
        return run_;
    }

private:
    std::string outputLog_;
    HANDLE log_ = INVALID_HANDLE_VALUE;
    PROCESS_INFORMATION process_ = {};
    bool started_ = false;
    bool waited_ = false;
    HostRun run_;
};

HostRun RunHost(const std::vector<std::string>& args, const std::string& outputLog)
{
    return HostProcess(args, outputLog).Wait();
}

// The system's words for an error, as a person should read them in the host's messages.
std::string SystemWords(DWORD error)
{
    wchar_t words[512] = {};
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, words, 512, nullptr);
    std::wstring text(words, length);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' ||
                             text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    return Utf8FromWide(text);
}

// A file of the document held open by another program that shares it with no one, for as long
// as the object lives.
class HeldWithoutSharing {
public:
    explicit HeldWithoutSharing(const std::string& pathUtf8)
        : handle_(CreateFileW(WideFromUtf8(pathUtf8.c_str()).c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr))
    {
    }
    ~HeldWithoutSharing()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }
    HeldWithoutSharing(const HeldWithoutSharing&) = delete;
    HeldWithoutSharing& operator=(const HeldWithoutSharing&) = delete;

    bool IsHeld() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

// A file of `size` bytes that holds no data on the disk: only its end is written.
void WriteSparseFile(const std::string& pathUtf8, uint64_t size)
{
    HANDLE file = CreateFileW(WideFromUtf8(pathUtf8.c_str()).c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN));
    EXPECT_TRUE(SetEndOfFile(file));
    CloseHandle(file);
}

// A small document with a page of every kind, Cyrillic among them.
class HostProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetPluginKey();
        document_ = folder_.File("doc");
        CreateDirectoryA(document_.c_str(), nullptr);
        Write("a Заметки.txt", u8"\n  Первая строка\nвторая  \n");
        CreateDirectoryW(WideFromUtf8((document_ + u8"\\b Папка").c_str()).c_str(), nullptr);
        Write(u8"b Папка\\rich.rtf", R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0 Arial;}}\f0 \'c6\'e8\'f0\par plain})");
        Write(u8"b Папка\\web.html", u8"<html><head><title>x</title></head><body><p>Веб &amp; страница</p></body></html>");
        Write("c other.dat", "not exported");
        output_ = folder_.File("out.txt");
    }
    void TearDown() override { ResetPluginKey(); }

    void Write(const char* nameUtf8, const std::string& bytes)
    {
        std::wstring path = WideFromUtf8((document_ + "\\" + nameUtf8).c_str());
        FILE* file = _wfopen(path.c_str(), L"wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }

    HostRun Export(std::vector<std::string> options)
    {
        std::vector<std::string> args = {"export", document_, "--answer", output_};
        args.insert(args.end(), options.begin(), options.end());
        return RunHost(args, folder_.File("host.log"));
    }

    // The file of an export of the document as SetUp makes it, without the paths: every page
    // but the one of another kind.
    static std::string EveryPageWithoutPath()
    {
        return BlockWithoutPath(Ansi(u8"a Заметки"), Ansi(u8"Первая строка\r\nвторая")) +
               BlockWithoutPath(Ansi(u8"b Папка"), "") +
               BlockWithoutPath("rich", Ansi(u8"Жир\r\nplain")) +
               BlockWithoutPath("web", Ansi(u8"Веб & страница"));
    }

    TempFolder folder_;
    std::string document_;
    std::string output_;
};

TEST_F(HostProgramTest, InfoPrintsWhatIdentificationReports)
{
    HostRun run = RunHost({"info"}, folder_.File("info.log"));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_NE(run.output.find(u8"title:          Плагин для Veloma Kerrow"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("menu caption:   Kerrow..."), std::string::npos);
    EXPECT_NE(run.output.find("page procedure: KerrowProc"), std::string::npos);
    EXPECT_NE(run.output.find("pass procedure: Vel_InitTreePass"), std::string::npos);
}

TEST_F(HostProgramTest, EveryKindOfPageWithTheFullPath)
{
    HostRun run = Export({"--rtf", "convert", "--html", "on", "--full-path", "on"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    std::string notes = Ansi(u8"a Заметки"), folder = Ansi(u8"b Папка");
    std::string richPath = folder + "\\rich", webPath = folder + "\\web";
    EXPECT_EQ(ReadFileBytes(output_),
              BlockWithPath(notes, notes, Ansi(u8"Первая строка\r\nвторая")) +
                  BlockWithPath(folder, folder, "") +
                  BlockWithPath("rich", richPath, Ansi(u8"Жир\r\nplain")) +
                  BlockWithPath("web", webPath, Ansi(u8"Веб & страница")));
}

// --utf8 on answers the check box: the same blocks, in UTF-8 after the byte order mark, and a
// text page that the ANSI code page cannot hold reaches the file whole.
TEST_F(HostProgramTest, Utf8AnswerWritesTheFileInUtf8)
{
    Write(u8"d Разное.txt", u8"中文 и \U0001F600");
    HostRun run = Export({"--full-path", "off", "--utf8", "on"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(ReadFileBytes(output_),
              "\xEF\xBB\xBF" + BlockWithoutPath(u8"a Заметки", u8"Первая строка\r\nвторая") +
                  BlockWithoutPath(u8"b Папка", "") + BlockWithoutPath("rich", u8"Жир\r\nplain") +
                  BlockWithoutPath("web", u8"Веб & страница") +
                  BlockWithoutPath(u8"d Разное", u8"中文 и \U0001F600"));
    EXPECT_EQ(ReadStored("UTF8Output").AsDword(), 1u);

    run = Export({"--full-path", "off", "--utf8", "off"});
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(ReadFileBytes(output_).substr(0, 70), std::string(70, '*'));
    EXPECT_EQ(ReadStored("UTF8Output").AsDword(), 0u);
}

// --markdown on answers its check box: every page a heading at its depth, then its body.
TEST_F(HostProgramTest, MarkdownAnswerWritesHeadingsByDepth)
{
    HostRun run = Export({"--full-path", "off", "--markdown", "on"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(ReadFileBytes(output_),
              Ansi(u8"# a Заметки\r\n\r\nПервая строка\\\r\nвторая\r\n\r\n"
                   u8"# b Папка\r\n\r\n"
                   u8"## rich\r\n\r\nЖир\\\r\nplain\r\n\r\n"
                   u8"## web\r\n\r\nВеб & страница\r\n\r\n"));
    EXPECT_EQ(ReadStored("MarkdownOutput").AsDword(), 1u);

    run = Export({"--full-path", "off", "--markdown", "off"});
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(ReadFileBytes(output_).substr(0, 70), std::string(70, '*'));
    EXPECT_EQ(ReadStored("MarkdownOutput").AsDword(), 0u);
}

TEST_F(HostProgramTest, OptionsLeaveOutPathsFormattedAndWebPages)
{
    HostRun run = Export({"--rtf", "skip", "--html", "off", "--full-path", "off"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(ReadFileBytes(output_),
              BlockWithoutPath(Ansi(u8"a Заметки"), Ansi(u8"Первая строка\r\nвторая")) +
                  BlockWithoutPath(Ansi(u8"b Папка"), ""));
    EXPECT_EQ(ReadStored("RTFAction").AsDword(), 0u);
    EXPECT_EQ(ReadStored("IncludeHtml").AsDword(), 0u);
    EXPECT_EQ(ReadStored("IncludeFullPath").AsDword(), 0u);
}

TEST_F(HostProgramTest, ConfirmationAnsweredNoLeavesThatPageOut)
{
    HostRun run = Export({"--full-path", "off", "--confirm", "on", "--decline", u8"b Папка",
                          "--decline", u8"b Папка\\web"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(ReadFileBytes(output_),
              BlockWithoutPath(Ansi(u8"a Заметки"), Ansi(u8"Первая строка\r\nвторая")) +
                  BlockWithoutPath("rich", Ansi(u8"Жир\r\nplain")));
    EXPECT_EQ(ReadStored("ConfirmForPages").AsDword(), 1u);
}

TEST_F(HostProgramTest, RefusedPathHasAnExitCodeOfItsOwn)
{
    output_ = folder_.File("missing\\out.txt");
    HostRun run = Export({});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 7u) << run.output;
    EXPECT_NE(run.output.find(u8"Путь не существует."), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("the dialog refused the output path; nothing was exported"),
              std::string::npos);
    EXPECT_FALSE(PathExists(output_));
}

// A write that fails is a failure the plug-in tells: the exit code says so. The plug-in's
// message names the file as the user named it (the Linux path the export script was given).
TEST_F(HostProgramTest, FailedWriteExitsAsAFailure)
{
    output_ = "Z:\\dev\\full";
    HostRun run = Export({"--output-name", "/dev/full"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 2u) << run.output;
    EXPECT_NE(run.output.find(u8"Kerrow: Не могу записать в файл /dev/full"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("Z:\\dev\\full"), std::string::npos) << run.output;
}

// A file the plug-in cannot open (here a folder of that name; another program that holds the
// file is refused the same way) cancels the pass with a message: a failure, not a cancel.
TEST_F(HostProgramTest, FileThePlugInCannotOpenExitsAsAFailure)
{
    output_ = folder_.File("a folder");
    ASSERT_TRUE(CreateDirectoryA(output_.c_str(), nullptr));
    HostRun run = Export({});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 2u) << run.output;
    EXPECT_NE(run.output.find(u8"Kerrow: Не могу открыть или создать"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("the export was cancelled"), std::string::npos) << run.output;
}

// Names and text that code page 1251 lacks: the text page goes to the plug-in for conversion,
// which counts what it replaced; the host counts what it replaced in the names. Both are
// notices, not failures.
TEST_F(HostProgramTest, CharactersTheCodePageLacksAreToldAndAreNoFailure)
{
    Write(u8"07 日本語 名前.txt", u8"日本語 page");
    HostRun run = Export({"--full-path", "off"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_NE(run.output.find(u8"Заменено символов: 3"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("5 characters of page names are not in code page 1251 and were "
                              "replaced in titles and paths"),
              std::string::npos)
        << run.output;
    std::string output = ReadFileBytes(output_);
    EXPECT_NE(output.find(BlockWithoutPath("07 ??? ??", "??? page")), std::string::npos) << output;
}

// Text pages that go to the plug-in for conversion arrive whole where the file holds them: a
// UTF-8 file keeps the text the code page lacks, and a NUL is a space, not the page's end.
TEST_F(HostProgramTest, TextPagesHandedForConversionArriveWhole)
{
    Write(u8"07 日本語.txt", u8"日本語 page");
    Write("08 nul.txt", std::string("before\0after", 12));
    HostRun run = Export({"--full-path", "off", "--utf8", "on"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    std::string output = ReadFileBytes(output_);
    EXPECT_NE(output.find(BlockWithoutPath("07 ???", u8"日本語 page") +
                          BlockWithoutPath("08 nul", "before after")),
              std::string::npos)
        << output;
}

// What real pages say reaches the file, and what had to be guessed is told: a web page in
// gb18030 (it came out empty once), a UTF-8 text page whose last character is cut, an RTF
// document in a code page Windows cannot decode, a web page that declares nothing and is no
// UTF-8.
TEST_F(HostProgramTest, PagesInEncodingsToReadAsTheySayArriveWhole)
{
    Write("09 gb.html", "<meta charset=\"gb18030\"><p>\xD6\xD0\xCE\xC4 \x94" "9\xFC" "6</p>");
    Write("10 cut.txt", u8"Привет мир" + std::string("\xD0"));
    Write("11 cp.rtf", "{\\rtf1\\ansi\\ansicpg1200 caf\\'e9}");
    Write("12 guess.html", "<p>\xC6</p>");
    HostRun run = Export({"--full-path", "off", "--utf8", "on"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    std::string output = ReadFileBytes(output_);
    EXPECT_NE(output.find(BlockWithoutPath("09 gb", u8"中文 😀") +
                          BlockWithoutPath("10 cut", u8"Привет мир\uFFFD") +
                          BlockWithoutPath("11 cp", u8"café") +
                          BlockWithoutPath("12 guess", u8"Ж")),
              std::string::npos)
        << output;
    EXPECT_NE(run.output.find("page 10 cut: 1 byte not valid UTF-8: read as UTF-8, each bad byte "
                              "as U+FFFD"),
              std::string::npos)
        << run.output;
    // The notes of the conversions, told as the plug-in asks for them: in page order.
    size_t rtfNote = run.output.find("page 11 cp: code page 1200 cannot be decoded on this "
                                     "system: its bytes read in code page 1252");
    size_t htmlNote = run.output.find("page 12 guess: not valid UTF-8 and no charset declared: "
                                      "read in code page 1251");
    EXPECT_NE(rtfNote, std::string::npos) << run.output;
    EXPECT_NE(htmlNote, std::string::npos) << run.output;
    EXPECT_LT(rtfNote, htmlNote) << run.output;
}

// Web pages in a UTF-16 file, as .htm, or with a NUL: the text after the NUL is kept.
TEST_F(HostProgramTest, WebPagesOfEveryFormArriveWhole)
{
    Write("e wide.htm", std::string("\xFF\xFE<\0p\0>\0\x16\x04", 10));
    Write("f nul.html", std::string("<p>before\0 after</p>", 20));
    HostRun run = Export({"--full-path", "off"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    std::string output = ReadFileBytes(output_);
    EXPECT_NE(output.find(BlockWithoutPath("e wide", Ansi(u8"Ж")) +
                          BlockWithoutPath("f nul", "before after")),
              std::string::npos)
        << output;
}

TEST_F(HostProgramTest, PersonAnswersTheDialogAndTheHostsQuestionBox)
{
    HostProcess host({"export", document_}, folder_.File("person.log"));
    HWND dialog = WaitForWindowOf(host.Id(), "#32770", "Kerrow");
    ASSERT_NE(dialog, nullptr) << host.Wait().output;
    ClickNow(dialog, IDC_INCLUDE_FULL_PATH);
    ClickNow(dialog, IDC_CONFIRM_PAGES);
    TypeText(dialog, IDC_FILE_COMBO, output_.c_str());
    PressButton(dialog, IDOK);

    // The first page's question; clearing the box stops the questions for the rest.
    HWND question = WaitForWindowOf(host.Id(), "#32770", "Veloma");
    ASSERT_NE(question, nullptr) << host.Wait().output;
    std::string text = ItemText(question, 102);
    std::string label = ItemText(question, 103);
    bool wasChecked = IsChecked(question, 103);
    ClickNow(question, 103);
    PressButton(question, IDYES);
    ASSERT_TRUE(WaitUntilClosed(question));
    HWND secondQuestion = WaitForWindowOf(host.Id(), "#32770", "Veloma", 1500);
    if (secondQuestion != nullptr)
        PressButton(secondQuestion, IDNO);

    HostRun run = host.Wait();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(text, u8"Экспортировать страницу [a Заметки]?");
    EXPECT_EQ(label, u8"Показывать подтверждение");
    EXPECT_TRUE(wasChecked);
    EXPECT_EQ(secondQuestion, nullptr);
    EXPECT_EQ(ReadFileBytes(output_), EveryPageWithoutPath());
}

// The summary counts the pages handed by kind, and beside them those the plug-in wrote into
// the file, as its blocks show them (in either encoding); a Markdown file and a file on no
// disk show none.
TEST_F(HostProgramTest, SummaryCountsThePagesHandedAndExportedByKind)
{
    const std::string handed = "5 pages of " + document_ +
                               " handed to the plug-in (2 text, 1 formatted, 1 web, 1 of other "
                               "kinds)";
    const struct {
        const char* label;
        std::vector<std::string> options;
        std::string said;
    } cases[] = {
        {"a folder declined",
         {"--full-path", "off", "--confirm", "on", "--decline", u8"b Папка"},
         handed + "; 3 exported (1 text, 1 formatted, 1 web, 0 of other kinds); 1 declined; "
                  "output " + output_},
        {"formatted and web pages left out", {"--rtf", "skip", "--html", "off"},
         handed + "; 2 exported (2 text, 0 formatted, 0 web, 0 of other kinds); 0 declined"},
        {"in UTF-8 with the paths", {"--utf8", "on", "--full-path", "on"},
         handed + "; 4 exported (2 text, 1 formatted, 1 web, 0 of other kinds); 0 declined"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        HostRun run = Export(c.options);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0u) << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    }
    for (const auto& unseen : {std::vector<std::string>{"--markdown", "on"},
                               std::vector<std::string>{"--answer", "Z:\\dev\\null"}}) {
        SCOPED_TRACE(unseen[0]);
        HostRun run = Export(unseen);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0u) << run.output;
        EXPECT_NE(run.output.find(handed + "; 0 declined; output "), std::string::npos)
            << run.output;
    }
}

// A page the host cannot read or convert is told with its path and left out; the rest of the
// document is exported, and the exit code says that pages are missing.
TEST_F(HostProgramTest, PagesThatCannotBeReadAreToldAndSkipped)
{
    Write("d broken.rtf", "not formatted text at all");
    Write("e old.txt", Ansi(u8"Старый текст"));  // code page 1251, not UTF-8
    HostRun run;
    {
        HeldWithoutSharing held(document_ + u8"\\a Заметки.txt");
        ASSERT_TRUE(held.IsHeld());
        run = Export({"--full-path", "off"});
    }
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 5u) << run.output;
    EXPECT_NE(run.output.find(u8"page a Заметки: cannot open the file: " + SystemWords(32) +
                              "; skipped"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("page d broken: cannot convert it to plain text; left out"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("page e old: not valid UTF-8: read in code page 1251"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("; 2 could not be read"), std::string::npos) << run.output;
    EXPECT_EQ(ReadFileBytes(output_),
              BlockWithoutPath(Ansi(u8"b Папка"), "") +
                  BlockWithoutPath("rich", Ansi(u8"Жир\r\nplain")) +
                  BlockWithoutPath("web", Ansi(u8"Веб & страница")) +
                  BlockWithoutPath("e old", Ansi(u8"Старый текст")));
}

// Pages of other kinds are handed with an empty content and never opened: a file another
// program holds whole, or one of many gigabytes, costs the pass nothing.
TEST_F(HostProgramTest, PagesOfOtherKindsAreNeverRead)
{
    WriteSparseFile(document_ + "\\d movie.mp4", 3ull << 30);
    HostRun run;
    {
        HeldWithoutSharing held(document_ + "\\c other.dat");
        ASSERT_TRUE(held.IsHeld());
        run = Export({"--full-path", "off"});
    }
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_NE(run.output.find("(2 text, 1 formatted, 1 web, 2 of other kinds)"), std::string::npos)
        << run.output;
    EXPECT_EQ(ReadFileBytes(output_), EveryPageWithoutPath());
}

// A page larger than the host can hold is told with its size and skipped (a file over 4 GB
// among them, whose size cut to 32 bits would look small); the rest of the pass goes on.
TEST_F(HostProgramTest, PageLargerThanTheHostCanHoldIsToldAndSkipped)
{
    WriteSparseFile(document_ + "\\d big.txt", 3ull << 30);
    WriteSparseFile(document_ + "\\e bigger.html", (4ull << 30) + 4097);
    HostRun run = Export({"--full-path", "off"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 5u) << run.output;
    EXPECT_NE(run.output.find("page d big: the file holds 3221225472 bytes (3072 MB), more than "
                              "the host can hold (1024 MB); skipped"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("page e bigger: the file holds 4294971393 bytes (4096 MB)"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("; 2 could not be read"), std::string::npos) << run.output;
    EXPECT_EQ(ReadFileBytes(output_), EveryPageWithoutPath());
}

// A page the host can read but not hold as wide text (1000 MB of NULs, which would take
// 2000 MB in UTF-16: more than a 32-bit process has) runs it out of memory: the pass is still
// ended, so the pages handed before it are in the file and the plug-in tells at the end what
// it replaced in them, and the exit code says why.
TEST_F(HostProgramTest, OutOfMemoryStillEndsThePass)
{
    Write(u8"a0 日本.txt", u8"日本");
    WriteSparseFile(document_ + "\\b Папка\\z nothing.txt", 1000ull << 20);
    HostRun run = Export({"--full-path", "off"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 6u) << run.output;
    EXPECT_NE(run.output.find("kerrow-host: out of memory: the pass was ended after 5 of 7 pages; "
                              "the file holds the blocks of the pages handed before"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(u8"Заменено символов: 2"), std::string::npos) << run.output;
    EXPECT_EQ(ReadFileBytes(output_),
              BlockWithoutPath(Ansi(u8"a Заметки"), Ansi(u8"Первая строка\r\nвторая")) +
                  BlockWithoutPath("a0 ??", "??") + BlockWithoutPath(Ansi(u8"b Папка"), "") +
                  BlockWithoutPath("rich", Ansi(u8"Жир\r\nplain")) +
                  BlockWithoutPath("web", Ansi(u8"Веб & страница")));
}

// A page larger than what the host reads ahead is read when its turn comes, whole.
// A web page is converted as it is read, but memory too short for its text fails the pass
// only where a conversion on request would have failed: when the plug-in asks for the text.
TEST_F(HostProgramTest, WebPageMemoryCannotHoldFailsOnlyWhenItsTextIsAskedFor)
{
    WriteSparseFile(document_ + "\\b Папка\\z nothing.html", 1000ull << 20);
    HostRun asked = Export({"--full-path", "off"});
    ASSERT_TRUE(asked.finished);
    EXPECT_EQ(asked.exitCode, 6u) << asked.output;
    EXPECT_NE(asked.output.find("kerrow-host: out of memory: the pass was ended after 4 of 6 "
                                "pages"),
              std::string::npos)
        << asked.output;
    HostRun left = Export({"--full-path", "off", "--html", "off"});
    ASSERT_TRUE(left.finished);
    EXPECT_EQ(left.exitCode, 0u) << left.output;
}

TEST_F(HostProgramTest, PageOverTheReadAheadLimitIsExportedWhole)
{
    std::string text, expected;
    for (int line = 0; text.size() <= 17 * 1024 * 1024; ++line) {
        std::string words = "line " + std::to_string(line) + " of a long page";
        text += words + "\n";
        expected += words + "\r\n";
    }
    expected.resize(expected.size() - 2);
    Write("d long.txt", text);
    HostRun run = Export({"--full-path", "off"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    std::string output = ReadFileBytes(output_);
    EXPECT_TRUE(output.find(BlockWithoutPath("d long", expected)) != std::string::npos);
}

// The export's own output inside the document is no page of it, under its name or another
// (a hard link): a second export into the same file writes what the first wrote.
TEST_F(HostProgramTest, OutputFileInsideTheDocumentIsNoPage)
{
    output_ = document_ + "\\z out.txt";
    HostRun run = Export({"--full-path", "off"});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    std::string first = ReadFileBytes(output_);
    ASSERT_TRUE(CreateHardLinkA((document_ + "\\y link.txt").c_str(), output_.c_str(), nullptr));
    run = Export({"--full-path", "off"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(ReadFileBytes(output_), first);
    EXPECT_EQ(first, EveryPageWithoutPath());
}

// A document whose only page cannot be read exports nothing and says so by its exit code.
TEST_F(HostProgramTest, OneUnreadableEntryAloneGivesExitFive)
{
    document_ = folder_.File("lone");
    ASSERT_TRUE(CreateDirectoryA(document_.c_str(), nullptr));
    Write("only.txt", "text");
    HostRun run;
    {
        HeldWithoutSharing held(document_ + "\\only.txt");
        ASSERT_TRUE(held.IsHeld());
        run = Export({});
    }
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 5u) << run.output;
    EXPECT_NE(run.output.find("page only: cannot open the file: " + SystemWords(32) + "; skipped"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(ReadFileBytes(output_), "");
}

// --decline with a path that no page has answered nothing: the host says so at the end.
TEST_F(HostProgramTest, DeclinedPathThatNoPageHasIsTold)
{
    HostRun run = Export({"--full-path", "off", "--confirm", "on", "--decline", u8"b Папка\\web",
                          "--decline", u8"b Папка\\нет такой"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_NE(run.output.find(u8"kerrow-host: --decline b Папка\\нет такой: no page of the "
                              u8"document has this path"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find(u8"--decline b Папка\\web:"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("; 1 declined"), std::string::npos) << run.output;
}

// A usage error names what was wrong and points to --help in one line; the whole help is
// printed only when asked for.
TEST_F(HostProgramTest, ExitCodesTellWhatHappened)
{
    const std::string missingDocument = "C:\\no\\such\\document";
    const struct {
        const char* label;
        std::vector<std::string> args;
        DWORD exitCode;
        std::string said;
    } cases[] = {
        {"help", {"--help"}, 0, "--decline PAGE"},
        {"no arguments", {}, 1, "kerrow-host: no command: give info or export DOCUMENT"},
        {"unknown option", {"info", "--bogus", "x"}, 1, "kerrow-host: unknown option --bogus"},
        {"unknown command", {"import", "x"}, 1, "kerrow-host: unknown command import"},
        {"wrong value", {"export", document_, "--html", "yes"}, 1,
         "kerrow-host: --html takes on or off, not \"yes\""},
        {"wrong RTF action", {"export", document_, "--rtf", "keep"}, 1,
         "kerrow-host: --rtf takes skip or convert, not \"keep\""},
        {"missing value", {"info", "--plugin"}, 1, "kerrow-host: --plugin needs a value"},
        {"no document", {"export"}, 1, "kerrow-host: export needs a document folder"},
        {"no document after the options", {"export", "--answer", output_}, 1,
         "kerrow-host: export needs a document folder"},
        {"two documents", {"export", document_, "C:\\other"}, 1,
         "kerrow-host: unexpected argument C:\\other"},
        {"export option given to info", {"info", "--answer", output_}, 1,
         "kerrow-host: info takes only --plugin, not --answer"},
        {"memory report asked of info", {"info", "--report-memory"}, 1,
         "kerrow-host: info takes only --plugin, not --report-memory"},
        {"decline without confirmation",
         {"export", document_, "--answer", output_, "--decline", "page"}, 1,
         "kerrow-host: --decline needs --answer and --confirm on"},
        {"missing document", {"export", missingDocument, "--answer", output_}, 4,
         "kerrow-host: cannot read the document folder " + missingDocument + ": " +
             SystemWords(ERROR_PATH_NOT_FOUND)},
        {"document after the options",
         {"export", "--plugin", "C:\\no\\such.dll", document_, "--answer", output_}, 2,
         "C:\\no\\such.dll: cannot load the plug-in module: " + SystemWords(ERROR_MOD_NOT_FOUND)},
        {"plug-in that does not load", {"info", "--plugin", "C:\\no\\such.dll"}, 2,
         "cannot load the plug-in module: " + SystemWords(ERROR_MOD_NOT_FOUND)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        HostRun run = RunHost(c.args, folder_.File("codes.log"));
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
        if (c.exitCode == 1) {
            EXPECT_NE(run.output.find("kerrow-host --help shows the commands and options."),
                      std::string::npos)
                << run.output;
            EXPECT_EQ(run.output.find("usage:"), std::string::npos) << run.output;
        }
        EXPECT_EQ(run.output.find("(error "), std::string::npos) << run.output;
    }
    EXPECT_FALSE(PathExists(output_));
}

TEST(DocumentTreeTest, MissingFolderIsRefused)
{
    std::vector<DocumentPage> pages;
    EXPECT_FALSE(WalkDocument(L"C:\\no\\such\\document", pages));
    EXPECT_TRUE(pages.empty());
}

// A text page's file and what the host hands over for it.
struct TextPageCase {
    const char* label;
    std::string bytes;
    std::string content;
    const char* note;
    std::wstring wide;  // the text handed for conversion; empty for none
    size_t pieces = 1;  // how many pieces of the file are read at once
};

// Reads each case's bytes as a text page's file, with the size the walk would list.
template <size_t Count>
void ExpectTextPagesRead(const TextPageCase (&cases)[Count])
{
    TempFolder folder;
    PageReader reader;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string path = folder.File("page.txt");
        WriteFileBytes(path, c.bytes);
        DocumentPage page;
        page.file = WideFromUtf8(path.c_str());
        page.size = c.bytes.size();
        PageContent content;
        EXPECT_TRUE(reader.Read(page, content)) << content.note;
        EXPECT_EQ(content.bytes.size(), c.content.size());
        EXPECT_TRUE(content.bytes == c.content);
        EXPECT_EQ(content.note, c.note);
        EXPECT_EQ(content.needsConversion, !c.wide.empty());
        EXPECT_TRUE(content.wide.View() == c.wide);
        EXPECT_EQ(content.piecesReadAtOnce, c.pieces);
    }
}

// A text page's content: UTF-8 in the ANSI code page, read piece by piece; text that the
// code page cannot hold, or that holds a NUL, is kept whole as wide text for conversion. One
// reader reads every case, as it reads every page of a pass: nothing of a page reaches the
// next.
TEST(DocumentTreeTest, TextPagesAreReadAsUtf8OrUtf16OrElseAs1251)
{
    const std::string piece(1024 * 1024, 'a');
    const std::string notUtf8 = "not valid UTF-8: read in code page 1251";
    const TextPageCase cases[] = {
        {"UTF-8", u8"Привет", Ansi(u8"Привет"), "", {}},
        {"byte order mark dropped", "\xEF\xBB\xBF" + std::string(u8"Ж"), Ansi(u8"Ж"), "", {}},
        {"a character across two pieces", piece.substr(1) + u8"Ж" + "b",
         piece.substr(1) + Ansi(u8"Ж") + "b", "", {}},
        {"three bytes across two pieces", piece.substr(2) + u8"€", piece.substr(2) + Ansi(u8"€"),
         "", {}},
        {"code page 1251", Ansi(u8"Старый"), Ansi(u8"Старый"), notUtf8.c_str(), {}},
        {"code page 1251 ending below 0xC0", Ansi(u8"Старый текст."), Ansi(u8"Старый текст."),
         notUtf8.c_str(), {}},
        {"cut at the end", "abc\xD0", "abc\xD0", notUtf8.c_str(), {}},
        {"empty", "", "", "", {}},
        {"UTF-16 little-endian", std::string("\xFF\xFE\x1F\x04\x40\x04\r\0\n\0!\0", 12),
         Ansi(u8"Пр\r\n!"), "", {}},
        {"UTF-16 big-endian", std::string("\xFE\xFF\x04\x1F\0a", 6), Ansi(u8"Пa"), "", {}},
        {"UTF-16 with text the code page lacks", std::string("\xFF\xFE\xE5\x65\x2C\x67", 6),
         "", "", L"\x65E5\x672C"},
        {"UTF-16 with an odd last byte", std::string("\xFE\xFF\x04\x16\0", 5), "", "",
         L"\x0416\xFFFD"},
        {"text the code page lacks", u8"Ж 日本語 é", "", "", L"\x0416 \x65E5\x672C\x8A9E \x00E9"},
        {"only a near match that it lacks", u8"café", "", "", L"caf\x00E9"},
        {"lacking it in the second piece", piece + u8"日", "", "",
         std::wstring(piece.begin(), piece.end()) + L"\x65E5"},
        {"a NUL", std::string("before\0after", 12), "", "", std::wstring(L"before\0after", 12)},
        {"a NUL in code page 1251", std::string("\xC6\0\xC6", 3), "", notUtf8.c_str(),
         std::wstring(L"\x0416\0\x0416", 3)},
        // UTF-8 with a few bad bytes is UTF-8 still: each bad byte is one U+FFFD.
        {"UTF-8 with its last character cut", u8"Привет мир" + std::string("\xD0"), "",
         "1 byte not valid UTF-8: read as UTF-8, each bad byte as U+FFFD",
         L"\x041F\x0440\x0438\x0432\x0435\x0442 \x043C\x0438\x0440\xFFFD"},
        {"UTF-8 with bad bytes in a later piece", u8"Жир и мёд" + piece + "\xE2\x82 \xC0\xAF\r", "",
         "4 bytes not valid UTF-8: read as UTF-8, each bad byte as U+FFFD",
         L"\x0416\x0438\x0440 \x0438 \x043C\x0451\x0434" + std::wstring(piece.begin(), piece.end()) +
             L"\xFFFD\xFFFD \xFFFD\xFFFD\n"},
        {"UTF-8 of a surrogate and of a point past Unicode",
         u8"Жир и мёд" + std::string("\xED\xA0\x80\xF4\x90\x80\x80"), "",
         "7 bytes not valid UTF-8: read as UTF-8, each bad byte as U+FFFD",
         L"\x0416\x0438\x0440 \x0438 \x043C\x0451\x0434" + std::wstring(7, L'\xFFFD')},
        {"UTF-8 cut across the pieces' border", piece.substr(1) + u8"Ж" + "\xD0", "",
         "1 byte not valid UTF-8: read as UTF-8, each bad byte as U+FFFD",
         std::wstring(piece.begin() + 1, piece.end()) + L"\x0416\xFFFD"},
        {"more bad bytes than characters", u8"Ж" + Ansi(u8"Жир"), u8"Ж" + Ansi(u8"Жир"),
         notUtf8.c_str(), {}},
        {"old Mac line ends", "one\rtwo\r\nthree\r", "one\ntwo\r\nthree\n", "", {}},
        {"old Mac line ends in code page 1251", "\xC6\r\xC6", "\xC6\n\xC6", notUtf8.c_str(), {}},
    };
    ExpectTextPagesRead(cases);
}

// The processors this process may run on.
size_t ProcessorsOfTheProcess()
{
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
        return 1;
    size_t processors = 0;
    for (; process != 0; process >>= 1)
        processors += process & 1;
    return processors;
}

// A large UTF-8 text page, read in pieces at once when the process may run on several
// processors, is the same text as one reading gives. A page of 9 MB is cut in two at its
// middle, moved on to the next character's start: the cases put a three-byte character, a
// CR LF or a byte order mark there, and what makes the page need its wide text (a NUL, a
// character the code page lacks, a bad byte, a text in code page 1251) in one piece or the
// other. A page whose pieces are all held by the code page is read in two at once; the others
// are read again as one.
TEST(DocumentTreeTest, LargeTextPagesReadInPiecesAreTheWholeText)
{
    const size_t inTwo = ProcessorsOfTheProcess() >= 2 ? 2 : 1;
    const std::string line = u8"Строка № 7 € и мёд… ab\r\n";
    std::string body;
    while (body.size() < 9 * 1024 * 1024)
        body += line;
    // ASCII letters put into `text` at `from` until its middle byte is what `middle(text, at)`
    // wants.
    auto padded = [](std::string text, auto middle, size_t from = 0) {
        while (!middle(text, text.size() / 2))
            text.insert(from, 1, 'p');
        return text;
    };
    auto insideEuro = [](const std::string& text, size_t at) {
        return text.compare(at - 1, 3, u8"€") == 0;
    };
    auto atLineFeed = [](const std::string& text, size_t at) { return text.compare(at - 1, 2, "\r\n") == 0; };
    const std::string mark = "\xEF\xBB\xBF";
    const size_t splitAt = body.find('a', body.size() / 2);  // between two characters
    const std::string half = body.substr(0, splitAt), rest = body.substr(splitAt);
    // A mark in the middle is text (a character the code page lacks), where the second piece
    // starts.
    const std::string markInTheMiddle = half + mark + std::string(half.size() - mark.size(), 'z');
    const std::string cutInEuro = padded(mark + body, insideEuro, mark.size());
    const std::string cutInLineEnd = padded(body + "end\r", atLineFeed);
    const std::string lacking = padded(body + u8"日", insideEuro);
    const std::string badByte = padded(body + "\xFF" + "end", insideEuro);
    std::string in1251;
    for (const std::string ansiLine = Ansi(line.c_str()); in1251.size() < 9 * 1024 * 1024;)
        in1251 += ansiLine;
    const TextPageCase cases[] = {
        {"a mark at the start, the middle inside a three-byte character", cutInEuro,
         Ansi(cutInEuro.substr(mark.size()).c_str()), "", {}, inTwo},
        {"the middle between a CR and its LF, a lone CR at the end", cutInLineEnd,
         Ansi(cutInLineEnd.substr(0, cutInLineEnd.size() - 1).c_str()) + "\n", "", {}, inTwo},
        {"a mark where the second piece starts", markInTheMiddle, "", "",
         WideFromUtf8(markInTheMiddle.c_str())},
        {"a character the code page lacks at the end", lacking, "", "",
         WideFromUtf8(lacking.c_str())},
        {"a NUL in the middle", half + '\0' + rest, "", "",
         WideFromUtf8(half.c_str()) + L'\0' + WideFromUtf8(rest.c_str())},
        {"a bad byte in the second piece", badByte, "",
         "1 byte not valid UTF-8: read as UTF-8, each bad byte as U+FFFD",
         WideFromUtf8(badByte.substr(0, badByte.size() - 4).c_str()) + L"\xFFFD" + L"end"},
        {"a text in code page 1251", in1251, in1251, "not valid UTF-8: read in code page 1251",
         {}},
    };
    ExpectTextPagesRead(cases);
}

// Formatted and web pages are converted as they are read, in the block their text is handed
// in; the note of a conversion waits for the request. A page larger than a piece of the
// reading is whole, and an RTF file that is no RTF is converted to nothing. A large web page
// is converted in pieces at once when the process may run on several processors: pieces of
// paragraphs hold, and a page that is all one <pre> (no piece starts in plain body text) is
// read again and converted in one piece, with the note of that reading alone. So is a large
// formatted page, cut after a space of body text near its middle: cut in plain body text, its
// pieces hold, also in a body one group deeper than its first words; cut inside a footnote or
// hidden text that spans the middle, it is read again as one. Its text and note are those of
// one conversion of the bytes either way.
TEST(DocumentTreeTest, FormattedAndWebPagesAreConvertedAsTheyAreRead)
{
    const std::string words(3 * 1024 * 1024 / 2, 'w');
    const std::wstring wideWords(words.begin(), words.end());
    const size_t inTwo = ProcessorsOfTheProcess() >= 2 ? 2 : 1;
    const std::string line = u8"Абзац большой веб-страницы: слова &amp; слова, 2026.";
    const std::wstring wideLine = L"\x0410\x0431\x0437\x0430\x0446 \x0431\x043E\x043B\x044C"
                                  L"\x0448\x043E\x0439 \x0432\x0435\x0431-\x0441\x0442\x0440"
                                  L"\x0430\x043D\x0438\x0446\x044B: \x0441\x043B\x043E\x0432"
                                  L"\x0430 & \x0441\x043B\x043E\x0432\x0430, 2026.";
    std::string paragraphs, preformatted = "<pre>";
    std::wstring paragraphsText, preformattedText;
    while (paragraphs.size() < 9 * 1024 * 1024) {
        paragraphs += "<p>" + line + "</p>\n";
        paragraphsText += (paragraphsText.empty() ? L"" : L"\n\n") + wideLine;
    }
    while (preformatted.size() < 9 * 1024 * 1024) {
        preformatted += Ansi(line.c_str()) + "\n";
        preformattedText += (preformattedText.empty() ? L"" : L"\n") + wideLine;
    }
    preformatted += "</pre>";
    std::string rtfHalf;
    while (rtfHalf.size() < 9 * 1024 * 1024 / 2)
        rtfHalf += "\\b A paragraph\\b0  of a large page, \\'c6\\'e8\\'f0 \\u1046? words\\tab "
                   "end.\\par\n";
    const std::string rtfHead =
        "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0 ";
    const std::string largeRtf[] = {
        rtfHead + rtfHalf + rtfHalf + "}",
        "{\\rtf1\\ansi\\ansicpg1200 " + rtfHalf + rtfHalf + "}",
        rtfHead + rtfHalf + "a{\\footnote " + rtfHalf + "} b\\par " + rtfHalf + "}",
        rtfHead + rtfHalf.substr(1000) + "{\\v " + rtfHalf + "}" + rtfHalf + "}",
        "{\\rtf1\\ansi intro {\\i " + rtfHalf + rtfHalf + "}}",
    };
    std::wstring largeRtfText[5];
    std::string largeRtfNote[5];
    for (size_t i = 0; i < 5; ++i)
        ASSERT_TRUE(RtfToText(largeRtf[i], largeRtfText[i], largeRtfNote[i]));
    const struct {
        const char* label;
        int32_t kind;
        std::string bytes;
        bool converted;
        std::wstring text;
        const char* note;
        size_t pieces = 1;  // how many pieces of the file are read at once
    } cases[] = {
        {"empty web page", kWebPage, "", true, L"", ""},
        {"only markup", kWebPage, "<p> </p>", true, L"", ""},
        {"UTF-8", kWebPage, u8"<p>Жир &amp; 日本</p>", true, L"\x0416\x0438\x0440 & \x65E5\x672C",
         ""},
        {"not UTF-8", kWebPage, "<p>\xC6</p>", true, L"\x0416",
         "not valid UTF-8 and no charset declared: read in code page 1251"},
        {"a NUL", kWebPage, std::string("<p>before\0 after</p>", 20), true, L"before after", ""},
        {"web page larger than a piece", kWebPage, "<pre>" + words + "\n" + words + "</pre>", true,
         wideWords + L"\n" + wideWords, ""},
        {"large web page of paragraphs", kWebPage, paragraphs, true, paragraphsText, "", inTwo},
        {"large web page of one <pre>, not UTF-8", kWebPage, preformatted, true, preformattedText,
         "not valid UTF-8 and no charset declared: read in code page 1251"},
        {"RTF", kFormattedTextPage, "{\\rtf1\\ansi\\ansicpg1251 \\'c6\\'e8\\'f0\\par x}", true,
         L"\x0416\x0438\x0440\nx", ""},
        {"RTF in a code page the system lacks", kFormattedTextPage,
         "{\\rtf1\\ansi\\ansicpg1200 caf\\'e9}", true, L"caf\x00E9",
         "code page 1200 cannot be decoded on this system: its bytes read in code page 1252"},
        {"RTF larger than a piece", kFormattedTextPage,
         "{\\rtf1 " + words + "\\par " + words + "}", true, wideWords + L"\n" + wideWords, ""},
        {"large RTF of plain body text", kFormattedTextPage, largeRtf[0], true, largeRtfText[0],
         largeRtfNote[0].c_str(), inTwo},
        {"large RTF in a code page the system lacks", kFormattedTextPage, largeRtf[1], true,
         largeRtfText[1], largeRtfNote[1].c_str(), inTwo},
        {"large RTF, a footnote across the middle", kFormattedTextPage, largeRtf[2], true,
         largeRtfText[2], largeRtfNote[2].c_str()},
        {"large RTF, hidden text across the middle", kFormattedTextPage, largeRtf[3], true,
         largeRtfText[3], largeRtfNote[3].c_str()},
        {"large RTF, a body one group deeper than its first words", kFormattedTextPage,
         largeRtf[4], true, largeRtfText[4], largeRtfNote[4].c_str(), inTwo},
        {"no RTF", kFormattedTextPage, "plain words", false, L"", ""},
        {"empty RTF file", kFormattedTextPage, "", false, L"", ""},
    };
    TempFolder folder;
    PageReader reader;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string path = folder.File("page");
        WriteFileBytes(path, c.bytes);
        DocumentPage page;
        page.kind = c.kind;
        page.file = WideFromUtf8(path.c_str());
        PageContent content;
        ASSERT_TRUE(reader.Read(page, content));
        EXPECT_TRUE(content.converted);
        EXPECT_FALSE(content.conversionOutOfMemory);
        EXPECT_EQ(content.bytes, "");
        EXPECT_EQ(content.note, "");
        EXPECT_EQ(content.conversionNote, c.note);
        EXPECT_EQ(content.piecesReadAtOnce, c.pieces);
        EXPECT_EQ(content.wide.Holds(), c.converted);
        EXPECT_EQ(content.wide.View().size(), c.text.size());
        EXPECT_TRUE(content.wide.View() == c.text);
    }
}

TEST(DocumentTreeTest, FileThatIsGoneIsToldAndNotRead)
{
    DocumentPage page;
    page.file = L"C:\\no\\such\\page.txt";
    PageContent content;
    EXPECT_FALSE(PageReader().Read(page, content));
    EXPECT_EQ(content.note, "cannot open the file: " + SystemWords(ERROR_PATH_NOT_FOUND));
}

// Pages read ahead on several threads arrive in their order, each with its own content, among
// them folders and pages that cannot be read; there are more pages than are ever held ahead.
TEST(PageReadAheadTest, HandsEveryPageOverInItsOrder)
{
    auto isGone = [](int i) { return i % 50 == 7; };
    auto isFolder = [](int i) { return i % 50 == 9; };
    auto textOf = [](int i) { return "page " + std::to_string(i) + std::string(i * 97 % 5000, 'x'); };
    TempFolder folder;
    std::vector<DocumentPage> pages(300);
    for (int i = 0; i < 300; ++i) {
        if (isGone(i)) {
            pages[i].file = L"C:\\no\\such\\page.txt";
        } else if (!isFolder(i)) {
            std::string path = folder.File(("page " + std::to_string(i) + ".txt").c_str());
            WriteFileBytes(path, textOf(i));
            pages[i].file = WideFromUtf8(path.c_str());
            pages[i].size = textOf(i).size();
        }
    }
    PageReadAhead readAhead(pages);
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        PageContent content;
        bool read = readAhead.TakeNext(content);
        EXPECT_EQ(read, !isGone(i));
        if (isGone(i))
            EXPECT_EQ(content.note, "cannot open the file: " + SystemWords(ERROR_PATH_NOT_FOUND));
        else
            EXPECT_EQ(content.bytes, isFolder(i) ? std::string() : textOf(i));
    }
}

// Another program that reads the page and lets others read it too does not keep it from us.
TEST(DocumentTreeTest, PageThatAnotherReaderHoldsIsRead)
{
    TempFolder folder;
    std::string path = folder.File("held.txt");
    WriteFileBytes(path, "held text");
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    DocumentPage page;
    page.file = WideFromUtf8(path.c_str());
    PageContent content;
    EXPECT_TRUE(PageReader().Read(page, content)) << content.note;
    EXPECT_EQ(content.bytes, "held text");
    CloseHandle(held);
}

// The walk's pages by their names: the kind by the last extension, the title composed and
// shown as the path shows it, and only pages of the kinds the host reads have a file to read.
TEST(DocumentTreeTest, PagesAreNamedAndKindedByTheirEntries)
{
    TempFolder folder;
    std::string document = folder.File("doc");
    ASSERT_TRUE(CreateDirectoryA(document.c_str(), nullptr));
    const struct {
        const char* name;  // UTF-8
        const char* title; // UTF-8, in code page 1251 as far as it goes
        int32_t kind;
        size_t replaced;
    } cases[] = {
        {"a report.v2.txt", "a report.v2", kTextPage, 0},
        {"b notes.TXT", "b notes", kTextPage, 0},
        {u8"c и\u0306.txt", u8"c й", kTextPage, 0},
        {u8"d e\u0301.rtf", u8"d e", kFormattedTextPage, 1},  // composed é, which code page 1251 lacks
        {u8"e \U0001F600 face.htm", "e ? face", kWebPage, 1},
        {"f trailing  .html", "f trailing  ", kWebPage, 0},
        {"g movie.mp4", "g movie", kOtherPage, 0},
        {"h no extension", "h no extension", kOtherPage, 0},
        {".hidden", ".hidden", kOtherPage, 0},
    };
    for (const auto& c : cases) {
        std::wstring wide = WideFromUtf8((document + "\\" + c.name).c_str());
        HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << c.name;
        CloseHandle(file);
    }
    // A folder whose name ends in spaces is listed and walked like any other. (Only a path
    // that starts with \\?\ keeps such a name: the system drops the spaces that end a path.)
    struct SpacedFolder {  // removed by the same kind of path, which TempFolder does not use
        std::wstring path;
        ~SpacedFolder()
        {
            DeleteFileW((path + L"\\inner.txt").c_str());
            RemoveDirectoryW(path.c_str());
        }
    } spaced{L"\\\\?\\" + WideFromUtf8((document + "\\i folder  ").c_str())};
    ASSERT_TRUE(CreateDirectoryW(spaced.path.c_str(), nullptr));
    WriteFileBytes(document + "\\i folder  \\inner.txt", "inner");
    std::vector<DocumentPage> pages;
    ASSERT_TRUE(WalkDocument(WideFromUtf8(document.c_str()), pages));
    ASSERT_GE(pages.size(), 2u);
    EXPECT_EQ(pages[pages.size() - 2].path, "i folder  ");
    EXPECT_EQ(pages[pages.size() - 2].unreadable, "");
    EXPECT_EQ(pages.back().path, "i folder  \\inner");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string title = Ansi(c.title);
        auto page = std::find_if(pages.begin(), pages.end(),
                                 [&](const DocumentPage& p) { return p.title == title; });
        ASSERT_NE(page, pages.end());
        EXPECT_EQ(page->path, title);
        EXPECT_EQ(page->kind, c.kind);
        EXPECT_EQ(page->titleCharactersReplaced, c.replaced);
        EXPECT_EQ(page->file.empty(), c.kind == kOtherPage);
    }
}

// The blocks of the plug-in's file matched with the pages handed, in order: a page left out
// is not counted even when a later page has its title, a block's body that holds a line of
// stars is no block, and a file that does not exist shows nothing.
TEST(ExportedPagesTest, BlocksAreMatchedWithThePagesHandedInOrder)
{
    std::vector<DocumentPage> pages(5);
    const char* titles[] = {"same", "other", "same", "web", "never handed"};
    const int32_t kinds[] = {kTextPage, kFormattedTextPage, kTextPage, kWebPage, kTextPage};
    for (size_t i = 0; i < pages.size(); ++i) {
        pages[i].title = titles[i];
        pages[i].kind = kinds[i];
    }
    const std::vector<size_t> handed = {0, 1, 2, 3};
    const std::string stars(70, '*');
    const struct {
        const char* label;
        std::string file;
        size_t text, formatted, web;
    } cases[] = {
        {"the first of two pages of one title left out",
         BlockWithoutPath("other", "") + BlockWithoutPath("same", "x") +
             BlockWithoutPath("web", "y"),
         1, 1, 1},
        {"a body with a line of stars",
         BlockWithoutPath("same", "a\r\n" + stars + "\r\nweb") + BlockWithoutPath("other", "b"),
         1, 1, 0},
        {"a UTF-8 file", "\xEF\xBB\xBF" + BlockWithoutPath("same", "") + BlockWithoutPath("same", ""),
         2, 0, 0},
        {"a long line that starts like a title",
         BlockWithoutPath("same", "\r\n" + stars + "\r\nother" + std::string(5000, ' ')) +
             BlockWithoutPath("other", "x"),
         1, 1, 0},
        {"white space at a title's ends", BlockWithoutPath(" web  ", ""), 0, 0, 1},
        {"a title no page handed has", BlockWithoutPath("never handed", "") +
                                           BlockWithoutPath("web", ""),
         0, 0, 1},
        {"empty", "", 0, 0, 0},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string path = folder.File("out.txt");
        WriteFileBytes(path, c.file);
        ExportedPages exported;
        ASSERT_TRUE(CountExportedPages(WideFromUtf8(path.c_str()), pages, handed, exported));
        EXPECT_EQ(exported.byKind[kTextPage], c.text);
        EXPECT_EQ(exported.byKind[kFormattedTextPage], c.formatted);
        EXPECT_EQ(exported.byKind[kWebPage], c.web);
    }
    ExportedPages exported;
    EXPECT_FALSE(CountExportedPages(L"C:\\no\\such\\out.txt", pages, handed, exported));
    EXPECT_FALSE(CountExportedPages(L"NUL", pages, handed, exported));
}

// The read-ahead against a plug-in slower than its readers, over more pages than it holds and
// more bytes than its limit: every page arrives with its own text, in its order, and the pass
// ends.
TEST(PageReadAheadTest, SlowPlugInGetsEveryPagesOwnText)
{
    const int kPages = 100;
    auto textOf = [](int i) {
        std::string mark = "<";
        mark += std::to_string(i);
        mark += '>';
        std::string text;
        while (text.size() < 200 * 1024)
            text += mark;
        return text;
    };
    TempFolder folder;
    std::vector<DocumentPage> pages(kPages);
    for (int i = 0; i < kPages; ++i) {
        std::string path = folder.File(("page " + std::to_string(i) + ".txt").c_str());
        WriteFileBytes(path, textOf(i));
        pages[i].file = WideFromUtf8(path.c_str());
        pages[i].size = textOf(i).size();
    }
    PageReadAhead readAhead(pages);
    Sleep(200);  // the readers fill what they may hold before the first page is taken
    for (int i = 0; i < kPages; ++i) {
        PageContent content;
        ASSERT_TRUE(readAhead.TakeNext(content)) << i;
        ASSERT_TRUE(content.bytes == textOf(i)) << "page " << i << " holds another text";
        Sleep(2);
    }
}

// A reader of pages of known sizes for the read-ahead, which holds what a page's reading holds:
// a text page its file's size in one block from its reading's start, a formatted or web page
// two bytes for each byte of its file while it is converted, then its text. It keeps what
// the pages hold at once, from each reading's start until the plug-in's side drops the page
// it took, and the most they held.
class HeldPagesReader {
public:
    struct Page {
        int32_t kind;
        uint64_t size;     // of its file
        size_t textUnits;  // of a converted page's text
    };

    explicit HeldPagesReader(const std::vector<Page>& pages)
        : known_(pages), pages_(pages.size()), held_(pages.size(), 0)
    {
        for (size_t i = 0; i < pages.size(); ++i) {
            pages_[i].kind = pages[i].kind;
            pages_[i].size = pages[i].size;
        }
    }

    const std::vector<DocumentPage>& Pages() const { return pages_; }

    bool Read(const DocumentPage& page, PageContent& content)
    {
        size_t index = static_cast<size_t>(&page - pages_.data());
        if (index >= pages_.size()) {  // also a page before the first
            content.note = "a page the reader was not made for";
            return false;
        }
        const Page& known = known_[index];
        bool converted = known.kind == kFormattedTextPage || known.kind == kWebPage;
        if (converted) {
            content.converted = true;
            content.wide.Allocate(static_cast<size_t>(known.size));
        } else {
            content.bytes.reserve(static_cast<size_t>(known.size));
        }
        Hold(index, converted ? 2 * known.size : known.size, true);
        Sleep(10);  // long enough for the other readers to start pages meanwhile
        if (converted)
            content.wide.Shrink(known.textUnits);
        content.note = std::to_string(index);
        Hold(index, content.bytes.capacity() + content.wide.View().size() * sizeof(wchar_t),
             false);
        return true;
    }

    // Before the plug-in's side asks for the next page.
    void Taking()
    {
        std::lock_guard<std::mutex> lock(lock_);
        ++taking_;
    }
    // After the plug-in's side freed the content of page `index`.
    void Dropped(size_t index) { Hold(index, 0, false); }

    // Waits, within a bound, until `count` readings started; then as long again for any more.
    size_t StartedAfterAWait(size_t count)
    {
        for (int waited = 0; Started() < count && waited < 10000; waited += 10)
            Sleep(10);
        Sleep(200);
        return Started();
    }

    size_t Started()
    {
        std::lock_guard<std::mutex> lock(lock_);
        return started_;
    }
    // The most pages whose readings started and that the plug-in's side did not ask for.
    size_t MostAhead()
    {
        std::lock_guard<std::mutex> lock(lock_);
        return mostAhead_;
    }
    // The most bytes held while more than one page held any.
    uint64_t MostHeldBySeveral()
    {
        std::lock_guard<std::mutex> lock(lock_);
        return mostHeldBySeveral_;
    }

private:
    void Hold(size_t index, uint64_t bytes, bool starting)
    {
        std::lock_guard<std::mutex> lock(lock_);
        heldBytes_ = heldBytes_ - held_[index] + bytes;
        if (held_[index] == 0 && bytes > 0)
            ++heldPages_;
        else if (held_[index] > 0 && bytes == 0)
            --heldPages_;
        held_[index] = bytes;
        if (!starting)
            return;
        ++started_;
        mostAhead_ = std::max(mostAhead_, started_ - std::min(started_, taking_));
        if (heldPages_ > 1)
            mostHeldBySeveral_ = std::max(mostHeldBySeveral_, heldBytes_);
    }

    const std::vector<Page> known_;
    std::vector<DocumentPage> pages_;
    std::mutex lock_;
    std::vector<uint64_t> held_;
    uint64_t heldBytes_ = 0;
    size_t heldPages_ = 0;
    size_t started_ = 0;
    size_t taking_ = 0;
    size_t mostAhead_ = 0;
    uint64_t mostHeldBySeveral_ = 0;
};

// The read-ahead holds at most 64 pages and 16 MB of what their readings hold: a plug-in that
// takes nothing yet finds it as far ahead as that bound lets it go and no farther, and a pass
// of such pages never holds more while its pages are taken. A page larger than the bytes'
// bound is read when no other page is held, and a formatted or web page counts what its
// conversion holds, twice its file, until its text is cut to its length.
TEST(PageReadAheadTest, HoldsNoMoreThanItsBound)
{
    const uint64_t kBound = 16 * 1024 * 1024;
    const size_t kMostPages = 64;
    const HeldPagesReader::Page small = {kTextPage, 1000, 0};
    const HeldPagesReader::Page large = {kTextPage, 5000000, 0};
    const HeldPagesReader::Page larger = {kTextPage, 20000000, 0};
    // 6 MB while converted, 2 MB once cut: the sixth may start beside five held.
    const HeldPagesReader::Page web = {kWebPage, 3000000, 1000000};
    const HeldPagesReader::Page formatted = {kFormattedTextPage, 3000000, 1000000};
    const HeldPagesReader::Page webLarger = {kWebPage, 9000000, 10};
    const struct {
        const char* label;
        std::vector<HeldPagesReader::Page> pages;
        size_t aheadOfAPlugInThatWaits;  // pages read before the first is taken
    } cases[] = {
        {"many small pages", std::vector<HeldPagesReader::Page>(200, small), kMostPages},
        {"a few large pages", std::vector<HeldPagesReader::Page>(10, large), 3},
        {"pages larger than the bound", {small, larger, small, webLarger, small, larger}, 1},
        {"converted pages", {web, formatted, web, formatted, web, formatted, web, formatted, web,
                             formatted, web, formatted},
         6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        HeldPagesReader reader(c.pages);
        PageReadAhead readAhead(reader.Pages(), [&reader](const DocumentPage& page,
                                                          PageContent& content) {
            return reader.Read(page, content);
        });
        EXPECT_EQ(reader.StartedAfterAWait(c.aheadOfAPlugInThatWaits), c.aheadOfAPlugInThatWaits);
        for (size_t i = 0; i < c.pages.size(); ++i) {
            {
                PageContent content;
                reader.Taking();
                ASSERT_TRUE(readAhead.TakeNext(content)) << i;
                ASSERT_EQ(content.note, std::to_string(i));
                if (c.pages[i].kind == kTextPage)
                    EXPECT_GE(content.bytes.capacity(), c.pages[i].size) << i;
                else
                    EXPECT_EQ(content.wide.View().size(), c.pages[i].textUnits) << i;
            }
            reader.Dropped(i);
        }
        EXPECT_LE(reader.MostAhead(), kMostPages);
        EXPECT_LE(reader.MostHeldBySeveral(), kBound);
    }
}

}  // namespace
