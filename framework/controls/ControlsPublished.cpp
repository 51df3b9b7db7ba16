// The published basics every control shares.
#include "framework/controls/ControlsPublished.h"

// Binds a property table to one filer and one control, then adds one row per property: its name, a
// getter and setter pair, and the default or storing rule. The windowed variant adds only its own
// two rows, so a windowed control needs both calls.
void PublishControl(TFiler* filer, TControl* control)
{
    using T = TControl;
    TGraphicsPublished<T> p(filer, control);
    p.Int("Left", &T::GetLeft, &T::SetLeft, TPropStored::Always());
    p.Int("Top", &T::GetTop, &T::SetTop, TPropStored::Always());
    p.Int("Width", &T::GetWidth, &T::SetWidth, TPropStored::Always());
    p.Int("Height", &T::GetHeight, &T::SetHeight, TPropStored::Always());
    p.Enum("Align", &T::GetAlign, &T::SetAlign, AlignNames, alNone);
    // The default is a bit mask over the anchor ordinals: with akLeft as 0 and akTop as 1, the
    // order of AnchorNames, it is 1 | 2 = 3.
    p.Set("Anchors", &T::GetAnchors, &T::SetAnchors, AnchorNames, (1 << akLeft) | (1 << akTop));
    p.Int("Cursor", &T::GetCursor, &T::SetCursor, crDefault);
    p.Bool("Enabled", &T::GetEnabled, &T::SetEnabled, true);
    p.Str("Hint", &T::GetHint, &T::SetHint);
    p.Bool("ParentShowHint", &T::GetParentShowHint, &T::SetParentShowHint, true);
    p.Bool("ShowHint", &T::GetShowHint, &T::SetShowHint, false);
    p.Int("Tag", &T::GetTag, &T::SetTag, 0);
    p.Bool("Visible", &T::GetVisible, &T::SetVisible, true);
}

void PublishWinControl(TFiler* filer, TWinControl* control, bool tabStopDefault)
{
    using T = TWinControl;
    TPublished<T> p(filer, control);
    p.Int("TabOrder", &T::GetTabOrder, &T::SetTabOrder, -1);
    p.Bool("TabStop", &T::GetTabStop, &T::SetTabStop, tabStopDefault);
}
