// Value objects the Mv controls publish as nested properties (bevel, palettes, range with a position,
// text outline, rectangle, 3-D font style, glyph strip, list of bitmaps) and two plain containers. Every
// setter stores a changed value and reports it through OnChange; BeginUpdate/EndUpdate group reports.
#pragma once

#include "framework/core/Classes.h"
#include "framework/core/SysUtils.h"
#include "framework/graphics/Graphics.h"

#include <memory>
#include <vector>

// bsNone and its kin would collide with the border and brush styles of the framework, so the bevel style
// values are reached through the unit's name: Mvclasses::bsRaised.
namespace Mvclasses {
enum TMvBevelStyle : Byte { bsNone, bsLowered, bsRaised };
}  // namespace Mvclasses
using Mvclasses::TMvBevelStyle;
enum TMvBevelOutlineStyle : Byte { osOuter, osInner, osNone };
enum TMvFont3DStyle : Byte { f3dNone, f3dRaised, f3dSunken, f3dShadow };
using TMvBevelWidth = Integer;    // 1 .. 2147483647
using TMvBorderWidth = Integer;   // 0 .. 2147483647
using TMvBevelSpace = Integer;    // 0 .. 2147483647
using TMvNumGlyphs = Byte;        // 1 .. 4

class TMvPersistent : public TPersistent {
public:
    void Changed();
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();

    TNotifyEvent OnChange;

protected:
    // Stores value and reports when it differs from field.
    template <typename T>
    void SetField(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        Changed();
    }

private:
    Integer FUpdateCount = 0;
};

class TMvBevel : public TMvPersistent {
public:
    void Assign(TPersistent* source) override;
    void DefineProperties(TFiler* filer) override;
    // Rect shrunk to the inside of the visible bevel.
    void GetVisibleArea(TRect& rect) const;
    // Draws the rings and shrinks rect to the inside.
    void Paint(TCanvas* canvas, TRect& rect);

    TMvBorderWidth GetBorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(TMvBorderWidth v) { SetField(FBorderWidth, v); }
    TColor GetBorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor v) { SetField(FBorderColor, v); }
    TColor GetInnerShadow() const { return FInnerShadow; }
    void SetInnerShadow(TColor v) { SetField(FInnerShadow, v); }
    TColor GetInnerHighlight() const { return FInnerHighlight; }
    void SetInnerHighlight(TColor v) { SetField(FInnerHighlight, v); }
    TMvBevelWidth GetInnerWidth() const { return FInnerWidth; }
    void SetInnerWidth(TMvBevelWidth v) { SetField(FInnerWidth, v); }
    TMvBevelStyle GetInnerStyle() const { return FInnerStyle; }
    void SetInnerStyle(TMvBevelStyle v) { SetField(FInnerStyle, v); }
    TMvBevelOutlineStyle GetInnerOutline() const { return FInnerOutline; }
    void SetInnerOutline(TMvBevelOutlineStyle v) { SetField(FInnerOutline, v); }
    TMvBevelSpace GetInnerSpace() const { return FInnerSpace; }
    void SetInnerSpace(TMvBevelSpace v) { SetField(FInnerSpace, v); }
    TColor GetInnerColor() const { return FInnerColor; }
    void SetInnerColor(TColor v) { SetField(FInnerColor, v); }
    TColor GetOuterShadow() const { return FOuterShadow; }
    void SetOuterShadow(TColor v) { SetField(FOuterShadow, v); }
    TColor GetOuterHighlight() const { return FOuterHighlight; }
    void SetOuterHighlight(TColor v) { SetField(FOuterHighlight, v); }
    TMvBevelWidth GetOuterWidth() const { return FOuterWidth; }
    void SetOuterWidth(TMvBevelWidth v) { SetField(FOuterWidth, v); }
    TMvBevelStyle GetOuterStyle() const { return FOuterStyle; }
    void SetOuterStyle(TMvBevelStyle v) { SetField(FOuterStyle, v); }
    TMvBevelOutlineStyle GetOuterOutline() const { return FOuterOutline; }
    void SetOuterOutline(TMvBevelOutlineStyle v) { SetField(FOuterOutline, v); }
    TMvBevelSpace GetOuterSpace() const { return FOuterSpace; }
    void SetOuterSpace(TMvBevelSpace v) { SetField(FOuterSpace, v); }
    TColor GetOuterColor() const { return FOuterColor; }
    void SetOuterColor(TColor v) { SetField(FOuterColor, v); }
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool v) { SetField(FVisible, v); }

private:
    TMvBorderWidth FBorderWidth = 0;
    TColor FBorderColor = clBtnFace;
    TColor FInnerShadow = clBtnShadow;
    TColor FInnerHighlight = clBtnHighlight;
    TMvBevelWidth FInnerWidth = 1;
    TMvBevelStyle FInnerStyle = Mvclasses::bsLowered;
    TMvBevelOutlineStyle FInnerOutline = osNone;
    TMvBevelSpace FInnerSpace = 1;
    TColor FInnerColor = clBtnFace;
    TColor FOuterShadow = clBtnShadow;
    TColor FOuterHighlight = clBtnHighlight;
    TMvBevelWidth FOuterWidth = 1;
    TMvBevelStyle FOuterStyle = Mvclasses::bsRaised;
    TMvBevelOutlineStyle FOuterOutline = osOuter;
    TMvBevelSpace FOuterSpace = 0;
    TColor FOuterColor = clBtnFace;
    bool FVisible = true;
};

class TMvPalette : public TMvPersistent {
public:
    void Assign(TPersistent* source) override;
    void DefineProperties(TFiler* filer) override;
    // Low for index <= 0, High otherwise.
    virtual TColor GetColors(int index) const;
    // Recolours bitmap in place: oldLow pixels become Low, oldHigh pixels become High.
    void ToBMP(TBitmap* bitmap, TColor oldLow, TColor oldHigh);

    TColor GetLow() const { return FLow; }
    void SetLow(TColor v) { SetField(FLow, v); }
    TColor GetHigh() const { return FHigh; }
    void SetHigh(TColor v) { SetField(FHigh, v); }

private:
    TColor FLow = clGreen;
    TColor FHigh = clLime;
};

class TMvPaletteEx : public TMvPersistent {
public:
    void Assign(TPersistent* source) override;
    void DefineProperties(TFiler* filer) override;
    TColor GetLow1() const { return FLow1; }
    void SetLow1(TColor v) { SetField(FLow1, v); }
    TColor GetHigh1() const { return FHigh1; }
    void SetHigh1(TColor v) { SetField(FHigh1, v); }
    TColor GetLow2() const { return FLow2; }
    void SetLow2(TColor v) { SetField(FLow2, v); }
    TColor GetHigh2() const { return FHigh2; }
    void SetHigh2(TColor v) { SetField(FHigh2, v); }

private:
    TColor FLow1 = clGreen;
    TColor FLow2 = clBlack;
    TColor FHigh1 = clLime;
    TColor FHigh2 = clBlack;
};

class TMvMinMax : public TMvPersistent {
public:
    void Assign(TPersistent* source) override;
    void DefineProperties(TFiler* filer) override;
    Integer GetMinValue() const { return FMinValue; }
    void SetMinValue(Integer v);
    Integer GetMaxValue() const { return FMaxValue; }
    void SetMaxValue(Integer v);
    Integer GetPosition() const { return FPosition; }
    void SetPosition(Integer v);

private:
    Integer FMinValue = 0;
    Integer FMaxValue = 100;
    Integer FPosition = 0;
};

class TMvTextOutline : public TMvPersistent {
public:
    void Assign(TPersistent* source) override;
    void DefineProperties(TFiler* filer) override;
    TColor GetColor() const { return FColor; }
    void SetColor(TColor v) { SetField(FColor, v); }
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool v) { SetField(FVisible, v); }
    Integer GetWidth() const { return FWidth; }
    void SetWidth(Integer v) { SetField(FWidth, v); }

private:
    TColor FColor = clNavy;
    bool FVisible = true;
    Integer FWidth = 1;
};

class TMvRect : public TMvPersistent {
public:
    void Assign(TPersistent* source) override;
    void DefineProperties(TFiler* filer) override;
    void SetBounds(Integer left, Integer top, Integer width, Integer height);
    Integer GetLeft() const { return FLeft; }
    void SetLeft(Integer v) { SetBounds(v, FTop, FWidth, FHeight); }
    Integer GetTop() const { return FTop; }
    void SetTop(Integer v) { SetBounds(FLeft, v, FWidth, FHeight); }
    Integer GetWidth() const { return FWidth; }
    void SetWidth(Integer v) { SetBounds(FLeft, FTop, v, FHeight); }
    Integer GetHeight() const { return FHeight; }
    void SetHeight(Integer v) { SetBounds(FLeft, FTop, FWidth, v); }
    TRect GetBoundsRect() const;
    void SetBoundsRect(const TRect& r);

private:
    Integer FLeft = 0;
    Integer FTop = 0;
    Integer FWidth = 0;
    Integer FHeight = 0;
};

class TMvFont3D : public TMvPersistent {
public:
    void Assign(TPersistent* source) override;
    void DefineProperties(TFiler* filer) override;
    // Draws text with DrawText and flags, with the 3-D copies the style asks for.
    void Paint(TCanvas* canvas, const TRect& rect, const AnsiString& text, UINT flags);

    TMvFont3DStyle GetStyle() const { return FStyle; }
    void SetStyle(TMvFont3DStyle v) { SetField(FStyle, v); }
    TColor GetHighlightColor() const { return FHighlightColor; }
    void SetHighlightColor(TColor v) { SetField(FHighlightColor, v); }
    TColor GetShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor v) { SetField(FShadowColor, v); }
    Integer GetHighlightDepth() const { return FHighlightDepth; }
    void SetHighlightDepth(Integer v) { SetField(FHighlightDepth, v); }
    Integer GetShadowDepth() const { return FShadowDepth; }
    void SetShadowDepth(Integer v) { SetField(FShadowDepth, v); }

private:
    TMvFont3DStyle FStyle = f3dNone;
    TColor FHighlightColor = clBtnHighlight;
    TColor FShadowColor = clBtnShadow;
    Integer FHighlightDepth = 1;
    Integer FShadowDepth = 1;
};

class TMvGlyphs : public TMvPersistent {
public:
    TMvGlyphs();
    ~TMvGlyphs() override;
    void Assign(TPersistent* source) override;
    void DefineProperties(TFiler* filer) override;
    TBitmap* GetBitmap() const { return FBitmap.get(); }
    // Always copies and reports.
    void SetBitmap(TBitmap* value);
    TMvNumGlyphs GetNumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(TMvNumGlyphs v) { SetField(FNumGlyphs, v); }

private:
    std::unique_ptr<TBitmap> FBitmap;
    TMvNumGlyphs FNumGlyphs = 2;
};

// A list of owned bitmaps with its own stream format: the signature 62 54 35 00, the count (signed
// 32-bit, little-endian) and the images as BMP files back to back.
class TMvBitmaps : public TMvPersistent {
public:
    TMvBitmaps() = default;
    ~TMvBitmaps() override;
    void Assign(TPersistent* source) override;

    int GetCount() const { return static_cast<int>(FItems.size()); }
    TBitmap* GetBitmap(int index) const;
    void SetBitmap(int index, TBitmap* value);
    int Add(TBitmap* bitmap);
    void Insert(int index, TBitmap* bitmap);
    void Delete(int index);
    void Exchange(int i, int j);
    void Move(int from, int to);
    int IndexOf(TBitmap* bitmap) const;
    void Clear();

    // The binary property "Bitmaps" of a form: written only when the list is not empty.
    bool HasStoredData() const { return GetCount() > 0; }
    void ReadData(TStream* stream);
    void WriteData(TStream* stream);
    void DefineProperties(TFiler* filer) override;

    virtual void LoadFromStream(TStream* stream);
    virtual void SaveToStream(TStream* stream);
    virtual void LoadFromFile(const AnsiString& fileName);
    virtual void SaveToFile(const AnsiString& fileName);

    static constexpr DWORD Signature = 0x00355462;

private:
    void CheckIndex(int index) const;
    std::vector<std::unique_ptr<TBitmap>> FItems;
};

class TMvIntList : public TObject {
public:
    TMvIntList() = default;
    ~TMvIntList() override;

    Integer GetCount() const { return FCount; }
    void SetCount(Integer value);
    Integer GetCapacity() const { return FCapacity; }
    void SetCapacity(Integer value);
    // Checked: an index outside the list raises "TMvIntList index out of bounds".
    Integer GetItem(Integer index) const;
    Integer Add(Integer value);
    void Delete(Integer index);
    void Clear();

private:
    void Grow();
    Integer FCount = 0;
    Integer FCapacity = 0;
    std::unique_ptr<Integer[]> FItems;
};

class TMvCollection;

class TMvCollectionItem : public TObject {
public:
    explicit TMvCollectionItem(TMvCollection* collection);
    ~TMvCollectionItem() override;
    TMvCollection* GetCollection() const { return FCollection; }
    void SetCollection(TMvCollection* value);
    Integer GetIndex() const { return FIndex; }
    void Changed(bool allItems);

private:
    friend class TMvCollection;
    TMvCollection* FCollection = nullptr;
    Integer FIndex = 0;
};

class TMvCollection : public TObject {
public:
    TMvCollection();
    ~TMvCollection() override;
    int GetCount() const { return FItems->GetCount(); }
    TMvCollectionItem* GetItem(int index) const;
    virtual void Update(TMvCollectionItem* item);
    virtual void BeginUpdate();
    virtual void EndUpdate();
    void Changed();
    void Clear();
    Integer GetUpdateCount() const { return FUpdateCount; }

private:
    friend class TMvCollectionItem;
    void InsertItem(TMvCollectionItem* item);
    void RemoveItem(TMvCollectionItem* item);
    std::unique_ptr<TList> FItems;
    Integer FUpdateCount = 0;
};

// The platform bitmap writes an empty bitmap as a BMP image of no pixels, which its reader refuses: when
// the stream's next image is such an empty one, steps over it and returns true; otherwise leaves the
// position alone and returns false. An empty image whose size runs past the stream's end raises
// EReadError.
bool SkipEmptyBitmapImage(TStream* stream);
