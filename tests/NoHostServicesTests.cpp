// The per-page procedure in a host that exports none of the services.
#include <gtest/gtest.h>

#include <string>

#include "support/ExpectedBlock.h"
#include "support/PageRecord.h"
#include "support/PassTest.h"
#include "support/PluginTest.h"
#include "support/Registry.h"
#include "support/TempFiles.h"
#include "support/WindowAutomation.h"

namespace {

// LoadWithOptions has to come before Export: it opens the pass whose pointer Export puts into the
// user data of every page record.
class NoHostServicesTest : public PassTest {
protected:
    // Loads the module with these options stored and starts a pass to out.txt.
    void LoadWithOptions(DWORD confirmForPages)
    {
        // Stored before the module is loaded, because the module reads its settings only once per
        // load.
        StoreDword("ConfirmForPages", confirmForPages);
        StoreDword("IncludeFullPath", 0);
        LoadModule();
        pass_ = OpenPass(outPath_);
    }

    int Export(PageFields fields)
    {
        fields.userData = pass_;
        RecordBytes record = PageRecord(fields);
        return pageProc_(record.As<PageInfo>());
    }

    TempFolder folder_;
    std::string outPath_ = folder_.File("out.txt");
    void* pass_ = nullptr;
};

// The initial values match no correct box, so a box that never appears fails the checks.
struct PlainBox {
    std::string caption;
    std::string text;
    std::string yes;
    std::string no;
    bool hasCheckBox = true;
    MessageIcon icon = MessageIcon::kNone;
};

// Reads the plain question box as a person sees it and answers it.
PlainBox AnswerPlainBox(int answer)
{
    PlainBox seen;
    HWND box = WaitForWindow("#32770", "Kerrow");
    if (box == nullptr)
        return seen;
    seen.caption = WindowText(box);
    seen.text = ItemText(box, kMessageBoxTextId);
    seen.yes = ItemText(box, IDYES);
    seen.no = ItemText(box, IDNO);
    seen.hasCheckBox = false;
    // Each search starts after the child found last, so every button is visited once. Check boxes
    // share the "Button" class with push buttons and differ only in the type bits of the style.
    for (HWND child = FindWindowExA(box, nullptr, "Button", nullptr); child != nullptr;
         child = FindWindowExA(box, child, "Button", nullptr)) {
        LONG type = GetWindowLongA(child, GWL_STYLE) & BS_TYPEMASK;
        if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX)
            seen.hasCheckBox = true;
    }
    seen.icon = IconOf(box);
    PressButton(box, answer);
    // The next question has the same class and caption; without this wait the next search could
    // find the old box again.
    WaitUntilClosed(box);
    return seen;
}

TEST_F(NoHostServicesTest, PlainQuestionBoxAsksForEveryPage)
{
    LoadWithOptions(1);
    PlainBox first, second;
    {
        // Export does not return until its box is answered, so the answers come from UserActions,
        // in the order of the pages.
        UserActions user([&] {
            first = AnswerPlainBox(IDNO);
            second = AnswerPlainBox(IDYES);
        });
        PageFields skipped;
        skipped.path = "Doc\\Skipped";
        skipped.title = "Skipped";
        // Answering No is no failure: the skipped page returns 1 just as the kept one does.
        EXPECT_EQ(Export(skipped), 1);
        PageFields kept;
        kept.path = "Doc\\Kept";
        kept.title = "Kept";
        kept.content = "body";
        EXPECT_EQ(Export(kept), 1);
    }
    EXPECT_EQ(first.caption, "Kerrow");
    EXPECT_EQ(first.text, u8"Экспортировать страницу [Doc\\Skipped]?");
    EXPECT_EQ(first.yes, u8"&Да");
    EXPECT_EQ(first.no, u8"&Нет");
    EXPECT_FALSE(first.hasCheckBox);
    EXPECT_EQ(first.icon, MessageIcon::kQuestion);
    EXPECT_EQ(second.text, u8"Экспортировать страницу [Doc\\Kept]?");
    EXPECT_EQ(FinishPass(pass_, outPath_), BlockWithoutPath("Kept", "body"));
}

// A host without the conversion service cannot give the page's text: the page is left out,
// and the end of the pass says so.
TEST_F(NoHostServicesTest, PageNeedingConversionIsLeftOutAndToldAtTheEnd)
{
    LoadWithOptions(0);
    PageFields page;
    page.pageKind = 2;
    page.needsConversion = 1;
    // The page that cannot be converted returns 1 too, so the pass goes on and the plain page
    // after it is still written.
    EXPECT_EQ(Export(page), 1);
    PageFields plain;
    plain.title = "Plain";
    plain.content = "text";
    EXPECT_EQ(Export(plain), 1);
    EndedPass ended = EndAndAnswer(pass_);
    EXPECT_EQ(ended.result, 1);
    ASSERT_EQ(ended.told.size(), 1u);
    EXPECT_EQ(ended.told[0].text, u8"Некоторые страницы не удалось преобразовать в текст, они не "
                                  u8"вошли в файл. Пропущено страниц: 1");
    EXPECT_EQ(ended.told[0].icon, MessageIcon::kExclamation);
    EXPECT_EQ(ReadFileBytes(outPath_), BlockWithoutPath("Plain", "text"));
}

}  // namespace
