#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "PluginTest.h"
#include "RecordBytes.h"
#include "TreePassRecord.h"
#include "WindowAutomation.h"
#include "res/resource.h"

// A test of the export pass through the real module: the person's part runs on its own
// thread while the start call sits in the options dialog.
class PassTest : public PluginTest {
protected:
    void LoadModule();

    // Runs the start call; `person` gets the options dialog once it is shown and must end
    // it. A dialog that does not appear within the bound fails the test.
    int StartPass(RecordBytes& pass, const std::function<void(HWND)>& person);
    // The same on a fresh start record: the record as the call left it, and the call's result.
    struct StartedPass {
        RecordBytes pass;
        int result;
    };
    StartedPass Start(const std::function<void(HWND)>& person);
    int EndPass(RecordBytes& pass);

    TreePassProc initTreePass_ = nullptr;
    PageProc pageProc_ = nullptr;
};

HWND WaitForOptionsDialog(DWORD timeoutMs = kWindowWaitMs);
// The rows of a combo box's list, UTF-8, top to bottom: by default the file field's.
std::vector<std::string> ComboRows(HWND dialog, int comboId = IDC_FILE_COMBO);

// The icon a message box shows.
enum class MessageIcon { kNone, kQuestion, kExclamation, kOther };
MessageIcon IconOf(HWND messageBox);

// A message box as the person saw it, answered with `button`.
struct SeenMessage {
    bool shown = false;
    std::string text;
    MessageIcon icon = MessageIcon::kNone;
    bool hasOk = false, hasCancel = false, hasYes = false, hasNo = false;
    bool ownedByDialog = false;
};
SeenMessage AnswerMessageBox(int button, HWND expectedOwner = nullptr);

// Presses OK on the options dialog and answers the message box that follows.
SeenMessage PressOkAndAnswer(HWND dialog, int button);
