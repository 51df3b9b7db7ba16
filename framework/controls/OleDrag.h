// Drag and drop of data between windows and between programs: data objects that carry clipboard
// formats, drop targets registered on windows, and drags started from a window. Points are screen
// coordinates; effects are the DROPEFFECT_* bits.
#pragma once

#include "framework/controls/Clipbrd.h"
#include "framework/controls/Controls.h"

#include <functional>
#include <memory>
#include <vector>

constexpr DWORD DROPEFFECT_NONE = 0;
constexpr DWORD DROPEFFECT_COPY = 1;
constexpr DWORD DROPEFFECT_MOVE = 2;
constexpr DWORD DROPEFFECT_LINK = 4;
// A list of files (from a file manager): GetData gives the DROPFILES record with UTF-16 names.
constexpr UINT CF_HDROP = 15;

class TDataObject {
public:
    TDataObject();
    ~TDataObject();
    TDataObject(const TDataObject&) = delete;
    TDataObject& operator=(const TDataObject&) = delete;

    // The same byte rules as the clipboard's SetBuffer/GetBuffer.
    void SetData(UINT format, const void* data, int size);
    std::vector<Byte> GetData(UINT format) const;
    bool HasFormat(UINT format) const;
    std::vector<UINT> Formats() const;
    void SetText(const AnsiString& text);
    AnsiString GetText() const;
    void SetFiles(const std::vector<AnsiString>& fileNames);
    std::vector<AnsiString> GetFiles() const;

    // Framework side: the MIME data behind the object.
    struct TImpl;
    TImpl& Impl() const { return *FImpl; }

private:
    std::unique_ptr<TImpl> FImpl;
};

// What a window does with a drag over it. Each call answers the one effect that would happen
// (DROPEFFECT_NONE to refuse); allowed is what the source permits.
class TDropTarget {
public:
    virtual ~TDropTarget() = default;
    virtual DWORD DragEnter(const TDataObject& data, TShiftState shift, TPoint screenPoint, DWORD allowed) = 0;
    virtual DWORD DragOver(TShiftState shift, TPoint screenPoint, DWORD allowed) = 0;
    virtual void DragLeave() = 0;
    virtual DWORD Drop(const TDataObject& data, TShiftState shift, TPoint screenPoint, DWORD allowed) = 0;
};

// Makes the window a drop target (the target is not owned and must be revoked before it goes);
// EInvalidOperation when the window has one already. A window freed while registered forgets it.
void RegisterDragDrop(TWinControl* window, TDropTarget* target);
void RevokeDragDrop(TWinControl* window);
TDropTarget* GetDropTarget(TWinControl* window);

// The effect the classic rule gives: Ctrl asks for a copy; otherwise a move when allowed, else a copy
// when allowed, else none.
DWORD StandardDropEffect(TShiftState shift, DWORD allowed);

// Drags data from the window until the mouse button is released; the effect the target performed
// (DROPEFFECT_NONE when the drag was cancelled or refused, or nobody can drag: no display).
DWORD DoDragDrop(TWinControl* source, const TDataObject& data, DWORD allowedEffects);
// The same, telling feedback each time the effect the target would perform changes (DROPEFFECT_NONE
// while the pointer is over no target or one that refuses).
DWORD DoDragDrop(TWinControl* source, const TDataObject& data, DWORD allowedEffects,
                 const std::function<void(DWORD effect)>& feedback);
// The same, also calling moved each time the pointer has moved while the drag goes on (as the source is
// asked whether to continue), so that what follows the pointer can follow it.
DWORD DoDragDrop(TWinControl* source, const TDataObject& data, DWORD allowedEffects,
                 const std::function<void(DWORD effect)>& feedback, const std::function<void()>& moved);
