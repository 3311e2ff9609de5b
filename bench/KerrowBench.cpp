// Kerrow's benchmarks, run under Wine (see bench/README.md). Each figure is printed with its
// ratio to a baseline measured in the same run.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "support/ImportHook.h"
#include "support/TempFiles.h"
#include "host/EntryPoints.h"
#include "host/ProcAddress.h"
#include "res/resource.h"
#include "settings/ExportSettings.h"

namespace {

double Now()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The best of five runs: the figure least disturbed by the rest of the machine.
double BestOf5(const std::function<double()>& run)
{
    double best = run();
    for (int i = 0; i < 4; ++i)
        best = std::min(best, run());
    return best;
}

std::string TempPath(const char* name)
{
    char folder[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + name;
}

void Report(const char* what, double value, const char* unit, double baseline, double target)
{
    double ratio = value / baseline;
    std::printf("%-52s %10.3f %-3s ratio %6.3f  target %5.2f  %s\n", what, value, unit, ratio,
                target, ratio <= target ? "met" : "MISSED");
}

// The null device, where the disk stays out of a figure. The dialog refuses device names
// such as NUL as output files; Wine shows Linux's /dev/null as this path.
const char kNullDevice[] = "Z:\\dev\\null";

// The plug-in's message boxes (the question to overwrite the null device, the count of
// replaced characters) answered OK at once, without a window.
int WINAPI AnswerOkAtOnce(HWND, LPCSTR, LPCSTR, UINT)
{
    return IDOK;
}

struct Plugin {
    HMODULE module = nullptr;
    PageProc page = nullptr;
    TreePassProc pass = nullptr;
    explicit Plugin(const char* file = "Kerrow.dll")
    {
        module = LoadLibraryA(file);
        page = ProcAddress<PageProc>(module, "KerrowProc");
        pass = ProcAddress<TreePassProc>(module, "Vel_InitTreePass");
        ReplaceImport(module, "user32.dll", "MessageBoxA",
                      reinterpret_cast<void*>(&AnswerOkAtOnce));
    }
    ~Plugin() { FreeLibrary(module); }
};

void ClearSettings()
{
    RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsKey);
}

// The settings a fresh load of the plug-in reads: the defaults, the file in UTF-8 or not, and
// in the Markdown form or not.
void StoreUtf8Output(bool utf8, bool markdown = false)
{
    ClearSettings();
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    &key, nullptr);
    DWORD value = utf8 ? 1 : 0;
    RegSetValueExA(key, "UTF8Output", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4);
    value = markdown ? 1 : 0;
    RegSetValueExA(key, "MarkdownOutput", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4);
    RegCloseKey(key);
}

struct SyntheticPage {
    std::string title;
    std::string path;
    std::string body;
    std::wstring converted;  // for a page the host converts
};

std::vector<SyntheticPage> MakePages(size_t count, size_t bodySize)
{
    std::vector<SyntheticPage> pages(count);
    for (size_t i = 0; i < count; ++i) {
        pages[i].title = "Page " + std::to_string(i);
        pages[i].path = "Document\\Folder " + std::to_string(i % 50) + "\\" + pages[i].title;
        std::string& body = pages[i].body;
        body.reserve(bodySize);
        while (body.size() < bodySize) {
            body += "Line of page text number ";
            body += std::to_string(body.size());
            body += '\n';
        }
        body.resize(bodySize);
        body.back() = '.';
    }
    return pages;
}

struct DialogTimes {
    double untilShown = 0;
    double okUntilOpen = 0;
};

BOOL CALLBACK MatchOptionsDialog(HWND window, LPARAM result)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char className[16] = {};
    GetClassNameA(window, className, sizeof(className));
    if (process == GetCurrentProcessId() && IsWindowVisible(window) &&
        lstrcmpA(className, "#32770") == 0 && GetDlgItem(window, IDC_FILE_COMBO) != nullptr) {
        *reinterpret_cast<HWND*>(result) = window;
        return FALSE;
    }
    return TRUE;
}

HWND FindOptionsDialog()
{
    HWND found = nullptr;
    EnumWindows(MatchOptionsDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Starts a pass through the plug-in's own dialog, as a person would, to this path: the pass's
// userData, or null. The times from the start call to the dialog shown, and from OK to the
// open file, go to `times` when it is given.
void* StartPass(const Plugin& plugin, const std::string& path, DialogTimes* times = nullptr)
{
    std::atomic<double> shown{0}, pressed{0};
    // Set once the start call has returned.
    HANDLE returned = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    double start = Now();
    std::thread person([&] {
        HWND dialog = nullptr;
        while (dialog == nullptr && Now() - start < 30) {
            dialog = FindOptionsDialog();
            if (dialog == nullptr)
                Sleep(0);
        }
        shown = Now();
        if (dialog == nullptr)
            return;
        SendMessageA(GetDlgItem(dialog, IDC_FILE_COMBO), WM_SETTEXT, 0,
                     reinterpret_cast<LPARAM>(path.c_str()));
        pressed = Now();
        PostMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        // A dialog that refused the path stays open: it is cancelled, so the run goes on.
        if (WaitForSingleObject(returned, 30000) == WAIT_TIMEOUT)
            PostMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    });
    TreePassInfo pass = {};
    pass.isStart = 1;
    pass.proceed = 1;
    plugin.pass(&pass);
    double open = Now();
    SetEvent(returned);
    person.join();
    CloseHandle(returned);
    if (times != nullptr)
        *times = {shown - start, open - pressed};
    return pass.userData;
}

void EndPass(const Plugin& plugin, void* userData)
{
    TreePassInfo end = {};
    end.userData = userData;
    plugin.pass(&end);
}

// The bytes of a page's block, put together here so the baseline writes exactly the
// plug-in's output without the plug-in.
std::string BlockOf(const SyntheticPage& page)
{
    return std::string(70, '*') + "\n" + page.title + "\n" + std::string(20, '*') + "\n" +
           page.path + "\n" + std::string(20, '*') + "\n" + page.body + "\n\n";
}

// The time of the pages and the end of a pass that the plug-in's dialog started.
double ExportThroughPlugin(const Plugin& plugin, const std::vector<SyntheticPage>& pages,
                           const std::string& path)
{
    void* pass = StartPass(plugin, path);
    if (pass == nullptr) {
        std::printf("no pass started to %s\n", path.c_str());
        return 0;
    }
    double start = Now();
    for (const SyntheticPage& page : pages) {
        PageInfo info = {};
        info.size = sizeof(info);
        info.title = page.title.c_str();
        info.path = page.path.c_str();
        info.content = page.converted.empty() ? static_cast<const void*>(page.body.c_str())
                                              : static_cast<const void*>(&page.converted);
        info.needsConversion = page.converted.empty() ? 0 : 1;
        info.pageKind = page.converted.empty() ? kTextPage : kWebPage;
        info.userData = pass;
        plugin.page(&info);
    }
    EndPass(plugin, pass);
    return Now() - start;
}

double WriteStraight(const std::vector<std::string>& blocks, const std::string& path)
{
    FILE* stream = std::fopen(path.c_str(), "wt");
    double start = Now();
    for (const std::string& block : blocks)
        std::fputs(block.c_str(), stream);
    std::fclose(stream);
    return Now() - start;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Seven alternating runs of a pass and of its baseline, into real files and into the null
// device, so that both meet the same state of the machine: each figure is the median, with
// its ratio to the baseline's median. Real files are what users have; the null device keeps
// the disk out. `note` follows each figure's name.
void CompareAlternating(const std::string& what, const std::function<double(const std::string&)>& pass,
                        const std::function<double(const std::string&)>& baseline, double target,
                        const char* note = "")
{
    std::string passFile = TempPath("kerrow-bench-pass.txt");
    std::string baselineFile = TempPath("kerrow-bench-baseline.txt");
    for (bool realFile : {true, false}) {
        std::vector<double> passTimes, baselineTimes;
        for (int run = 0; run < 7; ++run) {
            passTimes.push_back(pass(realFile ? passFile : kNullDevice));
            baselineTimes.push_back(baseline(realFile ? baselineFile : kNullDevice));
        }
        std::string name = what + " to " + (realFile ? "a file" : "NUL") + " (s)" + note;
        Report(name.c_str(), Median(passTimes), "s", Median(baselineTimes), target);
    }
    DeleteFileA(passFile.c_str());
    DeleteFileA(baselineFile.c_str());
}

void Throughput(size_t count, size_t bodySize)
{
    ClearSettings();
    Plugin plugin;
    std::vector<SyntheticPage> pages = MakePages(count, bodySize);
    std::vector<std::string> blocks;
    for (const SyntheticPage& page : pages)
        blocks.push_back(BlockOf(page));
    std::string pluginFile = TempPath("kerrow-bench-plugin.txt");
    std::string straightFile = TempPath("kerrow-bench-straight.txt");
    // One run into files shows that both write the same bytes.
    ExportThroughPlugin(plugin, pages, pluginFile);
    WriteStraight(blocks, straightFile);
    bool same = ReadFileBytes(pluginFile) == ReadFileBytes(straightFile);
    DeleteFileA(pluginFile.c_str());
    DeleteFileA(straightFile.c_str());
    CompareAlternating(
        "export " + std::to_string(count) + " pages of " + std::to_string(bodySize / 1024) + " KB",
        [&](const std::string& path) { return ExportThroughPlugin(plugin, pages, path); },
        [&](const std::string& path) { return WriteStraight(blocks, path); }, 0.70,
        same ? "" : " [OUTPUT DIFFERS]");
}

// The plug-in's own heap use, seen through its imports of the C runtime's allocator: the
// bytes it holds now and the most it held since the last reset.
struct HeapWatch {
    static std::unordered_map<void*, size_t>& Blocks()
    {
        static std::unordered_map<void*, size_t> blocks;
        return blocks;
    }
    static size_t live;
    static size_t peak;

    static void Note(void* block, size_t size)
    {
        if (block == nullptr)
            return;
        Blocks()[block] = size;
        live += size;
        peak = std::max(peak, live);
    }
    static void Forget(void* block)
    {
        auto found = Blocks().find(block);
        if (found == Blocks().end())
            return;
        live -= found->second;
        Blocks().erase(found);
    }
    static void* Malloc(size_t size)
    {
        void* block = std::malloc(size);
        Note(block, size);
        return block;
    }
    static void* Calloc(size_t count, size_t size)
    {
        void* block = std::calloc(count, size);
        Note(block, count * size);
        return block;
    }
    static void* Realloc(void* old, size_t size)
    {
        // The old block is forgotten first: realloc may free it.
        size_t oldSize = Blocks().count(old) ? Blocks()[old] : 0;
        Forget(old);
        void* block = std::realloc(old, size);
        if (block == nullptr && size != 0)
            Note(old, oldSize);
        else
            Note(block, size);
        return block;
    }
    static void Free(void* block)
    {
        Forget(block);
        std::free(block);
    }

    static void Install(HMODULE module)
    {
        ReplaceImport(module, "msvcrt.dll", "malloc", reinterpret_cast<void*>(&Malloc));
        ReplaceImport(module, "msvcrt.dll", "calloc", reinterpret_cast<void*>(&Calloc));
        ReplaceImport(module, "msvcrt.dll", "realloc", reinterpret_cast<void*>(&Realloc));
        ReplaceImport(module, "msvcrt.dll", "free", reinterpret_cast<void*>(&Free));
    }
};
size_t HeapWatch::live = 0;
size_t HeapWatch::peak = 0;

// One page of `size` bytes written to the null device: its time, and the most memory the
// plug-in held for it. (Into a real file, the system's write-back of that many dirty pages,
// not the plug-in, makes the larger page cost more than its share.)
double LargePage(const Plugin& plugin, size_t size, size_t& peakMemory)
{
    std::vector<SyntheticPage> pages = MakePages(1, size);
    HeapWatch::peak = HeapWatch::live;
    size_t before = HeapWatch::live;
    double seconds = ExportThroughPlugin(plugin, pages, kNullDevice);
    peakMemory = HeapWatch::peak - before;
    return seconds;
}

void LargePages()
{
    ClearSettings();
    Plugin plugin;
    HeapWatch::Install(plugin.module);
    const size_t mb = 1024 * 1024;
    // Alternating runs, the median of five each: one run of a large file is at the disk's mercy.
    size_t extra64 = 0, extra128 = 0;
    std::vector<double> times64, times128;
    for (int run = 0; run < 5; ++run) {
        size_t peak64 = 0, peak128 = 0;
        times64.push_back(LargePage(plugin, 64 * mb, peak64));
        times128.push_back(LargePage(plugin, 128 * mb, peak128));
        extra64 = std::max(extra64, peak64);
        extra128 = std::max(extra128, peak128);
    }
    double time64 = Median(times64);
    Report("64 MB page: plug-in's peak memory (MB) / body size", static_cast<double>(extra64) / mb,
           "MB", 64.0, 1.1);
    Report("128 MB page time against the 64 MB page time (s)", Median(times128), "s", time64, 2.1);
    std::printf("%-52s %10.3f s\n", "64 MB page time", time64);
}

void StoreRecentFiles(size_t count)
{
    ClearSettings();
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    &key, nullptr);
    DWORD stored = static_cast<DWORD>(count);
    RegSetValueExA(key, "Files_Count", 0, REG_DWORD, reinterpret_cast<BYTE*>(&stored), 4);
    for (size_t i = 0; i < count; ++i) {
        std::string name = "Files" + std::to_string(i);
        std::string value = "C:\\exports\\folder " + std::to_string(i % 97) + "\\export " +
                            std::to_string(i) + ".txt";
        RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
    }
    RegCloseKey(key);
}

DialogTimes TimeDialogPass(const Plugin& plugin)
{
    std::string path = TempPath("kerrow-bench-dialog.txt");
    DeleteFileA(path.c_str());
    DialogTimes times;
    if (void* pass = StartPass(plugin, path, &times))
        EndPass(plugin, pass);
    DeleteFileA(path.c_str());
    return times;
}

// The first pass after the module is loaded, which also loads the settings, and a second
// pass of the same load, which finds them in memory.
std::pair<DialogTimes, DialogTimes> TimeDialog(size_t storedFiles)
{
    StoreRecentFiles(storedFiles);
    Plugin plugin;
    DialogTimes first = TimeDialogPass(plugin);
    return {first, TimeDialogPass(plugin)};
}

void OptionsDialog()
{
    auto [empty, emptyAgain] = TimeDialog(0);
    auto [full, fullAgain] = TimeDialog(2000);
    std::printf("%-52s %10.1f ms (empty list %.1f ms), added %.1f ms, target < 100 ms  %s\n",
                "dialog with 2,000 recent files: start to shown", full.untilShown * 1000,
                empty.untilShown * 1000, (full.untilShown - empty.untilShown) * 1000,
                full.untilShown - empty.untilShown < 0.1 ? "met" : "MISSED");
    std::printf("%-52s %10.1f ms (empty list %.1f ms), added %.1f ms, target < 100 ms  %s\n",
                "dialog with 2,000 recent files: OK to pass open", full.okUntilOpen * 1000,
                empty.okUntilOpen * 1000, (full.okUntilOpen - empty.okUntilOpen) * 1000,
                full.okUntilOpen - empty.okUntilOpen < 0.1 ? "met" : "MISSED");
    std::printf("%-52s %10.1f ms (empty list %.1f ms), added %.1f ms\n",
                "  the same, second pass of the load: start to shown", fullAgain.untilShown * 1000,
                emptyAgain.untilShown * 1000, (fullAgain.untilShown - emptyAgain.untilShown) * 1000);
}

double TimeSettingsLoad()
{
    ExportSettings settings;
    double start = Now();
    settings.LoadFromRegistry();
    return Now() - start;
}

void SettingsLoad()
{
    StoreRecentFiles(0);
    double empty = BestOf5(TimeSettingsLoad);
    StoreRecentFiles(2000);
    double full = BestOf5(TimeSettingsLoad);
    std::printf("%-52s %10.1f ms (empty list %.2f ms), ratio %.1f\n",
                "settings load with 2,000 recent files", full * 1000, empty * 1000, full / empty);
}

// Pages of `bodyLength` characters of Cyrillic text, with a few characters the code page 1251
// lacks in every line: as text pages in `codePage` (ANSI: those characters left out) or as
// pages the host converts (twice the bytes in UTF-16).
std::vector<SyntheticPage> MakeCyrillicPages(size_t count, size_t bodyLength, bool converted,
                                             UINT codePage = CP_ACP)
{
    const std::wstring line = L"\u0421\u0442\u0440\u043E\u043A\u0430 \u0442\u0435\u043A"
                              L"\u0441\u0442\u0430 \u0441\u0442\u0440\u0430\u043D\u0438"
                              L"\u0446\u044B \u2116 ";
    std::vector<SyntheticPage> pages(count);
    for (size_t i = 0; i < count; ++i) {
        pages[i].title = "Page " + std::to_string(i);
        pages[i].path = "Document\\" + pages[i].title;
        std::wstring text;
        while (text.size() < bodyLength) {
            text += line + std::to_wstring(text.size());
            text += converted ? L" \u4E2D \U0001F600\n" : L"\n";
        }
        if (converted) {
            pages[i].converted = text;
        } else {
            int length = WideCharToMultiByte(codePage, 0, text.data(),
                                             static_cast<int>(text.size()), nullptr, 0, nullptr,
                                             nullptr);
            pages[i].body.resize(static_cast<size_t>(length));
            WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()),
                                &pages[i].body[0], length, nullptr, nullptr);
        }
    }
    return pages;
}

// What the host's conversion costs in both runs: a new BSTR of the page's text.
extern "C" int32_t WINAPI VHK_ConvertText(const void* content, BSTR* text, int32_t)
{
    const std::wstring& page = *static_cast<const std::wstring*>(content);
    SysFreeString(*text);
    *text = SysAllocStringLen(page.data(), static_cast<UINT>(page.size()));
    return 1;
}

// The converted pages as a plain conversion writes them: the host's BSTR turned into the
// code page by WideCharToMultiByte, then the block written through a text-mode stream.
double ConvertStraight(const std::vector<SyntheticPage>& pages, const std::string& path)
{
    FILE* stream = std::fopen(path.c_str(), "wt");
    double start = Now();
    std::string body;
    for (const SyntheticPage& page : pages) {
        BSTR text = SysAllocString(L"");
        VHK_ConvertText(&page.converted, &text, 1);
        int length = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(SysStringLen(text)),
                                         nullptr, 0, nullptr, nullptr);
        body.resize(static_cast<size_t>(length));
        WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(SysStringLen(text)), &body[0],
                            length, nullptr, nullptr);
        SysFreeString(text);
        SyntheticPage converted = {page.title, page.path, body, {}};
        std::fputs(BlockOf(converted).c_str(), stream);
    }
    std::fclose(stream);
    return Now() - start;
}

// Converted pages through the plug-in against the plain conversion, to a file and to NUL.
void ConvertedPages(size_t count, size_t bodyLength)
{
    StoreUtf8Output(false);
    Plugin plugin;
    std::vector<SyntheticPage> pages = MakeCyrillicPages(count, bodyLength, true);
    CompareAlternating(
        std::to_string(count) + " converted pages of " + std::to_string(bodyLength / 1024) +
            " K characters",
        [&](const std::string& path) { return ExportThroughPlugin(plugin, pages, path); },
        [&](const std::string& path) { return ConvertStraight(pages, path); }, 1.5);
}

// The same pages written in UTF-8 against ANSI, each through a fresh load of the plug-in
// that reads its choice from the registry; Cyrillic doubles in bytes.
void Utf8AgainstAnsi(size_t count, size_t bodyLength, bool converted)
{
    std::vector<SyntheticPage> pages = MakeCyrillicPages(count, bodyLength, converted);
    // A copy of the module under another name is a second module with settings of its own;
    // a page through each makes it read them before the registry changes for the other.
    CopyFileA("Kerrow.dll", "Kerrow-utf8-bench.dll", FALSE);
    StoreUtf8Output(false);
    Plugin ansi;
    ExportThroughPlugin(ansi, {pages[0]}, kNullDevice);
    StoreUtf8Output(true);
    Plugin utf8("Kerrow-utf8-bench.dll");
    ExportThroughPlugin(utf8, {pages[0]}, kNullDevice);
    CompareAlternating(
        "UTF-8: " + std::to_string(count) + (converted ? " converted" : " text") + " pages of " +
            std::to_string(bodyLength / 1024) + " K chars",
        [&](const std::string& path) { return ExportThroughPlugin(utf8, pages, path); },
        [&](const std::string& path) { return ExportThroughPlugin(ansi, pages, path); }, 1.5);
    FreeLibrary(utf8.module);
    utf8.module = nullptr;
    DeleteFileA("Kerrow-utf8-bench.dll");
}

// Where the UTF-8 pass of text pages spends its time beyond the ANSI pass: the same text
// already in UTF-8, handed to the ANSI pass as text pages, writes the UTF-8 file's bytes (but
// its mark) with no encoding. Against the ANSI pass it is the cost of the larger file; the
// UTF-8 pass against it is the encoder's.
void Utf8AlreadyEncoded(size_t count, size_t bodyLength)
{
    std::vector<SyntheticPage> ansiPages = MakeCyrillicPages(count, bodyLength, false);
    std::vector<SyntheticPage> utf8Pages = MakeCyrillicPages(count, bodyLength, false, CP_UTF8);
    CopyFileA("Kerrow.dll", "Kerrow-utf8-bench.dll", FALSE);
    StoreUtf8Output(false);
    Plugin ansi;
    ExportThroughPlugin(ansi, {ansiPages[0]}, kNullDevice);
    StoreUtf8Output(true);
    Plugin utf8("Kerrow-utf8-bench.dll");
    ExportThroughPlugin(utf8, {ansiPages[0]}, kNullDevice);
    const std::string pages = std::to_string(count) + " text pages of " +
                              std::to_string(bodyLength / 1024) + " K chars";
    CompareAlternating(
        "UTF-8 bytes as they stand: " + pages,
        [&](const std::string& path) { return ExportThroughPlugin(ansi, utf8Pages, path); },
        [&](const std::string& path) { return ExportThroughPlugin(ansi, ansiPages, path); }, 1.2,
        ", against ANSI");
    CompareAlternating(
        "UTF-8 encoded: " + pages,
        [&](const std::string& path) { return ExportThroughPlugin(utf8, ansiPages, path); },
        [&](const std::string& path) { return ExportThroughPlugin(ansi, utf8Pages, path); }, 1.2,
        ", against the bytes as they stand");
    FreeLibrary(utf8.module);
    utf8.module = nullptr;
    DeleteFileA("Kerrow-utf8-bench.dll");
}

// The same pages in the Markdown form against the plain form, each through a load of its own
// that reads its choice from the registry (as Utf8AgainstAnsi).
void MarkdownAgainstPlain(size_t count, size_t bodySize)
{
    std::vector<SyntheticPage> pages = MakePages(count, bodySize);
    CopyFileA("Kerrow.dll", "Kerrow-markdown-bench.dll", FALSE);
    StoreUtf8Output(false);
    Plugin plain;
    ExportThroughPlugin(plain, {pages[0]}, kNullDevice);
    StoreUtf8Output(false, true);
    Plugin markdown("Kerrow-markdown-bench.dll");
    ExportThroughPlugin(markdown, {pages[0]}, kNullDevice);
    CompareAlternating(
        "Markdown: " + std::to_string(count) + " pages of " + std::to_string(bodySize / 1024) +
            " KB",
        [&](const std::string& path) { return ExportThroughPlugin(markdown, pages, path); },
        [&](const std::string& path) { return ExportThroughPlugin(plain, pages, path); }, 1.3);
    FreeLibrary(markdown.module);
    markdown.module = nullptr;
    DeleteFileA("Kerrow-markdown-bench.dll");
}

}  // namespace

int main(int argc, char** argv)
{
    std::string only = argc > 1 ? argv[1] : "";
    std::printf("Kerrow benchmarks (ratios against a baseline of the same run)\n");
    if (only.empty() || only == "throughput") {
        Throughput(20000, 2 * 1024);
        Throughput(200, 200 * 1024);
    }
    if (only.empty() || only == "converted")
        ConvertedPages(200, 200 * 1024);
    if (only.empty() || only == "utf8") {
        Utf8AgainstAnsi(200, 200 * 1024, false);
        Utf8AgainstAnsi(200, 200 * 1024, true);
    }
    if (only.empty() || only == "utf8-split")
        Utf8AlreadyEncoded(200, 200 * 1024);
    if (only.empty() || only == "markdown")
        MarkdownAgainstPlain(20000, 2 * 1024);
    if (only.empty() || only == "large")
        LargePages();
    if (only.empty() || only == "dialog")
        OptionsDialog();
    if (only.empty() || only == "settings")
        SettingsLoad();
    ClearSettings();
    return 0;
}
