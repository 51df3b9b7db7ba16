// The shell side of the wide system-call layer: documents and links through the desktop's viewer,
// programs through the framework's child-process runner, the program's version resource, file icons and
// type names, file operations, and the folder chooser.
#include "controls/unicode/Uktwindows.h"
#include "controls/unicode/UktwindowsInternal.h"

#include "framework/controls/Dialogs.h"
#include "framework/core/SysUtils.h"
#include "framework/graphics/DesktopIcons.h"
#include "framework/system/Desktop.h"
#include "framework/system/process/ChildProcess.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

using UktWindowsShared::CopyOut;
using UktWindowsShared::FromPointer;
using UktWindowsShared::SystemName;
using UktWindowsShared::WideFromSystem;

namespace {

void SetError(DWORD error) { UktPlatform::SetLastError(static_cast<int>(error)); }

// The part after the last slash; a name without a slash comes back whole, and a path ending in a
// slash gives an empty name.
AnsiString FileNamePart(const AnsiString& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == AnsiString::npos ? path : path.substr(slash + 1);
}

// The folder without its closing slash, except that the root keeps it: "/a/b" gives "/a", "/a"
// gives "/", and a bare name gives an empty string.
AnsiString FolderPart(const AnsiString& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == AnsiString::npos ? AnsiString() : path.substr(0, slash == 0 ? 1 : slash);
}

} // namespace

// ---- Documents and links ------------------------------------------------------------------------

HINSTANCE Ukt_ShellExecuteW(HWND, const WideChar* operation, const WideChar* file, const WideChar* /*parameters*/,
                            const WideChar* directory, int /*showCmd*/)
{
    // Failure is reported twice: the caller gets the code as the returned handle, and the last
    // error holds the matching system error.
    auto fail = [](int code, DWORD error) {
        SetError(error);
        return static_cast<HINSTANCE>(code);
    };
    // A null or empty verb counts as "open"; another verb is refused before the file name is
    // looked at.
    const WideString verb = FromPointer(operation);
    if (!verb.empty() && !SameText(WideToUtf8(verb), "open"))
        return fail(SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION);
    const WideString name = FromPointer(file);
    if (name.empty())
        return fail(SE_ERR_FNF, ERROR_FILE_NOT_FOUND);
    // A link: a scheme of two letters or more before the colon (one letter is a drive).
    const size_t colon = name.find(u':');
    // Only letters may stand before the colon, so "mailto:x" is a link, while "C:\x" (colon at 1)
    // and a name such as "a1b:c" go on as file names.
    if (colon != WideString::npos && colon > 1 &&
        std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(colon),
                    [](WideChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); })) {
        if (!OpenLink(WideToUtf8(name)))
            return fail(SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION);
        // Callers of this function take a result above 32 as success, so the value must stay clear
        // of the small error codes above.
        return static_cast<HINSTANCE>(42);
    }
    AnsiString path = SystemName(name);
    // A relative name is joined to the given directory, or to the current one when that is null or
    // empty: "a.txt" with "/docs" becomes "/docs/a.txt". The slash is added only where the folder
    // does not already end in one.
    if (path[0] != '/') {
        const AnsiString folder = directory && *directory ? SystemName(directory) : UktPlatform::GetCurrentDirectory();
        path = folder + (folder.empty() || folder.back() != '/' ? "/" : "") + path;
    }
    UktPlatform::TFileInfo info;
    if (!UktPlatform::GetFileInfo(path, info)) {
        // The parent folder decides which code a missing file gets: for "/a/b.txt" an existing
        // "/a" means file not found, otherwise path not found. The last error is the same for
        // both, so only the returned code tells them apart.
        UktPlatform::TFileInfo folderInfo;
        const bool folderExists = UktPlatform::GetFileInfo(FolderPart(path), folderInfo) && folderInfo.IsDirectory;
        return folderExists ? fail(SE_ERR_FNF, ERROR_FILE_NOT_FOUND) : fail(SE_ERR_PNF, ERROR_FILE_NOT_FOUND);
    }
    if (info.IsDirectory)
        return fail(SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION);
    // The viewer is never handed a program or a file with execute permission.
    if (UktPlatform::IsExecutable(path))
        return fail(SE_ERR_ACCESSDENIED, ERROR_ACCESS_DENIED);
    // Otherwise a refusal means that the desktop has no viewer to take it.
    if (!OpenDocument(path))
        return fail(SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION);
    return static_cast<HINSTANCE>(42);
}

// ---- Processes ----------------------------------------------------------------------------------

std::vector<WideString> UktSplitCommandLine(const WideString& commandLine)
{
    // The first entry is the program and the rest are its arguments. The list is empty only for a
    // blank or empty line; a line that starts with "" gives an empty program name, which the
    // caller has to check for.
    std::vector<WideString> arguments;
    size_t i = 0;
    const size_t n = commandLine.size();
    auto blank = [](WideChar c) { return c == u' ' || c == u'\t'; };
    // The program name: to the closing quote when it starts with one, else to the first blank; backslashes
    // are part of it.
    while (i < n && blank(commandLine[i]))
        ++i;
    if (i >= n)
        return arguments;
    WideString program;
    if (commandLine[i] == u'"') {
        ++i;
        while (i < n && commandLine[i] != u'"')
            program += commandLine[i++];
        // Steps over the closing quote; without one the program name has taken the rest of the
        // line. Text straight after the quote starts the first argument, so "a"b gives a and b.
        if (i < n)
            ++i;
    } else {
        while (i < n && !blank(commandLine[i]))
            program += commandLine[i++];
    }
    arguments.push_back(program);
    // The arguments: 2n backslashes before a quote give n and the quote opens or closes quoting; 2n+1 give
    // n and a quote; other backslashes stand for themselves; a doubled quote inside quotes is one quote.
    for (;;) {
        while (i < n && blank(commandLine[i]))
            ++i;
        if (i >= n)
            break;
        WideString argument;
        bool quoted = false;
        // A blank ends the argument only outside quotes, so a" "b is the single argument a b. The
        // end of the line ends it even with a quote still open.
        while (i < n && (quoted || !blank(commandLine[i]))) {
            if (commandLine[i] == u'\\') {
                size_t slashes = 0;
                while (i < n && commandLine[i] == u'\\') {
                    ++slashes;
                    ++i;
                }
                // The run of backslashes must be counted before the quote can be judged. With
                // three, one backslash and a literal quote are added and the quote is consumed.
                // With two, one backslash is added and the quote is left for the next pass, which
                // switches quoting.
                if (i < n && commandLine[i] == u'"') {
                    argument.append(slashes / 2, u'\\');
                    if (slashes % 2 == 1) {
                        argument += u'"';
                        ++i;
                    }
                } else {
                    argument.append(slashes, u'\\');
                }
            } else if (commandLine[i] == u'"') {
                // Quoting stays on after a doubled quote, so "a""b" gives a"b as one argument.
                if (quoted && i + 1 < n && commandLine[i + 1] == u'"') {
                    argument += u'"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                argument += commandLine[i++];
            }
        }
        // Pushed even when empty: a pair of quotes standing alone is a real, empty argument.
        arguments.push_back(argument);
    }
    return arguments;
}

namespace {

// The open process handles of the whole program. Lock guards both the map and the counter. Two
// handles lead to one child, so the child object is shared and goes only when its last holder lets
// go.
struct TProcessTable {
    std::mutex Lock;
    std::map<HANDLE, std::shared_ptr<TChildProcess>> Handles;
    // Only counts up; closing a handle does not give its number back, so an old handle does not
    // come to mean a newer child.
    HANDLE Next = 0x50000000;
};

// The table is built on first use, which the language makes safe across threads and free of
// start-up order.
TProcessTable& Processes()
{
    static TProcessTable table;
    return table;
}

// Hands out a shared copy and releases the lock before returning. A long wait therefore does not
// block other handle calls, and the child object outlives a close made on another thread
// meanwhile.
std::shared_ptr<TChildProcess> ProcessOf(HANDLE handle)
{
    TProcessTable& table = Processes();
    std::lock_guard<std::mutex> lock(table.Lock);
    const auto it = table.Handles.find(handle);
    return it == table.Handles.end() ? nullptr : it->second;
}

// "NAME=value" entries of an environment block, each ended by a null, the block by an empty entry.
std::vector<AnsiString> EnvironmentEntries(const void* block, bool wide)
{
    // The block carries no length, so the walk relies on the empty entry at its end. For "A=1",
    // "B=2" the pointer moves 4 characters each time, text plus null. Narrow entries go through
    // wide text so that they too end as UTF-8.
    std::vector<AnsiString> entries;
    if (wide) {
        for (const auto* p = static_cast<const WideChar*>(block); *p; p += std::char_traits<char16_t>::length(p) + 1)
            entries.push_back(WideToUtf8(WideString(p)));
    } else {
        for (const auto* p = static_cast<const char*>(block); *p; p += std::strlen(p) + 1)
            entries.push_back(WideToUtf8(UktAnsiToWide(AnsiString(p))));
    }
    return entries;
}

} // namespace

// Removes this one handle; the child's other handle keeps working until it is closed as well. The
// false result lets the caller try the handle as another kind.
bool UktCloseProcessHandle(HANDLE handle)
{
    TProcessTable& table = Processes();
    std::lock_guard<std::mutex> lock(table.Lock);
    return table.Handles.erase(handle) > 0;
}

// Turns the wide arguments into a TChildStart, starts the child, then registers two handles for
// it. On success the caller must close both hProcess and hThread through the handle table; on
// failure processInformation is left untouched and the last error is set.
BOOL Ukt_CreateProcessW(const WideChar* applicationName, WideChar* commandLine, void*, void*, BOOL, DWORD creationFlags,
                        void* environment, const WideChar* currentDirectory, TStartupInfoW* startupInfo,
                        PROCESS_INFORMATION* processInformation)
{
    if (!processInformation || (!applicationName && !commandLine)) {
        SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::vector<WideString> arguments = UktSplitCommandLine(FromPointer(commandLine));
    TChildStart start;
    if (applicationName && *applicationName) {
        start.Program = SystemName(applicationName);
        // With a separate application name, the first word of the command line only repeats the
        // program. It is dropped so that it does not arrive as an argument.
        if (!arguments.empty())
            arguments.erase(arguments.begin());
    } else {
        // Without an application name the first word has to name the program, so a blank line or
        // an empty quoted name is refused.
        if (arguments.empty() || arguments.front().empty()) {
            SetError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        start.Program = SystemName(arguments.front());
        arguments.erase(arguments.begin());
    }
    for (const WideString& argument : arguments)
        start.Arguments.push_back(WideToUtf8(argument));
    if (currentDirectory && *currentDirectory)
        start.Directory = SystemName(currentDirectory);
    if (environment) {
        // Set even when the block holds no entries, so that an empty environment stays distinct
        // from none being given.
        start.UseEnvironment = true;
        start.Environment = EnvironmentEntries(environment, (creationFlags & CREATE_UNICODE_ENVIRONMENT) != 0);
    }
    if (startupInfo && (startupInfo->dwFlags & STARTF_USESTDHANDLES)) {
        // Handles are passed on as descriptor numbers; 0 and INVALID_HANDLE_VALUE both become -1.
        auto descriptor = [](HANDLE handle) {
            return handle == 0 || handle == INVALID_HANDLE_VALUE ? -1 : static_cast<int>(handle);
        };
        start.StdIn = descriptor(startupInfo->hStdInput);
        start.StdOut = descriptor(startupInfo->hStdOutput);
        start.StdErr = descriptor(startupInfo->hStdError);
    }
    int error = 0;
    // The child is started before the table is locked, so a slow start does not hold up calls on
    // other handles.
    std::shared_ptr<TChildProcess> process = TChildProcess::Start(start, error);
    if (!process) {
        SetError(static_cast<DWORD>(error));
        return 0;
    }
    TProcessTable& table = Processes();
    std::lock_guard<std::mutex> lock(table.Lock);
    // Process and thread get neighbouring numbers for the same child: the first start gives
    // 0x50000000 and 0x50000001. There is no separate thread object, so the process id also serves
    // as the thread id.
    processInformation->hProcess = table.Next++;
    processInformation->hThread = table.Next++;
    processInformation->dwProcessId = static_cast<DWORD>(process->ProcessId());
    processInformation->dwThreadId = static_cast<DWORD>(process->ProcessId());
    table.Handles[processInformation->hProcess] = process;
    table.Handles[processInformation->hThread] = process;
    return 1;
}

// Takes the process or the thread handle, since both lead to the same child.
DWORD Ukt_WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    const std::shared_ptr<TChildProcess> process = ProcessOf(handle);
    if (!process) {
        SetError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    // INFINITE is translated into the runner's own constant instead of being passed on as a number
    // of milliseconds.
    return process->Wait(milliseconds == INFINITE ? TChildProcess::InfiniteWait : milliseconds) ? WAIT_OBJECT_0
                                                                                                 : WAIT_TIMEOUT;
}

BOOL Ukt_GetExitCodeProcess(HANDLE handle, DWORD* exitCode)
{
    const std::shared_ptr<TChildProcess> process = ProcessOf(handle);
    // The handle is judged first, so an unknown handle is reported as such even when exitCode is
    // null as well. A child still running is a success that yields STILL_ACTIVE.
    if (!process || !exitCode) {
        SetError(process ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return 0;
    }
    *exitCode = process->Ended() ? static_cast<DWORD>(process->ExitCode()) : STILL_ACTIVE;
    return 1;
}

// ---- Version resources --------------------------------------------------------------------------

namespace {

// Marks a block built by ProgramVersionBlock; Ukt_VerQueryValueW refuses a block that does not
// start with it.
constexpr DWORD VersionMagic = 0x49564456;   // "VDVI"

// The block a caller copies around: the fixed record, the translation, then "name", "value" pairs of
// null-terminated wide strings ended by an empty name.
struct TVersionHeader {
    DWORD Magic;
    // Bytes of the whole block, header and strings together; it bounds the search through the
    // strings.
    DWORD Size;
    VS_FIXEDFILEINFO Fixed;
    // Language in the low word, code page in the high word; the string paths are named after both.
    DWORD Translation;
};

// Built afresh on each call. The size query and the copy both use it, so the size announced
// matches the bytes written.
std::vector<Byte> ProgramVersionBlock()
{
    const TProgramVersion version = GetProgramVersion();
    TVersionHeader header{};
    header.Magic = VersionMagic;
    header.Fixed = VS_FIXEDFILEINFO();
    // Two 16-bit parts share each DWORD: version 2.5 gives 0x00020005. The mask keeps a large
    // minor number from spilling into the major one.
    header.Fixed.dwFileVersionMS = (DWORD(version.Major) << 16) | (DWORD(version.Minor) & 0xFFFF);
    header.Fixed.dwFileVersionLS = (DWORD(version.Release) << 16) | (DWORD(version.Build) & 0xFFFF);
    header.Fixed.dwProductVersionMS = header.Fixed.dwFileVersionMS;
    header.Fixed.dwProductVersionLS = header.Fixed.dwFileVersionLS;
    header.Translation = (DWORD(1200) << 16) | 0x0409;
    const WideString text = Utf8ToWide(version.Text());
    const WideString strings[] = {u"FileVersion", text, u"ProductVersion", text, u"OriginalFilename",
                                  WideFromSystem(FileNamePart(UktPlatform::ExecutablePath()))};
    // The nulls are added explicitly because the search steps by them. The extra null at the end
    // is the empty name that stops it.
    WideString table;
    for (const WideString& s : strings)
        table += s + WideString(1, 0);
    table += WideString(1, 0);
    header.Size = static_cast<DWORD>(sizeof header + table.size() * sizeof(WideChar));
    std::vector<Byte> block(header.Size);
    std::memcpy(block.data(), &header, sizeof header);
    std::memcpy(block.data() + sizeof header, table.data(), table.size() * sizeof(WideChar));
    return block;
}

// True for the running program; false (last error set) for a missing file or any other.
bool IsProgramFile(const WideChar* fileName)
{
    // Device and inode are compared, not the text of the path, so another spelling of the path or
    // a link to the program is accepted too.
    UktPlatform::TFileInfo file, program;
    if (!fileName || !UktPlatform::GetFileInfo(SystemName(fileName), file)) {
        SetError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    if (!UktPlatform::GetFileInfo(UktPlatform::ExecutablePath(), program) || file.Device != program.Device ||
        file.Inode != program.Inode) {
        SetError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return false;
    }
    return true;
}

} // namespace

DWORD Ukt_GetFileVersionInfoSizeW(const WideChar* fileName, DWORD* handle)
{
    if (handle)
        *handle = 0;
    return IsProgramFile(fileName) ? static_cast<DWORD>(ProgramVersionBlock().size()) : 0;
}

BOOL Ukt_GetFileVersionInfoW(const WideChar* fileName, DWORD, DWORD length, void* data)
{
    if (!data) {
        SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!IsProgramFile(fileName))
        return 0;
    const std::vector<Byte> block = ProgramVersionBlock();
    // Both sizes are in bytes. A short buffer is refused before anything is written, so the caller
    // does not get half a block.
    if (length < block.size()) {
        SetError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(data, block.data(), block.size());
    return 1;
}

// Answers with pointers into the caller's block, not copies, so they last only as long as the
// block does. The length is in bytes for the fixed record and the translation, but in characters
// with the terminator for a string.
BOOL Ukt_VerQueryValueW(const void* block, const WideChar* subBlock, void** buffer, UINT* length)
{
    // Clears whichever outputs were given, so a failed query leaves no old pointer behind.
    auto fail = [&](DWORD error) {
        if (buffer)
            *buffer = nullptr;
        if (length)
            *length = 0;
        SetError(error);
        return 0;
    };
    TVersionHeader header{};
    if (!block || !buffer || !length)
        return fail(ERROR_INVALID_PARAMETER);
    // The whole header is copied before it is checked, so the block must be readable for at least
    // that many bytes.
    std::memcpy(&header, block, sizeof header);
    if (header.Magic != VersionMagic || header.Size < sizeof header)
        return fail(ERROR_INVALID_PARAMETER);
    auto* base = static_cast<Byte*>(const_cast<void*>(block));
    // Paths compare without regard to case because both sides are upper-cased. A null or empty
    // path means the fixed record, just like a single backslash.
    const AnsiString path = UpperCase(WideToUtf8(FromPointer(subBlock)));
    if (path == "\\" || path.empty()) {
        *buffer = base + offsetof(TVersionHeader, Fixed);
        *length = sizeof(VS_FIXEDFILEINFO);
        return 1;
    }
    if (path == "\\VARFILEINFO\\TRANSLATION") {
        *buffer = base + offsetof(TVersionHeader, Translation);
        *length = sizeof(DWORD);
        return 1;
    }
    char language[16];
    // Language first, then code page, in hexadecimal: 0x0409 and 1200 give "040904B0". A full path
    // is thus \StringFileInfo\040904B0\FileVersion.
    std::snprintf(language, sizeof language, "%04X%04X", header.Translation & 0xFFFF, header.Translation >> 16);
    const AnsiString prefix = AnsiString("\\STRINGFILEINFO\\") + language + "\\";
    // A path shorter than the prefix also fails here, which keeps the substr below within range.
    if (path.compare(0, prefix.size(), prefix) != 0)
        return fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
    const AnsiString wanted = path.substr(prefix.size());
    auto* p = reinterpret_cast<WideChar*>(base + sizeof header);
    const auto* end = reinterpret_cast<const WideChar*>(base + header.Size);
    // Each step covers one name and its value: "FileVersion" has 11 characters, so its value
    // starts 12 further on. An empty name ends the search, so an empty wanted name matches
    // nothing.
    while (p < end && *p) {
        const size_t nameLength = std::char_traits<char16_t>::length(p);
        WideChar* value = p + nameLength + 1;
        const size_t valueLength = std::char_traits<char16_t>::length(value);
        if (UpperCase(WideToUtf8(WideString(p, nameLength))) == wanted) {
            *buffer = value;
            *length = static_cast<UINT>(valueLength + 1);
            return 1;
        }
        p = value + valueLength + 1;
    }
    return fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
}

// ---- Icons --------------------------------------------------------------------------------------

namespace {

bool EndsWithNoCase(const AnsiString& text, const AnsiString& tail)
{
    // The length is tested first; otherwise the subtraction would wrap for a text shorter than the
    // tail.
    return text.size() >= tail.size() && SameText(text.substr(text.size() - tail.size()), tail);
}

// The icon of an existing file: an .ico file's own, else the desktop's icon of its kind.
bool FileIcon(const AnsiString& path, bool large, TIcon& icon)
{
    // An .ico file that is empty or cannot be loaded gives false; it does not fall back to the
    // desktop's icon, and the load exception stops here.
    if (EndsWithNoCase(path, ".ico")) {
        try {
            TIcon own;
            own.LoadFromFile(path);
            if (own.GetEmpty())
                return false;
            const int side = large ? 32 : 16;
            if (own.GetWidth() == side && own.GetHeight() == side) {
                icon.Assign(&own);
                return true;
            }
            // Integer division picks the source pixel and stays below the source size: from 48 to
            // 16, column 15 reads 45; from 16 to 32, column 31 reads 15.
            std::vector<DWORD> pixels(static_cast<size_t>(side) * side);
            // Nearest-pixel scaling keeps the icon's alpha, which a drawing on a bitmap would lose.
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    pixels[static_cast<size_t>(y) * side + x] =
                        own.GetPixels()[static_cast<size_t>(y * own.GetHeight() / side) * own.GetWidth() +
                                        static_cast<size_t>(x * own.GetWidth() / side)];
            icon.SetPixels(side, side, pixels);
            return true;
        } catch (const Exception&) {
            return false;
        }
    }
    return GetDesktopFileIcon(path, large, icon);
}

} // namespace

// A file has at most one icon here, at index 0, so only the first element of either array is
// written and the result is 0 or 1, even when both sizes are made. An element whose icon could not
// be had is left as it was.
UINT Ukt_ExtractIconExW(const WideChar* fileName, int iconIndex, HICON* largeIcons, HICON* smallIcons, UINT icons)
{
    const AnsiString path = SystemName(fileName);
    UktPlatform::TFileInfo info;
    if (path.empty() || !UktPlatform::GetFileInfo(path, info)) {
        SetError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    // Index -1 without arrays asks how many icons there are; trying to load the large one gives
    // the answer.
    if (iconIndex == -1 && !largeIcons && !smallIcons) {
        TIcon probe;
        return FileIcon(path, true, probe) ? 1 : 0;
    }
    // Another index, or room for no icons, is answered with 0 and leaves the last error alone.
    if (iconIndex != 0 || icons == 0)
        return 0;
    UINT extracted = 0;
    TIcon icon;
    if (largeIcons && FileIcon(path, true, icon)) {
        largeIcons[0] = CreateIconHandle(icon);
        extracted = 1;
    }
    if (smallIcons && FileIcon(path, false, icon)) {
        smallIcons[0] = CreateIconHandle(icon);
        extracted = 1;
    }
    return extracted;
}

HICON Ukt_ExtractAssociatedIconW(HINSTANCE, WideChar* iconPath, Word* iconIndex)
{
    // The icon returned is the file's only one, so the index is reset whatever the caller passed,
    // and even when the call then fails.
    if (iconIndex)
        *iconIndex = 0;
    const AnsiString path = SystemName(iconPath);
    UktPlatform::TFileInfo info;
    if (path.empty() || !UktPlatform::GetFileInfo(path, info)) {
        SetError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    TIcon icon;
    // A file without an icon of its own kind still gets a standard one, number 1 for a folder and
    // 0 for anything else; the call fails only when that is unavailable too.
    if (!FileIcon(path, true, icon) && !GetDesktopStandardIcon(info.IsDirectory ? 1 : 0, true, icon)) {
        SetError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return 0;
    }
    return CreateIconHandle(icon);
}
