// The desktop around the program: the user's documents folder, the program's own folder and version,
// and handing a document to the desktop's viewer.
#pragma once

#include "framework/core/SysUtils.h"

#include <functional>

// The user's documents folder without a trailing "/": XDG_DOCUMENTS_DIR from the user-dirs.dirs file
// of $XDG_CONFIG_HOME (default ~/.config), else $HOME/Documents. Empty when neither is known.
AnsiString GetDocumentsFolder();

// The folder of the running executable (from /proc/self/exe), without a trailing "/".
AnsiString GetExecutableFolder();

// The version the program was built as. It is compiled into the system library from the definition
// VD_PROGRAM_VERSION ("major.minor.release.build", set by the build); without one it is 1.0.0.0.
struct TProgramVersion {
    int Major = 0;
    int Minor = 0;
    int Release = 0;
    int Build = 0;
    AnsiString Text() const;  // "1.0.0.0"
};
TProgramVersion GetProgramVersion();

// Opens an existing regular file with the desktop's viewer (xdg-open, started without a shell and
// not waited for). A path that is not an existing regular file, or a file with any execute
// permission, is refused: the result is false and nothing runs. Without onFailure the result is false
// too when the opener cannot be started. With onFailure the result only says whether the file was
// accepted: onFailure runs later on the user-interface thread when the opener cannot be started or
// ends in failure (no viewer for the kind of file, say).
bool OpenDocument(const AnsiString& path, std::function<void()> onFailure = nullptr);

// Opens a web address in the desktop's browser (through the same opener, without a shell). Only an
// "http://" or "https://" address of printable characters without blanks is handed on; anything else
// is refused (false) and nothing runs. The opener's start and end are told as OpenDocument tells them:
// with onFailure given, it runs later on the user-interface thread when the opener cannot be started or
// ends in failure (no browser takes the address, say).
bool OpenWebAddress(const AnsiString& url, std::function<void()> onFailure = nullptr);

// Opens a link of a document (a cell's anchor, say): "http://", "https://" and "ftp://" addresses in the
// browser, "mailto:" addresses in the mail program, through the same opener without a shell. The scheme is
// matched without regard to case; any other scheme (a file, a program), blanks or control characters are
// refused (false) and nothing runs.
bool OpenLink(const AnsiString& url);

// Replaces the launcher that OpenDocument and OpenWebAddress hand an accepted file to (its absolute path); nullptr puts
// xdg-open back. Tests use it to see what would be opened or browsed without starting a viewer.
void SetDocumentLauncher(std::function<bool(const AnsiString& absolutePath)> launcher);
