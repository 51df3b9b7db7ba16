// Wide text on canvases and pictures with wide file names.
#include "controls/unicode/Uktgraphics.h"

#include "framework/core/Classes.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"
#include "framework/graphics/Gdi.h"
#include "framework/system/UktPlatform.h"

#include <algorithm>

void WideCanvasTextOut(TCanvas* canvas, int x, int y, const WideString& text)
{
    // The framework canvas draws UTF-16 itself and leaves the pen at x + the text's width.
    canvas->TextOut(x, y, text);
}

void WideCanvasTextRect(TCanvas* canvas, const TRect& rect, int x, int y, const WideString& text)
{
    canvas->TextRect(rect, x, y, text);
}

TSize WideDCTextExtent(HDC dc, const WideString& text)
{
    TSize size{0, 0};
    if (!GetTextExtentPoint32W(dc, text, &size))
        return TSize{0, 0};
    return size;
}

TSize WideCanvasTextExtent(TCanvas* canvas, const WideString& text) { return canvas->TextExtent(text); }

int WideCanvasTextWidth(TCanvas* canvas, const WideString& text) { return WideCanvasTextExtent(canvas, text).cx; }

int WideCanvasTextHeight(TCanvas* canvas, const WideString& text) { return WideCanvasTextExtent(canvas, text).cy; }

namespace {

// File names reach the file system as UTF-8 with "/" for the kit's "\".
AnsiString SystemFileName(const WideString& fileName)
{
    WideString name = fileName;
    std::replace(name.begin(), name.end(), u'\\', u'/');
    return WideToUtf8(name);
}

} // namespace

void TUktPicture::LoadFromFile(const WideString& fileName)
{
    // This system has no short (8.3) names, so every file, ".jpeg" or not, is opened by its long name.
    TPicture::LoadFromFile(SystemFileName(fileName));
}

void TUktPicture::SaveToFile(const WideString& fileName)
{
    if (GetGraphic() == nullptr)
        return;
    // Deleting the old file before the rename could lose both pictures; the bytes go to a temporary
    // file beside the target that is renamed over it only once it is complete.
    TMemoryStream stream;
    SaveToStream(&stream);
    AnsiString bytes(static_cast<size_t>(stream.GetSize()), '\0');
    stream.SetPosition(0);
    if (!bytes.empty())
        stream.ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
    if (!UktPlatform::WriteFileAtomically(SystemFileName(fileName), bytes))
        RaiseLastOSError();
}
