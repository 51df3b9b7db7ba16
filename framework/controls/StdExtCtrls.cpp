// Radio groups, bevels, shapes, images, paint boxes and splitters.
#include "framework/controls/StdExtCtrls.h"

#include "framework/core/SysUtils.h"
#include "framework/graphics/Gdi.h"

#include <algorithm>

// --- TCustomRadioGroup ----------------------------------------------------------------------------

TCustomRadioGroup::TCustomRadioGroup(TComponent* owner)
    : TCustomGroupBox(owner), FItems(std::make_unique<TStringList>())
{
    // From here on a change to the list reaches ItemsChanged, which brings the buttons into line;
    // no other method has to do that after editing the items.
    FItems->OnChange = [this](TObject* sender) { ItemsChanged(sender); };
}

TCustomRadioGroup::~TCustomRadioGroup()
{
    // The buttons are child windows: the control layer frees them with their parent.
    FItems->OnChange = nullptr;
    FButtons.clear();
}

void TCustomRadioGroup::BeforeDestruction()
{
    // The window release below frees the buttons; forget them first so that a change of the items
    // during the rest of the destruction cannot free them again.
    FItems->OnChange = nullptr;
    FButtons.clear();
    TCustomGroupBox::BeforeDestruction();
}

// The group keeps its own list object and hands the value to Assign, so the OnChange handler stays
// attached and rebuilds the buttons.
void TCustomRadioGroup::SetItems(TStrings* value) { FItems->Assign(value); }

// An index outside 0 to the button count less one throws EListError. The button returned still
// belongs to the group, which deletes it when the item list gets shorter.
TRadioButton* TCustomRadioGroup::GetButton(int index) const
{
    if (index < 0 || index >= GetButtonCount())
        throw EListError(Format("List index out of bounds (%d)", {index}));
    return FButtons[static_cast<size_t>(index)];
}

void TCustomRadioGroup::SetItemIndex(int value)
{
    // Out-of-range values are clamped rather than refused: with three items, 7 becomes 2 and -5
    // becomes -1. An empty list gives -1, meaning no selection.
    value = std::clamp(value, -1, FItems->Count() - 1);
    if (value == FItemIndex)
        return;
    // While this flag is set ButtonClicked returns at once, so checking buttons from code is not
    // taken for a user's choice and does not lead to Click.
    FUpdating = true;
    if (FItemIndex >= 0 && FItemIndex < GetButtonCount())
        FButtons[static_cast<size_t>(FItemIndex)]->SetChecked(false);
    FItemIndex = value;
    if (value >= 0 && value < GetButtonCount())
        FButtons[static_cast<size_t>(value)]->SetChecked(true);
    FUpdating = false;
}

void TCustomRadioGroup::SetColumns(int value)
{
    // ArrangeButtons divides by the column count, so it must not fall below 1.
    value = std::clamp(value, 1, 16);
    if (value == FColumns)
        return;
    FColumns = value;
    ArrangeButtons();
    Invalidate();
}

void TCustomRadioGroup::ItemsChanged(TObject*)
{
    // Fewer items than the checked index leaves none checked.
    if (FItemIndex >= FItems->Count())
        FItemIndex = FItems->Count() - 1;
    UpdateButtons();
}

// Makes FButtons match FItems one to one. Existing buttons are reused and given new text, so only
// the difference in count is created or deleted, at the end of the list.
void TCustomRadioGroup::UpdateButtons()
{
    // Holds off both ButtonClicked and the ArrangeButtons call in AlignControls while the two
    // lists differ in length; the layout is done once at the end.
    FUpdating = true;
    while (GetButtonCount() > FItems->Count()) {
        delete FButtons.back();
        FButtons.pop_back();
    }
    while (GetButtonCount() < FItems->Count()) {
        // The button has no owner component. Its lifetime rests on the parent set on the next
        // line, or on the delete above when the list shrinks.
        auto* button = new TRadioButton(nullptr);
        button->SetParent(this);
        // The lambda captures the button itself, not its index; ButtonClicked looks the position
        // up when the click arrives.
        button->OnClick = [this, button](TObject*) { ButtonClicked(button); };
        FButtons.push_back(button);
    }
    for (int i = 0; i < GetButtonCount(); ++i) {
        TRadioButton* button = FButtons[static_cast<size_t>(i)];
        button->SetText(FItems->Get(i));
        button->SetEnabled(GetEnabled());
        button->SetChecked(i == FItemIndex);
    }
    FUpdating = false;
    ArrangeButtons();
}

// Lays the buttons out column by column, top to bottom and then left to right, below the caption.
// Every call starts again from the group's current size, font and column count.
void TCustomRadioGroup::ArrangeButtons()
{
    const int count = GetButtonCount();
    if (count == 0)
        return;
    TCanvas* canvas = GetCanvas();
    // The text height is measured on the canvas, so the group's font must be selected first.
    canvas->SetFont(GetFont());
    const int textHeight = canvas->TextHeight(WideString(u"0"));
    // Rounds up so that every item finds a place: five items in two columns give (5 + 2 - 1) / 2 =
    // 3 rows, with three buttons in the first column and two in the second.
    const int perColumn = (count + FColumns - 1) / FColumns;
    const int buttonWidth = (GetWidth() - 10) / FColumns;
    const int room = GetHeight() - textHeight - 5;
    // A group too short for its items would give zero or a negative height; each button keeps at
    // least one pixel.
    const int buttonHeight = std::max(1, room / perColumn);
    // The pixels left over by the division are split, half of them going above the first row. With
    // a room of 82 and three rows, each row gets 27 and the remainder 1 adds 0.
    const int topMargin = textHeight + 1 + (room % perColumn) / 2;
    for (int i = 0; i < count; ++i)
        FButtons[static_cast<size_t>(i)]->SetBounds((i / perColumn) * buttonWidth + 8,
                                                    (i % perColumn) * buttonHeight + topMargin, buttonWidth,
                                                    buttonHeight);
}

// Turns a click on a button into a new item index. The index is stored before Click runs, so a
// handler already sees the new selection.
void TCustomRadioGroup::ButtonClicked(TRadioButton* button)
{
    if (FUpdating)
        return;
    const auto it = std::find(FButtons.begin(), FButtons.end(), button);
    // A button that has been dropped from the list, or one that was just unchecked, does not
    // select anything.
    if (it == FButtons.end() || !button->GetChecked())
        return;
    const int index = static_cast<int>(it - FButtons.begin());
    if (index == FItemIndex)
        return;
    if (!CanModify()) {
        // The click is refused: the previous button stays checked.
        FUpdating = true;
        button->SetChecked(false);
        if (FItemIndex >= 0)
            FButtons[static_cast<size_t>(FItemIndex)]->SetChecked(true);
        FUpdating = false;
        return;
    }
    FItemIndex = index;
    Click();
}

void TCustomRadioGroup::AlignControls(TControl* control, TRect& rect)
{
    TCustomGroupBox::AlignControls(control, rect);
    // During UpdateButtons the realignment is skipped, since that method arranges the buttons
    // itself when it is done.
    if (!FUpdating)
        ArrangeButtons();
}

// The buttons carry their own enabled state, so the group's state is passed on to each of them.
void TCustomRadioGroup::CMEnabledChanged(TMessage& message)
{
    TCustomGroupBox::CMEnabledChanged(message);
    for (TRadioButton* button : FButtons)
        button->SetEnabled(GetEnabled());
}

void TCustomRadioGroup::CMFontChanged(TMessage& message)
{
    TCustomGroupBox::CMFontChanged(message);
    // The caption's text height sets the top margin and the row height, so a new font moves the
    // buttons.
    ArrangeButtons();
}

// --- TBevel ---------------------------------------------------------------------------------------

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner)
{
    FControlStyle += csReplicatable;
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape value)
{
    if (value == FShape)
        return;
    FShape = value;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle value)
{
    if (value == FStyle)
        return;
    FStyle = value;
    Invalidate();
}

void TBevel::Paint()
{
    TCanvas* canvas = GetCanvas();
    // The two colours swap with the style: lowered puts the shadow first, at the top or left, and
    // raised puts the highlight there.
    const TColor first = FStyle == bsLowered ? clBtnShadow : clBtnHighlight;
    const TColor second = FStyle == bsLowered ? clBtnHighlight : clBtnShadow;
    const int w = GetWidth(), h = GetHeight();
    // LineTo leaves out its end point, so passing the full width or height as the end still paints
    // the last pixel inside the control.
    auto line = [&](TColor color, int x1, int y1, int x2, int y2) {
        canvas->GetPen()->SetColor(color);
        canvas->MoveTo(x1, y1);
        canvas->LineTo(x2, y2);
    };
    canvas->GetPen()->SetWidth(1);
    switch (FShape) {
    case bsBox: {
        TRect rect(0, 0, w, h);
        Frame3D(canvas, rect, first, second, 1);
        break;
    }
    case bsFrame: {
        // Two nested frames: an etched line all round.
        TRect outer(0, 0, w - 1, h - 1);
        Frame3D(canvas, outer, first, first, 1);
        TRect inner(1, 1, w, h);
        Frame3D(canvas, inner, second, second, 1);
        break;
    }
    case bsTopLine:
        line(first, 0, 0, w, 0);
        line(second, 0, 1, w, 1);
        break;
    case bsBottomLine:
        line(first, 0, h - 2, w, h - 2);
        line(second, 0, h - 1, w, h - 1);
        break;
    case bsLeftLine:
        line(first, 0, 0, 0, h);
        line(second, 1, 0, 1, h);
        break;
    case bsRightLine:
        line(first, w - 2, 0, w - 2, h);
        line(second, w - 1, 0, w - 1, h);
        break;
    // A spacer takes up room in the layout but draws nothing.
    case bsSpacer: break;
    }
}

// --- TShape ---------------------------------------------------------------------------------------

TShape::TShape(TComponent* owner)
    : TGraphicControl(owner), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>())
{
    FControlStyle += csReplicatable;
    SetBounds(0, 0, 65, 65);
    // The pen and brush are handed out as objects and can be edited in place; these handlers
    // repaint the shape when that happens.
    FPen->OnChange = [this](TObject* sender) { StyleChanged(sender); };
    FBrush->OnChange = [this](TObject* sender) { StyleChanged(sender); };
}

TShape::~TShape()
{
    FPen->OnChange = nullptr;
    FBrush->OnChange = nullptr;
}

void TShape::SetShape(TShapeType value)
{
    if (value == FShape)
        return;
    FShape = value;
    Invalidate();
}

void TShape::StyleChanged(TObject*) { Invalidate(); }

// Fits the outline inside the control with the pen centred on its edge, so that a thick pen is not
// cut off.
void TShape::Paint()
{
    TCanvas* canvas = GetCanvas();
    canvas->SetPen(FPen.get());
    canvas->SetBrush(FBrush.get());
    const int penWidth = FPen->GetWidth();
    // Half of the pen lies outside the outline. With a width of 65 and a pen of 3, x is 1 and w is
    // 63, so the right side passed on is 64.
    int x = penWidth / 2, y = x;
    int w = GetWidth() - penWidth + 1, h = GetHeight() - penWidth + 1;
    // With a pen width of 0 the formula above gives one pixel more than the control has, 66 for a
    // width of 65; this takes it back.
    if (penWidth == 0) {
        --w;
        --h;
    }
    const int side = std::min(w, h);
    // The equal-sided shapes use the shorter side and are centred along the longer one.
    if (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle) {
        x += (w - side) / 2;
        y += (h - side) / 2;
        w = h = side;
    }
    switch (FShape) {
    case stRectangle:
    case stSquare: canvas->Rectangle(x, y, x + w, y + h); break;
    case stRoundRect:
    case stRoundSquare: canvas->RoundRect(x, y, x + w, y + h, side / 4, side / 4); break;
    case stEllipse:
    case stCircle: canvas->Ellipse(x, y, x + w, y + h); break;
    }
}

// --- TImage ---------------------------------------------------------------------------------------

TImage::TImage(TComponent* owner) : TGraphicControl(owner), FPicture(std::make_unique<TPicture>())
{
    FControlStyle += csReplicatable;
    SetBounds(0, 0, 105, 105);
    FPicture->OnChange = [this](TObject* sender) { PictureChanged(sender); };
}

TImage::~TImage() { FPicture->OnChange = nullptr; }

void TImage::SetStretch(bool value)
{
    if (value == FStretch)
        return;
    FStretch = value;
    Invalidate();
}

void TImage::SetCenter(bool value)
{
    if (value == FCenter)
        return;
    FCenter = value;
    Invalidate();
}

void TImage::SetProportional(bool value)
{
    if (value == FProportional)
        return;
    FProportional = value;
    Invalidate();
}

void TImage::SetTransparent(bool value)
{
    if (value == FTransparent)
        return;
    FTransparent = value;
    // PictureChanged does the whole job here: it passes the flag to the graphic, adjusts csOpaque
    // and repaints.
    PictureChanged(this);
}

void TImage::PictureChanged(TObject*)
{
    // Drawing a graphic can itself report a change. Reacting to it in the middle of Paint would
    // resize or invalidate the control and could repaint without end.
    if (FDrawing)
        return;
    if (TGraphic* graphic = FPicture->GetGraphic()) {
        // A bitmap keeps its own transparency unless the image asks for it.
        if (!(dynamic_cast<TBitmap*>(graphic) && !FTransparent))
            graphic->SetTransparent(FTransparent);
    }
    if (GetAutoSize() && FPicture->GetWidth() > 0 && FPicture->GetHeight() > 0)
        SetBounds(GetLeft(), GetTop(), FPicture->GetWidth(), FPicture->GetHeight());
    if (FTransparent)
        FControlStyle -= csOpaque;
    else if (FPicture->GetGraphic() && !FPicture->GetGraphic()->GetTransparent())
        FControlStyle += csOpaque;
    Invalidate();
}

// Without a picture size it returns false and leaves both arguments untouched, so an empty image
// does not collapse to nothing.
bool TImage::CanAutoSize(int& newWidth, int& newHeight)
{
    if (FPicture->GetWidth() <= 0 || FPicture->GetHeight() <= 0)
        return false;
    newWidth = FPicture->GetWidth();
    newHeight = FPicture->GetHeight();
    return true;
}

// Computes where the picture lands in client coordinates. It starts from the picture's own size,
// scales that when asked to, and centres the result last. Proportional without stretch shrinks a
// picture that is too large but does not enlarge a small one.
TRect TImage::DestRect() const
{
    int w = FPicture->GetWidth(), h = FPicture->GetHeight();
    const int cw = GetWidth(), ch = GetHeight();
    if (FStretch || (FProportional && (w > cw || h > ch))) {
        if (FProportional && w > 0 && h > 0) {
            // Fit inside, keeping the aspect ratio.
            if (static_cast<Int64>(cw) * h > static_cast<Int64>(ch) * w) {
                // The width must be worked out before h is overwritten. The products are 64-bit
                // because two large sizes multiplied can exceed an int.
                w = static_cast<int>(static_cast<Int64>(w) * ch / h);
                h = ch;
            } else {
                // Here the width is the limit: a 200 by 100 picture in a 105 by 105 control
                // becomes 105 wide and 100 * 105 / 200 = 52 high.
                h = static_cast<int>(static_cast<Int64>(h) * cw / w);
                w = cw;
            }
        } else {
            w = cw;
            h = ch;
        }
    }
    TRect rect(0, 0, w, h);
    // The offsets turn negative when the picture is larger than the control, which then shows its
    // middle part.
    if (FCenter)
        OffsetRect(&rect, (cw - w) / 2, (ch - h) / 2);
    return rect;
}

void TImage::Paint()
{
    TGraphic* graphic = FPicture->GetGraphic();
    if (!graphic || graphic->GetEmpty())
        return;
    FDrawing = true;
    try {
        GetCanvas()->StretchDraw(DestRect(), graphic);
    } catch (...) {
        // The flag has to be cleared on an exception too, or PictureChanged would ignore all later
        // changes.
        FDrawing = false;
        throw;
    }
    FDrawing = false;
}

// Gives access to a canvas for drawing into the picture. An empty image first gets a bitmap of the
// control's size, at least 1 by 1; a graphic of another kind raises EInvalidOperation.
TCanvas* TImage::GetImageCanvas()
{
    if (!FPicture->GetGraphic()) {
        TBitmap bitmap;
        bitmap.SetWidth(std::max(1, GetWidth()));
        bitmap.SetHeight(std::max(1, GetHeight()));
        FPicture->SetGraphic(&bitmap);
    }
    // Fetched again from the picture, because the local bitmap above is gone once its block ends.
    TBitmap* bitmap = dynamic_cast<TBitmap*>(FPicture->GetGraphic());
    if (!bitmap)
        throw EInvalidOperation("Can only modify an image if it contains a bitmap");
    return bitmap->GetCanvas();
}

// --- TPaintBox ------------------------------------------------------------------------------------

TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner)
{
    FControlStyle += csReplicatable;
    SetBounds(0, 0, 105, 105);
}

// The canvas is given the control's font and colour before OnPaint, so a handler starts from these
// on each paint.
void TPaintBox::Paint()
{
    TCanvas* canvas = GetCanvas();
    canvas->SetFont(GetFont());
    canvas->GetBrush()->SetColor(GetColor());
    if (OnPaint)
        OnPaint(this);
}

// --- TSplitter ------------------------------------------------------------------------------------

TSplitter::TSplitter(TComponent* owner) : TGraphicControl(owner)
{
    // With the mouse captured, moves keep arriving when the pointer leaves the narrow strip during
    // a drag.
    FControlStyle += csCaptureMouse;
    SetAlign(alLeft);
    SetBounds(0, 0, 3, 100);
    SetCursor(crHSplit);
}

void TSplitter::SetBeveled(bool value)
{
    if (value == FBeveled)
        return;
    FBeveled = value;
    Invalidate();
}

// Finds the control that a drag will resize, or null when there is no parent, no suitable
// alignment or no match. A match must be visible and share the splitter's alignment.
TControl* TSplitter::FindControl() const
{
    TWinControl* parent = GetParent();
    if (!parent)
        return nullptr;
    // The neighbour whose edge touches the splitter's edge on the side it is aligned to.
    TPoint probe;
    switch (GetAlign()) {
    // PtInRect leaves out the right and bottom edges, so a left or top neighbour is probed one
    // pixel before the splitter, while a right or bottom one is probed exactly at the splitter's
    // far edge.
    case alLeft: probe = {GetLeft() - 1, GetTop()}; break;
    case alRight: probe = {GetLeft() + GetWidth(), GetTop()}; break;
    case alTop: probe = {GetLeft(), GetTop() - 1}; break;
    case alBottom: probe = {GetLeft(), GetTop() + GetHeight()}; break;
    default: return nullptr;
    }
    for (int i = 0; i < parent->GetControlCount(); ++i) {
        TControl* control = parent->GetControl(i);
        if (control == this || !control->GetVisible() || control->GetAlign() != GetAlign())
            continue;
        if (PtInRect(control->GetBoundsRect(), probe))
            return control;
    }
    return nullptr;
}

void TSplitter::Paint()
{
    TCanvas* canvas = GetCanvas();
    canvas->GetBrush()->SetColor(GetColor());
    canvas->GetBrush()->SetStyle(bsSolid);
    TRect rect = GetClientRect();
    canvas->FillRect(rect);
    if (FBeveled) {
        if (Horizontal())
            InflateRect(&rect, 0, -1);
        else
            InflateRect(&rect, -1, 0);
        Frame3D(canvas, rect, clBtnHighlight, clBtnShadow, 1);
    }
}

// Starts a drag: finds the neighbour, notes the grab point and starting size, and fixes the
// largest size for the whole drag. FDragging is set last, so a press that finds no neighbour
// starts nothing.
void TSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    FControl = FindControl();
    if (!FControl)
        return;
    FDownPos = {x, y};
    FStartSize = Horizontal() ? FControl->GetHeight() : FControl->GetWidth();
    // The other controls keep at least MinSize of the parent's client area.
    TWinControl* parent = GetParent();
    // The splitter is itself one of the parent's aligned controls, so its own thickness is counted
    // here as well.
    int taken = 0;
    for (int i = 0; i < parent->GetControlCount(); ++i) {
        TControl* control = parent->GetControl(i);
        if (control == FControl || !control->GetVisible())
            continue;
        if (Horizontal() && (control->GetAlign() == alTop || control->GetAlign() == alBottom))
            taken += control->GetHeight();
        else if (!Horizontal() && (control->GetAlign() == alLeft || control->GetAlign() == alRight))
            taken += control->GetWidth();
    }
    const int total = Horizontal() ? parent->GetClientHeight() : parent->GetClientWidth();
    // With a client width of 600, a right panel of 100, a splitter of 3 and a minimum of 30, the
    // limit is 600 - 103 - 30 = 467. It is not allowed below FMinSize, which keeps the range in
    // ResizeTo valid.
    FMaxSize = std::max(FMinSize, total - taken - FMinSize);
    FDragging = true;
}

void TSplitter::MouseMove(TShiftState shift, int x, int y)
{
    TGraphicControl::MouseMove(shift, x, y);
    if (!FDragging || !FControl)
        return;
    int delta = Horizontal() ? y - FDownPos.Y : x - FDownPos.X;
    // A control on the right or bottom grows as the pointer moves left or up, so the sign is
    // turned round.
    if (GetAlign() == alRight || GetAlign() == alBottom)
        delta = -delta;
    ResizeTo(FStartSize + delta);
}

void TSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseUp(button, shift, x, y);
    if (!FDragging)
        return;
    // The drag state is cleared before OnMoved, so the handler runs with the drag already over.
    FDragging = false;
    FControl = nullptr;
    if (OnMoved)
        OnMoved(this);
}

// Applies the limits, asks OnCanResize, then resizes the neighbour. It uses FControl unchecked, so
// it may be called only while a drag has one, as MouseMove makes sure.
void TSplitter::ResizeTo(int newSize)
{
    // With a minimum of 30 and auto snap on, 14 snaps to 0 while 15 to 29 go up to 30. With auto
    // snap off, anything smaller becomes 30.
    if (newSize < FMinSize)
        newSize = FAutoSnap && newSize < FMinSize / 2 ? 0 : FMinSize;
    newSize = std::min(newSize, FMaxSize);
    // Without a handler the resize is accepted. A handler that refuses leaves both the control and
    // FStartSize as they were.
    bool accept = true;
    if (OnCanResize)
        OnCanResize(this, newSize, accept);
    if (!accept)
        return;
    if (newSize == 0) {
        FControl->SetVisible(false);
        return;
    }
    // Brings the control back if it was snapped shut earlier in the same drag.
    FControl->SetVisible(true);
    if (Horizontal())
        FControl->SetHeight(newSize);
    else
        FControl->SetWidth(newSize);
    // The splitter follows the control's edge, so the grabbed point keeps its place on the splitter:
    // the next move counts from the new size.
    FStartSize = newSize;
}
