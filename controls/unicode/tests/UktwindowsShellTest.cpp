// The wide calls that stand on the framework's windows, menus, drawing, desktop, processes, file operations,
// folder chooser, icons and version: tested through what they do.
#include "controls/unicode/Uktmenus.h"
#include "controls/unicode/Uktstdctrls.h"
#include "controls/unicode/Uktwindows.h"
#include "controls/unicode/tests/UktTestSupport.h"
#include "framework/controls/Forms.h"
#include "framework/graphics/DesktopIcons.h"
#include "framework/graphics/Gdi.h"
#include "framework/system/Desktop.h"
#include "framework/testing/DialogScript.h"

#include <gtest/gtest.h>

namespace {

// Counts the pixels whose lowest colour byte is below 0x80. One byte is enough here because the
// text is black on white, where all channels carry the same value. Right and Bottom are exclusive,
// so Rect(0, 0, 100, 30) covers columns 0 to 99 and does not touch a drawing that starts at column
// 100.
int DarkPixels(TCanvas* canvas, const TRect& rect)
{
    int dark = 0;
    for (int y = rect.Top; y < rect.Bottom; ++y)
        for (int x = rect.Left; x < rect.Right; ++x)
            if ((canvas->GetPixels(x, y) & 0xFF) < 0x80)
                ++dark;
    return dark;
}

// A file handle of the wide layer on a new file, for a child's standard output.
struct TOutputFile {
    explicit TOutputFile(const WideString& name)
        : Handle(Ukt_CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, 0))
    {
    }
    // Closes the handle when the owner leaves scope. In RunTo that is after the child has ended
    // and before the caller gets the exit code, so the caller reads a finished file.
    ~TOutputFile() { Ukt_CloseHandle(Handle); }
    HANDLE Handle;
};

// Runs the command line with its standard output into the file; the exit code.
DWORD RunTo(const WideString& commandLine, const TScratchFolder& folder, const std::string& output,
            const WideChar* directory = nullptr, void* environment = nullptr, DWORD flags = 0)
{
    TOutputFile out(folder.WidePath(output));
    TStartupInfoW startup;
    // The two handles below count only with this flag. Output and error share one file, so what a
    // failing program prints lands there too.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out.Handle;
    startup.hStdError = out.Handle;
    PROCESS_INFORMATION process;
    // The call takes its command line as a writable buffer, so the const argument is copied and
    // the copy is passed.
    WideString line = commandLine;
    // Handle inheritance is TRUE because the child writes through a handle that this process
    // opened. The checks here are EXPECT, so a failed start is reported and the lines below still
    // run.
    EXPECT_TRUE(Ukt_CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, flags, environment, directory, &startup,
                                   &process));
    // The wait has to come before the exit code is read, since a process that still runs reports
    // STILL_ACTIVE instead of its result.
    EXPECT_EQ(Ukt_WaitForSingleObject(process.hProcess, INFINITE), WAIT_OBJECT_0);
    // Starts as STILL_ACTIVE rather than 0, so that a failed query cannot pass for a child that
    // ended well.
    DWORD code = STILL_ACTIVE;
    EXPECT_TRUE(Ukt_GetExitCodeProcess(process.hProcess, &code));
    // A started process hands out two handles, one for the process and one for its first thread,
    // and the caller has to close both.
    EXPECT_TRUE(Ukt_CloseHandle(process.hProcess));
    EXPECT_TRUE(Ukt_CloseHandle(process.hThread));
    return code;
}

// Builds the operation without copying the names: pFrom and pTo point into the caller's strings,
// which must live until the operation has run. A temporary list is fine only within the same full
// expression as the call. An empty "to" becomes a null pTo, as deleting needs no target.
SHFILEOPSTRUCTW Operation(UINT function, const WideString& from, const WideString& to, Word flags)
{
    SHFILEOPSTRUCTW op{};
    op.wFunc = function;
    op.pFrom = from.c_str();
    op.pTo = to.empty() ? nullptr : to.c_str();
    op.fFlags = flags;
    return op;
}

// A name list: the names each ended by a null, and the empty name that ends the list.
WideString List(std::initializer_list<WideString> names)
{
    // Built as a counted string because the nulls are part of the value. List({u"ab", u"c"}) gives
    // the six characters a, b, 0, c, 0, 0. Going through a plain null-terminated string would lose
    // everything after the first name.
    WideString list;
    for (const WideString& name : names)
        list += name + WideString(1, 0);
    return list + WideString(1, 0);
}

} // namespace

TEST(WideShellCalls, DrawTextDrawsOnTheSameDeviceContext)
{
    TBitmap bitmap;
    bitmap.SetSize(200, 30);
    TCanvas* canvas = bitmap.GetCanvas();
    canvas->GetBrush()->SetColor(clWhite);
    // The white ground makes every dark pixel counted later a pixel of text.
    canvas->FillRect(Rect(0, 0, 200, 30));
    canvas->GetFont()->SetColor(clBlack);
    TRect first = Rect(0, 0, 100, 30);
    const int height = Ukt_DrawTextW(canvas->GetHandle(), u"Ђаче", -1, &first, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    TRect expected = Rect(0, 0, 100, 30);
    // The framework's own call draws the same text with the same flags and serves as the reference
    // for the height, so no font size is written into the test.
    EXPECT_EQ(height, DrawTextW(canvas->GetHandle(), u"Ђаче", -1, &expected, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX));
    EXPECT_GT(height, 0);
    // A count draws only that many characters.
    TRect second = Rect(100, 0, 200, 30);
    // The second rectangle starts where the first ends, so the two counts do not mix. The height
    // stays that of a whole line, however few characters are drawn.
    EXPECT_EQ(Ukt_DrawTextW(canvas->GetHandle(), u"Ђаче", 1, &second, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX), height);
    const int whole = DarkPixels(canvas, Rect(0, 0, 100, 30));
    const int one = DarkPixels(canvas, Rect(100, 0, 200, 30));
    EXPECT_GT(one, 0);
    EXPECT_GT(whole, one);
    EXPECT_EQ(Ukt_DrawTextW(canvas->GetHandle(), nullptr, -1, &second, 0), 0);
    EXPECT_EQ(Ukt_GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(WideShellCalls, SetWindowTextChangesTheTextOfTheControlOwningTheWindow)
{
    // Code page 1252 has neither Cyrillic letters nor emoji, so a text that took a detour through
    // an ANSI string would come back changed and fail the comparisons.
    TAnsiCodePageScope ansi(1252);
    TForm form(nullptr);
    auto* button = new TUktButton(&form);
    button->SetParent(&form);
    auto* edit = new TUktEdit(&form);
    edit->SetParent(&form);
    EXPECT_TRUE(Ukt_SetWindowTextW(button->GetHandle(), u"Почни 😀"));
    EXPECT_EQ(button->GetCaption(), u"Почни 😀");
    EXPECT_TRUE(Ukt_SetWindowTextW(edit->GetHandle(), u"Ђурђевдан"));
    EXPECT_EQ(edit->GetText(), u"Ђурђевдан");
    // Clears the error left by earlier calls, so that the code checked below can only come from
    // the refused one.
    Ukt_SetLastError(0);
    EXPECT_FALSE(Ukt_SetWindowTextW(0x7FFFFFF0, u"x"));
    EXPECT_EQ(Ukt_GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(WideShellCalls, InsertMenuItemPutsAWideItemIntoTheFrameworksMenu)
{
    // As the captions are Cyrillic, code page 1252 shows whether a caption stays wide all the way
    // into the menu item.
    TAnsiCodePageScope ansi(1252);
    TUktPopupMenu menu(nullptr);
    auto* first = new TUktMenuItem(&menu);
    first->SetCaption(u"Први");
    menu.GetItems()->Add(first);
    auto* last = new TUktMenuItem(&menu);
    last->SetCaption(u"Последњи");
    // The tag serves as the item's identifier: the insertion by identifier 300 further down finds
    // this item through it.
    last->SetTag(300);
    menu.GetItems()->Add(last);

    WideString text = u"&Отвори…";
    MENUITEMINFOW info;
    // The mask says which fields are given. Text, identifier and state are taken from the
    // structure, and the fields it does not name are left out of account.
    info.fMask = MIIM_STRING | MIIM_ID | MIIM_STATE;
    info.dwTypeData = text.data();
    info.wID = 201;
    info.fState = MFS_CHECKED | MFS_GRAYED;
    // TRUE makes the 1 a position, so the new item lands between the two that exist. With FALSE
    // the same number would be an identifier to look for.
    ASSERT_TRUE(Ukt_InsertMenuItemW(menu.GetHandle(), 1, TRUE, &info));
    ASSERT_EQ(menu.GetItems()->GetCount(), 3);
    // The cast checks that the inserted item is of the wide class. Its caption could not be
    // compared as wide text otherwise, and ASSERT stops the test before a null pointer is used.
    auto* added = dynamic_cast<TUktMenuItem*>(menu.GetItems()->GetItem(1));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetCaption(), u"&Отвори…");
    EXPECT_TRUE(added->GetChecked());
    EXPECT_FALSE(added->GetEnabled());
    EXPECT_EQ(added->GetTag(), 201);

    // Before the item with an identifier; past the end goes to the end; a separator.
    MENUITEMINFOW separator;
    separator.fMask = MIIM_FTYPE;
    separator.fType = MFT_SEPARATOR;
    ASSERT_TRUE(Ukt_InsertMenuItemW(menu.GetHandle(), 300, FALSE, &separator));
    // The menu held first, added and last at 0, 1 and 2. Inserting before identifier 300 puts the
    // line at 2 and moves last to 3.
    EXPECT_TRUE(menu.GetItems()->GetItem(2)->IsLine());
    EXPECT_EQ(menu.GetItems()->GetItem(3), last);
    // The handle is that of an item, so the new entry goes into its submenu. Position 99 is far
    // past the end of an empty list and yields the first child, while the outer menu keeps its
    // four items.
    ASSERT_TRUE(Ukt_InsertMenuItemW(first->GetHandle(), 99, TRUE, &info));
    EXPECT_EQ(first->GetCount(), 1);

    MENUITEMINFOW data = info;
    // Item data is a field this call does not take. The request is refused as a whole rather than
    // carried out without the data, which the unchanged count of 4 below confirms together with
    // the unknown identifier 777.
    data.fMask |= MIIM_DATA;
    EXPECT_FALSE(Ukt_InsertMenuItemW(menu.GetHandle(), 0, TRUE, &data));
    EXPECT_EQ(Ukt_GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(Ukt_InsertMenuItemW(menu.GetHandle(), 777, FALSE, &info));
    EXPECT_EQ(menu.GetItems()->GetCount(), 4);
    // The handle of an item that is gone names nothing.
    const HMENU gone = first->GetHandle();
    // Deleting the item also takes it out of use as a menu, so the number saved before the
    // deletion must be refused and not followed to freed memory.
    delete first;
    EXPECT_FALSE(Ukt_InsertMenuItemW(gone, 0, TRUE, &info));
    EXPECT_EQ(Ukt_GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(WideShellCalls, ShellExecuteOpensDocumentsAndLinksThroughTheDesktopsViewer)
{
    TScratchFolder folder;
    folder.Write("Извештај.pdf", "%PDF-1.4\n");
    folder.Write("run.sh", "exit 0\n");
    // The execute permission is what makes this file a program. The table expects
    // SE_ERR_ACCESSDENIED for it, with nothing handed to the launcher.
    std::filesystem::permissions(folder.Path("run.sh"), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    std::vector<AnsiString> opened;
    // Replaces the desktop's viewer by a recorder, so the test opens nothing. The lambda holds a
    // reference to the local list, hence it must be taken out again before the test ends.
    SetDocumentLauncher([&](const AnsiString& what) {
        opened.push_back(what);
        return true;
    });
    // Kept in a named variable because the table stores bare pointers into it as the working
    // folder.
    const WideString dir = folder.WidePath();
    struct Case {
        const WideChar* Verb;
        WideString File;
        const WideChar* Directory;
        // Results above 32 mean success in this call, and the SE_ERR codes lie at or below 32.
        // Success is expected as exactly 42 here.
        std::uintptr_t Result;
        // What the launcher must receive, or empty when it must not be called at all. A bare file
        // name arrives joined with the directory, a web link arrives unchanged, and a file: link
        // is turned down before the launcher.
        AnsiString Opened;
    } cases[] = {
        {u"open", folder.WidePath("Извештај.pdf"), nullptr, 42, folder.Path("Извештај.pdf")},
        {nullptr, u"Извештај.pdf", dir.c_str(), 42, folder.Path("Извештај.pdf")},
        {u"", u"https://example.org/pomoć", nullptr, 42, "https://example.org/pomoć"},
        {u"open", u"Нема.pdf", dir.c_str(), SE_ERR_FNF, ""},
        {u"open", folder.WidePath("nema/x.pdf"), nullptr, SE_ERR_PNF, ""},
        {u"open", folder.WidePath("run.sh"), nullptr, SE_ERR_ACCESSDENIED, ""},
        {u"open", folder.WidePath(), nullptr, SE_ERR_NOASSOC, ""},
        {u"print", folder.WidePath("Извештај.pdf"), nullptr, SE_ERR_NOASSOC, ""},
        {u"open", u"file:///etc/passwd", nullptr, SE_ERR_NOASSOC, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.File));
        // The recorder adds to the list, so it is emptied for each case. Otherwise an earlier
        // document would count as opened by a later one.
        opened.clear();
        EXPECT_EQ(Ukt_ShellExecuteW(0, c.Verb, c.File.c_str(), u"-x", c.Directory, 1), c.Result);
        EXPECT_EQ(opened, c.Opened.empty() ? std::vector<AnsiString>{} : std::vector<AnsiString>{c.Opened});
    }
    // A desktop without a viewer for it.
    SetDocumentLauncher([](const AnsiString&) { return false; });
    EXPECT_EQ(Ukt_ShellExecuteW(0, nullptr, folder.WidePath("Извештај.pdf").c_str(), nullptr, nullptr, 1),
              std::uintptr_t(SE_ERR_NOASSOC));
    EXPECT_EQ(Ukt_GetLastError(), ERROR_NO_ASSOCIATION);
    // Takes out the replacement launcher, so that later tests do not meet it.
    SetDocumentLauncher(nullptr);
}

TEST(WideShellCalls, CommandLinesSplitAsTheCallSplitsThem)
{
    struct Case {
        WideString Line;
        // The expected pieces follow the rules for backslashes and quotes. Three backslashes and a
        // quote give one backslash and a literal quote, and two before a closing quote give one
        // backslash and end the quoting. Backslashes before other characters stay as they are. A
        // doubled quote inside quotes is one quote, and an empty pair of quotes is still an
        // argument.
        std::vector<WideString> Arguments;
    } cases[] = {
        {u"prog a b", {u"prog", u"a", u"b"}},
        {u"\"C:\\Program Files\\x.exe\" \"a b\" c", {u"C:\\Program Files\\x.exe", u"a b", u"c"}},
        {u"p a\\\\\\\"b c\\d \"e\\\\\"", {u"p", u"a\\\"b", u"c\\d", u"e\\"}},
        {u"p \"a \"\"quoted\"\" word\" \"\"", {u"p", u"a \"quoted\" word", u""}},
        {u"  p\t\"Ђ ж\"  ", {u"p", u"Ђ ж"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.Line));
        EXPECT_EQ(UktSplitCommandLine(c.Line), c.Arguments);
    }
}

TEST(WideShellCalls, CreateProcessRunsAProgramWithoutAShellAndReportsItsExitCode)
{
    TScratchFolder folder;
    folder.Write("a b.txt", "sadržaj");
    // Arguments reach the program as split; a "$" or ";" is no shell syntax to it.
    EXPECT_EQ(RunTo(u"cp \"" + folder.WidePath("a b.txt") + u"\" \"" + folder.WidePath("c;$d.txt") + u"\"", folder,
                    "cp.out"),
              0u);
    // The target's name holds both characters, so finding the file under exactly that name proves
    // that nothing interpreted the line on the way.
    EXPECT_EQ(folder.Read("c;$d.txt"), "sadržaj");
    EXPECT_EQ(RunTo(u"printf %s|%s \"a \\\"b\\\" c\" Ђ", folder, "printf.out"), 0u);
    EXPECT_EQ(folder.Read("printf.out"), "a \"b\" c|Ђ");
    EXPECT_EQ(RunTo(u"ls \"" + folder.WidePath("nothing here") + u"\"", folder, "ls.out"), 2u);
    // The current folder and the environment of the child.
    EXPECT_EQ(RunTo(u"pwd -P", folder, "pwd.out", folder.WidePath().c_str()), 0u);
    // pwd -P prints the path with symbolic links resolved, so the expected path is resolved too.
    // The scratch folder may be reached through a link.
    EXPECT_EQ(folder.Read("pwd.out"), std::filesystem::canonical(folder.Path()).string() + "\n");
    // An environment block has the same form as a name list: entries that each end in a null, then
    // an empty one. The child sees these two variables and nothing of the parent's, as the exact
    // output of env shows, and a variable with an empty value is kept.
    const WideString environment = List({u"VD_NAME=Ђорђе", u"VD_EMPTY="});
    EXPECT_EQ(RunTo(u"env", folder, "env.out", nullptr, const_cast<WideChar*>(environment.c_str()),
                    CREATE_UNICODE_ENVIRONMENT),
              0u);
    EXPECT_EQ(folder.Read("env.out"), "VD_NAME=Ђорђе\nVD_EMPTY=\n");

    // A process that still runs.
    WideString sleep = u"sleep 1";
    PROCESS_INFORMATION process;
    ASSERT_TRUE(Ukt_CreateProcessW(nullptr, sleep.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &process));
    DWORD code = 0;
    // Relies on the child sleeping for a second, far longer than it takes to reach the next three
    // checks.
    EXPECT_TRUE(Ukt_GetExitCodeProcess(process.hProcess, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    // A timeout of 0 only asks and does not wait, so a running process gives WAIT_TIMEOUT at once.
    EXPECT_EQ(Ukt_WaitForSingleObject(process.hProcess, 0), WAIT_TIMEOUT);
    // Waiting on the thread handle lasts until the process ends, so the exit code read next is the
    // final one.
    EXPECT_EQ(Ukt_WaitForSingleObject(process.hThread, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(Ukt_GetExitCodeProcess(process.hProcess, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(Ukt_CloseHandle(process.hProcess));
    EXPECT_TRUE(Ukt_CloseHandle(process.hThread));
    // The variable still holds the old number, but the handle behind it is closed, so the wait
    // fails instead of reporting a result.
    EXPECT_EQ(Ukt_WaitForSingleObject(process.hProcess, 0), WAIT_FAILED);

    WideString missing = u"vd-no-such-program --help";
    // A program that cannot be found makes the call itself fail with an error code. It is not
    // reported later as the exit code of a child that started.
    EXPECT_FALSE(Ukt_CreateProcessW(nullptr, missing.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &process));
    EXPECT_EQ(Ukt_GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(WideShellCalls, FileOperationsCopyMoveRenameAndDeleteFilesAndFolders)
{
    TScratchFolder folder;
    folder.Write("писмо.txt", "једно");
    std::filesystem::create_directories(folder.Path("Ђир/под"));
    folder.Write("Ђир/под/b.txt", "дубоко");
    std::filesystem::create_directories(folder.Path("циљ"));

    // The structure points into the two arguments. Lists written directly in a call below stay
    // alive until that call returns, which is why the operation is both built and run in here.
    auto run = [](UINT function, const WideString& from, const WideString& to, Word flags) {
        SHFILEOPSTRUCTW op = Operation(function, from, to, flags);
        return Ukt_SHFileOperationW(&op);
    };
    // Answers the questions in advance and shows no progress, so none of these operations waits
    // for a dialog.
    const Word quiet = FOF_NOCONFIRMATION | FOF_SILENT;
    // A file to a new name, a folder with what it holds into a folder.
    EXPECT_EQ(run(FO_COPY, List({folder.WidePath("писмо.txt")}), List({folder.WidePath("копија.txt")}), quiet), 0);
    EXPECT_EQ(folder.Read("копија.txt"), "једно");
    EXPECT_EQ(run(FO_COPY, List({folder.WidePath("Ђир")}), List({folder.WidePath("циљ")}), quiet), 0);
    EXPECT_EQ(folder.Read("циљ/Ђир/под/b.txt"), "дубоко");
    EXPECT_EQ(folder.Read("Ђир/под/b.txt"), "дубоко");
    // Several sources and a wildcard into a folder that is made.
    EXPECT_EQ(run(FO_COPY, List({folder.WidePath("*.txt")}), List({folder.WidePath("нова")}), quiet), 0);
    // The pattern took both text files of the top folder, and the missing target was created as a
    // folder because several files had to go into it.
    EXPECT_EQ(folder.Read("нова/писмо.txt"), "једно");
    EXPECT_EQ(folder.Read("нова/копија.txt"), "једно");
    // Move and rename.
    EXPECT_EQ(run(FO_MOVE, List({folder.WidePath("копија.txt")}), List({folder.WidePath("циљ")}), quiet), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.Path("копија.txt")));
    EXPECT_EQ(folder.Read("циљ/копија.txt"), "једно");
    // The new name is given without a folder and applies within the folder of the source. A full
    // path into another folder is refused with DE_DIFFDIR below.
    EXPECT_EQ(run(FO_RENAME, List({folder.WidePath("циљ/копија.txt")}), List({u"преименована.txt"}), quiet), 0);
    EXPECT_EQ(folder.Read("циљ/преименована.txt"), "једно");
    // Delete a folder with what it holds.
    EXPECT_EQ(run(FO_DELETE, List({folder.WidePath("циљ")}), u"", quiet), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.Path("циљ")));

    // The call's own errors; nothing changes.
    EXPECT_EQ(run(FO_COPY, List({folder.WidePath("нема.txt")}), List({folder.WidePath("x.txt")}), quiet),
              static_cast<int>(ERROR_FILE_NOT_FOUND));
    // Copying a folder into its own subfolder would keep finding the copy it is making, so it is
    // refused before anything is written. The check at the end of the test looks for such a
    // partial copy.
    EXPECT_EQ(run(FO_COPY, List({folder.WidePath("Ђир")}), List({folder.WidePath("Ђир/под")}), quiet), DE_DESTSUBTREE);
    EXPECT_EQ(run(FO_COPY, List({folder.WidePath("писмо.txt")}), List({folder.WidePath("писмо.txt")}), quiet),
              DE_SAMEFILE);
    EXPECT_EQ(run(FO_RENAME, List({folder.WidePath("писмо.txt")}), List({folder.WidePath("нова/писмо2.txt")}), quiet),
              DE_DIFFDIR);
    EXPECT_EQ(run(FO_RENAME, List({folder.WidePath("писмо.txt")}), List({u"нова"}), quiet),
              static_cast<int>(ERROR_ALREADY_EXISTS));
    // 9 is none of the four operations, which are numbered 1 to 4.
    EXPECT_EQ(run(9, List({folder.WidePath("писмо.txt")}), u"", quiet), DE_INVALIDFILES);
    EXPECT_FALSE(std::filesystem::exists(folder.Path("Ђир/под/Ђир")));
    EXPECT_EQ(folder.Read("писмо.txt"), "једно");
}

TEST(WideShellCalls, WildcardsTakeTheNamesTheyMatch)
{
    // The names differ in case, alphabet, length and number of dots, so each pattern has something
    // to take and something to leave. Matching ignores case for Cyrillic too: ЂИР* takes both
    // Ђир.txt and ђир2.txt.
    const std::vector<std::string> names = {"abc.txt", "ABD.TXT", "a.b.c", "xyz", "ab", "Ђир.txt", "ђир2.txt"};
    struct TCase {
        const char16_t* Pattern;
        std::vector<std::string> Taken;
    };
    const std::vector<TCase> cases = {
        {u"*", names},
        {u"*.txt", {"abc.txt", "ABD.TXT", "Ђир.txt", "ђир2.txt"}},
        {u"ab?.*", {"abc.txt", "ABD.TXT"}},
        {u"a?", {"ab"}},
        {u"???", {"xyz"}},
        {u"a*b*c", {"a.b.c"}},
        {u"*c", {"a.b.c"}},
        {u"**b**", {"abc.txt", "ABD.TXT", "a.b.c", "ab"}},
        {u"ЂИР*", {"Ђир.txt", "ђир2.txt"}},
        {u"ђир?.txt", {"ђир2.txt"}},
        {u"ab?", {}},
        {u"*q*", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.Pattern));
        // A new folder for each pattern, because the operation removes the files that it matches.
        TScratchFolder folder;
        for (const std::string& name : names)
            folder.Write(name, "x");
        const WideString from = List({folder.WidePath("") + c.Pattern});
        // Deletion makes the matching visible from outside: the files that are gone afterwards are
        // those the pattern took. A pattern that takes nothing still returns 0.
        SHFILEOPSTRUCTW op = Operation(FO_DELETE, from, u"", FOF_NOCONFIRMATION | FOF_SILENT);
        EXPECT_EQ(Ukt_SHFileOperationW(&op), 0);
        std::vector<std::string> taken;
        // Collects the missing files in the order of the name list, so the expected lists in the
        // table have to keep that order as well.
        for (const std::string& name : names)
            if (!std::filesystem::exists(folder.Path(name)))
                taken.push_back(name);
        EXPECT_EQ(taken, c.Taken);
    }
}

TEST(WideShellCalls, WildcardsWithManyStarsMatchWithoutGoingBackOverEveryStar)
{
    // Stars that each could take any part of a long name: going back over every choice would take
    // days, and a step of recursion per star would run out of stack long before the end of the pattern.
    TScratchFolder folder;
    // 200 characters are long enough to make repeated backtracking hopeless and still fit the
    // usual limit of 255 bytes for a file name.
    const std::string longName(200, 'a');
    folder.Write(longName, "x");
    folder.Write(longName + "b", "x");
    WideString manyStars;
    for (int i = 0; i < 20; ++i)
        manyStars += u"*a";
    // Neither name contains a "c", so both patterns must fail, and failure is the expensive case:
    // a matcher that goes back tries every way of sharing the letters among the stars before it
    // gives up.
    const WideString patterns[] = {manyStars + u"*c", WideString(60000, u'*') + u"c"};
    for (const WideString& pattern : patterns) {
        const WideString from = List({folder.WidePath("") + pattern});
        SHFILEOPSTRUCTW op = Operation(FO_DELETE, from, u"", FOF_NOCONFIRMATION | FOF_SILENT);
        EXPECT_EQ(Ukt_SHFileOperationW(&op), 0);
        EXPECT_TRUE(std::filesystem::exists(folder.Path(longName)));
        EXPECT_TRUE(std::filesystem::exists(folder.Path(longName + "b")));
    }
    // The same stars with an ending that does occur. The pattern needs at least twenty "a" and a
    // final "b", so it takes only the longer name and shows that the quick way still finds a
    // match.
    const WideString from = List({folder.WidePath("") + manyStars + u"*b"});
    SHFILEOPSTRUCTW op = Operation(FO_DELETE, from, u"", FOF_NOCONFIRMATION | FOF_SILENT);
    EXPECT_EQ(Ukt_SHFileOperationW(&op), 0);
    EXPECT_TRUE(std::filesystem::exists(folder.Path(longName)));
    EXPECT_FALSE(std::filesystem::exists(folder.Path(longName + "b")));
}

TEST(WideShellCalls, FileOperationsAskBeforeReplacingOrDeletingAndRenameOnCollision)
{
    TScratchFolder folder;
    folder.Write("a.txt", "ново");
    std::filesystem::create_directories(folder.Path("d"));
    folder.Write("d/a.txt", "старо");
    // Named variables, because each operation built by the lambda below keeps pointers into these
    // two lists.
    const WideString source = List({folder.WidePath("a.txt")});
    const WideString target = List({folder.WidePath("d")});
    auto copy = [&](Word flags) { return Operation(FO_COPY, source, target, flags); };
    TDialogScript script;
    {
        // The answer is queued before the call, since the dialog opens and is answered while the
        // operation runs.
        script.Press(mbNo);
        SHFILEOPSTRUCTW op = copy(0);
        EXPECT_EQ(Ukt_SHFileOperationW(&op), 0);
        // No skips this file and is not an error: the result is 0 and only the aborted flag tells
        // that something was left out. Cancel, tried next, ends the operation with DE_OPCANCELLED.
        EXPECT_TRUE(bool(op.fAnyOperationsAborted));
        EXPECT_EQ(folder.Read("d/a.txt"), "старо");
        script.Press(mbCancel);
        // A newly built structure, so the aborted flag of the previous run cannot be mistaken for
        // a result of this one.
        op = copy(0);
        EXPECT_EQ(Ukt_SHFileOperationW(&op), DE_OPCANCELLED);
        EXPECT_EQ(folder.Read("d/a.txt"), "старо");
        script.Press(mbYes);
        op = copy(0);
        EXPECT_EQ(Ukt_SHFileOperationW(&op), 0);
        EXPECT_FALSE(bool(op.fAnyOperationsAborted));
        EXPECT_EQ(folder.Read("d/a.txt"), "ново");
        ASSERT_EQ(script.Shown().size(), 3u);
        EXPECT_EQ(script.Shown()[0].Type, mtConfirmation);
    }
    {
        // A free name instead of a replacement, with the mapping of the new name.
        SHFILEOPSTRUCTW op = copy(FOF_RENAMEONCOLLISION | FOF_WANTMAPPINGHANDLE);
        EXPECT_EQ(Ukt_SHFileOperationW(&op), 0);
        EXPECT_EQ(folder.Read("d/a (2).txt"), "ново");
        auto* mappings = static_cast<TUktNameMappings*>(op.hNameMappings);
        ASSERT_NE(mappings, nullptr);
        ASSERT_EQ(mappings->Count, 1);
        EXPECT_EQ(WideString(mappings->Mappings[0].pszOldPath), folder.WidePath("d/a.txt"));
        EXPECT_EQ(WideString(mappings->Mappings[0].pszNewPath), folder.WidePath("d/a (2).txt"));
        // The length counts the characters of the path without its terminating null.
        EXPECT_EQ(mappings->Mappings[0].cchNewPath, static_cast<int>(folder.WidePath("d/a (2).txt").size()));
        // Releases the mapping list, so the pointer taken from it above must not be used after
        // this line.
        Ukt_SHFreeNameMappings(reinterpret_cast<HANDLE>(op.hNameMappings));
    }
    {
        // Deleting asks once; No keeps everything.
        const WideString from = List({folder.WidePath("a.txt"), folder.WidePath("d")});
        script.Press(mbNo);
        SHFILEOPSTRUCTW op = Operation(FO_DELETE, from, u"", 0);
        // There is one question for the whole list, so No cancels the entire deletion. That
        // differs from copying, where No passes over one file and the result stays 0.
        EXPECT_EQ(Ukt_SHFileOperationW(&op), DE_OPCANCELLED);
        EXPECT_TRUE(bool(op.fAnyOperationsAborted));
        EXPECT_TRUE(std::filesystem::exists(folder.Path("d/a (2).txt")));
        script.Press(mbYes);
        op = Operation(FO_DELETE, from, u"", 0);
        EXPECT_EQ(Ukt_SHFileOperationW(&op), 0);
        EXPECT_FALSE(std::filesystem::exists(folder.Path("d")));
        EXPECT_FALSE(std::filesystem::exists(folder.Path("a.txt")));
    }
    // No queued answer is left over, so each operation that was given an answer really asked.
    EXPECT_EQ(script.Pending(), 0);
}

TEST(WideShellCalls, BrowseForFolderChoosesThroughTheFrameworksFolderChooser)
{
    TScratchFolder folder;
    std::filesystem::create_directories(folder.Path("Архива"));
    TDialogScript script;
    // Queues the choice before the chooser opens. The folder exists, unlike the one queued at the
    // end of the test, which gives null just as cancelling does.
    script.ChooseFolder(folder.Path("Архива"));
    // The list belongs to this test and serves as the root of all three calls, so it is freed only
    // after the last of them.
    void* root = Ukt_ILCreateFromPathW(folder.WidePath().c_str());
    WideChar display[MAX_PATH] = {};
    BROWSEINFOW info;
    info.pidlRoot = root;
    info.pszDisplayName = display;
    info.lpszTitle = u"Изаберите фасциклу";
    void* chosen = Ukt_SHBrowseForFolderW(&info);
    ASSERT_NE(chosen, nullptr);
    WideChar path[MAX_PATH] = {};
    EXPECT_TRUE(Ukt_SHGetPathFromIDListW(chosen, path));
    EXPECT_EQ(WideString(path), folder.WidePath("Архива"));
    // The display name is the last part of the path, while the full path has to be asked for
    // through the returned list.
    EXPECT_EQ(WideString(display), u"Архива");
    EXPECT_EQ(info.iImage, 1);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].Kind, dkFolder);
    // The result is a separate list that the caller frees. The two calls below return null and
    // leave nothing to free.
    Ukt_ILFree(chosen);

    script.Answer(mrCancel);
    EXPECT_EQ(Ukt_SHBrowseForFolderW(&info), nullptr);
    // A choice that is no folder counts as cancelled.
    script.ChooseFolder(folder.Path("nothing"));
    EXPECT_EQ(Ukt_SHBrowseForFolderW(&info), nullptr);
    Ukt_ILFree(root);
}

TEST(WideShellCalls, FileInformationAndIconsComeFromTheDesktop)
{
    TScratchFolder folder;
    folder.Write("белешка.txt", "текст");
    std::filesystem::create_directories(folder.Path("фасцикла"));
    SHFILEINFOW info;
    ASSERT_NE(Ukt_SHGetFileInfoW(folder.WidePath("фасцикла").c_str(), 0, &info, sizeof info,
                                 SHGFI_DISPLAYNAME | SHGFI_ATTRIBUTES | SHGFI_TYPENAME),
              0u);
    EXPECT_EQ(WideString(info.szDisplayName), u"фасцикла");
    EXPECT_EQ(info.dwAttributes & (SFGAO_FOLDER | SFGAO_FILESYSTEM), SFGAO_FOLDER | SFGAO_FILESYSTEM);
    EXPECT_EQ(WideString(info.szTypeName), Utf8ToWide(GetDesktopFileTypeName(folder.Path("фасцикла"))));
    // With SHGFI_USEFILEATTRIBUTES the answer comes from the name and the given attributes, so the
    // file need not exist. The last query leaves the flag out and fails for a missing file.
    ASSERT_NE(Ukt_SHGetFileInfoW(u"непостојећи.txt", 0, &info, sizeof info,
                                 SHGFI_USEFILEATTRIBUTES | SHGFI_DISPLAYNAME | SHGFI_ATTRIBUTES),
              0u);
    EXPECT_EQ(info.dwAttributes & SFGAO_FOLDER, 0u);
    EXPECT_EQ(Ukt_SHGetFileInfoW(u"/nema/непостојећи.txt", 0, &info, sizeof info, SHGFI_DISPLAYNAME), 0u);

    // An .ico file gives its own icon, as pixels.
    TIcon own;
    std::vector<DWORD> pixels(32 * 32, 0xFF102030u);
    // One pixel of another colour shows a mix-up in the order of pixels or colour bytes, which a
    // plain square would hide.
    pixels[5] = 0xFFFF0000u;
    own.SetPixels(32, 32, pixels);
    own.SaveToFile(folder.Path("знак.ico"));
    // Index -1 with no arrays asks only for the number of icons in the file.
    EXPECT_EQ(Ukt_ExtractIconExW(folder.WidePath("знак.ico").c_str(), -1, nullptr, nullptr, 0), 1u);
    HICON large = 0, small = 0;
    ASSERT_EQ(Ukt_ExtractIconExW(folder.WidePath("знак.ico").c_str(), 0, &large, &small, 1), 1u);
    TIcon back;
    ASSERT_TRUE(GetIconFromHandle(large, back));
    EXPECT_EQ(back.GetPixels(), pixels);
    ASSERT_TRUE(GetIconFromHandle(small, back));
    EXPECT_EQ(back.GetWidth(), 16);
    // The small icon is the 32-pixel image at half size. The odd pixel sits in column 5, which
    // falls near column 2 after halving, so the corner keeps the plain colour.
    EXPECT_EQ(back.GetPixels()[0], 0xFF102030u);
    EXPECT_TRUE(DestroyIcon(large));
    EXPECT_TRUE(DestroyIcon(small));
    // A destroyed handle must not lead to an icon any more. Both handles were the caller's to
    // destroy.
    EXPECT_FALSE(GetIconFromHandle(large, back));
    EXPECT_EQ(Ukt_ExtractIconExW(folder.WidePath("нема.ico").c_str(), 0, &large, nullptr, 1), 0u);

    // Other files: the desktop's icon of their kind, the same the grid's file pictures draw.
    TIcon desktop;
    // Which icons exist depends on the machine. The skip comes this late so that the checks above,
    // which need no theme, have run on every desktop.
    if (!GetDesktopFileIcon(folder.Path("белешка.txt"), true, desktop))
        GTEST_SKIP() << "the desktop has no icon theme";
    // Starts at a value other than the expected 0, so the check below proves that the call wrote
    // to it.
    Word index = 7;
    WideString name = folder.WidePath("белешка.txt");
    const HICON associated = Ukt_ExtractAssociatedIconW(0, name.data(), &index);
    ASSERT_NE(associated, 0u);
    EXPECT_EQ(index, 0);
    ASSERT_TRUE(GetIconFromHandle(associated, back));
    EXPECT_EQ(back.GetPixels(), desktop.GetPixels());
    DestroyIcon(associated);
    ASSERT_NE(Ukt_SHGetFileInfoW(name.c_str(), 0, &info, sizeof info, SHGFI_ICON | SHGFI_SMALLICON), 0u);
    ASSERT_TRUE(GetIconFromHandle(info.hIcon, back));
    EXPECT_EQ(back.GetWidth(), 16);
    DestroyIcon(info.hIcon);
}

TEST(WideShellCalls, ShortPathsVolumesAndTheProgramsVersion)
{
    TScratchFolder folder;
    folder.Write("дуго име датотеке.txt", "x");
    const WideString longName = folder.WidePath("дуго име датотеке.txt");
    std::vector<WideChar> buffer(longName.size() + 1);
    // The buffer is one character short, so the call returns the size it needs with the null
    // included. For a path of 40 characters, a size of 40 gives 41, and a size of 41 gives 40, the
    // length without the null.
    EXPECT_EQ(Ukt_GetShortPathNameW(longName.c_str(), buffer.data(), static_cast<DWORD>(longName.size())),
              longName.size() + 1);
    EXPECT_EQ(Ukt_GetShortPathNameW(longName.c_str(), buffer.data(), static_cast<DWORD>(buffer.size())), longName.size());
    EXPECT_EQ(WideString(buffer.data()), longName);
    EXPECT_EQ(Ukt_GetShortPathNameW(folder.WidePath("нема").c_str(), buffer.data(), 10), 0u);
    EXPECT_EQ(Ukt_GetLastError(), ERROR_FILE_NOT_FOUND);

    WideChar label[64], type[32];
    DWORD serial = 0, maxLength = 0, flags = 0;
    ASSERT_TRUE(Ukt_GetVolumeInformationW(folder.WidePath().c_str(), label, 64, &serial, &maxLength, &flags, type, 32));
    EXPECT_FALSE(WideString(type).empty());
    EXPECT_GE(maxLength, 255u);
    EXPECT_TRUE(flags & FILE_CASE_PRESERVED_NAMES);
    // Outputs that are not wanted may be null. A type buffer of one character has room for the
    // null alone, so any file system name is too long for it.
    EXPECT_FALSE(Ukt_GetVolumeInformationW(folder.WidePath().c_str(), nullptr, 0, nullptr, nullptr, nullptr, type, 1));
    EXPECT_EQ(Ukt_GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_FALSE(Ukt_GetVolumeInformationW(folder.WidePath("нема").c_str(), label, 64, nullptr, nullptr, nullptr, type, 32));

    WideChar program[MAX_PATH];
    ASSERT_GT(Ukt_GetModuleFileNameW(0, program, MAX_PATH), 0u);
    // Set to 5 so that the check for 0 shows the call really writes the handle.
    DWORD handle = 5;
    const DWORD size = Ukt_GetFileVersionInfoSizeW(program, &handle);
    ASSERT_GT(size, 0u);
    EXPECT_EQ(handle, 0u);
    std::vector<Byte> block(size);
    ASSERT_TRUE(Ukt_GetFileVersionInfoW(program, 0, size, block.data()));
    void* value = nullptr;
    UINT length = 0;
    // The path "\\" names the fixed block. The returned pointer leads into the buffer, so the
    // buffer must outlive every use of the value.
    ASSERT_TRUE(Ukt_VerQueryValueW(block.data(), u"\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    const TProgramVersion version = GetProgramVersion();
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, (DWORD(version.Major) << 16) | DWORD(version.Minor));
    EXPECT_EQ(fixed->dwFileVersionLS, (DWORD(version.Release) << 16) | DWORD(version.Build));
    ASSERT_TRUE(Ukt_VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length));
    // The low half 0x0409 is the language and the high half 0x04B0 the character set. Written in
    // that order they form the key 040904b0 under which the strings are stored.
    EXPECT_EQ(*static_cast<const DWORD*>(value), 0x04B00409u);
    ASSERT_TRUE(Ukt_VerQueryValueW(block.data(), u"\\StringFileInfo\\040904b0\\FileVersion", &value, &length));
    EXPECT_EQ(WideString(static_cast<const WideChar*>(value)), Utf8ToWide(version.Text()));
    // For a string the length counts characters and includes the null, whereas for the fixed block
    // above it counted bytes.
    EXPECT_EQ(length, version.Text().size() + 1);
    EXPECT_FALSE(Ukt_VerQueryValueW(block.data(), u"\\StringFileInfo\\040904B0\\CompanyName", &value, &length));
    // A failed query clears the pointer, so the value of the query before it cannot be read by
    // mistake.
    EXPECT_EQ(value, nullptr);
    EXPECT_FALSE(Ukt_GetFileVersionInfoW(program, 0, size - 1, block.data()));
    EXPECT_EQ(Ukt_GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // Other files carry no version resource here.
    EXPECT_EQ(Ukt_GetFileVersionInfoSizeW(longName.c_str(), &handle), 0u);
    EXPECT_EQ(Ukt_GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
    EXPECT_EQ(Ukt_GetFileVersionInfoSizeW(folder.WidePath("нема").c_str(), &handle), 0u);
    // The two failures stay distinguishable: a file that exists but has no version gives the
    // resource error, and a missing file gives this one.
    EXPECT_EQ(Ukt_GetLastError(), ERROR_FILE_NOT_FOUND);
}
