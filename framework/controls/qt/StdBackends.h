// The Qt side of the standard controls. The control keeps every piece of state (text, selection, items,
// check state); the widget only shows it and reports what a person did directly on the widget. Where
// the widget lays out what it shows (a list's rows and how far they are scrolled), the control asks the
// widget rather than keeping a reckoning of its own. Only framework .cpp files include this header.
#pragma once

#include "framework/controls/qt/WindowBackend.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

enum TNativeKind {
    nkLineEdit, nkMemo, nkRichEdit, nkComboBox, nkListBox, nkPushButton, nkCheckBox, nkRadioButton, nkHorzScrollBar, nkVertScrollBar
};

// A run of characters with one set of attributes, in the control's positions (a line break counts two).
struct TNativeTextRun {
    int Start = 0;
    int Length = 0;
    AnsiString FontName;
    int PixelHeight = 11;
    COLORREF Color = 0;
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
    int Offset = 0;   // twips above the baseline; negative below
};

// The layout of one paragraph; indents in pixels.
struct TNativeParagraph {
    int Alignment = 0;   // 0 left, 1 right, 2 centre
    int FirstIndent = 0;
    int LeftIndent = 0;
    int RightIndent = 0;
    bool Bullet = false;
};

// What the control tells its widget. Calls a kind does not use are ignored.
class TNativeView {
public:
    virtual ~TNativeView() = default;
    virtual void ShowText(const WideString&) {}
    virtual void ShowSelection(int /*start*/, int /*length*/) {}
    // The selection of an edit from its fixed end (anchor) to the end where the caret stands; a kind
    // that shows no caret of its own shows the selection.
    virtual void ShowSelectionFrom(int anchor, int caret)
    {
        ShowSelection(std::min(anchor, caret), std::abs(caret - anchor));
    }
    virtual void ShowReadOnly(bool) {}
    // The colour the text lies on (an edit's Color).
    virtual void ShowBackground(TColor) {}
    virtual void ShowWordWrap(bool) {}
    virtual void ShowScrollBars(bool /*horz*/, bool /*vert*/) {}
    virtual void ShowAlignment(int /*0 left, 1 right, 2 centre*/) {}
    // Room kept free of text at the left and right edges of a single-line edit (its formatting rectangle).
    virtual void ShowTextMargins(int /*left*/, int /*right*/) {}
    virtual void ShowItems(const std::vector<WideString>&) {}
    virtual void ShowItemIndex(int) {}
    virtual void ShowItemSelected(int /*index*/, bool /*selected*/) {}
    virtual void ShowTopIndex(int) {}
    // The height of every row of a list, in pixels.
    virtual void ShowItemHeight(int) {}
    // What a list shows, in the control's client coordinates: the first row in view (0 when the kind has
    // no rows), the row under a point (-1 when none is there), a row's rectangle (false when the kind
    // has no rows or no such row) and the number of rows that fit wholly in view.
    virtual int TopIndex() const { return 0; }
    virtual int ItemAt(TPoint) const { return -1; }
    virtual bool ItemRect(int /*index*/, TRect& /*rect*/) const { return false; }
    virtual int RowsInView() const { return 0; }
    virtual void ShowChecked(int /*BST_* state*/) {}
    virtual void ShowDown(bool) {}
    virtual void ShowDefault(bool) {}
    virtual void ShowRange(int /*min*/, int /*max*/, int /*position*/, int /*page*/) {}
    // The attributes of the text shown last (a rich edit); runs and paragraphs cover the whole text.
    virtual void ShowFormats(const std::vector<TNativeTextRun>&, const std::vector<TNativeParagraph>&) {}
    // A picture shown before the text of a combo box's edit part (a null image: none).
    virtual void ShowFacePicture(const QImage&) {}
    // The text the widget displays (tests and the Unicode kit's checks read it).
    virtual WideString ShownText() const { return {}; }
    // The BST_* state a check box or radio button displays (BST_UNCHECKED for the other kinds).
    virtual int ShownChecked() const { return BST_UNCHECKED; }
    // The selection the widget shows now, in the control's positions (tests compare it with the
    // control's); false when the kind has no caret.
    virtual bool ShownSelection(int& /*anchor*/, int& /*caret*/) const { return false; }
    // Character index under a point of an edit's widget (from its outer edge, border included); -1 when
    // the kind has no text.
    virtual int CharFromPos(TPoint) const { return -1; }
    // The height in pixels all of the shown text needs at the widget's width, margins included; -1 when
    // the kind does not lay out text in lines.
    virtual int ContentHeight() const { return -1; }
    // Scrolls a multi-line edit's text by lines, down for a positive count (not past either end); false
    // when the kind has no lines or all of its text is in view.
    virtual bool ScrollLines(int /*lines*/) { return false; }
};

// What the widget reports back. The control installs the callbacks it needs.
struct TNativeInput {
    // The text changed by a widget action the control did not see as keys (paste from the widget's menu).
    std::function<void(const WideString& text)> TextEdited;
    // A scroll bar moved by a person: the SB_* code and the position it asks for.
    std::function<void(int code, int position)> Scrolled;
    // The rows a list shows moved (by its own scroll bar, or as the control asked).
    std::function<void()> RowsScrolled;
};

// Makes the native part of a standard control; view is set to the widget's view (owned by the backend).
std::unique_ptr<TWindowBackend> CreateStdNativeWindow(TWinControl* control, TNativeKind kind, TNativeView*& view,
                                                      TNativeInput input);
