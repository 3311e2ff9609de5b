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

class NoHostServicesTest : public PluginTest {
protected:
    void LoadWithOptions(DWORD confirmForPages)
    {
        StoreDword("ConfirmForPages", confirmForPages);
        StoreDword("IncludeFullPath", 0);
        LoadPlugin();
        proc_ = Plugin().Find<PageProc>("KerrowProc");
        ASSERT_NE(proc_, nullptr);
    }

    int Export(PageFields fields)
    {
        fields.userData = output_.Object();
        RecordBytes record = PageRecord(fields);
        return proc_(record.As<PageInfo>());
    }

    TempFolder folder_;
    PassOutput output_{folder_.File("out.txt")};
    PageProc proc_ = nullptr;
};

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
    for (HWND child = FindWindowExA(box, nullptr, "Button", nullptr); child != nullptr;
         child = FindWindowExA(box, child, "Button", nullptr)) {
        LONG type = GetWindowLongA(child, GWL_STYLE) & BS_TYPEMASK;
        if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX)
            seen.hasCheckBox = true;
    }
    seen.icon = IconOf(box);
    PressButton(box, answer);
    WaitUntilClosed(box);
    return seen;
}

TEST_F(NoHostServicesTest, PlainQuestionBoxAsksForEveryPage)
{
    LoadWithOptions(1);
    PlainBox first, second;
    {
        UserActions user([&] {
            first = AnswerPlainBox(IDNO);
            second = AnswerPlainBox(IDYES);
        });
        PageFields skipped;
        skipped.path = "Doc\\Skipped";
        skipped.title = "Skipped";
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
    EXPECT_EQ(output_.Finish(), BlockWithoutPath("Kept", "body"));
}

TEST_F(NoHostServicesTest, PageNeedingConversionIsLeftOutSilently)
{
    LoadWithOptions(0);
    PageFields page;
    page.pageKind = 2;
    page.needsConversion = 1;
    EXPECT_EQ(Export(page), 1);
    PageFields plain;
    plain.title = "Plain";
    plain.content = "text";
    EXPECT_EQ(Export(plain), 1);
    EXPECT_EQ(output_.Finish(), BlockWithoutPath("Plain", "text"));
}

}  // namespace
