// The per-page procedure through the real module, in a host that offers all three services.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/CStdioFile.h"
#include "support/AnsiText.h"
#include "support/ExpectedBlock.h"
#include "support/FakeHost.h"
#include "support/ImportHook.h"
#include "support/PageRecord.h"
#include "support/PassTest.h"
#include "support/Registry.h"
#include "support/TempFiles.h"
#include "support/WindowAutomation.h"

namespace {

// These two are globals because the replacement for an import is a plain function with no fixture
// to reach. The list keeps addresses for comparison only: by the time a test looks, the strings
// are freed.
std::vector<BSTR> freedStrings;
// Set by LoadWithOptions from what ReplaceImport returns. The recorder calls through it, so it
// must be set before the module frees a string.
void(WINAPI* realSysFreeString)(BSTR) = nullptr;

// Stands in for SysFreeString, so signature and calling convention must match. It records null as
// well, which SysFreeString accepts; one test counts on that entry.
void WINAPI RecordSysFreeString(BSTR text)
{
    freedStrings.push_back(text);
    realSysFreeString(text);
}

// A test calls LoadWithOptions first, then Export for each page, then Written or EndPassAndRead
// once per pass. The pass opens with the first page, so a test that checks the procedure without
// output needs no file.
class PageExportTest : public PassTest {
protected:
    void SetUp() override
    {
        PassTest::SetUp();
        // The fake host and the list of freed strings outlive the fixture, so both start over
        // here; otherwise call counts and answers would carry over from the test before.
        ResetFakeHost();
        freedStrings.clear();
    }

    // Loads the module after the options given were stored, and watches its SysFreeString.
    void LoadWithOptions(std::initializer_list<std::pair<const char*, DWORD>> options = {})
    {
        // Stored before the load because the module reads its options once per load; a value
        // stored later has no effect until the next one.
        for (const auto& option : options)
            StoreDword(option.first, option.second);
        LoadModule();
        // Fetched again on each load: after an unload the old pointer leads into a module that is
        // gone, so a test that reloads must come back through this method.
        proc_ = pageProc_;
        realSysFreeString = reinterpret_cast<void(WINAPI*)(BSTR)>(ReplaceImport(
            Plugin().Handle(), "OLEAUT32.dll", "SysFreeString",
            reinterpret_cast<void*>(&RecordSysFreeString)));
        ASSERT_NE(realSysFreeString, nullptr);
    }

    // Starts the pass to out.txt, unless it has started.
    void StartOutPass()
    {
        if (pass_ == nullptr)
            pass_ = OpenPass(outPath_);
    }
    // The page, in the pass to out.txt, which the first page starts.
    int Export(PageFields fields)
    {
        StartOutPass();
        return ExportTo(pass_, fields);
    }
    // Takes the fields by value, so the caller's page can be exported again unchanged. The
    // userData given here replaces the page's own; tests that need it null call proc_ directly.
    int ExportTo(void* pass, PageFields fields)
    {
        fields.userData = pass;
        RecordBytes record = PageRecord(fields);
        return proc_(record.As<PageInfo>());
    }

    // Ends the pass to out.txt, with no box shown, and returns the file's bytes.
    std::string Written()
    {
        StartOutPass();
        void* pass = pass_;
        // Cleared so that the next Export opens a new pass. Tests that loop over cases or reload
        // the module rely on this to use out.txt again.
        pass_ = nullptr;
        return FinishPass(pass, outPath_);
    }

    // The same for a pass that may tell something at its end: the file's bytes, and the texts
    // of the boxes, each answered OK.
    struct Ended {
        std::string bytes;
        std::vector<std::string> told;
    };
    // Needed instead of Written where pages were left out or characters replaced, since those are
    // told in a box when the pass ends.
    Ended EndPassAndRead()
    {
        StartOutPass();
        EndedPass ended = EndAndAnswer(pass_);
        pass_ = nullptr;
        // The end call succeeds even when it has something to tell.
        EXPECT_EQ(ended.result, 1);
        Ended read{ReadFileBytes(outPath_), {}};
        for (const SeenMessage& seen : ended.told)
            read.told.push_back(seen.text);
        return read;
    }

    // Must stay declared before outPath_, whose initializer asks it for the file name; members are
    // initialized in the order of declaration.
    TempFolder folder_;
    std::string outPath_ = folder_.File("out.txt");
    void* pass_ = nullptr;
    PageProc proc_ = nullptr;
};

// The output's pointer lies at offset 80 and takes 4 bytes, so 84 is the smallest record that
// holds it: 83 gives 0 and writes nothing, 84 is accepted and exported. A null record or a null
// output also gives 0.
TEST_F(PageExportTest, RefusesNullAndShortRecordsAndMissingOutput)
{
    LoadWithOptions();
    EXPECT_EQ(proc_(nullptr), 0);

    PageFields shortRecord;
    shortRecord.size = 83;
    EXPECT_EQ(Export(shortRecord), 0);

    PageFields noOutput;
    RecordBytes record = PageRecord(noOutput);
    EXPECT_EQ(proc_(record.As<PageInfo>()), 0);

    PageFields minimal;
    minimal.size = 84;
    EXPECT_EQ(Export(minimal), 1);
    EXPECT_NE(Written(), "");
}

// The pass-over mark is looked at before the output: a null userData gives 0 for an ordinary page
// but 1 here. With a valid output the result is the same and the file stays empty.
TEST_F(PageExportTest, PassOverIsHandledWithoutOutput)
{
    LoadWithOptions();
    PageFields skipped;
    skipped.passOver = 1;
    RecordBytes record = PageRecord(skipped);  // userData null
    EXPECT_EQ(proc_(record.As<PageInfo>()), 1);
    EXPECT_EQ(Export(skipped), 1);
    EXPECT_EQ(Written(), "");
}

struct KindCase {
    int32_t pageKind;
    DWORD rtfAction;
    DWORD includeHtml;
    bool exported;
};

// Inherits the whole fixture, so each case runs with its own module load and its own file.
class PageKindFilterTest : public PageExportTest,
                           public ::testing::WithParamInterface<KindCase> {};

TEST_P(PageKindFilterTest, ExportsOnlyTheKindsTheOptionsAllow)
{
    const KindCase& c = GetParam();
    LoadWithOptions({{"RTFAction", c.rtfAction}, {"IncludeHtml", c.includeHtml}});
    FakeHost().convertedText = L"Converted";
    PageFields page;
    page.pageKind = c.pageKind;
    // Kinds 2 and 3 go through the host's conversion, which is why it has a text ready; an empty
    // file then means that the filter held the page back, not that there was nothing to write.
    page.needsConversion = c.pageKind == 2 || c.pageKind == 3;
    // A page that the options leave out still counts as handled, so the result is 1 in every case.
    EXPECT_EQ(Export(page), 1);
    std::string written = Written();
    EXPECT_EQ(!written.empty(), c.exported) << written;
}

// Kind 2 follows RTFAction, where any nonzero value such as 7 means yes, and kind 3 follows
// IncludeHtml. Their cases set the other option the opposite way, so mixing up the two would fail.
// Kind 0 needs neither option; 1, 4 and -1 stay out even with both on.
INSTANTIATE_TEST_SUITE_P(Kinds, PageKindFilterTest,
                         ::testing::Values(
                             KindCase{.pageKind = 0, .rtfAction = 0, .includeHtml = 0, .exported = true},
                             KindCase{.pageKind = 2, .rtfAction = 1, .includeHtml = 0, .exported = true},
                             KindCase{.pageKind = 2, .rtfAction = 0, .includeHtml = 1, .exported = false},
                             KindCase{.pageKind = 2, .rtfAction = 7, .includeHtml = 0, .exported = true},
                             KindCase{.pageKind = 3, .rtfAction = 0, .includeHtml = 1, .exported = true},
                             KindCase{.pageKind = 3, .rtfAction = 1, .includeHtml = 0, .exported = false},
                             KindCase{.pageKind = 1, .rtfAction = 1, .includeHtml = 1, .exported = false},
                             KindCase{.pageKind = 4, .rtfAction = 1, .includeHtml = 1, .exported = false},
                             KindCase{.pageKind = -1, .rtfAction = 1, .includeHtml = 1, .exported = false}));

// Trimming takes the white space at both ends of the whole body, not of each line: "first line"
// loses its indentation, while "  inner line  " keeps its spaces. The title is trimmed too, but
// the path keeps its trailing space.
TEST_F(PageExportTest, BlockWithFullPathTrimsTitleAndBody)
{
    LoadWithOptions();
    PageFields page;
    page.title = " Notes ";
    page.path = "Doc\\ Notes ";
    page.content = "\n\n  first line\n  inner line  \nlast   \t\n";
    EXPECT_EQ(Export(page), 1);
    // The format itself, spelled out byte by byte; every other test builds its blocks with
    // the support's BlockWithPath and BlockWithoutPath.
    EXPECT_EQ(Written(), std::string(70, '*') + "\r\nNotes\r\n" + std::string(20, '*') +
                             "\r\nDoc\\ Notes \r\n" + std::string(20, '*') +
                             "\r\nfirst line\r\n  inner line  \r\nlast\r\n\r\n");
}

// The title is trimmed only when the path is written; here both its spaces must survive, while the
// body is trimmed as before.
TEST_F(PageExportTest, BlockWithoutFullPathKeepsTitleAsGiven)
{
    LoadWithOptions({{"IncludeFullPath", 0}});
    PageFields page;
    page.title = " Notes ";
    page.content = " body ";
    EXPECT_EQ(Export(page), 1);
    EXPECT_EQ(Written(), BlockWithoutPath(" Notes ", "body"));
}

// Each block brings its own closing empty line, so the second begins right after it and no
// separator is added.
TEST_F(PageExportTest, BlocksFollowEachOtherWithNothingBetween)
{
    LoadWithOptions({{"IncludeFullPath", 0}});
    PageFields first;
    first.title = "A";
    first.content = "1";
    PageFields second;
    second.title = "B";
    second.content = "2";
    EXPECT_EQ(Export(first), 1);
    EXPECT_EQ(Export(second), 1);
    EXPECT_EQ(Written(), BlockWithoutPath("A", "1") + BlockWithoutPath("B", "2"));
}

// The blank body holds all six characters that trimming removes, so it must give the same block as
// the empty one.
TEST_F(PageExportTest, EmptyOrBlankBodyEndsWithTwoEmptyLines)
{
    for (const char* body : {"", " \t\r\n\v\f "}) {
        SCOPED_TRACE(::testing::PrintToString(body));
        LoadWithOptions();
        PageFields page;
        page.title = "T";
        page.path = "P";
        page.content = body;
        EXPECT_EQ(Export(page), 1);
        EXPECT_EQ(Written(), BlockWithPath("T", "P", ""));
        // The next round loads the module anew and writes to the same out.txt, where it expects
        // its own block alone.
        UnloadPlugin();
    }
}

// Texts typed on Windows hold CR LF line ends: each reaches the disk as one CR LF, not as
// CR CR LF. Any other CR stays as it is, even one that the block's own line end follows.
TEST_F(PageExportTest, LineEndsInThePagesTextsReachTheDiskOnce)
{
    // In the first case the LF before "four" gains a CR, while the CR LF after "one" and the lone
    // CR after "two" stay. The title "T\r" is written untrimmed because the path is off, so its CR
    // stands before the block's own CR LF.
    struct {
        const char* label;
        bool includeFullPath;
        const char* title;
        const char* path;
        const char* body;
        std::string written;
    } cases[] = {
        {"body with CR LF, lone CR, lone LF", false, "T", "P", "one\r\ntwo\rthree\nfour",
         BlockWithoutPath("T", "one\r\ntwo\rthree\r\nfour")},
        {"CR before a CR LF", false, "T", "P", "a\r\r\nb", BlockWithoutPath("T", "a\r\r\nb")},
        {"LF before a CR LF", false, "T", "P", "a\n\r\nb", BlockWithoutPath("T", "a\r\n\r\nb")},
        {"CR LF in title and path", true, "Ti\r\ntle", "Pa\r\nth", "b",
         BlockWithPath("Ti\r\ntle", "Pa\r\nth", "b")},
        {"CR at the end of an untrimmed title", false, "T\r", "P", "b",
         BlockWithoutPath("T\r", "b")},
        {"CR at the end of the path", true, "T", "P\r", "b", BlockWithPath("T", "P\r", "b")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        LoadWithOptions({{"IncludeFullPath", c.includeFullPath ? 1u : 0u}});
        PageFields page;
        page.title = c.title;
        page.path = c.path;
        page.content = c.body;
        EXPECT_EQ(Export(page), 1);
        EXPECT_EQ(Written(), c.written);
        UnloadPlugin();
    }
}

TEST_F(PageExportTest, CyrillicTextsAreWrittenInTheAnsiCodePage)
{
    LoadWithOptions();
    // Named strings, because the record holds bare pointers: the bytes must live until the export
    // returns.
    std::string title = Ansi(u8"Заметки");
    std::string path = Ansi(u8"Документ\\Заметки");
    std::string body = Ansi(u8"Привет, мир");
    PageFields page;
    page.title = title.c_str();
    page.path = path.c_str();
    page.content = body.c_str();
    EXPECT_EQ(Export(page), 1);
    EXPECT_EQ(Written(), BlockWithPath(title, path, body));
}

TEST_F(PageExportTest, NullTextsCountAsEmpty)
{
    LoadWithOptions();
    PageFields page;
    page.title = nullptr;
    page.path = nullptr;
    page.content = nullptr;
    EXPECT_EQ(Export(page), 1);
    EXPECT_EQ(Written(), BlockWithPath("", "", ""));
}

TEST_F(PageExportTest, OptionsAreReadOncePerLoadOfTheModule)
{
    LoadWithOptions({{"IncludeFullPath", 0}});
    PageFields page;
    page.title = "T";
    page.path = "P";
    page.content = "B";
    EXPECT_EQ(Export(page), 1);
    // Stored while the module is loaded, so the second page must still come out without its path.
    StoreDword("IncludeFullPath", 1);
    EXPECT_EQ(Export(page), 1);
    const std::string withoutPath = BlockWithoutPath("T", "B");
    EXPECT_EQ(Written(), withoutPath + withoutPath);

    UnloadPlugin();
    // No options are passed, so the 1 stored above is what the new load finds.
    LoadWithOptions();
    EXPECT_EQ(Export(page), 1);
    EXPECT_EQ(Written(), BlockWithPath("T", "P", "B"));
}

// The question names the page by its path, and the check box starts out checked because the option
// is on. Question and label are compared as text in the ANSI code page.
TEST_F(PageExportTest, ConfirmationAsksTheHostWithTheSettingsOwnCheckBox)
{
    LoadWithOptions({{"ConfirmForPages", 1}});
    FakeHost().questionAnswer = IDYES;
    PageFields page;
    page.path = "Doc\\Page";
    EXPECT_EQ(Export(page), 1);
    EXPECT_EQ(FakeHost().questionCalls, 1);
    EXPECT_EQ(FakeHost().lastQuestion, Ansi(u8"Экспортировать страницу [Doc\\Page]?"));
    EXPECT_EQ(FakeHost().lastCheckLabel, Ansi(u8"Показывать подтверждение"));
    EXPECT_EQ(FakeHost().lastQuestionType, static_cast<UINT>(MB_ICONQUESTION | MB_YESNO));
    EXPECT_EQ(FakeHost().lastCheckStateSeen, 1);
    EXPECT_NE(Written(), "");
}

// Only IDNO leaves a page out; even 0, which is no button's number, exports it. The result is 1
// for the refused page too, so the host carries on.
TEST_F(PageExportTest, AnswerNoSkipsThePageAndAnyOtherAnswerExportsIt)
{
    LoadWithOptions({{"ConfirmForPages", 1}, {"IncludeFullPath", 0}});
    struct {
        int answer;
        const char* title;
    } answers[] = {{IDNO, "no"}, {IDYES, "yes"}, {0, "zero"}, {IDCANCEL, "cancel"}};
    for (const auto& a : answers) {
        FakeHost().questionAnswer = a.answer;
        PageFields page;
        page.title = a.title;
        page.content = "x";
        EXPECT_EQ(Export(page), 1);
    }
    EXPECT_EQ(FakeHost().questionCalls, 4);
    EXPECT_EQ(Written(), BlockWithoutPath("yes", "x") + BlockWithoutPath("zero", "x") +
                             BlockWithoutPath("cancel", "x"));
}

TEST_F(PageExportTest, ClearingTheCheckBoxStopsLaterQuestions)
{
    LoadWithOptions({{"ConfirmForPages", 1}});
    // The host reports the box as cleared after the first question. Pages two and three must then
    // be exported without being asked about, which gives one question but three blocks.
    FakeHost().checkStateAfterQuestion = 0;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Export(PageFields()), 1);
    EXPECT_EQ(FakeHost().questionCalls, 1);
    std::string written = Written();
    size_t blocks = 0;
    // Counts blocks by their opening line. A run of exactly 70 stars matches once even though the
    // search moves on by one character, and the 20-star lines are too short to match.
    for (size_t at = written.find(std::string(70, '*')); at != std::string::npos;
         at = written.find(std::string(70, '*'), at + 1))
        ++blocks;
    EXPECT_EQ(blocks, 3u);
}

TEST_F(PageExportTest, NoQuestionWithoutTheOption)
{
    LoadWithOptions();
    EXPECT_EQ(Export(PageFields()), 1);
    EXPECT_EQ(FakeHost().questionCalls, 0);
}

// An answer of 0 from the host is still an answer: the module must not ask again with its own
// message box.
TEST_F(PageExportTest, HostAnswerIsNeverFollowedByThePlainBox)
{
    LoadWithOptions({{"ConfirmForPages", 1}});
    FakeHost().questionAnswer = 0;
    // Opened before the watcher starts, so that its limited wait is spent on the export and not on
    // opening the file.
    StartOutPass();
    HWND plainBox = nullptr;
    {
        // Closes a plain box should one appear, so that the test fails instead of hanging.
        UserActions watcher([&] {
            plainBox = WaitForWindow("#32770", nullptr, 1500);
            if (plainBox != nullptr)
                PressButton(plainBox, IDNO);
        });
        EXPECT_EQ(Export(PageFields()), 1);
    }
    // Checked only once the watcher is out of scope, since its action is what sets this variable.
    EXPECT_EQ(plainBox, nullptr);
}

TEST_F(PageExportTest, ConversionWritesTheHostsTextInTheAnsiCodePage)
{
    LoadWithOptions({{"IncludeFullPath", 0}});
    FakeHost().convertedText = WideFromUtf8(u8"  Конвертированный текст\n");
    const char content[] = "{\\rtf1 raw}";
    PageFields page;
    page.title = "T";
    page.pageKind = 2;
    page.needsConversion = 1;
    page.content = content;
    EXPECT_EQ(Export(page), 1);
    EXPECT_EQ(FakeHost().convertCalls, 1);
    // Compares addresses, not text: the host must get the page's own content pointer.
    EXPECT_EQ(FakeHost().lastContent, static_cast<const void*>(content));
    EXPECT_EQ(FakeHost().lastMode, 1);
    ASSERT_NE(FakeHost().lastBstrReceived, nullptr);
    EXPECT_EQ(SysStringLen(FakeHost().lastBstrReceived), 0u);
    EXPECT_EQ(Written(), BlockWithoutPath("T", Ansi(u8"Конвертированный текст")));
    // Exactly one free, and of the string the host left behind: none would be a leak, two a double
    // free.
    ASSERT_EQ(freedStrings.size(), 1u);
    EXPECT_EQ(freedStrings[0], FakeHost().lastBstrLeft);
}

// The host's converted text reaches the file as a reader would see it: whole, by the BSTR's
// length; without byte order marks; with decomposed letters composed where the code page
// holds the composed one; one "?" for one character it lacks.
TEST_F(PageExportTest, ConvertedTextIsWrittenWholeComposedAndOneForOne)
{
    using namespace std::string_literals;
    LoadWithOptions({{"IncludeFullPath", 0}});
    // The s suffix keeps the NULs, where a plain literal would end at the first. NULs become
    // spaces before trimming, so "\0\0a\0\0b\0" gives "a  b". Byte order marks go before trimming
    // and composing, so one between a letter and its breve does no harm. A surrogate pair gives
    // one "?", and so does a lone surrogate. The literal is split after \xD800 because the hex
    // escape would swallow the "b".
    const struct {
        const char* name;
        std::wstring converted;
        const char* body;  // UTF-8
    } cases[] = {
        {"NUL inside", L"before\0after"s, "before after"},
        {"NULs counted in the length", L"text\0\0"s, "text"},
        {"NULs at both ends", L"\0\0a\0\0b\0"s, "a  b"},
        {"RTF escape of NUL", L"{\\rtf1 before\0after}"s, "{\\rtf1 before after}"},
        {"byte order mark at the start", L"\uFEFF\u0422\u0435\u043A\u0441\u0442", u8"Текст"},
        {"byte order mark before white space", L"\uFEFF  \n text \uFEFF", "text"},
        {"byte order mark inside", L"a\uFEFFb\uFEFF\uFEFFc", "abc"},
        {"decomposed short i", L"\u0438\u0306 \u0418\u0306", u8"й Й"},
        {"decomposed yo", L"\u0435\u0308\u0436", u8"ёж"},
        {"short i after a byte order mark", L"\u0438\uFEFF\u0306", u8"й"},
        {"composed already", L"\u0439\u0451", u8"йё"},
        {"emoji", L"a\U0001F600b", "a?b"},
        {"two emoji and a CJK letter", L"\U0001F600\U0001F601 \u4E2D", "?? ?"},
        {"lone surrogates", L"a\xD800" L"b\xDC00" L"c"s, "a?b?c"},
        {"CR LF kept as one", L"one\r\ntwo", "one\r\ntwo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost().convertedText = c.converted;
        PageFields page;
        page.title = "T";
        page.pageKind = 2;
        page.needsConversion = 1;
        EXPECT_EQ(Export(page), 1);
        // Ends the pass this way because replaced characters bring up a box, which Written does
        // not expect. What it tells is checked in the Markdown tests.
        EXPECT_EQ(EndPassAndRead().bytes, BlockWithoutPath("T", Ansi(c.body)));
    }
}

constexpr char kOnePageNotConverted[] =
    u8"Некоторые страницы не удалось преобразовать в текст, они не вошли в файл. "
    u8"Пропущено страниц: 1";

// A failed conversion is no error for the host: the page's result is 1, nothing is written, and
// the omission is told when the pass ends.
TEST_F(PageExportTest, FailedConversionLeavesThePageOutAndFreesTheString)
{
    LoadWithOptions();
    FakeHost().convertResult = 0;
    PageFields page;
    page.pageKind = 3;
    page.needsConversion = 1;
    EXPECT_EQ(Export(page), 1);
    EXPECT_EQ(FakeHost().convertCalls, 1);
    Ended ended = EndPassAndRead();
    EXPECT_EQ(ended.bytes, "");
    EXPECT_EQ(ended.told, std::vector<std::string>{kOnePageNotConverted});
    ASSERT_EQ(freedStrings.size(), 1u);
    // The string freed is the one the module handed over, so it stays the module's to free when
    // the conversion fails.
    EXPECT_EQ(freedStrings[0], FakeHost().lastBstrReceived);
}

// A successful conversion that leaves null counts as an empty text, not as a failure, so the block
// is written. The module still makes its one call to free, with null.
TEST_F(PageExportTest, NullStringAfterConversionGivesAnEmptyBody)
{
    LoadWithOptions({{"IncludeFullPath", 0}});
    FakeHost().convertToNull = true;
    PageFields page;
    page.title = "T";
    page.needsConversion = 1;
    EXPECT_EQ(Export(page), 1);
    EXPECT_EQ(Written(), BlockWithoutPath("T", ""));
    ASSERT_EQ(freedStrings.size(), 1u);
    EXPECT_EQ(freedStrings[0], nullptr);
}

// The question comes even though the conversion then fails, and the user's consent does not bring
// the page into the file.
TEST_F(PageExportTest, ConfirmedPageWithFailedConversionIsLeftOut)
{
    LoadWithOptions({{"ConfirmForPages", 1}});
    FakeHost().convertResult = 0;
    PageFields page;
    page.needsConversion = 1;
    EXPECT_EQ(Export(page), 1);
    EXPECT_EQ(FakeHost().questionCalls, 1);
    Ended ended = EndPassAndRead();
    EXPECT_EQ(ended.bytes, "");
    EXPECT_EQ(ended.told, std::vector<std::string>{kOnePageNotConverted});
}

TEST_F(PageExportTest, FailedWriteIsToldOncePerPassAndTheHostGoesOn)
{
    LoadWithOptions();
    // Under Wine drive Z: is by default the Unix root, which makes this /dev/full: it opens like a
    // file but refuses whatever is written.
    void* full = OpenPass("Z:\\dev\\full");
    // Each page fills the file's buffer: the first write fails.
    std::string body(CStdioFile::kBufferSize, 'x');
    std::vector<std::string> messages;
    {
        UserActions user([&] {
            // One box for the first failure; none for the pages after it.
            for (int i = 0; i < 2; ++i) {
                // The second wait is shorter because no box should come; it is there to catch a
                // repeated message.
                HWND box = WaitForWindow("#32770", "Kerrow", i == 0 ? kWindowWaitMs : 1500);
                if (box == nullptr)
                    break;
                messages.push_back(ItemText(box, kMessageBoxTextId));
                PressButton(box, IDOK);
                // Without this the second round could find the first box while it is still closing
                // and count it twice.
                WaitUntilClosed(box);
            }
        });
        // Each call must return 1 although nothing can be written, or the host would see a failure
        // for every page.
        for (int i = 0; i < 3; ++i) {
            PageFields page;
            page.content = body.c_str();
            EXPECT_EQ(ExportTo(full, page), 1);
        }
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], u8"Не могу записать в файл Z:\\dev\\full");
    UserActions nobody([] {});
    EXPECT_EQ(End(full), 1);
}

}  // namespace

namespace {

// The number of characters is appended by the test, as it differs from case to case.
constexpr char kSomeCharactersReplaced[] =
    u8"Некоторых символов нет в кодировке файла, они заменены похожими знаками или «?». "
    u8"Заменено символов: ";

// The Markdown form: a heading at the page's depth, the path as a paragraph, the body's
// paragraphs, each part and the page followed by an empty line, CR LF on disk.
class MarkdownExportTest : public PageExportTest {
protected:
    // The file's bytes after the one page, its byte order mark included, and what the end of
    // the pass told.
    Ended ExportPass(const PageFields& page, bool includeFullPath, bool utf8 = false)
    {
        // Each export loads and unloads the module, since it would not notice changed options
        // otherwise. The pass must end before the unload, as the module itself ends it.
        LoadWithOptions({{"MarkdownOutput", 1},
                         {"IncludeFullPath", includeFullPath ? 1u : 0u},
                         {"UTF8Output", utf8 ? 1u : 0u}});
        EXPECT_EQ(Export(page), 1);
        Ended ended = EndPassAndRead();
        UnloadPlugin();
        return ended;
    }
    std::string ExportOne(const PageFields& page, bool includeFullPath, bool utf8 = false)
    {
        Ended ended = ExportPass(page, includeFullPath, utf8);
        // Also demands a silent end, so texts with replaced characters must go through ExportPass.
        EXPECT_EQ(ended.told, std::vector<std::string>());
        return ended.bytes;
    }
};

// One backslash in the path gives "##". A line end inside a paragraph becomes a backslash and CR
// LF, a blank line ends the paragraph without one, and two leading spaces become two &nbsp;. "#"
// is escaped where it would open a heading. The backslash in "Doc\Notes" stays single, since
// Markdown takes it literally before a letter.
TEST_F(MarkdownExportTest, APageSpelledOutByteByByte)
{
    PageFields page;
    page.title = " Notes *draft* ";
    page.path = "Doc\\Notes *draft* ";
    page.content = "\n\n  first *line*\r\n# second\n  inner\n\nnext\\\n";
    EXPECT_EQ(ExportOne(page, true),
              "## Notes \\*draft\\*\r\n"
              "\r\n"
              "Doc\\Notes \\*draft\\* \r\n"
              "\r\n"
              "first \\*line\\*\\\r\n"
              "\\# second\\\r\n"
              "&nbsp;&nbsp;inner\r\n"
              "\r\n"
              "next\\\r\n"
              "\r\n");
}

// The level is one more than the number of backslashes in the path, at most six: "A\B\T" has two
// and gives three. Empty names count, so three bare backslashes give four. The path sets the level
// even when it is not written itself.
TEST_F(MarkdownExportTest, HeadingsByDepthUpToSix)
{
    const struct {
        const char* path;
        const char* heading;
    } cases[] = {
        {"", "# T"},
        {"T", "# T"},
        {"A\\T", "## T"},
        {"A\\B\\T", "### T"},
        {"A\\B\\C\\D\\T", "##### T"},
        {"A\\B\\C\\D\\E\\T", "###### T"},
        {"A\\B\\C\\D\\E\\F\\T", "###### T"},
        {"A\\B\\C\\D\\E\\F\\G\\H\\I\\T", "###### T"},
        {"\\\\\\", "#### T"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        PageFields page;
        page.title = "T";
        page.path = c.path;
        page.content = "body";
        EXPECT_EQ(ExportOne(page, false), std::string(c.heading) + "\r\n\r\nbody\r\n\r\n");
    }
}

TEST_F(MarkdownExportTest, EmptyTitleEmptyBodyAndNullTexts)
{
    // An empty part is dropped together with its empty line, and an empty title leaves bare hashes
    // without a space. The title "##" needs its escape, because Markdown would read "# ##" as an
    // empty heading. In "A\- T" the backslash is doubled, as it stands before punctuation and
    // would otherwise vanish.
    const struct {
        const char* label;
        const char* title;
        const char* path;
        const char* body;
        bool includeFullPath;
        const char* written;
    } cases[] = {
        {"empty title", "", "A\\B", "b", false, "##\r\n\r\nb\r\n\r\n"},
        {"blank title", " \t ", "A", "b", false, "#\r\n\r\nb\r\n\r\n"},
        {"empty body", "T", "A\\T", "", false, "## T\r\n\r\n"},
        {"blank body with the path", "T", "A\\T", " \r\n\t\n ", true,
         "## T\r\n\r\nA\\T\r\n\r\n"},
        {"null texts", nullptr, nullptr, nullptr, true, "#\r\n\r\n"},
        {"title of hashes", "##", "T", "b", false, "# \\##\r\n\r\nb\r\n\r\n"},
        {"path that opens a block", "T", "# A\\- T", "", true,
         "## T\r\n\r\n\\# A\\\\- T\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PageFields page;
        page.title = c.title;
        page.path = c.path;
        page.content = c.body;
        EXPECT_EQ(ExportOne(page, c.includeFullPath), c.written);
    }
}

// A CR LF in a page's texts is one line end on disk; a title's line ends read as spaces.
TEST_F(MarkdownExportTest, LineEndsAreOneCrLf)
{
    // The CR LF inside the title becomes one space and the CR at its end is trimmed. In the body a
    // lone CR counts as a line end, unlike in the plain form, where it is kept as it is.
    PageFields page;
    page.title = "Ti\r\ntle\r";
    page.path = "P";
    page.content = "one\r\ntwo\rthree\nfour\r\n\r\nfive";
    EXPECT_EQ(ExportOne(page, true),
              "# Ti tle\r\n\r\nP\r\n\r\none\\\r\ntwo\\\r\nthree\\\r\nfour\r\n\r\nfive\r\n\r\n");
}

TEST_F(MarkdownExportTest, BothEncodings)
{
    std::string title = Ansi(u8"Заметки *важные*");
    std::string path = Ansi(u8"Документ\\Заметки *важные*");
    std::string body = Ansi(u8"- пункт\n«_курсив_»");
    PageFields page;
    page.title = title.c_str();
    page.path = path.c_str();
    page.content = body.c_str();
    // Written once in UTF-8 and converted for the ANSI run. The page's own texts are ANSI in both
    // runs; the UTF-8 file differs by its encoding and the three-byte mark in front.
    std::string expected = u8"## Заметки \\*важные\\*\r\n\r\nДокумент\\Заметки \\*важные\\*\r\n"
                           u8"\r\n\\- пункт\\\r\n«\\_курсив\\_»\r\n\r\n";
    EXPECT_EQ(ExportOne(page, true), Ansi(expected.c_str()));
    EXPECT_EQ(ExportOne(page, true, true), "\xEF\xBB\xBF" + expected);
}

// Converted text follows the plain form's rules (NUL as a space, U+FEFF left out, marks
// composed) before it is escaped, so nothing it holds opens a block either.
TEST_F(MarkdownExportTest, NulsAndMarksInConvertedText)
{
    using namespace std::string_literals;
    // Each NUL counts as one replaced character: four before "code" and one before "# x" make 5.
    // Having become spaces, they turn into &nbsp; at a line's start, and the "#" behind one needs
    // no escape. Byte order marks are dropped uncounted, and before escaping, so the ">" is seen
    // at the line's start.
    const struct {
        const char* name;
        std::wstring converted;
        const char* body;  // UTF-8
        int replaced;      // characters told as replaced at the end of the pass
    } cases[] = {
        {"NULs as indentation", L"x\n\0\0\0\0code\n\0# x"s,
         "x\\\r\n&nbsp;&nbsp;&nbsp;&nbsp;code\\\r\n&nbsp;# x", 5},
        {"NUL inside", L"a\0*b*"s, "a \\*b\\*", 1},
        {"NULs on a blank line", L"a\n\0\0\nb"s, "a\r\n\r\nb", 2},
        {"byte order mark before a block start", L"a\n\uFEFF> q", "a\\\r\n\\> q", 0},
        {"decomposed letters", L"\u0438\u0306 *\u0435\u0308*", u8"й \\*ё\\*", 0},
        {"CR LF", L"one\r\n\r\ntwo\r\nthree", "one\r\n\r\ntwo\\\r\nthree", 0},
    };
    for (bool utf8 : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (utf8 ? " in UTF-8" : " in ANSI"));
            FakeHost().convertedText = c.converted;
            PageFields page;
            page.title = "T";
            page.path = "T";
            page.pageKind = 2;
            page.needsConversion = 1;
            Ended ended = ExportPass(page, false, utf8);
            std::string body = utf8 ? std::string(c.body) : Ansi(c.body);
            EXPECT_EQ(ended.bytes,
                      (utf8 ? "\xEF\xBB\xBF# T\r\n\r\n" : "# T\r\n\r\n") + body + "\r\n\r\n");
            // Stays empty when nothing was replaced, so the comparison also proves that no box
            // came up.
            std::vector<std::string> told;
            if (c.replaced != 0)
                told.push_back(std::string(kSomeCharactersReplaced) + std::to_string(c.replaced));
            EXPECT_EQ(ended.told, told);
        }
    }
}

}  // namespace
