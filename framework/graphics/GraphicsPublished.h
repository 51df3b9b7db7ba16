// Published properties of the graphics layer's kinds, on top of the published-property table
// (framework/core/Published.h): colours (written as their identifier where they have one), pictures and
// icons (binary blocks in their own stream form), and owned fonts, pens and brushes, whose properties
// are rows of the owner's table under "<name>.":
//
//     TGraphicsPublished<TKilnGauge> p(filer, this);
//     p.Color("Color", &TKilnGauge::GetColor, &TKilnGauge::SetColor, clBtnFace);
//     p.Font("Font", GetFont());                 // Font.Charset, Font.Color, Font.Height, ...
//     p.Pen("Needle", GetNeedle(), clBlack);     // Needle.Color (default clBlack), Needle.Mode, ...
#pragma once

#include "framework/core/Published.h"
#include "framework/graphics/Graphics.h"

// Colours that have an identifier ("clBtnFace") are written as it.
extern const TIdentMap ColorIdents;

inline constexpr const char* BrushStyleNames[] = {"bsSolid",     "bsClear",     "bsHorizontal", "bsVertical",
                                                  "bsFDiagonal", "bsBDiagonal", "bsCross",      "bsDiagCross"};
inline constexpr const char* PenStyleNames[] = {"psSolid",      "psDash",  "psDot",        "psDashDot",
                                                "psDashDotDot", "psClear", "psInsideFrame"};
inline constexpr const char* PenModeNames[] = {"pmBlack",       "pmWhite",      "pmNop",         "pmNot",
                                               "pmCopy",        "pmNotCopy",    "pmMergePenNot", "pmMaskPenNot",
                                               "pmMergeNotPen", "pmMaskNotPen", "pmMerge",       "pmNotMerge",
                                               "pmMask",        "pmNotMask",    "pmXor",         "pmNotXor"};
inline constexpr const char* FontStyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
inline constexpr const char* FontPitchNames[] = {"fpDefault", "fpVariable", "fpFixed"};

// A font's Charset, Color, Height, Name, Pitch and Style (its Color, Height and Name always written),
// under "name.".
void PublishFont(TFiler* filer, const AnsiString& name, TFont* font);
// A brush's Color and Style; defaultColor is the colour the owner gives a new brush.
void PublishBrush(TFiler* filer, const AnsiString& name, TBrush* brush, TColor defaultColor);
// A pen's Color, Mode, Style and Width; defaultColor is the colour the owner gives a new pen.
void PublishPen(TFiler* filer, const AnsiString& name, TPen* pen, TColor defaultColor);
// A picture's or an icon's row: the bytes of its stream form (empty: none); the setter receives the
// picture read (empty when the stream held none).
TPropInfo BitmapRow(const AnsiString& name, std::function<TBitmap*()> get, std::function<void(TBitmap*)> set,
                    const TPropStored& stored);
TPropInfo IconRow(const AnsiString& name, std::function<TIcon*()> get, std::function<void(TIcon*)> set);

template <class T>
class TGraphicsPublished : public TPublished<T> {
public:
    using TPublished<T>::TPublished;

    template <class G, class S>
    TGraphicsPublished& Color(const AnsiString& name, G get, S set, const TPropStored& stored)
    {
        this->IntIdent(name, get, set, &ColorIdents, stored);
        return *this;
    }
    template <class G, class S>
    TGraphicsPublished& Bitmap(const AnsiString& name, G get, S set, const TPropStored& stored = 0)
    {
        T* o = this->Obj();
        this->Add(BitmapRow(
            name, [o, get]() -> TBitmap* { return std::invoke(get, o); },
            [o, set](TBitmap* v) { std::invoke(set, o, v); }, stored));
        return *this;
    }
    // Written when the icon is not empty.
    template <class G, class S>
    TGraphicsPublished& Icon(const AnsiString& name, G get, S set)
    {
        T* o = this->Obj();
        this->Add(IconRow(
            name, [o, get]() -> TIcon* { return std::invoke(get, o); }, [o, set](TIcon* v) { std::invoke(set, o, v); }));
        return *this;
    }
    TGraphicsPublished& Font(const AnsiString& name, TFont* font)
    {
        PublishFont(this->Publisher().Filer(), name, font);
        return *this;
    }
    TGraphicsPublished& Brush(const AnsiString& name, TBrush* brush, TColor defaultColor)
    {
        PublishBrush(this->Publisher().Filer(), name, brush, defaultColor);
        return *this;
    }
    TGraphicsPublished& Pen(const AnsiString& name, TPen* pen, TColor defaultColor)
    {
        PublishPen(this->Publisher().Filer(), name, pen, defaultColor);
        return *this;
    }
};
