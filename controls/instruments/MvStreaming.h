// The instrument controls' published properties in the component stream. C++ has no run-time type
// information to walk a class's published properties, so each class lists them in its DefineProperties,
// one line per property, in the order it publishes them:
//
//     void TMvUpDown::DefineProperties(TFiler* filer)
//     {
//         TMvGraphicImageControl::DefineProperties(filer);
//         TMvPublished<TMvUpDown> p(filer, this);
//         p.Bitmap("GlyphsUp", &TMvUpDown::GetGlyphsUp, &TMvUpDown::SetGlyphsUp);
//         p.Int("NumGlyphs", &TMvUpDown::GetNumGlyphs, &TMvUpDown::SetNumGlyphs, 4);
//         p.Enum("Orientation", &TMvUpDown::GetOrientation, &TMvUpDown::SetOrientation, MvOrientationNames, voVertical);
//         p.Bool("Transparent", &TMvUpDown::GetTransparent, &TMvUpDown::SetTransparent, false);
//     }
//
// The last argument is the stored rule: the declared default, or TMvStored::Always(). An owned value object
// (p.Object("Palette", GetPalette())) streams through its own DefineProperties under dotted names
// ("Palette.Low").
//
// A getter is a const member function or a callable taking the object; a setter a member function or a
// callable taking the object and the value. Values are read back through the setters, so a number
// outside a property's range meets the setter's own rule; a value of another type, or an identifier the
// property does not know, raises EReadError. Events are not streamed: there are no method names to store.
#pragma once

#include "framework/core/Filer.h"
#include "framework/graphics/Graphics.h"

#include <cstddef>
#include <functional>
#include <limits>
#include <span>
#include <type_traits>

// When a property's value is written: a declared default is not written (strings: an empty one is not),
// Always writes every value, When asks the object.
class TMvStored {
public:
    // The declared default.
    TMvStored(Int64 declaredDefault) : FKind(kDefault), FDefault(declaredDefault) {}
    static TMvStored Always() { return TMvStored(kAlways); }
    static TMvStored When(std::function<bool()> stored)
    {
        TMvStored result(kWhen);
        result.FWhen = std::move(stored);
        return result;
    }
    // For a property whose value would be v.
    bool Stores(Int64 v) const { return FKind == kAlways || (FKind == kWhen ? FWhen() : v != FDefault); }
    // For a string, a bitmap or a list: empty counts as the default unless the rule is Always or When.
    bool StoresEmptiable(bool empty) const { return FKind == kAlways || (FKind == kWhen ? FWhen() : !empty); }

private:
    enum Kind { kDefault, kAlways, kWhen };
    explicit TMvStored(Kind kind) : FKind(kind) {}
    Kind FKind;
    Int64 FDefault = 0;
    std::function<bool()> FWhen;
};

inline TMvStored MvStoredAlways() { return TMvStored::Always(); }

// The names of an enumeration's values, indexed by value, spelled as the published identifiers.
using TMvEnumNames = std::span<const char* const>;

// The identifiers of the enumerations the instrument library shares, indexed by value.
inline constexpr const char* MvBevelStyleNames[] = {"bsNone", "bsLowered", "bsRaised"};
inline constexpr const char* MvBevelOutlineStyleNames[] = {"osOuter", "osInner", "osNone"};
inline constexpr const char* MvFont3DStyleNames[] = {"f3dNone", "f3dRaised", "f3dSunken", "f3dShadow"};
inline constexpr const char* MvOrientationNames[] = {"voVertical", "voHorizontal"};
inline constexpr const char* MvDrawStyleNames[] = {"dsOwnerDraw", "dsNormal"};
inline constexpr const char* MvTickMarksNames[] = {"tmNone", "tmBoth", "tmBottomRight", "tmTopLeft"};
inline constexpr const char* MvTransparentModeNames[] = {"tmPixel", "tmColor"};
inline constexpr const char* MvTextAlignmentNames[] = {"vtaLeft",       "vtaCenter", "vtaRight",
                                                       "vtaTopLeft",    "vtaTop",    "vtaTopRight",
                                                       "vtaBottomLeft", "vtaBottom", "vtaBottomRight"};
inline constexpr const char* MvAlignmentNames[] = {"vaLeftJustify", "vaRightJustify", "vaCenter"};
inline constexpr const char* MvGradDirectionNames[] = {"gdUpDown",        "gdUpDownHalf", "gdLeftRight",
                                                       "gdLeftRightHalf", "gdChord1",     "gdChord2"};
inline constexpr const char* MvImageTextLayoutNames[] = {"ImageLeft", "ImageRight", "ImageTop", "ImageBottom"};
inline constexpr const char* MvProgressStyleNames[] = {"psBottomLeft", "psTopRight"};
inline constexpr const char* MvScrollDirectionNames[] = {"sdRightToLeft", "sdLeftToRight", "sdTopToBottom",
                                                         "sdBottomToTop"};

inline constexpr const char* MvTimerTypeNames[] = {"ttThread", "ttSystem"};
inline constexpr const char* MvThreadPriorityNames[] = {"tpIdle",   "tpLowest",  "tpLower",       "tpNormal",
                                                        "tpHigher", "tpHighest", "tpTimeCritical"};
inline constexpr const char* MvBrushStyleNames[] = {"bsSolid",      "bsClear",     "bsHorizontal", "bsVertical",
                                                    "bsFDiagonal",  "bsBDiagonal", "bsCross",      "bsDiagCross"};
inline constexpr const char* MvPenStyleNames[] = {"psSolid",      "psDash",  "psDot",        "psDashDot",
                                                  "psDashDotDot", "psClear", "psInsideFrame"};
inline constexpr const char* MvPenModeNames[] = {"pmBlack",     "pmWhite",        "pmNop",        "pmNot",
                                                 "pmCopy",      "pmNotCopy",      "pmMergePenNot", "pmMaskPenNot",
                                                 "pmMergeNotPen", "pmMaskNotPen", "pmMerge",      "pmNotMerge",
                                                 "pmMask",      "pmNotMask",      "pmXor",        "pmNotXor"};
inline constexpr const char* MvFontStyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
inline constexpr const char* MvFontPitchNames[] = {"fpDefault", "fpVariable", "fpFixed"};

// Writes and reads one object's published properties through a filer (not bound to a class).
class TMvStreamer {
public:
    explicit TMvStreamer(TFiler* filer) : FFiler(filer) {}
    TFiler* Filer() const { return FFiler; }

    void Integer(const AnsiString& name, const std::function<Int64()>& get, const std::function<void(Int64)>& set,
                 const TMvStored& stored);
    void Boolean(const AnsiString& name, const std::function<bool()>& get, const std::function<void(bool)>& set,
                 const TMvStored& stored);
    // As the colour's identifier where it has one, else as an integer; both are read.
    void Color(const AnsiString& name, const std::function<TColor()>& get, const std::function<void(TColor)>& set,
               const TMvStored& stored);
    // As the value's name; a value without a name is written as an integer and read back as one.
    void Enumeration(const AnsiString& name, TMvEnumNames names, const std::function<int()>& get,
                     const std::function<void(int)>& set, const TMvStored& stored);
    // A set of an enumeration's values (bit i: value i), as a list of their names.
    void SetOf(const AnsiString& name, TMvEnumNames names, const std::function<UInt64()>& get,
               const std::function<void(UInt64)>& set, const TMvStored& stored);
    void String(const AnsiString& name, const std::function<AnsiString()>& get,
                const std::function<void(const AnsiString&)>& set, const TMvStored& stored);
    void WideText(const AnsiString& name, const std::function<WideString()>& get,
                  const std::function<void(const WideString&)>& set, const TMvStored& stored);
    // As a binary block in the bitmap's own stream form. The setter receives the bitmap read (empty: none).
    void Bitmap(const AnsiString& name, const std::function<TBitmap*()>& get, const std::function<void(TBitmap*)>& set,
                const TMvStored& stored);
    // As a list of strings, read into the list itself.
    void Strings(const AnsiString& name, TStrings* list, const TMvStored& stored);
    // Another component, by its name (none, or one without a name, is not written). It is looked for among the components of the
    // read component's owner; a name none of them has raises EReadError.
    void Reference(const AnsiString& name, const std::function<TComponent*()>& get,
                   const std::function<void(TComponent*)>& set);
    // An owned font, brush or pen under "name.": a font's Charset, Color, Height, Name, Pitch and Style
    // (its Color, Height and Name always); a brush's Color and Style; a pen's Color, Mode, Style and Width.
    // defaultColor is the colour the owner gives a new brush or pen.
    void Font(const AnsiString& name, TFont* font);
    void Brush(const AnsiString& name, TBrush* brush, TColor defaultColor);
    void Pen(const AnsiString& name, TPen* pen, TColor defaultColor);
    // An owned value object's own DefineProperties, under "name." (nested ones compose: "Bevel.Inner...").
    void Object(const AnsiString& name, TPersistent* value);
    // A floating-point number, written whole (8 bytes) when stored answers true; an integer is read as the
    // number it is.
    void Float(const AnsiString& name, const std::function<double()>& get, const std::function<void(double)>& set,
               const std::function<bool()>& stored);
    // As a binary block in the icon's own file form (written when the icon is not empty).
    void Icon(const AnsiString& name, const std::function<TIcon*()>& get, const std::function<void(TIcon*)>& set);

private:
    TFiler* FFiler;
};

namespace MvStreamingDetail {
// The setter's value type is the getter's result type.
template <class T, class G>
using Value = std::decay_t<std::invoke_result_t<G, T*>>;

// A stored integer brought into the property's own type: a number the type cannot hold is held at the
// type's ends first, so the setter sees the nearest value and applies its own range.
template <class V>
V FromStored(Int64 v)
{
    if constexpr (std::is_unsigned_v<V> && sizeof(V) == 4)
        return static_cast<V>(static_cast<std::uint32_t>(v));   // written as its 32-bit pattern
    else {
        using L = std::numeric_limits<V>;
        if (v < static_cast<Int64>(L::min()))
            return L::min();
        if (v > static_cast<Int64>(L::max()))
            return L::max();
        return static_cast<V>(v);
    }
}
template <class S>
struct SetElement;
template <class E>
struct SetElement<TSet<E>> {
    using type = E;
};
}  // namespace MvStreamingDetail

// TMvStreamer bound to one object of class T, taking getters and setters as member functions.
template <class T>
class TMvPublished {
public:
    TMvPublished(TFiler* filer, T* object) : FStreamer(filer), FObject(object) {}
    TMvStreamer& Streamer() { return FStreamer; }

    template <class G, class S>
    TMvPublished& Int(const AnsiString& name, G get, S set, const TMvStored& stored)
    {
        using V = MvStreamingDetail::Value<T, G>;
        FStreamer.Integer(
            name, [this, get] { return static_cast<Int64>(std::invoke(get, Obj())); },
            [this, set](Int64 v) { std::invoke(set, FObject, MvStreamingDetail::FromStored<V>(v)); }, stored);
        return *this;
    }
    template <class G, class S>
    TMvPublished& Bool(const AnsiString& name, G get, S set, const TMvStored& stored)
    {
        FStreamer.Boolean(
            name, [this, get] { return static_cast<bool>(std::invoke(get, Obj())); },
            [this, set](bool v) { std::invoke(set, FObject, v); }, stored);
        return *this;
    }
    template <class G, class S>
    TMvPublished& Color(const AnsiString& name, G get, S set, const TMvStored& stored)
    {
        FStreamer.Color(
            name, [this, get] { return static_cast<TColor>(std::invoke(get, Obj())); },
            [this, set](TColor v) { std::invoke(set, FObject, v); }, stored);
        return *this;
    }
    template <class G, class S>
    TMvPublished& Enum(const AnsiString& name, G get, S set, TMvEnumNames names, const TMvStored& stored)
    {
        using V = MvStreamingDetail::Value<T, G>;
        FStreamer.Enumeration(
            name, names, [this, get] { return static_cast<int>(std::invoke(get, Obj())); },
            [this, set](int v) { std::invoke(set, FObject, static_cast<V>(v)); }, stored);
        return *this;
    }
    // G returns a TSet<E>.
    template <class G, class S>
    TMvPublished& Set(const AnsiString& name, G get, S set, TMvEnumNames names, const TMvStored& stored)
    {
        using V = MvStreamingDetail::Value<T, G>;
        FStreamer.SetOf(
            name, names,
            [this, get, names] {
                const V value = std::invoke(get, Obj());
                UInt64 bits = 0;
                for (size_t i = 0; i < names.size() && i < 64; ++i)
                    if (value.Contains(static_cast<typename MvStreamingDetail::SetElement<V>::type>(i)))
                        bits |= UInt64(1) << i;
                return bits;
            },
            [this, set, names](UInt64 bits) {
                V value;
                for (size_t i = 0; i < names.size() && i < 64; ++i)
                    if (bits & (UInt64(1) << i))
                        value.Include(static_cast<typename MvStreamingDetail::SetElement<V>::type>(i));
                std::invoke(set, FObject, value);
            },
            stored);
        return *this;
    }
    template <class G, class S>
    TMvPublished& Str(const AnsiString& name, G get, S set, const TMvStored& stored = 0)
    {
        FStreamer.String(
            name, [this, get] { return AnsiString(std::invoke(get, Obj())); },
            [this, set](const AnsiString& v) { std::invoke(set, FObject, v); }, stored);
        return *this;
    }
    template <class G, class S>
    TMvPublished& Wide(const AnsiString& name, G get, S set, const TMvStored& stored = 0)
    {
        FStreamer.WideText(
            name, [this, get] { return WideString(std::invoke(get, Obj())); },
            [this, set](const WideString& v) { std::invoke(set, FObject, v); }, stored);
        return *this;
    }
    template <class G, class S>
    TMvPublished& Bitmap(const AnsiString& name, G get, S set, const TMvStored& stored = 0)
    {
        FStreamer.Bitmap(
            name, [this, get]() -> TBitmap* { return std::invoke(get, Obj()); },
            [this, set](TBitmap* v) { std::invoke(set, FObject, v); }, stored);
        return *this;
    }
    TMvPublished& Strings(const AnsiString& name, TStrings* list, const TMvStored& stored = 0)
    {
        FStreamer.Strings(name, list, stored);
        return *this;
    }
    // G returns a pointer to a component class C, S takes one.
    template <class G, class S>
    TMvPublished& Ref(const AnsiString& name, G get, S set)
    {
        using C = std::remove_pointer_t<MvStreamingDetail::Value<T, G>>;
        FStreamer.Reference(
            name, [this, get]() -> TComponent* { return std::invoke(get, Obj()); },
            [this, set](TComponent* v) {
                C* target = dynamic_cast<C*>(v);
                if (v && !target)
                    throw EReadError("Invalid property value");
                std::invoke(set, FObject, target);
            });
        return *this;
    }
    TMvPublished& Font(const AnsiString& name, TFont* font)
    {
        FStreamer.Font(name, font);
        return *this;
    }
    TMvPublished& Brush(const AnsiString& name, TBrush* brush, TColor defaultColor)
    {
        FStreamer.Brush(name, brush, defaultColor);
        return *this;
    }
    TMvPublished& Pen(const AnsiString& name, TPen* pen, TColor defaultColor)
    {
        FStreamer.Pen(name, pen, defaultColor);
        return *this;
    }
    TMvPublished& Object(const AnsiString& name, TPersistent* value)
    {
        FStreamer.Object(name, value);
        return *this;
    }
    // A value equal to declaredDefault is not written (a NaN default: a NaN is not).
    template <class G, class S>
    TMvPublished& Float(const AnsiString& name, G get, S set, double declaredDefault)
    {
        FStreamer.Float(
            name, [this, get] { return static_cast<double>(std::invoke(get, Obj())); },
            [this, set](double v) { std::invoke(set, FObject, v); },
            [this, get, declaredDefault] {
                const double v = static_cast<double>(std::invoke(get, Obj()));
                return !(v == declaredDefault || (v != v && declaredDefault != declaredDefault));
            });
        return *this;
    }
    // Written by the rule Always or When (a declared default is the overload above).
    template <class G, class S>
    TMvPublished& Float(const AnsiString& name, G get, S set, const TMvStored& stored)
    {
        FStreamer.Float(
            name, [this, get] { return static_cast<double>(std::invoke(get, Obj())); },
            [this, set](double v) { std::invoke(set, FObject, v); }, [stored] { return stored.Stores(0); });
        return *this;
    }
    template <class G, class S>
    TMvPublished& Icon(const AnsiString& name, G get, S set)
    {
        FStreamer.Icon(
            name, [this, get]() -> TIcon* { return std::invoke(get, Obj()); },
            [this, set](TIcon* v) { std::invoke(set, FObject, v); });
        return *this;
    }

private:
    T* Obj() const { return FObject; }
    TMvStreamer FStreamer;
    T* FObject;
};
