/*
 * Loads a plug-in module, copies the names it reports and runs a pass by calling the two
 * procedures so named. Load must succeed before ExportDocument, which looks the procedures up by
 * the names Load kept. A pass is a start call, a page call for each page that could be read, and
 * an end call that gets back the userData the start call left. During a page call Host() points at
 * that page and its content and collects conversion failures, which HandPages looks at once the
 * call returns.
 */
#include "PluginSession.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "ConsoleInterruption.h"
#include "HostWindow.h"
#include "PageReadAhead.h"
#include "PassProgress.h"
#include "SystemErrorText.h"
#include "TextEncoding.h"
#include "host/EntryPoints.h"
#include "host/ProcAddress.h"

namespace {

// Bounded by the field's size, so a field filled to its last byte without a terminator is read no
// further.
template <size_t Size>
std::string FieldText(const char (&field)[Size])
{
    return std::string(field, strnlen(field, Size));
}

// Hands the pages to the plug-in's page procedure in their order, until every page is taken or
// the user asks to stop. Throws std::bad_alloc when the host runs out of memory.
void HandPages(PageProc pageProc, const std::vector<DocumentPage>& pages, void* userData,
               PluginSession::PassReport& report)
{
    PageReadAhead readAhead(pages);
    PassProgress progress(pages.size());
    for (; report.pagesTaken < pages.size(); ++report.pagesTaken) {
        // Asked before the page is taken, so pagesTaken stays below the page count, and
        // ExportDocument tells an interruption by that.
        if (ConsoleInterruption::Requested())
            return;
        const DocumentPage& page = pages[report.pagesTaken];
        progress.SetDone(report.pagesTaken);
        PageContent content;
        bool read = readAhead.TakeNext(content);
        if (!content.note.empty())
            std::fprintf(stderr, "kerrow-host: page %s: %s%s\n",
                         HostText::Utf8FromAnsi(page.path).c_str(), content.note.c_str(),
                         read ? "" : "; skipped");
        if (!read) {
            ++report.unreadable;
            continue;
        }
        PageInfo info = {};
        info.size = sizeof(info);
        // info borrows its texts from page and content; content ends with this turn of the loop,
        // so the plug-in must copy what it keeps.
        info.path = page.path.c_str();
        info.title = page.title.c_str();
        info.content = content.bytes.c_str();
        info.needsConversion = page.needsConversion || content.needsConversion ? 1 : 0;
        info.pageKind = page.kind;
        info.userData = userData;
        Host().page = &page;
        Host().content = &content;
        // Cleared for each page, or one failure would be counted against the pages after it.
        Host().conversionFailed = false;
        Host().conversionOutOfMemory = false;
        pageProc(&info);
        Host().page = nullptr;
        Host().content = nullptr;
        // Out of memory ends the pass as such, not as a page that could not be converted.
        if (Host().conversionOutOfMemory)
            throw std::bad_alloc();
        ++report.handedByKind[page.kind];
        report.handed.push_back(report.pagesTaken);
        report.titleCharactersReplaced += page.titleCharactersReplaced;
        if (Host().conversionFailed) {
            std::fprintf(stderr, "kerrow-host: page %s: cannot convert it to plain text; left out\n",
                         HostText::Utf8FromAnsi(page.path).c_str());
            // Such a page is in handed as well as in unreadable, since the plug-in's procedure was
            // called for it.
            ++report.unreadable;
        }
    }
}

}  // namespace

PluginSession::~PluginSession()
{
    if (module_ != nullptr)
        FreeLibrary(module_);
}

bool PluginSession::Load(const std::wstring& modulePath, std::string& error)
{
    module_ = LoadLibraryW(modulePath.c_str());
    if (module_ == nullptr) {
        error = "cannot load the plug-in module: " + SystemErrorText(GetLastError());
        return false;
    }
    auto pluginInfo = ProcAddress<GetPluginInfoProc>(module_, "Vel_GetPluginInfo");
    auto menuItemInfo = ProcAddress<GetMenuItemInfoProc>(module_, "Vel_GetMenuItemInfo");
    if (pluginInfo == nullptr || menuItemInfo == nullptr) {
        error = "the module is not a plug-in: it lacks Vel_GetPluginInfo or Vel_GetMenuItemInfo";
        return false;
    }
    PluginInfo info = {};
    info.size = sizeof(info);
    if (!pluginInfo(&info)) {
        error = "the plug-in refused to identify itself";
        return false;
    }
    MenuItemInfo item = {};
    item.size = sizeof(item);
    if (!menuItemInfo(0, &item)) {
        error = "the plug-in has no menu command";
        return false;
    }
    identity_.title = FieldText(info.title);
    identity_.caption = FieldText(item.caption);
    identity_.descriptionA = FieldText(item.descriptionA);
    identity_.descriptionB = FieldText(item.descriptionB);
    identity_.pageProcName = FieldText(item.procName);
    identity_.passProcName = FieldText(item.initProcName);
    return true;
}

std::string PluginSession::MessageStart(UINT id) const
{
    // Loaded as the plug-in loads it, in the ANSI code page: what it shows is this text, with
    // the characters that code page lacks already replaced.
    std::string text(256, '\0');
    for (;;) {
        int length = LoadStringA(module_, id, &text[0], static_cast<int>(text.size()));
        if (length <= 0)
            return std::string();
        // LoadStringA cuts a string to fit and returns the length copied: 255 in a buffer of 256
        // may be a cut text, so it is loaded again into 512.
        if (static_cast<size_t>(length) < text.size() - 1) {
            text.resize(static_cast<size_t>(length));
            break;
        }
        text.assign(text.size() * 2, '\0');
    }
    // Without a '%' find gives npos and the whole text stays. The cut may come before the
    // conversion, because '%' lies below the trail bytes of double-byte code pages and so splits
    // no character.
    return HostText::Utf8FromAnsi(text.substr(0, text.find('%')));
}

PluginSession::PassResult PluginSession::ExportDocument(const std::vector<DocumentPage>& pages,
                                                        PassReport& report, std::string& error)
{
    auto pageProc = ProcAddress<PageProc>(module_, identity_.pageProcName.c_str());
    auto passProc = ProcAddress<TreePassProc>(module_, identity_.passProcName.c_str());
    if (pageProc == nullptr || passProc == nullptr) {
        error = "the plug-in does not export the procedures its menu item names";
        return PassResult::Failed;
    }
    TreePassInfo pass = {};
    pass.isStart = 1;
    pass.proceed = 1;
    if (!passProc(&pass)) {
        error = "the plug-in refused the start of the pass";
        return PassResult::Failed;
    }
    // The plug-in called the pass off in its start call, so no end call follows.
    if (pass.proceed == 0)
        return PassResult::Cancelled;

    PassResult result = PassResult::Exported;
    try {
        HandPages(pageProc, pages, pass.userData, report);
        if (report.pagesTaken < pages.size())
            result = PassResult::Interrupted;
    } catch (const std::bad_alloc&) {
        result = PassResult::OutOfMemory;
    }
    // A std::bad_alloc that leaves pageProc skips the resets in HandPages and destroys the content
    // Host() points at.
    Host().page = nullptr;
    Host().content = nullptr;

    TreePassInfo end = {};
    end.userData = pass.userData;
    // A refused end outranks the result so far: even an interrupted pass is reported as Failed.
    if (!passProc(&end)) {
        error = "the plug-in refused the end of the pass";
        return PassResult::Failed;
    }
    return result;
}
