// File dialogs without a screen: the bounded filter, title and name buffers,
// listing a folder through the type's patterns and the listener's filter,
// what OK does with a name (folders, missing files, replacing a file), and
// the order of the listener's calls when a responder answers for the user.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/TgxFileDialog.h"
#include "tests/common/temp_home.h"
#include "tests/framework/scripted_message_box.h"

namespace {

namespace fs = std::filesystem;
using brevilon::test::ScriptedMessageBox;
using brevilon::test::TempHome;
using Entries = std::vector<TgxFileDialogEntry>;

void Touch(const fs::path& path)
{
    std::ofstream(path) << "x";
}

// A folder of files of several types, hidden ones and two folders.
class DialogFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = home.Root() / "files";
        fs::create_directories(root / "sub");
        fs::create_directories(root / "Zeta");
        fs::create_directories(root / ".hidden folder");
        for (const char* name : {"a.fxp", "B.FXP", "c.fxb", "notes.txt", "README", ".hidden.fxp"})
            Touch(root / name);
        Touch(root / "sub" / "inner.fxp");
    }
    TempHome home;
    fs::path root;
};

// Records the listener's calls; rejects what `reject` names.
class Recorder : public CTgxFileDialogListener
{
public:
    std::vector<std::string> calls;
    std::vector<std::string> asked;
    std::string rejectAllFiles;
    bool detachOnResult = false;
    std::string pathSeen;

    void OnFileDialogResult(CTgxFileDialog* dialog, bool ok, intptr_t user) override
    {
        calls.push_back("Result " + std::to_string(ok) + " " + std::to_string(user));
        char path[CTgxFileDialog::kPathSize];
        if (dialog->GetFilePath(path, sizeof path))
            pathSeen = path;
        if (detachOnResult)
            dialog->DetachListener();
    }
    void OnFileDialogClosed(CTgxFileDialog* dialog, intptr_t user) override
    {
        calls.push_back("Closed " + std::to_string(user));
        CTgxFileDialogListener::OnFileDialogClosed(dialog, user);
    }
    bool FilterFileDialogItem(CTgxFileDialog*, const char* path, bool isFolder, intptr_t) override
    {
        asked.push_back(std::string(isFolder ? "D " : "F ") + path);
        return isFolder || rejectAllFiles.empty();
    }
};

class Responder : public ITgxFileDialogResponder
{
public:
    Responder() : previous_(TgxSetFileDialogResponder(this)) {}
    ~Responder() override { TgxSetFileDialogResponder(previous_); }
    bool fail = false;
    TgxFileDialogAnswer answer;
    int32_t filterIndexSeen = -1;
    Entries listed;
    bool Answer(CTgxFileDialog* dialog, TgxFileDialogAnswer* out) override
    {
        filterIndexSeen = dialog->GetFilterIndex();
        listed = dialog->ListFolder(dialog->GetFolder());
        *out = answer;
        return !fail;
    }

private:
    ITgxFileDialogResponder* previous_;
};

TEST(FileDialogBuffers, FilterPairsTitleAndNamesStayInTheirBuffers)
{
    CTgxOpenFileDialog dialog;
    ASSERT_TRUE(dialog.Init(nullptr, nullptr, 0));
    EXPECT_TRUE(dialog.AddFilter("A", "a"));
    EXPECT_TRUE(dialog.AddFilter("B", "b"));
    EXPECT_EQ(std::string(dialog.GetFilterBuffer(), 9), std::string("A\0a\0B\0b\0\0", 9));
    EXPECT_EQ(dialog.GetFilterCount(), 2);
    EXPECT_EQ(dialog.GetFilterDescription(1), "B");
    EXPECT_EQ(dialog.GetFilterPattern(1), "b");
    EXPECT_EQ(dialog.GetFilterPattern(2), "");

    // A pair that does not fit is refused whole; one that just fits is taken.
    const std::string before(dialog.GetFilterBuffer(), CTgxFileDialog::kFilterSize);
    EXPECT_FALSE(dialog.AddFilter(std::string(240, 'd').c_str(), "*.toolong1"));
    EXPECT_EQ(std::string(dialog.GetFilterBuffer(), CTgxFileDialog::kFilterSize), before);
    // The new pair starts on the closing zero: 8 + 240 + 1 + 9 + 1 and the new closing zero make 260.
    EXPECT_TRUE(dialog.AddFilter(std::string(240, 'd').c_str(), "*.toolong"));
    EXPECT_EQ(dialog.GetFilterCount(), 3);
    EXPECT_FALSE(dialog.AddFilter("x", "y"));
    EXPECT_FALSE(dialog.AddFilter("empty pattern", ""));

    // Titles are cut on a character boundary within 255 bytes.
    std::string title(254, 't');
    title += "\xC3\xA9";  // two bytes that would end at 256
    EXPECT_TRUE(dialog.SetTitle(title.c_str()));
    EXPECT_EQ(std::string(dialog.GetTitle()), std::string(254, 't'));

    CTgxSaveFileDialog save;
    save.Init(nullptr, nullptr, 0);
    EXPECT_TRUE(save.SetFileName(std::string(259, 'n').c_str()));
    EXPECT_FALSE(save.SetFileName(std::string(260, 'n').c_str()));
    EXPECT_EQ(save.GetFileName(), std::string(259, 'n'));
    EXPECT_FALSE(dialog.SetFileName("open dialogs take no name"));
}

TEST_F(DialogFolder, ListsFoldersThenFilesOfTheTypeThroughTheListener)
{
    struct Case
    {
        const char* patterns;
        Entries entries;
    };
    const Case cases[] = {
        {"*.fxp", {{"sub", true}, {"Zeta", true}, {"a.fxp", false}, {"B.FXP", false}}},
        {"*.fxp;*.fxb", {{"sub", true}, {"Zeta", true}, {"a.fxp", false}, {"B.FXP", false}, {"c.fxb", false}}},
        {"*.*",
         {{"sub", true},
          {"Zeta", true},
          {"a.fxp", false},
          {"B.FXP", false},
          {"c.fxb", false},
          {"notes.txt", false},
          {"README", false}}},
        {"*.none", {{"sub", true}, {"Zeta", true}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.patterns);
        bool ok = false;
        EXPECT_EQ(TgxListDialogFolder(root.string(), c.patterns, nullptr, &ok), c.entries);
        EXPECT_TRUE(ok);
    }
    bool ok = true;
    EXPECT_TRUE(TgxListDialogFolder((root / "missing").string(), "*.*", nullptr, &ok).empty());
    EXPECT_FALSE(ok);

    // Through a dialog: the current type's pattern, and every item asked with its full path.
    CTgxOpenFileDialog dialog;
    Recorder listener;
    listener.rejectAllFiles = "yes";
    dialog.Init(nullptr, &listener, 7);
    dialog.AddFilter("Programs (*.fxp)", "*.fxp");
    dialog.AddFilter("Banks (*.fxb)", "*.fxb");
    dialog.SelectType(1);
    EXPECT_EQ(dialog.ListFolder(root.string()), (Entries{{"sub", true}, {"Zeta", true}}));
    const std::string r = root.string();
    EXPECT_EQ(listener.asked, (std::vector<std::string>{"D " + r + "/sub", "D " + r + "/Zeta", "F " + r + "/c.fxb"}));
}

TEST_F(DialogFolder, AListenerThatThrowsEndsOnlyThatPass)
{
    class Thrower : public CTgxFileDialogListener
    {
    public:
        int asked = 0;
        bool FilterFileDialogItem(CTgxFileDialog*, const char*, bool, intptr_t) override
        {
            if (++asked == 2)
                throw "Failed to open a file.";
            return false;
        }
    } listener;
    CTgxOpenFileDialog dialog;
    dialog.Init(nullptr, &listener, 0);
    dialog.AddFilter("Programs", "*.fxp");
    // The first item is rejected, the second throws: it and the rest stay.
    EXPECT_EQ(dialog.ListFolder(root.string()), (Entries{{"Zeta", true}, {"a.fxp", false}, {"B.FXP", false}}));
    EXPECT_EQ(listener.asked, 2);
}

TEST_F(DialogFolder, ConfirmingANameOpensFoldersAndChecksFiles)
{
    ScriptedMessageBox boxes;
    CTgxOpenFileDialog open;
    open.Init(nullptr, nullptr, 0);
    open.SetTitle("Load a Program.");
    open.SetFolder(root.string());
    // A folder's name opens it; a missing file is named in a box.
    EXPECT_FALSE(open.Confirm("sub"));
    EXPECT_EQ(open.GetFolder(), (root / "sub").string());
    EXPECT_FALSE(open.Confirm("missing.fxp"));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "missing.fxp\nFile not found.\nCheck the file name and try again.");
    EXPECT_EQ(boxes.Shown()[0].caption, "Load a Program.");
    EXPECT_FALSE(open.IsFinished());
    EXPECT_TRUE(open.Confirm("../a.fxp"));
    EXPECT_EQ(open.GetChosenPath(), (root / "a.fxp").string());
    EXPECT_TRUE(open.IsFinished());

    // Saving over a file asks first; No keeps the dialog open.
    boxes.Clear();
    CTgxSaveFileDialog save;
    save.Init(nullptr, nullptr, 0);
    save.SetFolder(root.string());
    boxes.Script({kTgxMbResultCancel, kTgxMbResultOk});
    EXPECT_FALSE(save.Confirm("c.fxb"));
    EXPECT_FALSE(save.IsFinished());
    EXPECT_TRUE(save.Confirm("c.fxb"));
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].text, "c.fxb already exists.\nDo you want to replace it?");
    EXPECT_EQ(boxes.Shown()[0].kind, kTgxMbYesNo);
    // A new name needs no question; a folder that does not exist is named.
    boxes.Clear();
    EXPECT_TRUE(save.Confirm(root.string() + "/new program.fxp"));
    EXPECT_EQ(save.GetChosenPath(), (root / "new program.fxp").string());
    EXPECT_FALSE(save.Confirm("nowhere/x.fxp"));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, (root / "nowhere" / "x.fxp").string() + "\nPath does not exist.\nCheck the path and try again.");
}

TEST_F(DialogFolder, ListenerCallsInOrderForOkAndCancel)
{
    Responder responder;
    Recorder listener;
    // OK: the result, then the close; the dialog stays the caller's.
    {
        CTgxOpenFileDialog dialog;
        dialog.SetFilterIndex(2);
        dialog.Init(nullptr, &listener, 4);
        dialog.AddFilter("Programs", "*.fxp");
        dialog.AddFilter("Banks", "*.fxb");
        dialog.SetInitialDirectory(root.string());
        responder.answer = TgxFileDialogAnswer{true, (root / "c.fxb").string(), 1};
        EXPECT_TRUE(dialog.Run());
        EXPECT_EQ(responder.filterIndexSeen, 1);
        EXPECT_EQ(responder.listed, (Entries{{"sub", true}, {"Zeta", true}, {"c.fxb", false}}));
        EXPECT_EQ(listener.calls, (std::vector<std::string>{"Result 1 4", "Closed 4"}));
        EXPECT_EQ(listener.pathSeen, (root / "c.fxb").string());
        EXPECT_EQ(dialog.GetFilterIndex(), 1);
        // The default close forgot the listener; the dialog is still whole.
        EXPECT_EQ(dialog.GetListener(), nullptr);
        char path[CTgxFileDialog::kPathSize];
        ASSERT_TRUE(dialog.GetFilePath(path, sizeof path));
        EXPECT_EQ(std::string(path), (root / "c.fxb").string());
        // A path that does not fit is refused, never cut.
        char small[8] = "keep";
        EXPECT_FALSE(dialog.GetFilePath(small, sizeof small));
        EXPECT_STREQ(small, "keep");
    }
    // Cancel: only the close.
    listener.calls.clear();
    {
        CTgxSaveFileDialog dialog;
        dialog.Init(nullptr, &listener, 5);
        responder.answer = TgxFileDialogAnswer{};
        EXPECT_TRUE(dialog.Run());
        EXPECT_EQ(listener.calls, (std::vector<std::string>{"Closed 5"}));
        char path[CTgxFileDialog::kPathSize] = "keep";
        EXPECT_FALSE(dialog.GetFilePath(path, sizeof path));
    }
    // A listener that detaches on the result is told no more; a detached one nothing.
    listener.calls.clear();
    {
        CTgxOpenFileDialog dialog;
        dialog.Init(nullptr, &listener, 6);
        listener.detachOnResult = true;
        responder.answer = TgxFileDialogAnswer{true, (root / "a.fxp").string(), 0};
        EXPECT_TRUE(dialog.Run());
        EXPECT_EQ(listener.calls, (std::vector<std::string>{"Result 1 6"}));
        listener.calls.clear();
        dialog.Init(nullptr, &listener, 6);
        EXPECT_FALSE(dialog.DetachListener());
        EXPECT_TRUE(dialog.Run());
        EXPECT_TRUE(listener.calls.empty());
    }
    // A dialog that cannot run tells nobody.
    {
        CTgxOpenFileDialog dialog;
        dialog.Init(nullptr, &listener, 8);
        responder.fail = true;
        EXPECT_FALSE(dialog.Run());
        EXPECT_TRUE(listener.calls.empty());
    }
}

TEST(FileDialogRun, OutsideTheGuiThreadTheDialogFailsAndTellsNobody)
{
    Recorder listener;
    CTgxOpenFileDialog dialog;
    dialog.Init(nullptr, &listener, 1);
    bool ran = true;
    std::thread other([&] { ran = dialog.Run(); });
    other.join();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(listener.calls.empty());
}

}  // namespace
