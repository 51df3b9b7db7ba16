// The drag-and-drop layer the grid's drop target and drop source stand on: a reader of dropped data
// (text, rich text, a file list, a dragged grid column), a drop target that turns the window system's
// drag calls into a few simple operations, a drop source that hears the drag's feedback, and the
// functions that start a drag of text or of a column. Points are screen coordinates.
#pragma once

#include "framework/controls/OleDrag.h"
#include "framework/core/Classes.h"

#include <cstdint>

enum TDropFormat { dfText, dfFile, dfCol, dfRTF };
using TDropFormats = TSet<TDropFormat>;

// What a drag that was started reports.
constexpr int32_t DRAGDROP_S_DROP = 0x00040100;
constexpr int32_t DRAGDROP_S_CANCEL = 0x00040101;

// The registered formats: rich text, and a dragged column's index (4 bytes, little-endian).
UINT RichTextDropFormat();
UINT GridColumnDropFormat();

// While false (at program start), rich text is neither taken from a drop nor offered by a drag.
void SetRTFAware(bool value);
bool GetRTFAware();

// A copy with Ctrl held; otherwise a move when the source allows one, else a copy.
DWORD StandardEffect(TShiftState shift, DWORD allowed);

// Reads one dropped data object. Data that cannot be read reads as empty text, -1 or no files.
class TEnumFormats {
public:
    explicit TEnumFormats(const TDataObject* data) { SetDataObject(data); }
    void SetDataObject(const TDataObject* data) { FData = data; }

    bool HasFormat(UINT format) const;
    bool HasText() const { return HasFormat(CF_TEXT); }
    bool HasRTF() const { return HasFormat(RichTextDropFormat()); }
    bool HasCol() const { return HasFormat(GridColumnDropFormat()); }
    bool HasFile() const { return HasFormat(CF_HDROP); }
    // The first 4 bytes of the format as an integer; -1 when absent or shorter.
    int SomeInt(UINT format) const;
    // The format's bytes up to the first NUL.
    AnsiString SomeText(UINT format) const;
    // Empties the list and fills it with the dropped files' names; true when there is at least one.
    bool SomeFiles(TStrings* list) const;
    AnsiString Text() const { return SomeText(CF_TEXT); }
    AnsiString RTF() const { return SomeText(RichTextDropFormat()); }
    int Col() const { return SomeInt(GridColumnDropFormat()); }

private:
    const TDataObject* FData = nullptr;
};

// A drop target for a window (see RegisterDragDrop). A drag is taken when it holds text and AcceptText,
// files and AcceptFiles, rich text (while rich text is switched on) and AcceptText, or a column and
// AcceptCols. On a drop a column goes to DropCol and nothing else; otherwise rich text (switched on) to
// DropRTF or else text to DropText; files go to DropFiles. A file list's text form (its URIs, which the
// desktop sends beside the list) is not dropped as text. The drop answers the standard effect unless a
// drop operation narrowed it: one that took nothing answers no effect, so a source that moves keeps its
// data; one that took only part of it answers at most a copy.
class TSGDropTarget : public TDropTarget {
public:
    bool AcceptText = true;
    bool AcceptFiles = true;
    bool AcceptCols = false;
    TDropFormats GetDropFormats() const { return FDropFormats; }

    DWORD DragEnter(const TDataObject& data, TShiftState shift, TPoint screenPoint, DWORD allowed) override;
    DWORD DragOver(TShiftState shift, TPoint screenPoint, DWORD allowed) override;
    void DragLeave() override;
    DWORD Drop(const TDataObject& data, TShiftState shift, TPoint screenPoint, DWORD allowed) override;

    virtual void DropText(TPoint /*point*/, const AnsiString& /*text*/) {}
    virtual void DropCol(TPoint /*point*/, int /*col*/) {}
    virtual void DropRTF(TPoint /*point*/, const AnsiString& /*rtf*/) {}
    virtual void DropFiles(TPoint /*point*/, TStrings* /*files*/) {}
    // accept comes in true when the drag is taken at all; clearing it refuses the drop here.
    virtual void DragMouseMove(TPoint /*point*/, bool& /*accept*/, TDropFormats /*formats*/) {}
    virtual void DragMouseEnter() {}
    virtual void DragMouseLeave() {}

protected:
    // Called by a drop operation: the drop answers only an effect among these (DROPEFFECT_NONE: none).
    void LimitDropEffect(DWORD effects) { FDropEffects &= effects; }

private:
    DWORD FDropEffects = 0;
    bool Accepts(const TEnumFormats& formats) const;
    TDropFormats FDropFormats;
    bool FAccept = false;
};

// The source's side of a drag: told every change of the effect the target would perform.
class TSGDropSource {
public:
    virtual ~TSGDropSource() = default;
    // Remembers whether the latest feedback was no effect, then tells CurrentEffect.
    void GiveFeedback(DWORD effect);
    // Asked as the pointer moves during the drag: tells QueryDrag.
    void QueryContinueDrag() { QueryDrag(); }
    bool GetNoEffect() const { return FNoEffect; }
    void SetNoEffect(bool value) { FNoEffect = value; }
    virtual void CurrentEffect(DWORD /*effect*/) {}
    virtual void QueryDrag() {}

private:
    bool FNoEffect = false;
};

// The data a drag offers: a text (as 8-bit and UTF-16 text, and its rich-text form while rich text is
// switched on), or a column by its index (col -1 for a text drag).
class TSourceDataObject : public TDataObject {
public:
    TSourceDataObject(const AnsiString& text, const AnsiString& rtf, int col);
};

// Drags a text (with its rich-text form while rich text is switched on) from the window until the
// button is released. effect receives what the target did; the result is DRAGDROP_S_DROP, or
// DRAGDROP_S_CANCEL when nothing was dropped or the last feedback was no effect.
int32_t StartTextDoDragDrop(TSGDropSource* source, TWinControl* window, const AnsiString& text,
                            const AnsiString& rtf, DWORD& effect, DWORD allowed);
// The same for a column, by its index.
int32_t StartColDoDragDrop(TSGDropSource* source, TWinControl* window, int col, DWORD allowed, DWORD& effect);
