// Desktop services on XDG conventions and /proc.
#include "framework/system/Desktop.h"

#include "framework/system/EventLoop.h"
#include "framework/system/process/ChildProcess.h"

#include <algorithm>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

#ifndef VD_PROGRAM_VERSION
// Fallback when the build sets no version; GetProgramVersion parses this text at run time.
#define VD_PROGRAM_VERSION "1.0.0.0"
#endif

namespace {

// Guards Launcher, which may be replaced on one thread while another opens something.
std::mutex LauncherMutex;
// Empty means LaunchViewer is used. A launcher set here takes the target alone, so a caller's
// onFailure is not run through it.
std::function<bool(const AnsiString&)> Launcher;

AnsiString StripTrailingSlashes(AnsiString path)
{
    // The size test keeps the root "/" whole and ends the loop on an empty path: "/home/u//"
    // becomes "/home/u".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The value of XDG_DOCUMENTS_DIR in user-dirs.dirs: a quoted path, absolute or "$HOME/...".
AnsiString UserDirsDocuments(const AnsiString& home)
{
    AnsiString configHome = GetEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME counts as unset, so the result never depends on the current
    // directory.
    if (configHome.empty() || configHome[0] != '/')
        configHome = home + "/.config";
    std::ifstream file(configHome + "/user-dirs.dirs");
    AnsiString line;
    while (std::getline(file, line)) {
        line = Trim(line);
        const AnsiString key = "XDG_DOCUMENTS_DIR=";
        // A line shorter than the key compares unequal, so blank lines and comments are passed
        // over. The first line that matches decides the result, even when its value is rejected.
        if (line.compare(0, key.size(), key) != 0)
            continue;
        AnsiString value = line.substr(key.size());
        // The length test rejects a lone quote, which is both front and back and would make size()
        // - 2 below wrap around.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"')
            return AnsiString();
        value = value.substr(1, value.size() - 2);
        // The name must end after "$HOME", so "$HOMES/x" is not expanded. With home "/home/u",
        // "$HOME/Docs" becomes "/home/u/Docs".
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
            // Without a home, "$HOME/Docs" would shrink to "/Docs" and pass the absolute-path test
            // below.
            if (home.empty())
                return AnsiString();
            value = home + value.substr(5);
        }
        return value.empty() || value[0] != '/' ? AnsiString() : StripTrailingSlashes(value);
    }
    return AnsiString();
}

// Starts the desktop's opener on the target without a shell. The opener ends in failure when no viewer
// takes the target; with onFailure given, a thread waits for its end and hands that to the UI thread.
bool LaunchViewer(const AnsiString& target, std::function<void()> onFailure = nullptr)
{
    TChildStart start;
    start.Program = "xdg-open";
    start.Arguments = {target};
    int error = 0;
    std::unique_ptr<TChildProcess> opener = TChildProcess::Start(start, error);
    if (!opener) {
        if (!onFailure)
            return false;
        // Both posts of onFailure carry no owner, so RemovePostedWork cannot withdraw them:
        // whatever the callback captures must still be valid when it runs.
        PostToUiThread(std::move(onFailure));
        return true;
    }
    // The detached thread owns both the child and the callback, so the caller returns at once and
    // nothing joins the thread.
    if (onFailure)
        std::thread([opener = std::move(opener), onFailure = std::move(onFailure)]() mutable {
            if (opener->Wait(TChildProcess::InfiniteWait) && opener->ExitCode() != 0)
                PostToUiThread(std::move(onFailure));
        }).detach();
    return true;
}

}  // namespace

AnsiString GetDocumentsFolder()
{
    const AnsiString home = StripTrailingSlashes(GetEnvironmentVariable("HOME"));
    const AnsiString fromUserDirs = UserDirsDocuments(home);
    if (!fromUserDirs.empty())
        return fromUserDirs;
    return home.empty() ? AnsiString() : home + "/Documents";
}

AnsiString GetExecutableFolder()
{
    // readlink adds no terminating zero, so the string is built from the returned length.
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return AnsiString();
    const AnsiString exe(buffer, static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    // For a program directly under the root, such as "/app", the slash is at 0 and substr would
    // give an empty folder.
    return slash == 0 ? AnsiString("/") : exe.substr(0, slash);
}

AnsiString TProgramVersion::Text() const
{
    return IntToStr(Major) + "." + IntToStr(Minor) + "." + IntToStr(Release) + "." + IntToStr(Build);
}

// Walks the text part by part. For "2.5", Major gets 2 from position 0, Minor gets 5 from position
// 2, and the loop stops with Release and Build still 0. A part that is no number gives 0, and
// anything after a fourth part is ignored.
TProgramVersion GetProgramVersion()
{
    TProgramVersion version;
    int* parts[] = {&version.Major, &version.Minor, &version.Release, &version.Build};
    const AnsiString text = VD_PROGRAM_VERSION;
    size_t start = 0;
    for (int* part : parts) {
        size_t end = text.find('.', start);
        if (end == AnsiString::npos)
            end = text.size();
        *part = StrToIntDef(text.substr(start, end - start), 0);
        if (end == text.size())
            break;
        start = end + 1;
    }
    return version;
}

bool OpenDocument(const AnsiString& path, std::function<void()> onFailure)
{
    if (path.empty())
        return false;
    // Links are resolved first, so the checks below judge the file that is handed on, not the link
    // to it.
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr)
        return false;
    struct stat st;
    if (stat(resolved, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // A viewer may run what it is given; a program must never start from "open a document".
    if ((st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0)
        return false;
    // The launcher is copied under the lock and called after its release, so it may itself call
    // SetDocumentLauncher without a deadlock.
    std::function<bool(const AnsiString&)> launcher;
    {
        std::lock_guard lock(LauncherMutex);
        launcher = Launcher;
    }
    // The absolute path starts with "/", so the viewer cannot take it for an option.
    return launcher ? launcher(resolved) : LaunchViewer(resolved, std::move(onFailure));
}

bool OpenWebAddress(const AnsiString& url, std::function<void()> onFailure)
{
    const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    const bool printable = std::all_of(url.begin(), url.end(), [](char c) {
        // As a signed char, a byte from 0x80 up would be negative and fail the test; unsigned, the
        // bytes of UTF-8 letters pass.
        const auto byte = static_cast<unsigned char>(c);
        return byte > 0x20 && byte != 0x7F;
    });
    if (!web || !printable || url.find("://") + 3 >= url.size())
        return false;
    std::function<bool(const AnsiString&)> launcher;
    {
        std::lock_guard lock(LauncherMutex);
        launcher = Launcher;
    }
    // The address starts with its scheme, so the opener cannot take it for an option.
    return launcher ? launcher(url) : LaunchViewer(url, std::move(onFailure));
}

bool OpenLink(const AnsiString& url)
{
    // The lower-case copy serves only to match the scheme; the link is handed on as written, since
    // the rest of it may depend on case.
    AnsiString lower = url;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    });
    // Length of the matched scheme, 0 when none matches. "mailto:" gives 7, so a bare "mailto:" is
    // refused below because nothing follows it.
    size_t rest = 0;
    for (const char* scheme : {"http://", "https://", "ftp://", "mailto:"})
        if (lower.rfind(scheme, 0) == 0)
            rest = std::char_traits<char>::length(scheme);
    const bool printable = std::all_of(url.begin(), url.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte > 0x20 && byte != 0x7F;
    });
    if (rest == 0 || !printable || rest >= url.size())
        return false;
    std::function<bool(const AnsiString&)> launcher;
    {
        std::lock_guard lock(LauncherMutex);
        launcher = Launcher;
    }
    // The link starts with its scheme, so the opener cannot take it for an option.
    return launcher ? launcher(url) : LaunchViewer(url);
}

void SetDocumentLauncher(std::function<bool(const AnsiString& absolutePath)> launcher)
{
    // A call that has already copied the previous launcher still runs that one; the change counts
    // for later calls.
    std::lock_guard lock(LauncherMutex);
    Launcher = std::move(launcher);
}
