// The toolkit's side of the data that carries clipboard formats: a clipboard entry and the data of a
// drag are MIME data with one set of format rules (text as text/plain, "HTML Format" also as
// text/html, "Rich Text Format" also as text/rtf, every registered format byte for byte under a
// private type named after it), and the system clipboard that entries are published to. Project
// types only; only framework .cpp files include this header.
#pragma once

#include "framework/controls/OleDrag.h"

#include <memory>
#include <vector>

class TTransferData {
public:
    virtual ~TTransferData() = default;
    virtual bool Has(UINT format) const = 0;
    // The formats present, text formats first.
    virtual std::vector<UINT> Formats() const = 0;
    // EInvalidOperation for a format that is neither a text format nor registered, or bad bytes.
    virtual void Put(UINT format, const void* bytes, int size) = 0;
    virtual std::vector<Byte> Get(UINT format) const = 0;
    virtual bool HasText() const = 0;
    // The text (8-bit callers convert it to their code page).
    virtual WideString Text() const = 0;
    virtual void SetText(const WideString& text) = 0;
    // Local files, named in UTF-8.
    virtual void SetFiles(const std::vector<AnsiString>& fileNames) = 0;
    virtual std::vector<AnsiString> Files() const = 0;
};

// New empty data.
std::unique_ptr<TTransferData> NewTransferData();

namespace ClipboardBackend {

// The entry on the clipboard now (the system's, or the process's own without a GUI application
// object), read when asked; nullptr when there is none.
std::unique_ptr<TTransferData> Published();
// Puts the entry on the clipboard, where other programs see it.
void Publish(std::unique_ptr<TTransferData> entry);

}  // namespace ClipboardBackend

// The data behind a TDataObject: its own, or a drag's borrowed while the drag event is delivered.
struct TDataObject::TImpl {
    std::unique_ptr<TTransferData> Owned = NewTransferData();
    const TTransferData* Borrowed = nullptr;

    const TTransferData& Data() const { return Borrowed ? *Borrowed : *Owned; }
};

namespace DragDropBackend {

// Turns the toolkit's drag events over the window into the target's calls; EInvalidOperation when the
// window has no toolkit window. The registration ends with Revoke or with the window's widget.
void Register(TWinControl* window, TDropTarget* target);
void Revoke(TWinControl* window);
TDropTarget* Target(TWinControl* window);
// Drags the data from the window; DROPEFFECT_NONE at once where nobody can move a mouse (no widget
// application, or a headless platform). feedback, when given, hears every change of the effect; moved,
// when given, is called each time the pointer has moved while the drag goes on.
DWORD Drag(TWinControl* source, const TDataObject& data, DWORD allowedEffects,
           const std::function<void(DWORD effect)>& feedback, const std::function<void()>& moved = nullptr);

}  // namespace DragDropBackend
