// Published properties of the graphics layer's kinds.
#include "framework/graphics/GraphicsPublished.h"

#include "framework/graphics/Gdi.h"

namespace {

// TIdentMap works with 64-bit values, so this and the next function adapt the colour lookups to
// it.
bool ColorToIdent64(Int64 value, AnsiString& ident) { return ColorToIdent(static_cast<Integer>(value), ident); }

bool IdentToColor64(const AnsiString& ident, Int64& value)
{
    Integer color = 0;
    if (!IdentToColor(ident, color))
        return false;
    // Widening keeps the sign, so a system colour stays negative and the cast in ColorToIdent64
    // gives back the same value.
    value = color;
    return true;
}

// Returns the graphic in its own stream form. A null or empty graphic gives an empty string, which
// LoadGraphic takes as nothing to load.
template <class G>
AnsiString GraphicBytes(G* graphic)
{
    if (!graphic || graphic->GetEmpty())
        return AnsiString();
    TMemoryStream stream;
    graphic->SaveToStream(&stream);
    AnsiString bytes(static_cast<size_t>(stream.GetSize()), '\0');
    // Saving leaves the position behind the last byte written, so it must be rewound before
    // reading.
    stream.SetPosition(0);
    if (!bytes.empty())
        stream.ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
    return bytes;
}

template <class G>
void LoadGraphic(G& graphic, const AnsiString& bytes)
{
    // No bytes leave graphic as it is; the row setters pass a newly made one, so their callback
    // then receives an empty picture.
    if (bytes.empty())
        return;
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
    stream.SetPosition(0);
    graphic.LoadFromStream(&stream);
}

}  // namespace

const TIdentMap ColorIdents{&ColorToIdent64, &IdentToColor64};

void PublishFont(TFiler* filer, const AnsiString& name, TFont* font)
{
    // The prefix puts the rows under the owner's property: for "Font" the first row is
    // "Font.Charset".
    TPrefixFiler nested(filer, name + ".");
    TGraphicsPublished<TFont> p(&nested, font);
    p.Int("Charset", &TFont::GetCharset, &TFont::SetCharset, DEFAULT_CHARSET);
    p.Color("Color", &TFont::GetColor, &TFont::SetColor, TPropStored::Always());
    p.Int("Height", &TFont::GetHeight, &TFont::SetHeight, TPropStored::Always());
    p.Str("Name", &TFont::GetName, &TFont::SetName, TPropStored::Always());
    p.Enum("Pitch", &TFont::GetPitch, &TFont::SetPitch, FontPitchNames, fpDefault);
    p.Set("Style", &TFont::GetStyle, &TFont::SetStyle, FontStyleNames, 0);
}

void PublishBrush(TFiler* filer, const AnsiString& name, TBrush* brush, TColor defaultColor)
{
    TPrefixFiler nested(filer, name + ".");
    TGraphicsPublished<TBrush> p(&nested, brush);
    // Color stands before Style because SetColor turns a clear brush solid; applied in the other
    // order, a stored bsClear would be lost.
    p.Color("Color", &TBrush::GetColor, &TBrush::SetColor, defaultColor);
    p.Enum("Style", &TBrush::GetStyle, &TBrush::SetStyle, BrushStyleNames, bsSolid);
}

void PublishPen(TFiler* filer, const AnsiString& name, TPen* pen, TColor defaultColor)
{
    TPrefixFiler nested(filer, name + ".");
    TGraphicsPublished<TPen> p(&nested, pen);
    p.Color("Color", &TPen::GetColor, &TPen::SetColor, defaultColor);
    p.Enum("Mode", &TPen::GetMode, &TPen::SetMode, PenModeNames, pmCopy);
    p.Enum("Style", &TPen::GetStyle, &TPen::SetStyle, PenStyleNames, psSolid);
    p.Int("Width", &TPen::GetWidth, &TPen::SetWidth, 1);
}

TPropInfo BitmapRow(const AnsiString& name, std::function<TBitmap*()> get, std::function<void(TBitmap*)> set,
                    const TPropStored& stored)
{
    TPropInfo row;
    row.Name = name;
    row.Kind = TPropKind::Binary;
    row.Stored = stored;
    // The callbacks are captured by value, so the row does not depend on the parameters of this
    // function after it returns.
    row.GetText = [get] { return GraphicBytes(get()); };
    row.SetText = [set](const AnsiString& bytes) {
        // The picture lives only until this lambda returns, so set has to copy it and must not
        // keep the pointer.
        TBitmap image;
        LoadGraphic(image, bytes);
        set(&image);
    };
    // Builds a small picture without calling get, so a sample needs no owner object.
    row.Sample = [] {
        TBitmap image;
        image.SetSize(3, 2);
        image.GetCanvas()->GetBrush()->SetColor(clRed);
        image.GetCanvas()->FillRect(Rect(0, 0, 3, 2));
        return GraphicBytes(&image);
    };
    return row;
}

TPropInfo IconRow(const AnsiString& name, std::function<TIcon*()> get, std::function<void(TIcon*)> set)
{
    TPropInfo row;
    row.Name = name;
    row.Kind = TPropKind::Binary;
    row.GetText = [get] { return GraphicBytes(get()); };
    row.SetText = [set](const AnsiString& bytes) {
        // As with bitmaps, the icon is gone after the call and set must copy it.
        TIcon icon;
        LoadGraphic(icon, bytes);
        set(&icon);
    };
    row.Sample = [] {
        TIcon icon;
        // Two by two pixels need exactly these four entries.
        icon.SetPixels(2, 2, std::vector<DWORD>(4, 0xFF2040C0u));
        return GraphicBytes(&icon);
    };
    return row;
}
