// The instrument controls' published properties in the component stream, as rows of the framework's
// published-property table (framework/core/Published.h, framework/graphics/GraphicsPublished.h). Each
// class lists its rows in its DefineProperties, in the order it publishes them:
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
#pragma once

#include "framework/graphics/GraphicsPublished.h"

// When a property's value is written: the declared default, Always, or When the object says so.
using TMvStored = TPropStored;

inline TMvStored MvStoredAlways() { return TMvStored::Always(); }

// The names of an enumeration's values, indexed by value, spelled as the published identifiers.
using TMvEnumNames = TEnumNames;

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
// The graphics layer's, under the names the instrument library has always used.
inline constexpr auto& MvBrushStyleNames = BrushStyleNames;
inline constexpr auto& MvPenStyleNames = PenStyleNames;
inline constexpr auto& MvPenModeNames = PenModeNames;
inline constexpr auto& MvFontStyleNames = FontStyleNames;
inline constexpr auto& MvFontPitchNames = FontPitchNames;

// The typed rows of one instrument object (integers, enumerations, sets, strings, colours, pictures,
// icons, lists, references, fonts, brushes, pens, owned value objects).
template <class T>
using TMvPublished = TGraphicsPublished<T>;
