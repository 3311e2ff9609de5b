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

// The icon a message box shows.
enum class MessageIcon { kNone, kQuestion, kExclamation, kOther };
MessageIcon IconOf(HWND messageBox);

// A message box as the person saw it.
struct SeenMessage {
    bool shown = false;
    std::string text;
    MessageIcon icon = MessageIcon::kNone;
    bool hasOk = false, hasCancel = false, hasYes = false, hasNo = false;
    bool ownedByDialog = false;
};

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
    // The end call on a fresh end record with this userData.
    int End(void* userData);
    // Ends the pass the start opened, if it did, so that its file is closed: the module's
    // shell calls meanwhile run nothing, as a test of the dialog may have asked to show the
    // file, and the system's Notepad would stay open.
    void EndIfOpen(const RecordBytes& pass);

    // A pass started to this path as a person starts one: `choose` (if given) sets the dialog's
    // options, then the path is typed and OK pressed, and the question to overwrite a file
    // that exists, if the dialog asks it, answered OK. The pass's userData; null, with the test failed, when the start
    // gave none.
    void* OpenPass(const std::string& path, const std::function<void(HWND)>& choose = nullptr);
    // The end of a pass and every message box it shows, each answered OK.
    struct EndedPass {
        int result = -1;
        std::vector<SeenMessage> told;
    };
    EndedPass EndAndAnswer(void* userData);
    // Ends the pass, which must show no box (one fails the test), and returns the file's bytes.
    std::string FinishPass(void* userData, const std::string& path);

    TreePassProc initTreePass_ = nullptr;
    PageProc pageProc_ = nullptr;
};

HWND WaitForOptionsDialog(DWORD timeoutMs = kWindowWaitMs);
// The rows of a combo box's list, UTF-8, top to bottom: by default the file field's.
std::vector<std::string> ComboRows(HWND dialog, int comboId = IDC_FILE_COMBO);

// The next message box of the plug-in, answered with `button`.
SeenMessage AnswerMessageBox(int button, HWND expectedOwner = nullptr);

// Presses OK on the options dialog and answers the message box that follows.
SeenMessage PressOkAndAnswer(HWND dialog, int button);
