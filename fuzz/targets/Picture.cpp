// Picture readers (BMP, JPEG, GIF, ICO, picked by the first bytes): read, then drawn on a bitmap.
#include "fuzz/FuzzTarget.h"

#include "framework/graphics/Graphics.h"

VD_FUZZ_TARGET(picture)
{
    try {
        TMemoryStream stream;
        if (size > 0)
            stream.WriteBuffer(data, static_cast<int>(size));
        stream.SetPosition(0);
        TPicture picture;
        picture.LoadFromStream(&stream);
        if (picture.GetWidth() > 0 && picture.GetHeight() > 0 && picture.GetGraphic() != nullptr) {
            TBitmap target;
            target.SetWidth(8);
            target.SetHeight(8);
            target.GetCanvas()->StretchDraw(TRect(0, 0, 8, 8), picture.GetGraphic());
        }
    } catch (const Exception&) {
    }
    return 0;
}
