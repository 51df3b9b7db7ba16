// The mini-HTML renderer: the markup drawn on a bitmap, measured, and hit-tested at a point the first
// bytes give. It must end, whatever the markup, and leave the canvas's tools as they were.
#include "fuzz/FuzzTarget.h"

#include "framework/graphics/Graphics.h"
#include "grid/support/Sghtmle.h"

VD_FUZZ_TARGET(html_markup)
{
    if (size < 3)
        return 0;
    static TBitmap* sheet = [] {
        auto* bitmap = new TBitmap();
        bitmap->SetSize(320, 160);
        return bitmap;
    }();
    TCanvas* canvas = sheet->GetCanvas();
    canvas->GetFont()->SetName("Tahoma");
    canvas->GetFont()->SetSize(8);
    canvas->GetFont()->SetColor(clBlack);
    canvas->GetBrush()->SetColor(clWhite);
    const AnsiString fontBefore = canvas->GetFont()->GetName();
    const AnsiString markup(reinterpret_cast<const char*>(data + 3), size - 3);
    const int hitX = data[1] % 160, hitY = data[2] % 80;
    for (int pass = 0; pass < 3; ++pass) {
        AnsiString hitAnchor, plainText, focusedHref, anchorTitle, controlId, controlValue, controlType;
        int extentX = 0, extentY = 0, anchorCount = 0, hitAnchorNumber = 0;
        TRect anchorRect, controlRect;
        HTMLDrawEx(canvas, markup, Rect(2, 2, 300, 150), nullptr, hitX, hitY, data[0] & 3, (data[0] >> 2) & 3, 1,
                   pass == 2, pass == 1, false, (data[0] & 0x10) != 0, true, (data[0] & 0x20) != 0,
                   (data[0] & 0x40) != 0, (data[0] & 0x80) != 0, 1.0, clBlue, clYellow, clRed, clGray, hitAnchor,
                   plainText, focusedHref, anchorTitle, extentX, extentY, anchorCount, hitAnchorNumber, anchorRect,
                   controlRect, controlId, controlValue, controlType, nullptr, nullptr, 0);
    }
    if (canvas->GetFont()->GetName() != fontBefore)
        __builtin_trap();
    return 0;
}
