// File operations, the folder chooser and file information of the wide system-call layer, on the file
// system services of the framework, its message dialog and folder chooser, and the desktop's file types.
#include "controls/unicode/Uktwindows.h"
#include "controls/unicode/UktwindowsInternal.h"

#include "framework/controls/Dialogs.h"
#include "framework/core/SysUtils.h"
#include "framework/graphics/DesktopIcons.h"

#include <cstdlib>
#include <cstring>
#include <vector>

using UktWindowsShared::CopyOut;
using UktWindowsShared::FromPointer;
using UktWindowsShared::SystemName;
using UktWindowsShared::WideFromSystem;

namespace {

// The names of a list: each ended by a null, the list by an empty name.
std::vector<WideString> ReadNameList(const WideChar* list)
{
    // The list must end with an empty name, since that is all that stops the loop. For "a", "bc",
    // "" the pointer steps by 2, then by 3, and then meets the closing null. A null list gives no
    // names.
    std::vector<WideString> names;
    for (const WideChar* p = list; p && *p; p += std::char_traits<char16_t>::length(p) + 1)
        names.emplace_back(p);
    return names;
}

// Brings a name into the one form in which the path tests below work: absolute and without a
// trailing "/", though "/" itself stays. Inside and the comparisons of source and target are plain
// text comparisons and rely on this. An empty result marks a name that cannot be used.
AnsiString FullName(const WideString& name)
{
    AnsiString path = SystemName(name);
    if (path.empty())
        return path;
    path = ExpandFileName(path);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Empty for "/" or a path that ends in "/", so callers that show the name must put something in
// its place.
AnsiString BaseName(const AnsiString& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == AnsiString::npos ? path : path.substr(slash + 1);
}

// The parent of "/a" is "/", and so is that of "/" itself.
AnsiString ParentOf(const AnsiString& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == AnsiString::npos || slash == 0 ? AnsiString("/") : path.substr(0, slash);
}

AnsiString Join(const AnsiString& folder, const AnsiString& name)
{
    // The root already ends in "/", so "/" and "a" give "/a" and not "//a".
    return folder + (!folder.empty() && folder.back() == '/' ? "" : "/") + name;
}

bool Exists(const AnsiString& path, UktPlatform::TFileInfo& info)
{
    // A symbolic link counts as existing even when no information can be read through it, so a
    // true result does not prove that info was filled.
    return UktPlatform::GetFileInfo(path, info) || UktPlatform::IsSymbolicLink(path);
}

bool Exists(const AnsiString& path)
{
    UktPlatform::TFileInfo info;
    return Exists(path, info);
}

// A link to a folder is not a folder here. Deletion therefore removes the link without going into
// the folder behind it, and a move carries the link itself.
bool IsFolder(const AnsiString& path)
{
    UktPlatform::TFileInfo info;
    return !UktPlatform::IsSymbolicLink(path) && UktPlatform::GetFileInfo(path, info) && info.IsDirectory;
}

bool Wildcard(const AnsiString& name) { return name.find_first_of("*?") != AnsiString::npos; }

// A name matches a pattern whose '*' stands for any run of characters (none included) and '?' for any
// one character; other characters compare without regard to case. Greedy, with one point to go back to:
// the last '*' seen and the name position it was tried at. A later '*' makes the earlier one's choice
// final, so the time is bounded by the product of the lengths and nothing recurses.
bool Matches(const WideString& pattern, const WideString& name)
{
    // Each character is converted on its own, so index i of the result still belongs to character
    // i of the text, whatever the length of the converted character.
    auto upper = [](const WideString& text) {
        std::vector<WideString> units;
        units.reserve(text.size());
        for (WideChar c : text)
            units.push_back(WideUpperCase(WideString(1, c)));
        return units;
    };
    const std::vector<WideString> patternUpper = upper(pattern), nameUpper = upper(name);
    size_t pi = 0, ni = 0;
    // While star is npos no '*' has been met, and the first mismatch is final.
    size_t star = WideString::npos, starName = 0;
    while (ni < name.size()) {
        if (pi < pattern.size() && pattern[pi] == u'*') {
            star = pi++;
            starName = ni;
        } else if (pi < pattern.size() && (pattern[pi] == u'?' || patternUpper[pi] == nameUpper[ni])) {
            ++pi;
            ++ni;
        } else if (star != WideString::npos) {
            // The last '*' takes one more character and the rest of the pattern is tried again.
            // With "*ab" on "aab", 'b' fails against the second 'a'; starName goes from 0 to 1,
            // and "ab" then matches from there.
            pi = star + 1;
            ni = ++starName;
        } else {
            return false;
        }
    }
    // The name is used up, so only '*' may remain in the pattern: "a*" matches "a", "a?" does not.
    while (pi < pattern.size() && pattern[pi] == u'*')
        ++pi;
    return pi == pattern.size();
}

// The list is complete before the caller touches the first entry, so moving or deleting entries
// cannot disturb the walk. Sorting makes the order of work, and of questions to the user, the same
// each time.
std::vector<AnsiString> FolderEntries(const AnsiString& folder)
{
    std::vector<AnsiString> names, entries;
    UktPlatform::ListDirectory(folder, names);
    std::sort(names.begin(), names.end());
    for (const AnsiString& name : names)
        if (name != "." && name != "..")
            entries.push_back(name);
    return entries;
}

// "name (2).ext", "name (3).ext", ...: the first that does not exist. A folder keeps no extension.
AnsiString FreeName(const AnsiString& path, bool folder)
{
    const AnsiString base = BaseName(path);
    // Only the last dot starts the extension: "a.tar.gz" becomes "a.tar (2).gz". A leading dot
    // does not count, so ".profile" becomes ".profile (2)", and a folder "v1.2" becomes "v1.2
    // (2)".
    const size_t dot = folder ? AnsiString::npos : base.find_last_of('.');
    const AnsiString stem = dot == AnsiString::npos || dot == 0 ? base : base.substr(0, dot);
    const AnsiString extension = dot == AnsiString::npos || dot == 0 ? AnsiString() : base.substr(dot);
    for (int n = 2;; ++n) {
        const AnsiString candidate = Join(ParentOf(path), stem + " (" + std::to_string(n) + ")" + extension);
        if (!Exists(candidate))
            return candidate;
    }
}

bool Inside(const AnsiString& path, const AnsiString& folder)
{
    // The character after the folder's name must be "/", or "/a/bc" would count as inside "/a/b".
    // The root needs its own case because its "/" is already part of the prefix. A folder is not
    // inside itself.
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           (folder == "/" || path[folder.size()] == '/');
}

constexpr int MaxDepth = 64;   // folder links may form loops

// Carries out one file operation. Run checks the request and expands the sources, then hands each
// to Copy or Delete, which call themselves for the contents of folders. The first nonzero result
// ends the whole run, and steps already done are not undone. The answers and renamings gathered on
// the way belong to that run, so each operation needs an object of its own; the record it refers
// to must outlive it.
class TFileOperation {
public:
    explicit TFileOperation(SHFILEOPSTRUCTW& operation) : FOp(operation), FFlags(operation.fFlags) {}
    int Run();
    bool Aborted() const { return FAborted; }
    const std::vector<std::pair<AnsiString, AnsiString>>& Renamed() const { return FRenamed; }

private:
    int Copy(const AnsiString& from, AnsiString to, bool move, int depth);
    int Delete(const AnsiString& path, int depth);
    // Yes 1, skip 0, cancel -1.
    int ConfirmReplace(const AnsiString& path);
    // Must be asked right after the failed call, before another service call can change the last
    // error. A last error of 0 is turned into ERROR_INVALID_PARAMETER, because 0 would report the
    // failed step as done.
    int OsError() const
    {
        const int error = UktPlatform::GetLastError();
        return error == 0 ? static_cast<int>(ERROR_INVALID_PARAMETER) : error;
    }
    bool Has(Word flag) const { return (FFlags & flag) != 0; }

    SHFILEOPSTRUCTW& FOp;
    Word FFlags;
    // Set by "Yes to all" and kept until the end of the run, across all sources and folders.
    bool FReplaceAll = false;
    // Also set when a single file was skipped, in which case the run goes on and may still return
    // 0.
    bool FAborted = false;
    // Pairs of the path asked for and the path used instead, in the order they arose.
    std::vector<std::pair<AnsiString, AnsiString>> FRenamed;
};

int TFileOperation::ConfirmReplace(const AnsiString& path)
{
    if (Has(FOF_NOCONFIRMATION) || FReplaceAll)
        return 1;
    const int answer = MessageDlg("The file \"" + BaseName(path) + "\" already exists in \"" + ParentOf(path) +
                                      "\". Replace it?",
                                  mtConfirmation, TMsgDlgButtons{mbYes, mbYesToAll, mbNo, mbCancel}, 0, mbNo);
    if (answer == mrYesToAll)
        FReplaceAll = true;
    if (answer == mrYes || answer == mrYesToAll)
        return 1;
    // Both No and Cancel count as aborted. Just No lets the run continue; any other answer than
    // the yes ones stops it.
    FAborted = true;
    return answer == mrNo ? 0 : -1;
}

// Copies or moves one item to exactly the path given; choosing a place inside a destination folder
// is left to Run. The target is taken by value because a collision may replace it with a free
// name.
int TFileOperation::Copy(const AnsiString& from, AnsiString to, bool move, int depth)
{
    // Named sources start at depth 0, so depth 64 is still handled and 65 fails. A real folder
    // tree nested that deeply ends here too, with the part already copied left in place.
    if (depth > MaxDepth)
        return 40;   // ELOOP
    UktPlatform::TFileInfo source, target;
    if (!Exists(from, source))
        return static_cast<int>(ERROR_FILE_NOT_FOUND);
    // A copy goes through links to folders (MaxDepth stops a loop); a move moves the link itself.
    const bool folder = move ? IsFolder(from) : source.IsDirectory;
    // A folder copied into itself would meet its own output while being walked. "/a" to "/a/b"
    // gives DE_DESTSUBTREE and "/a" to "/a" gives DE_SAMEFILE, except that a copy with
    // FOF_RENAMEONCOLLISION goes to a free name such as "/a (2)".
    if (folder && (to == from || Inside(to, from)))
        return to == from && Has(FOF_RENAMEONCOLLISION) && !move ? Copy(from, FreeName(to, true), move, depth)
               : to == from                                        ? DE_SAMEFILE
                                                                   : DE_DESTSUBTREE;
    bool targetExists = Exists(to, target);
    // Equal device and inode numbers mean the same file even when the paths differ, as with hard
    // links, which a comparison of the names would miss.
    if (targetExists && !folder && target.Device == source.Device && target.Inode == source.Inode &&
        !UktPlatform::IsSymbolicLink(to)) {
        if (!Has(FOF_RENAMEONCOLLISION) || move)
            return DE_SAMEFILE;
        // The new name is free, so the collision step below must not rename a second time and no
        // replacement is asked about.
        targetExists = false;
        const AnsiString renamed = FreeName(to, false);
        FRenamed.emplace_back(to, renamed);
        to = renamed;
    }
    // Folders met inside a folder being copied merge; files and the named sources get a free name.
    if (targetExists && (depth == 0 || !folder) && Has(FOF_RENAMEONCOLLISION)) {
        const AnsiString renamed = FreeName(to, folder);
        FRenamed.emplace_back(to, renamed);
        to = renamed;
        targetExists = false;
    }
    if (folder) {
        // A link to a folder fails this test as well, so a folder is not merged through a link.
        if (targetExists && !IsFolder(to))
            return DE_FLDDESTISFILE;
        // A whole folder moves in one step when nothing is in the way and it stays on its file system.
        if (move && !targetExists) {
            if (UktPlatform::RenameReplacing(from, to))
                return 0;
            if (UktPlatform::GetLastError() != 18)   // EXDEV
                return OsError();
        }
        // Reached by copies, by merges into an existing folder and by moves to another file
        // system; from here the contents go one by one.
        if (!targetExists && !UktPlatform::CreateDirectory(to))
            return OsError();
        for (const AnsiString& name : FolderEntries(from)) {
            const AnsiString child = Join(from, name);
            if (Has(FOF_NORECURSION) && IsFolder(child))
                continue;
            if (const int result = Copy(child, Join(to, name), move, depth + 1))
                return result;
        }
        // The source folder stays when something is left in it, such as a file the user chose to
        // skip or a subfolder passed over under FOF_NORECURSION. That is not an error.
        if (move && FolderEntries(from).empty() && !UktPlatform::RemoveDirectory(from))
            return OsError();
        return 0;
    }
    if (targetExists) {
        if (IsFolder(to))
            return DE_FILEDESTISFLD;
        const int confirmed = ConfirmReplace(to);
        if (confirmed < 0)
            return DE_OPCANCELLED;
        // A skipped file counts as done, so the remaining entries and sources still get their
        // turn. In a move the source file stays where it is.
        if (confirmed == 0)
            return 0;
    }
    if (move) {
        // The rename replaces the old file in one step.
        if (UktPlatform::RenameReplacing(from, to))
            return 0;
        if (UktPlatform::GetLastError() != 18)   // EXDEV: another file system, copy and delete
            return OsError();
    }
    // The copy replaces the old file in one step, through a temporary file put in place when complete.
    if (!UktPlatform::CopyFile(from, to, false))
        return OsError();
    // The source goes only after the copy has succeeded. If this deletion fails, both files exist
    // and the error is reported.
    if (move && !UktPlatform::DeleteFile(from))
        return OsError();
    return 0;
}

int TFileOperation::Delete(const AnsiString& path, int depth)
{
    if (depth > MaxDepth)
        return 40;   // ELOOP
    if (!Exists(path))
        return static_cast<int>(ERROR_FILE_NOT_FOUND);
    // The trash takes a folder as a whole, so there is no walk through its contents with this
    // flag.
    if (Has(FOF_ALLOWUNDO))
        return UktPlatform::MoveToTrash(path) ? 0 : OsError();
    if (!IsFolder(path))
        return UktPlatform::DeleteFile(path) ? 0 : OsError();
    // Contents go first, since a folder can be removed only once it is empty. A failure inside
    // ends the deletion with the folder and its remaining entries still there.
    for (const AnsiString& name : FolderEntries(path))
        if (const int result = Delete(Join(path, name), depth + 1))
            return result;
    return UktPlatform::RemoveDirectory(path) ? 0 : OsError();
}

// Resolves and checks all sources before changing anything, so a missing second name leaves the
// first untouched. Deletion branches off before the destinations are read and needs none;
// renaming, paired destinations and the single destination follow in that order.
int TFileOperation::Run()
{
    const UINT function = FOp.wFunc;
    if (function < FO_MOVE || function > FO_RENAME || !FOp.pFrom)
        return DE_INVALIDFILES;
    // The sources with their wildcards expanded.
    std::vector<AnsiString> sources;
    // True once any source had a wildcard. An empty result is then no error, the destination is
    // taken as a folder, and FOF_MULTIDESTFILES has no effect.
    bool expanded = false;
    for (const WideString& name : ReadNameList(FOp.pFrom)) {
        const AnsiString full = FullName(name);
        if (full.empty())
            return DE_INVALIDFILES;
        // Only the last part is searched for wildcards; a "*" in a folder's name further up is
        // taken literally.
        if (!Wildcard(BaseName(full))) {
            if (!Exists(full))
                return static_cast<int>(ERROR_FILE_NOT_FOUND);
            sources.push_back(full);
            continue;
        }
        expanded = true;
        const WideString pattern = WideFromSystem(BaseName(full));
        for (const AnsiString& entry : FolderEntries(ParentOf(full))) {
            const AnsiString path = Join(ParentOf(full), entry);
            // FOF_FILESONLY filters wildcard matches only; a folder named outright is still taken.
            // Names that start with "." match "*" like others.
            if (Matches(pattern, WideFromSystem(entry)) && !(Has(FOF_FILESONLY) && IsFolder(path)))
                sources.push_back(path);
        }
    }
    // A pattern that matches nothing leaves nothing to do and succeeds, while a list without names
    // is a faulty request.
    if (sources.empty())
        return expanded ? 0 : DE_INVALIDFILES;

    if (function == FO_DELETE) {
        // One question covers the whole list, and its number counts the items after wildcards are
        // expanded, not the files inside folders. It is asked for the trash as well.
        if (!Has(FOF_NOCONFIRMATION)) {
            const AnsiString question = sources.size() == 1
                                            ? "Delete \"" + BaseName(sources[0]) + "\"?"
                                            : "Delete these " + std::to_string(sources.size()) + " items?";
            if (MessageDlg(question, mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0, mbNo) != mrYes) {
                FAborted = true;
                return DE_OPCANCELLED;
            }
        }
        for (const AnsiString& source : sources)
            if (const int result = Delete(source, 0))
                return result;
        return 0;
    }

    // A null pTo also reads as an empty list and is refused here.
    const std::vector<WideString> destinations = ReadNameList(FOp.pTo);
    if (destinations.empty())
        return DE_INVALIDFILES;
    if (function == FO_RENAME) {
        if (sources.size() != 1 || destinations.size() != 1)
            return DE_MANYSRC1DEST;
        const AnsiString written = SystemName(destinations[0]);
        // A bare new name belongs in the source's folder, not in the current one as FullName would
        // have it: "/d/a.txt" renamed to "b.txt" gives "/d/b.txt".
        AnsiString target = written.find('/') == AnsiString::npos ? Join(ParentOf(sources[0]), written) : FullName(destinations[0]);
        if (ParentOf(target) != ParentOf(sources[0]))
            return DE_DIFFDIR;
        // A rename to the same name ends here, before the source itself could be taken for a
        // collision and get a number.
        if (target == sources[0])
            return 0;
        if (Exists(target) && Has(FOF_RENAMEONCOLLISION)) {
            const AnsiString renamed = FreeName(target, IsFolder(sources[0]));
            FRenamed.emplace_back(target, renamed);
            target = renamed;
        }
        // Refuses an existing name in the same step as the rename.
        return UktPlatform::MoveFile(sources[0], target) ? 0 : OsError();
    }
    const bool move = function == FO_MOVE;
    // Source i goes to destination i, so both lists must have the same length. The destinations
    // are full target paths, not folders to copy into.
    if (Has(FOF_MULTIDESTFILES) && !expanded) {
        if (destinations.size() != sources.size())
            return DE_MANYSRC1DEST;
        for (size_t i = 0; i < sources.size(); ++i)
            if (const int result = Copy(sources[i], FullName(destinations[i]), move, 0))
                return result;
        return 0;
    }
    if (destinations.size() != 1)
        return DE_MANYSRC1DEST;
    const AnsiString destination = FullName(destinations[0]);
    // One named source goes to the destination path itself unless that is a folder: "/a/x" to "/b"
    // gives "/b/x" when "/b" is a folder, else "/b". Several sources or a wildcard need a folder,
    // which is created if missing.
    const bool intoFolder = IsFolder(destination) || sources.size() > 1 || expanded;
    if (intoFolder && !Exists(destination) && !ForceDirectories(destination))
        return OsError();
    for (const AnsiString& source : sources) {
        const AnsiString target = intoFolder ? Join(destination, BaseName(source)) : destination;
        if (const int result = Copy(source, target, move, 0))
            return result;
    }
    return 0;
}

// The caller owns the copy and must release it with delete[], as Ukt_SHFreeNameMappings does.
WideChar* NewWideCopy(const WideString& text)
{
    auto* copy = new WideChar[text.size() + 1];
    std::copy(text.begin(), text.end(), copy);
    copy[text.size()] = 0;
    return copy;
}

} // namespace

int Ukt_SHFileOperationW(SHFILEOPSTRUCTW* fileOperation)
{
    if (!fileOperation)
        return DE_INVALIDFILES;
    // Both result fields are cleared before the run, so no early return leaves old values in them.
    fileOperation->fAnyOperationsAborted = 0;
    fileOperation->hNameMappings = nullptr;
    TFileOperation operation(*fileOperation);
    int result = 0;
    try {
        result = operation.Run();
    } catch (const std::exception&) {
        // The wrappers raise nothing: a question that could not be asked stops the operation.
        fileOperation->fAnyOperationsAborted = 1;
        return DE_OPCANCELLED;
    }
    fileOperation->fAnyOperationsAborted = operation.Aborted() ? 1 : 0;
    // The handle stays null when nothing was renamed, even if it was asked for. Otherwise it is
    // built whatever the result, and the caller frees it with Ukt_SHFreeNameMappings.
    if ((fileOperation->fFlags & FOF_WANTMAPPINGHANDLE) && !operation.Renamed().empty()) {
        // One block: the count, the pointer to the entries, the entries; each path a wide copy of its own.
        const size_t count = operation.Renamed().size();
        auto* block = static_cast<TUktNameMappings*>(
            ::operator new(sizeof(TUktNameMappings) + count * sizeof(SHNAMEMAPPINGW)));
        block->Count = static_cast<Integer>(count);
        // The entries begin directly behind the header, so releasing the block releases them too;
        // only the path texts are separate.
        block->Mappings = reinterpret_cast<SHNAMEMAPPINGW*>(block + 1);
        for (size_t i = 0; i < count; ++i) {
            const WideString oldPath = WideFromSystem(operation.Renamed()[i].first);
            const WideString newPath = WideFromSystem(operation.Renamed()[i].second);
            // The lengths leave out the terminating null, although the copies have one.
            block->Mappings[i] = {NewWideCopy(oldPath), NewWideCopy(newPath), static_cast<int>(oldPath.size()),
                                  static_cast<int>(newPath.size())};
        }
        fileOperation->hNameMappings = block;
    }
    return result;
}

// Takes only handles made by Ukt_SHFileOperationW, or null. The texts go first because the
// pointers to them lie inside the block.
void Ukt_SHFreeNameMappings(HANDLE nameMappings)
{
    auto* block = reinterpret_cast<TUktNameMappings*>(nameMappings);
    if (!block)
        return;
    for (Integer i = 0; i < block->Count; ++i) {
        delete[] block->Mappings[i].pszOldPath;
        delete[] block->Mappings[i].pszNewPath;
    }
    ::operator delete(block);
}

// ---- Folder chooser and item lists --------------------------------------------------------------

namespace {

constexpr DWORD ItemListMagic = 0x4C444956;   // "VIDL"

// What callers hold as an opaque item list pointer. It belongs to the caller from creation until
// Ukt_ILFree.
struct TUktItemList {
    DWORD Magic = ItemListMagic;
    WideString Path;
};

// Turns a caller's pointer into an item list, or null when the mark does not fit. The mark is read
// through the pointer, so it must be null or point to readable memory.
const TUktItemList* ItemList(const void* idList)
{
    const auto* list = static_cast<const TUktItemList*>(idList);
    return list && list->Magic == ItemListMagic ? list : nullptr;
}

} // namespace

void* Ukt_ILCreateFromPathW(const WideChar* path)
{
    // The path is made absolute now, so a later change of the current folder does not alter the
    // list. Nothing checks that it exists.
    const AnsiString full = FullName(FromPointer(path));
    if (full.empty())
        return nullptr;
    auto* list = new TUktItemList;
    list->Path = WideFromSystem(full);
    return list;
}

void Ukt_ILFree(void* idList)
{
    // Deleting through the real type lets the path's text be released as well; null or a pointer
    // without the mark is ignored.
    if (const TUktItemList* list = ItemList(idList))
        delete list;
}

void* Ukt_SHBrowseForFolderW(BROWSEINFOW* browseInfo)
{
    if (!browseInfo) {
        UktPlatform::SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    TFolderDialog dialog(nullptr);
    // The title is a text a person reads, not a file name: it goes to the chooser wide.
    dialog.SetWideTitle(FromPointer(browseInfo->lpszTitle));
    // A root that is not one of this layer's item lists counts as none, and the chooser then
    // starts at HOME, or at "/" when HOME is not set.
    const TUktItemList* root = ItemList(browseInfo->pidlRoot);
    dialog.SetRoot(root ? WideToUtf8(root->Path) : AnsiString(std::getenv("HOME") ? std::getenv("HOME") : "/"));
    // Cancelling and failing to show the chooser look the same to the caller: null, with the
    // display name and iImage left as they were.
    try {
        if (!dialog.Execute())
            return nullptr;
    } catch (const std::exception&) {
        // The wrappers raise nothing: a chooser that could not be shown chose nothing.
        return nullptr;
    }
    const WideString chosen = WideFromSystem(dialog.GetDirectory());
    if (browseInfo->pszDisplayName) {
        const AnsiString name = BaseName(dialog.GetDirectory());
        const WideString display = WideFromSystem(name.empty() ? AnsiString("/") : name);
        // At most 259 characters are copied, which leaves the last place of the MAX_PATH buffer
        // for the null; a longer name is cut.
        const size_t n = std::min<size_t>(display.size(), MAX_PATH - 1);
        std::copy(display.begin(), display.begin() + static_cast<std::ptrdiff_t>(n), browseInfo->pszDisplayName);
        browseInfo->pszDisplayName[n] = 0;
    }
    browseInfo->iImage = 1;
    auto* list = new TUktItemList;
    list->Path = chosen;
    return list;
}

BOOL Ukt_SHGetPathFromIDListW(const void* idList, WideChar* path)
{
    const TUktItemList* list = ItemList(idList);
    if (!list || !path) {
        UktPlatform::SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The terminator needs a place too, so 259 characters are the longest path that fits. A longer
    // one is refused with an empty text, since a cut path would name something else.
    if (list->Path.size() >= MAX_PATH) {
        path[0] = 0;
        UktPlatform::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    CopyOut(list->Path, path, MAX_PATH);
    return 1;
}

// ---- File information ---------------------------------------------------------------------------

std::uintptr_t Ukt_SHGetFileInfoW(const WideChar* path, DWORD fileAttributes, SHFILEINFOW* fileInfo, UINT fileInfoSize,
                                  UINT flags)
{
    WideString wide;
    // With this flag the path argument is really an item list pointer. One without the mark leaves
    // the text empty and ends in ERROR_INVALID_PARAMETER below.
    if (flags & SHGFI_PIDL) {
        const TUktItemList* list = ItemList(path);
        if (list)
            wide = list->Path;
    } else {
        wide = FromPointer(path);
    }
    // The whole record is overwritten further down, so a smaller size must be refused here; a
    // larger one is accepted.
    if (wide.empty() || !fileInfo || fileInfoSize < sizeof(SHFILEINFOW)) {
        UktPlatform::SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    AnsiString name = SystemName(wide);
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    UktPlatform::TFileInfo info;
    // Looked up even under SHGFI_USEFILEATTRIBUTES, because the read-only attribute still depends
    // on whether the name exists.
    const bool exists = UktPlatform::GetFileInfo(name, info);
    if (!exists && !(flags & SHGFI_USEFILEATTRIBUTES)) {
        UktPlatform::SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    // With SHGFI_USEFILEATTRIBUTES the caller's attributes decide between file and folder, even
    // for a name that exists.
    const bool folder = exists && !(flags & SHGFI_USEFILEATTRIBUTES) ? info.IsDirectory
                                                                     : (fileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // The desktop tells a folder that does not exist by its trailing "/".
    const AnsiString asked = !exists && folder ? name + "/" : name;
    *fileInfo = SHFILEINFOW();
    if (flags & SHGFI_DISPLAYNAME) {
        const AnsiString base = BaseName(name);
        // The root has no last part and is shown as "/". No null is written here or for the type
        // name, because the record has just been reset to zeros and the cut leaves the last place
        // free.
        const WideString display = WideFromSystem(base.empty() ? name : base);
        const size_t n = std::min<size_t>(display.size(), MAX_PATH - 1);
        std::copy(display.begin(), display.begin() + static_cast<std::ptrdiff_t>(n), fileInfo->szDisplayName);
    }
    if (flags & SHGFI_TYPENAME) {
        const WideString type = WideFromSystem(GetDesktopFileTypeName(asked));
        const size_t n = std::min<size_t>(type.size(), 79);
        std::copy(type.begin(), type.begin() + static_cast<std::ptrdiff_t>(n), fileInfo->szTypeName);
    }
    if (flags & SHGFI_ICON) {
        TIcon icon;
        // Without an icon hIcon stays 0 and the call still succeeds, so the caller must test the
        // handle. A handle that is given must be released with DestroyIcon.
        if (GetDesktopFileIcon(asked, !(flags & SHGFI_SMALLICON), icon))
            fileInfo->hIcon = CreateIconHandle(icon);
        fileInfo->iIcon = folder ? 1 : 0;
    }
    if (flags & SHGFI_ATTRIBUTES) {
        DWORD attributes = SFGAO_FILESYSTEM;
        if (folder)
            attributes |= SFGAO_FOLDER;
        // For a name that does not exist there is no write permission to judge, so it is not
        // marked read-only.
        if (exists && !info.IsWritable)
            attributes |= SFGAO_READONLY;
        // The length test keeps "." itself from being marked hidden.
        if (BaseName(name).size() > 1 && BaseName(name)[0] == '.')
            attributes |= SFGAO_HIDDEN;
        if (UktPlatform::IsSymbolicLink(name))
            attributes |= SFGAO_LINK;
        fileInfo->dwAttributes = attributes;
    }
    return 1;
}
