// The Qt widgets behind the standard controls. Every widget only mirrors the control's state: its own
// editing, selecting and checking are switched off or overridden, and mouse input on inner parts (a
// list's viewport, an edit inside a combo box) is sent to the control as routed messages, so the
// control alone decides what a click or a key does.
#include "framework/controls/qt/StdBackends.h"

#include "framework/controls/ControlsInternal.h"
#include "framework/controls/qt/ClassicLook.h"
#include "framework/graphics/qt/CanvasBackend.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QTextOption>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>

namespace {

// Both sides hold UTF-16, so a character offset means the same in the control's text and in the
// QString, surrogate pairs included. The length is passed along, so the text need not end at a
// null.
QString ToQt(const WideString& text) { return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())); }

WideString FromQt(const QString& text)
{
    return WideString(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

QColor ToQtColor(TColor color)
{
    // System colours such as clHighlight are turned into real RGB values first; the component
    // macros need those.
    const Integer rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// The widget's text background in the colour, enabled and inactive alike (a disabled widget keeps the
// look's own).
void SetBaseColor(QWidget* widget, TColor color)
{
    // The palette is copied, changed in this one role and set again, so the other colours stay as
    // they are.
    QPalette palette = widget->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Base, ToQtColor(color));
    widget->setPalette(palette);
}

// Sends the mouse input of an inner widget to the control as if it had reached the control's window.
class TInnerMouseForwarder : public QObject {
public:
    TInnerMouseForwarder(TWinControl* control, QWidget* outer) : FControl(control), FOuter(outer) {}

    // Returning true ends the event here, so the inner widget does not act on input that has been
    // routed to the control. Other kinds of event return false and reach the widget as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* inner = qobject_cast<QWidget*>(watched);
        if (!inner)
            return false;
        Cardinal msg = 0;
        QPoint position;
        TShiftState shift;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const bool left = mouse->button() == Qt::LeftButton, right = mouse->button() == Qt::RightButton;
            switch (event->type()) {
            // A button that is neither left nor right is reported as the middle one.
            case QEvent::MouseButtonPress: msg = left ? WM_LBUTTONDOWN : right ? WM_RBUTTONDOWN : WM_MBUTTONDOWN; break;
            case QEvent::MouseButtonRelease: msg = left ? WM_LBUTTONUP : right ? WM_RBUTTONUP : WM_MBUTTONUP; break;
            case QEvent::MouseButtonDblClick: msg = left ? WM_LBUTTONDBLCLK : right ? WM_RBUTTONDBLCLK : WM_MBUTTONDBLCLK; break;
            default: msg = WM_MOUSEMOVE; break;
            }
            // First into the outer widget's coordinates; the insets are taken off below to give
            // client coordinates. With a viewport at (2, 2) and insets of 2, a press at (10, 5) in
            // the viewport becomes (12, 7) and then (10, 5) for the control.
            position = inner->mapTo(FOuter, mouse->position().toPoint());
            shift = QtModifiersToShift(mouse->modifiers(), mouse->buttons());
            break;
        }
        case QEvent::Wheel: {
            auto* wheelEvent = static_cast<QWheelEvent*>(event);
            position = inner->mapTo(FOuter, wheelEvent->position().toPoint());
            const TRect insets = FControl->GetNonClientInsets();
            // The wheel has its own route because the event itself is needed for its rotation,
            // which the button and move messages do not carry.
            RouteWheel(FControl, {position.x() - insets.Left, position.y() - insets.Top}, *wheelEvent);
            return true;
        }
        default: return false;
        }
        const TRect insets = FControl->GetNonClientInsets();
        TWinControl::RouteMouse(FControl, msg, {position.x() - insets.Left, position.y() - insets.Top}, shift);
        return true;
    }

private:
    TWinControl* FControl;
    QWidget* FOuter;
};

// Keeps keys or the wheel from a widget that would act on them by itself (a list would select, a scroll
// bar would move): the control, which has been told of them already, decides what they do. Installed
// before the window's own filter, so it runs after that one.
class TInputStopper : public QObject {
public:
    // The two flags are independent: a list stops keys only, as its wheel input is already taken
    // at the viewport, while a scroll bar stops both.
    TInputStopper(bool keys, bool wheel) : FKeys(keys), FWheel(wheel) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: return FKeys;
        case QEvent::Wheel: return FWheel;
        default: return false;
        }
    }

private:
    bool FKeys, FWheel;
};

// The helpers a widget's backend owns along with it.
class THelpers : public QObject {
public:
    // Lets several event filters travel in the single helper pointer of TStdWindow. Each one sits
    // on the heap, so the bare pointers given to installEventFilter stay valid when the vector
    // grows.
    std::vector<std::unique_ptr<QObject>> Held;
};

// --- single-line edit ---

// Keeps the pointer's presses, releases and moves from the line edit once the control has had them: the
// control places the caret and selects by them, and the widget moving its own cursor as well would show
// another selection than the control's (its shift+click and double click rules are not the control's).
class TMouseToControlOnly : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: return true;
        default: return false;
        }
    }
};

class TLineEditView : public TNativeView {
public:
    explicit TLineEditView(QLineEdit* edit) : FEdit(edit) {}
    void ShowText(const WideString& text) override
    {
        const QSignalBlocker block(FEdit);
        // Setting a text moves the cursor to the end, drops the selection and clears the undo
        // history, so an unchanged text is left alone.
        if (FEdit->text() != ToQt(text))
            FEdit->setText(ToQt(text));
    }
    void ShowSelection(int start, int length) override { ShowSelectionFrom(start, start + length); }
    void ShowSelectionFrom(int anchor, int caret) override
    {
        // The caret stands where the control's caret is, at either end of the selection.
        const QSignalBlocker block(FEdit);
        // A caret before the anchor gives a negative length, which Qt accepts: anchor 7 and caret
        // 3 become setSelection(7, -4), with the cursor at 3.
        if (anchor != caret)
            FEdit->setSelection(anchor, caret - anchor);
        else
            FEdit->setCursorPosition(caret);
    }
    bool ShownSelection(int& anchor, int& caret) const override
    {
        caret = FEdit->cursorPosition();
        anchor = caret;
        // The line edit tells only its cursor and the selection's two ends, so the anchor is the
        // end where the cursor is not. With 3 to 7 selected and the cursor at 3, the anchor is 7;
        // without a selection both are the cursor.
        if (FEdit->hasSelectedText())
            anchor = FEdit->selectionStart() == caret ? FEdit->selectionEnd() : FEdit->selectionStart();
        return true;
    }
    void ShowReadOnly(bool readOnly) override { FEdit->setReadOnly(readOnly); }
    void ShowBackground(TColor color) override { SetBaseColor(FEdit, color); }
    void ShowAlignment(int alignment) override
    {
        // 1 is right and 2 is centred; other values fall back to left.
        FEdit->setAlignment(alignment == 1 ? Qt::AlignRight : alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
    }
    void ShowTextMargins(int left, int right) override { FEdit->setTextMargins(left, 0, right, 0); }
    WideString ShownText() const override { return FromQt(FEdit->text()); }
    int CharFromPos(TPoint point) const override { return FEdit->cursorPositionAt(QPoint(point.X, point.Y)); }

private:
    QLineEdit* FEdit;
};

// --- multi-line edit: the control's text breaks lines with CR LF, the widget with one character ---

template <class TEditWidget>
class TMemoView : public TNativeView {
public:
    explicit TMemoView(TEditWidget* edit) : FEdit(edit) {}
    void ShowText(const WideString& text) override
    {
        // Kept with its CR LF pairs, because ToView and FromView count in it. A new text therefore
        // has to be shown before positions in it are.
        FText = text;
        WideString plain;
        plain.reserve(text.size());
        // The CR of a CR LF pair is dropped and a lone CR becomes a line feed, so each line break
        // is one character: "ab", CR, LF, "cd" turns from six characters into five.
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                continue;
            plain += text[i] == u'\r' ? u'\n' : text[i];
        }
        const QSignalBlocker block(FEdit);
        // Replacing the text would reset the cursor, the undo history and any formats, so an equal
        // text is not set again.
        if (FEdit->toPlainText() != ToQt(plain))
            FEdit->setPlainText(ToQt(plain));
    }
    void ShowSelection(int start, int length) override { ShowSelectionFrom(start, start + length); }
    void ShowSelectionFrom(int anchor, int caret) override
    {
        const QSignalBlocker block(FEdit);
        QTextCursor cursor = FEdit->textCursor();
        // The first setPosition moves anchor and caret together, and the second, keeping the
        // anchor, moves the caret alone. That way a selection can run backwards too.
        cursor.setPosition(ToView(anchor));
        if (caret != anchor)
            cursor.setPosition(ToView(caret), QTextCursor::KeepAnchor);
        // textCursor() returned a copy, so nothing shows until it is handed back.
        FEdit->setTextCursor(cursor);
    }
    bool ShownSelection(int& anchor, int& caret) const override
    {
        const QTextCursor cursor = FEdit->textCursor();
        anchor = FromView(cursor.anchor());
        caret = FromView(cursor.position());
        return true;
    }
    void ShowReadOnly(bool readOnly) override { FEdit->setReadOnly(readOnly); }
    void ShowBackground(TColor color) override { SetBaseColor(FEdit, color); }
    void ShowWordWrap(bool wrap) override
    {
        // Each edit class has its own enumeration for the wrap mode, so the names are looked up
        // through the template argument.
        FEdit->setLineWrapMode(wrap ? TEditWidget::WidgetWidth : TEditWidget::NoWrap);
    }
    void ShowAlignment(int alignment) override
    {
        // The option also carries settings such as the wrap mode, so it is read, changed and put
        // back instead of being built anew.
        QTextOption option = FEdit->document()->defaultTextOption();
        option.setAlignment(alignment == 1 ? Qt::AlignRight : alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
        FEdit->document()->setDefaultTextOption(option);
    }
    void ShowScrollBars(bool horz, bool vert) override
    {
        FEdit->setHorizontalScrollBarPolicy(horz ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        FEdit->setVerticalScrollBarPolicy(vert ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    }
    WideString ShownText() const override { return FromQt(FEdit->toPlainText()); }
    bool ScrollLines(int lines) override
    {
        QScrollBar* bar = FEdit->verticalScrollBar();
        // False means there is nothing to scroll at all. A bar that is already at its end still
        // gives true, and setValue keeps the value within the range.
        if (bar->maximum() <= bar->minimum())
            return false;
        bar->setValue(bar->value() + lines * bar->singleStep());
        return true;
    }
    int CharFromPos(TPoint point) const override
    {
        // cursorForPosition expects viewport coordinates, while the point is relative to the edit,
        // whose frame lies around the viewport.
        const QPoint inViewport = FEdit->viewport()->mapFrom(FEdit, QPoint(point.X, point.Y));
        return FromView(FEdit->cursorForPosition(inViewport).position());
    }

protected:
    // Turns an offset in the control's text into one in the widget by counting every character
    // except the CR of a CR LF pair. In "ab", CR, LF, "cd", offset 4 (the "c") gives 3, and offset
    // 3, between CR and LF, gives 2, the end of the first line. Offsets past the end stop at the
    // text's length.
    int ToView(int position) const
    {
        int view = 0;
        for (int i = 0; i < position && i < static_cast<int>(FText.size()); ++i)
            if (!(FText[static_cast<size_t>(i)] == u'\r' && i + 1 < static_cast<int>(FText.size()) &&
                  FText[static_cast<size_t>(i) + 1] == u'\n'))
                ++view;
        return view;
    }
    // The reverse of ToView: each widget character moves one place on in FText, or two over a CR
    // LF pair. In "ab", CR, LF, "cd", view offset 3 gives 4, so a result never falls between CR
    // and LF. Positions past the end give the text's length.
    int FromView(int view) const
    {
        int position = 0;
        while (view > 0 && position < static_cast<int>(FText.size())) {
            if (FText[static_cast<size_t>(position)] == u'\r' && position + 1 < static_cast<int>(FText.size()) &&
                FText[static_cast<size_t>(position) + 1] == u'\n')
                ++position;
            ++position;
            --view;
        }
        return position;
    }

    TEditWidget* FEdit;
    WideString FText;
};

// --- rich edit: the memo's text with the control's character and paragraph attributes laid over it ---

class TRichView : public TMemoView<QTextEdit> {
public:
    using TMemoView::TMemoView;
    int ContentHeight() const override
    {
        // The layout's height is fractional; rounding up keeps the last line from being cut.
        return static_cast<int>(std::ceil(FEdit->document()->size().height()));
    }
    // Works in two passes, first the paragraph layout, then the character runs. Both rely on the
    // text already shown: the blocks come from the document, and the runs' offsets are mapped
    // through FText.
    void ShowFormats(const std::vector<TNativeTextRun>& runs, const std::vector<TNativeParagraph>& paragraphs) override
    {
        const QSignalBlocker block(FEdit);
        QTextDocument* document = FEdit->document();
        QTextCursor cursor(document);
        // The edit block groups all the changes, so the document is laid out again once at the end
        // and not after every run.
        cursor.beginEditBlock();
        int index = 0;
        for (QTextBlock paragraph = document->begin(); paragraph.isValid(); paragraph = paragraph.next(), ++index) {
            // Paragraphs are matched to the document's blocks by order. Blocks beyond the given
            // list get the default layout, so nothing of an earlier formatting stays on them.
            const TNativeParagraph layout = index < static_cast<int>(paragraphs.size())
                                                ? paragraphs[static_cast<size_t>(index)] : TNativeParagraph{};
            cursor.setPosition(paragraph.position());
            QTextBlockFormat format = paragraph.blockFormat();
            format.setAlignment(layout.Alignment == 1 ? Qt::AlignRight : layout.Alignment == 2 ? Qt::AlignHCenter
                                                                                               : Qt::AlignLeft);
            // The first line starts at the left indent plus the first-line indent, which may be negative.
            format.setLeftMargin(std::max(0, layout.LeftIndent));
            format.setRightMargin(std::max(0, layout.RightIndent));
            // Relative to the left margin: a left indent of 40 with a first indent of -20 starts
            // the first line at 20 and the following ones at 40.
            format.setTextIndent(layout.FirstIndent);
            format.setIndent(0);
            cursor.setBlockFormat(format);
            QTextList* list = cursor.currentList();
            // Only a paragraph that is not in a list yet gets a new one, so showing the same
            // formats again does not pile up lists. The bullet's own indent is 0, which leaves the
            // position to the margins set above.
            if (layout.Bullet && !list) {
                QTextListFormat bullet;
                bullet.setStyle(QTextListFormat::ListDisc);
                bullet.setIndent(0);
                cursor.createList(bullet);
            } else if (!layout.Bullet && list) {
                list->remove(cursor.block());
                cursor.setBlockFormat(format);
            }
        }
        // characterCount() includes the final paragraph separator, so an empty document counts 1
        // and ends at 0. Runs are cut off here, as a cursor cannot be set past the end.
        const int end = std::max(0, document->characterCount() - 1);
        for (const TNativeTextRun& run : runs) {
            // Both ends are mapped, not the length, because a run may span line breaks: start 0
            // and length 4 over "ab", CR, LF, "cd" becomes 0 to 3. A run left empty by the mapping
            // or the cut is skipped.
            const int from = std::min(ToView(run.Start), end), to = std::min(ToView(run.Start + run.Length), end);
            if (to <= from)
                continue;
            LOGFONT logFont;
            logFont.lfFaceName = run.FontName;
            // A negative height asks for the size of the characters, not of the line cell, and 0
            // would mean a default size, hence at least 1.
            logFont.lfHeight = -std::max(1, run.PixelHeight);
            logFont.lfWeight = run.Bold ? FW_BOLD : FW_NORMAL;
            logFont.lfItalic = run.Italic;
            logFont.lfUnderline = run.Underline;
            logFont.lfStrikeOut = run.StrikeOut;
            logFont.lfQuality = ANTIALIASED_QUALITY;
            QTextCharFormat format;
            format.setFont(LogFontToQFont(logFont), QTextCharFormat::FontPropertiesAll);
            // The colour is split into its components directly, without the lookup ToQtColor does,
            // so a run has to carry plain RGB.
            format.setForeground(QColor(GetRValue(run.Color), GetGValue(run.Color), GetBValue(run.Color)));
            format.setVerticalAlignment(run.Offset > 0   ? QTextCharFormat::AlignSuperScript
                                        : run.Offset < 0 ? QTextCharFormat::AlignSubScript
                                                         : QTextCharFormat::AlignNormal);
            cursor.setPosition(from);
            cursor.setPosition(to, QTextCursor::KeepAnchor);
            // Replaces the whole character format, where merging would let attributes of an
            // earlier run shine through.
            cursor.setCharFormat(format);
        }
        cursor.endEditBlock();
    }
};


// --- combo box: an edit and a drop-down button in one window; the list is the control's own popup ---

class TComboView : public TNativeView {
public:
    TComboView(QLabel* face, QLineEdit* edit, QToolButton* button) : FFace(face), FEdit(edit), FButton(button) {}
    void ShowFacePicture(const QImage& picture) override
    {
        // Without a picture the label is hidden, and the layout gives its width to the edit.
        if (picture.isNull()) {
            FFace->clear();
            FFace->hide();
        } else {
            FFace->setPixmap(QPixmap::fromImage(picture));
            // The picture is centred in the label, so the 4 extra pixels leave 2 on either side:
            // 16 pixels wide makes a label of 20.
            FFace->setFixedWidth(picture.width() + 4);
            FFace->show();
        }
        // Laid out now, not when the event loop next runs, so the window shows it at once.
        if (QLayout* layout = FFace->parentWidget()->layout())
            layout->activate();
    }
    void ShowText(const WideString& text) override
    {
        if (FEdit->text() != ToQt(text))
            FEdit->setText(ToQt(text));
    }
    void ShowSelection(int start, int length) override
    {
        // setSelection leaves the cursor at the end of the selected text; with a length of 0 only
        // the caret is placed.
        if (length > 0)
            FEdit->setSelection(start, length);
        else
            FEdit->setCursorPosition(start);
    }
    void ShowReadOnly(bool readOnly) override { FEdit->setReadOnly(readOnly); }
    void ShowDown(bool down) override { FButton->setDown(down); }
    WideString ShownText() const override { return FromQt(FEdit->text()); }
    int CharFromPos(TPoint point) const override
    {
        // The point is relative to the whole box, and the edit starts further right when a picture
        // is shown: behind a 20 pixel label, x = 25 is 5 in the edit.
        return FEdit->cursorPositionAt(FEdit->mapFrom(FEdit->parentWidget(), QPoint(point.X, point.Y)));
    }

private:
    QLabel* FFace;
    QLineEdit* FEdit;
    QToolButton* FButton;
};

// --- list box ---

class TListView : public TNativeView {
public:
    TListView(TWinControl* control, QListWidget* list) : FControl(control), FList(list) {}
    void ShowItems(const std::vector<WideString>& items) override
    {
        const QSignalBlocker block(FList);
        // Filling the list anew loses the selection, the current row and the scroll position, so
        // the rows are compared first and kept when their texts are the same.
        bool same = FList->count() == static_cast<int>(items.size());
        for (int i = 0; same && i < FList->count(); ++i)
            same = FList->item(i)->text() == ToQt(items[static_cast<size_t>(i)]);
        if (same)
            return;
        FList->clear();
        for (const WideString& item : items) {
            auto* row = new QListWidgetItem(ToQt(item), FList);
            // The height belongs to each row object, so rows created after ShowItemHeight have to
            // be given it again.
            if (FItemHeight > 0)
                row->setSizeHint(QSize(0, FItemHeight));
        }
    }
    void ShowItemSelected(int index, bool selected) override
    {
        const QSignalBlocker block(FList);
        // item() returns null for an index out of range, and the call then does nothing.
        if (QListWidgetItem* item = FList->item(index))
            item->setSelected(selected);
    }
    void ShowItemIndex(int index) override
    {
        const QSignalBlocker block(FList);
        // NoUpdate moves the current row, which carries the focus mark, without touching the
        // selection; ShowItemSelected alone sets that.
        FList->setCurrentRow(index, QItemSelectionModel::NoUpdate);
    }
    void ShowTopIndex(int index) override
    {
        // Near the end of the list the scroll bar stops at its maximum, and the row then stands
        // lower than the top. When the bar moves, its valueChanged signal reports the scrolling
        // through RowsScrolled.
        if (QListWidgetItem* item = FList->item(index))
            FList->scrollToItem(item, QAbstractItemView::PositionAtTop);
    }
    void ShowItemHeight(int height) override
    {
        // Remembered for rows still to come and for RowsInView, then applied to the rows already
        // there.
        FItemHeight = height;
        for (int i = 0; i < FList->count(); ++i)
            FList->item(i)->setSizeHint(QSize(0, height));
    }
    WideString ShownText() const override
    {
        QListWidgetItem* item = FList->currentItem();
        return item ? FromQt(item->text()) : WideString();
    }
    int TopIndex() const override
    {
        const QModelIndex top = FList->indexAt(QPoint(0, 0));
        // An empty list has no row at the corner and reports 0.
        return top.isValid() ? top.row() : 0;
    }
    int ItemAt(TPoint point) const override
    {
        const QPoint at = ToViewport(point);
        // Points on the frame or a scroll bar are outside the viewport and hit no row; neither
        // does the empty space below the last row. Both give -1.
        if (!FList->viewport()->rect().contains(at))
            return -1;
        const QModelIndex index = FList->indexAt(at);
        return index.isValid() ? index.row() : -1;
    }
    bool ItemRect(int index, TRect& rect) const override
    {
        QListWidgetItem* item = FList->item(index);
        // For an index without a row, rect is left as it was. A row scrolled out of view still has
        // a rectangle, which then lies outside the client area.
        if (!item)
            return false;
        const QRect shown = FList->visualItemRect(item);
        const QPoint topLeft = FromViewport(shown.topLeft());
        rect = Bounds(topLeft.x(), topLeft.y(), shown.width(), shown.height());
        return true;
    }
    int RowsInView() const override
    {
        // Without a set height the first row's own is used. An empty list answers -1 there, so the
        // minimum of 1 keeps the division valid. Only whole rows count: a viewport of 100 with
        // rows of 16 gives 6.
        const int height = FItemHeight > 0 ? FItemHeight : std::max(1, FList->sizeHintForRow(0));
        return FList->viewport()->height() / height;
    }

private:
    // The control's client coordinates run from the inner edge of its frame; the rows lie in the view's
    // viewport, wherever the style puts that.
    QPoint ToViewport(TPoint client) const
    {
        // Adding the insets leads from client to widget coordinates, and mapFrom then subtracts
        // the viewport's place. With insets of 2 and the viewport at (2, 2), client (0, 0) is
        // viewport (0, 0). FromViewport takes the same steps backwards.
        const TRect insets = FControl->GetNonClientInsets();
        return FList->viewport()->mapFrom(FList, QPoint(client.X + insets.Left, client.Y + insets.Top));
    }
    QPoint FromViewport(QPoint point) const
    {
        const TRect insets = FControl->GetNonClientInsets();
        return FList->viewport()->mapTo(FList, point) - QPoint(insets.Left, insets.Top);
    }

    TWinControl* FControl;
    QListWidget* FList;
    // 0 until ShowItemHeight is called, and then the rows keep the height Qt gives them.
    int FItemHeight = 0;
};

// --- buttons ---

// Check boxes and radio buttons whose check state only the control changes.
class TMirrorCheckBox : public QCheckBox {
protected:
    // Qt calls this on a click to switch the state. Empty, it leaves the mark alone, while
    // ShowChecked sets the state directly and does not pass through here.
    void nextCheckState() override {}
};
class TMirrorRadioButton : public QRadioButton {
public:
    // With auto-exclusion Qt would uncheck the other radio buttons of the same parent by itself,
    // and would not let the checked one of a group be unchecked.
    TMirrorRadioButton() { setAutoExclusive(false); }

protected:
    void nextCheckState() override {}
};

// Serves push buttons, check boxes and radio buttons alike; where they differ, a cast finds out
// which one it is.
class TButtonView : public TNativeView {
public:
    explicit TButtonView(QAbstractButton* button) : FButton(button) {}
    void ShowText(const WideString& text) override
    {
        FButton->setText(ToQt(text));
        // Qt would make the "&" letter a shortcut of its own and take Alt+letter before the focused
        // control sees it; the control's own accelerator handling answers that key.
        FButton->setShortcut(QKeySequence());
    }
    void ShowChecked(int state) override
    {
        // Keeps the widget's state signals quiet, since the change comes from the control.
        const QSignalBlocker block(FButton);
        if (auto* check = qobject_cast<QCheckBox*>(FButton)) {
            // The third state is switched on when it is first needed and then stays available.
            check->setTristate(state == BST_INDETERMINATE || check->isTristate());
            check->setCheckState(state == BST_CHECKED ? Qt::Checked : state == BST_INDETERMINATE ? Qt::PartiallyChecked : Qt::Unchecked);
        } else {
            // Radio buttons know two states, so the indeterminate one shows as unchecked. A push
            // button is not checkable and ignores the call.
            FButton->setChecked(state == BST_CHECKED);
        }
    }
    void ShowDown(bool down) override { FButton->setDown(down); }
    void ShowDefault(bool isDefault) override
    {
        if (auto* push = qobject_cast<QPushButton*>(FButton))
            push->setDefault(isDefault);
    }
    WideString ShownText() const override { return FromQt(FButton->text()); }
    int ShownChecked() const override
    {
        if (auto* check = qobject_cast<QCheckBox*>(FButton))
            return check->checkState() == Qt::Checked ? BST_CHECKED
                   : check->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE : BST_UNCHECKED;
        return FButton->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    }

private:
    QAbstractButton* FButton;
};

// --- scroll bar ---

class TScrollBarView : public TNativeView {
public:
    explicit TScrollBarView(QScrollBar* bar) : FBar(bar) {}
    void ShowRange(int min, int max, int position, int page) override
    {
        // With tracking on, setSliderPosition triggers a slider action of its own. Unblocked, it
        // would come back to the control as SB_THUMBTRACK, as if the user had dragged the slider.
        const QSignalBlocker block(FBar);
        // The control's maximum includes the visible page, Qt's is the last position the slider
        // can reach. For 0 to 99 with a page of 10 that is 99 - 9 = 90; a page of 0 or 1 leaves
        // 99. A page larger than the range gives a bar that cannot move.
        FBar->setRange(min, std::max(min, max - std::max(page - 1, 0)));
        FBar->setPageStep(std::max(page, 1));
        // The slider position too: Qt applies it after reporting an action.
        FBar->setSliderPosition(position);
        FBar->setValue(position);
    }

private:
    QScrollBar* FBar;
};

// The backend owns the view and the forwarder along with the widget.
class TStdWindow : public TWindowBackend {
public:
    // The base class is initialised first, so the control is read from window before the pointer
    // is moved into FWindow.
    TStdWindow(std::unique_ptr<TWindowBackend> window, std::unique_ptr<TNativeView> view,
               std::unique_ptr<QObject> helper)
        : TWindowBackend(window->Control()), FWindow(std::move(window)), FView(std::move(view)), FHelper(std::move(helper))
    {
    }
    ~TStdWindow() override
    {
        // The reverse of what the members would do by themselves. The view goes first, as it holds
        // bare pointers to the widget, and the event filters go last, so they still exist for
        // events sent while the window is being destroyed.
        FView.reset();
        FWindow.reset();
        FHelper.reset();
    }
    // The window keeps ownership; the pointer is valid only as long as the window lives.
    TNativeView* View() const { return FView.get(); }

    QWidget* Widget() const override { return FWindow->Widget(); }
    QWidget* ClientWidget() const override { return FWindow->ClientWidget(); }
    void SetGeometry(const TRect& bounds) override { FWindow->SetGeometry(bounds); }
    void SetParentWidget(QWidget* parent) override { FWindow->SetParentWidget(parent); }
    void SetOwnerWidget(QWidget* owner) override { FWindow->SetOwnerWidget(owner); }
    void SetVisible(bool visible) override { FWindow->SetVisible(visible); }
    void SetEnabled(bool enabled) override { FWindow->SetEnabled(enabled); }
    void SetTitle(const WideString&) override {}   // the control shows its text through the view
    void SetCursorShape(TCursor cursor) override { FWindow->SetCursorShape(cursor); }
    void SetFocus() override { FWindow->SetFocus(); }
    void Raise() override { FWindow->Raise(); }
    void Lower() override { FWindow->Lower(); }
    void Invalidate(const TRect* rect) override { FWindow->Invalidate(rect); }
    void Update() override { FWindow->Update(); }
    void Flush() override { FWindow->Flush(); }
    bool IsNative() const override { return true; }
    bool DefWindowProc(TMessage& message) override
    {
        // WM_PAINT with a device context asks for the widget's picture there (a copy of the control
        // painted elsewhere); on screen the widget paints itself. The context's origin is the client
        // area's corner while the widget spans the whole window, frame included: placed at the client
        // corner, its own frame would show inside the one already painted.
        if (message.Msg == WM_PAINT && message.WParam != 0) {
            // A context with no canvas behind it falls through to the wrapped window's handling.
            if (TCanvasImpl* target = FindCanvasImpl(static_cast<HDC>(message.WParam))) {
                const TRect insets = Control()->GetNonClientInsets();
                RenderOwnParts(*target, target->ToDevice(-insets.Left, -insets.Top));
                return true;
            }
        }
        return FWindow->DefWindowProc(message);
    }
    // The widget with the toolkit's parts inside it, but not the control's child windows: those paint
    // themselves after their parent.
    void RenderOwnParts(TCanvasImpl& target, TPoint origin)
    {
        QWidget* widget = Widget();
        if (!widget)
            return;
        // Starts as the whole widget, in its own coordinates, and loses the rectangle of each
        // visible child window. A child's bounds are in client coordinates, so the insets are
        // added: with insets of 2, a child at (10, 10) is cut out at (12, 12).
        QRegion region(0, 0, widget->width(), widget->height());
        TWinControl* control = Control();
        const TRect insets = control->GetNonClientInsets();
        for (int i = 0; i < control->GetControlCount(); ++i) {
            // Controls without a window of their own fail this cast and are not cut out of the
            // region.
            auto* child = dynamic_cast<TWinControl*>(control->GetControl(i));
            if (child != nullptr && child->GetVisible()) {
                const TRect r = child->GetBoundsRect();
                region -= QRegion(r.Left + insets.Left, r.Top + insets.Top, r.Right - r.Left, r.Bottom - r.Top);
            }
        }
        const TRect box = Bounds(origin.X, origin.Y, widget->width(), widget->height());
        target.WithPainter(box, [&](QPainter& painter) {
            // DrawChildren brings in the inner widgets, such as a viewport or the parts of a combo
            // box. The window background flag is left out, so nothing is filled in beneath the
            // widget.
            widget->render(&painter, QPoint(origin.X, origin.Y), region, QWidget::DrawChildren);
        });
    }
    void RenderNative(TCanvasImpl& target, TPoint origin) override { FWindow->RenderNative(target, origin); }
    void SetMask(const TRegionData* region) override { FWindow->SetMask(region); }
    void ParentAreaChanged() override { FWindow->ParentAreaChanged(); }
    void SetClientArea(const TRect* rect) override { FWindow->SetClientArea(rect); }
    void SetTopLevelFlags(DWORD style, DWORD exStyle, bool stayOnTop, bool modal) override
    {
        FWindow->SetTopLevelFlags(style, exStyle, stayOnTop, modal);
    }

private:
    std::unique_ptr<TWindowBackend> FWindow;
    std::unique_ptr<TNativeView> FView;
    std::unique_ptr<QObject> FHelper;
};

}  // namespace

// Builds the widget for the kind, the view that shows the control's state on it and the event
// filters it needs, then puts them all into one TStdWindow. The view handed back belongs to the
// returned window. Callbacks in input are optional, and empty ones are not connected.
std::unique_ptr<TWindowBackend> CreateStdNativeWindow(TWinControl* control, TNativeKind kind, TNativeView*& view,
                                                      TNativeInput input)
{
    // Each kind needs a case that sets widget and nativeView, as the code after the switch uses
    // both without a test. The helper may stay null.
    QWidget* widget = nullptr;
    std::unique_ptr<TNativeView> nativeView;
    std::unique_ptr<QObject> helper;
    switch (kind) {
    case nkLineEdit: {
        auto* edit = new QLineEdit;
        // Qt's own menu would offer commands such as cut and paste that work on the widget
        // directly, past the control.
        edit->setContextMenuPolicy(Qt::NoContextMenu);
        edit->setFrame(true);
        // textEdited reports only what the user changes, not setText, so a text shown by the view
        // does not come back as input. The lambda keeps a copy of the callback because input is
        // gone once this function returns.
        if (input.TextEdited)
            QObject::connect(edit, &QLineEdit::textEdited, edit,
                             [callback = input.TextEdited](const QString& text) { callback(FromQt(text)); });
        // Installed before the window's own filter, so it runs after it.
        auto mouse = std::make_unique<TMouseToControlOnly>();
        // Installing a filter does not hand over its ownership; helper keeps it alive as long as
        // the window.
        edit->installEventFilter(mouse.get());
        helper = std::move(mouse);
        widget = edit;
        nativeView = std::make_unique<TLineEditView>(edit);
        break;
    }
    case nkMemo: {
        auto* edit = new QPlainTextEdit;
        edit->setContextMenuPolicy(Qt::NoContextMenu);
        // Tab moves the focus on instead of being typed into the text.
        edit->setTabChangesFocus(true);
        auto forwarder = std::make_unique<TInnerMouseForwarder>(control, edit);
        // A scrolling widget gets its mouse input on the viewport, so the filter sits there and
        // not on the edit itself.
        edit->viewport()->installEventFilter(forwarder.get());
        helper = std::move(forwarder);
        widget = edit;
        nativeView = std::make_unique<TMemoView<QPlainTextEdit>>(edit);
        break;
    }
    case nkRichEdit: {
        auto* edit = new QTextEdit;
        edit->setContextMenuPolicy(Qt::NoContextMenu);
        edit->setTabChangesFocus(true);
        // Pasted or dropped text comes in without formats of its own. Undo is off as well, since
        // every pass of ShowFormats would otherwise be recorded as a step to undo.
        edit->setAcceptRichText(false);
        edit->setUndoRedoEnabled(false);
        auto forwarder = std::make_unique<TInnerMouseForwarder>(control, edit);
        edit->viewport()->installEventFilter(forwarder.get());
        helper = std::move(forwarder);
        widget = edit;
        nativeView = std::make_unique<TRichView>(edit);
        break;
    }
    case nkComboBox: {
        auto* box = new QWidget;
        // The box alone takes the focus and its parts refuse it, so keys arrive at the widget that
        // stands for the control.
        box->setFocusPolicy(Qt::StrongFocus);
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* edit = new QLineEdit(box);
        edit->setFocusPolicy(Qt::NoFocus);
        // Mouse events pass through to the box underneath. All three parts are set this way, so
        // this kind needs no forwarder and leaves helper null.
        edit->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The selected text (all of it in a list-only combo box) in the system's highlight colours,
        // as the drop-down list shows its item; the control decides when there is a selection.
        QPalette palette = edit->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Highlight, ToQtColor(clHighlight));
            palette.setColor(group, QPalette::HighlightedText, ToQtColor(clHighlightText));
        }
        edit->setPalette(palette);
        auto* button = new QToolButton(box);
        button->setArrowType(Qt::DownArrow);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The picture of the selected item (an extended combo box), on the edit's own background.
        auto* face = new QLabel(box);
        face->setAlignment(Qt::AlignCenter);
        face->setAutoFillBackground(true);
        face->setBackgroundRole(QPalette::Base);
        face->setAttribute(Qt::WA_TransparentForMouseEvents);
        face->hide();
        layout->addWidget(face, 0);
        // The stretch of 1 gives the edit all the width that the picture and the button leave.
        layout->addWidget(edit, 1);
        layout->addWidget(button, 0);
        widget = box;
        nativeView = std::make_unique<TComboView>(face, edit, button);
        break;
    }
    case nkListBox: {
        auto* list = new QListWidget;
        // Any set of rows can be shown as selected in this mode. With single selection, selecting
        // one row in ShowItemSelected would deselect another.
        list->setSelectionMode(QAbstractItemView::MultiSelection);
        list->setContextMenuPolicy(Qt::NoContextMenu);
        auto helpers = std::make_unique<THelpers>();
        // Two filters on two widgets: mouse and wheel are caught at the viewport, keys at the list
        // itself.
        helpers->Held.push_back(std::make_unique<TInnerMouseForwarder>(control, list));
        list->viewport()->installEventFilter(helpers->Held.back().get());
        helpers->Held.push_back(std::make_unique<TInputStopper>(true, false));
        list->installEventFilter(helpers->Held.back().get());
        helper = std::move(helpers);
        if (input.RowsScrolled)
            QObject::connect(list->verticalScrollBar(), &QAbstractSlider::valueChanged, list,
                             [callback = input.RowsScrolled](int) { callback(); });
        widget = list;
        nativeView = std::make_unique<TListView>(control, list);
        break;
    }
    case nkPushButton:
    case nkCheckBox:
    case nkRadioButton: {
        QAbstractButton* button = nullptr;
        if (kind == nkPushButton)
            button = new QPushButton;
        else if (kind == nkCheckBox)
            button = new TMirrorCheckBox;
        else
            button = new TMirrorRadioButton;
        button->setCheckable(kind != nkPushButton);
        widget = button;
        nativeView = std::make_unique<TButtonView>(button);
        break;
    }
    case nkHorzScrollBar:
    case nkVertScrollBar: {
        auto* bar = new QScrollBar(kind == nkHorzScrollBar ? Qt::Horizontal : Qt::Vertical);
        if (input.Scrolled)
            QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [bar, callback = input.Scrolled](int action) {
                switch (action) {
                case QAbstractSlider::SliderSingleStepSub: callback(SB_LINEUP, 0); break;
                case QAbstractSlider::SliderSingleStepAdd: callback(SB_LINEDOWN, 0); break;
                case QAbstractSlider::SliderPageStepSub: callback(SB_PAGEUP, 0); break;
                case QAbstractSlider::SliderPageStepAdd: callback(SB_PAGEDOWN, 0); break;
                case QAbstractSlider::SliderToMinimum: callback(SB_TOP, 0); break;
                case QAbstractSlider::SliderToMaximum: callback(SB_BOTTOM, 0); break;
                // Only a drag carries a position. It is the slider's, since value() still holds
                // the old one at this point.
                case QAbstractSlider::SliderMove: callback(SB_THUMBTRACK, bar->sliderPosition()); break;
                default: break;
                }
            });
        auto stopper = std::make_unique<TInputStopper>(true, true);
        bar->installEventFilter(stopper.get());
        helper = std::move(stopper);
        widget = bar;
        nativeView = std::make_unique<TScrollBarView>(bar);
        break;
    }
    }
    widget->setObjectName(QString::fromUtf8(control->ClassName().c_str()));
    // Made after the filters above are installed. Qt runs the filter installed last first, so the
    // window's own filter sees an event before they can stop it.
    auto window = std::make_unique<TStdWindow>(CreateNativeWindow(control, widget), std::move(nativeView), std::move(helper));
    view = window->View();
    ShowFontOnWidget(widget, control->GetFont());
    return window;
}
