// The grid's mini-HTML cell markup: the text functions that strip, escape and highlight markup, and
// those that read and rewrite the form controls (<CONTROL ...> elements) embedded in it.
// Markup is 8-bit text in the active code page; "upper-cased" means ASCII letters only.
#pragma once

#include "framework/core/Types.h"
#include "framework/graphics/Graphics.h"

// ---- Markup text utilities ----------------------------------------------------------------------

// The plain text: every <BR> and <HR> (any case) becomes CR LF, every other tag goes; a "<" that is
// never closed is kept with the rest of the text. Entities stay as written.
AnsiString HTMLStrip(const AnsiString& markup);
// The text with & " < > escaped, so it can stand in markup (and in an attribute value).
AnsiString FixMarkup(const AnsiString& text);
// The text with every blank written as &nbsp;.
AnsiString FixNonBreaking(const AnsiString& text);
// The markup with every occurrence of text in its visible text (the characters outside tags) wrapped
// in <tag> and </tag>. Occurrences that follow each other directly are each wrapped; an empty text
// leaves the markup unchanged.
AnsiString HiLight(const AnsiString& markup, const AnsiString& text, const AnsiString& tag, bool caseSensitive);
// The markup without <tag> and </tag> (any case); a tag with attributes stays.
AnsiString UnHiLight(const AnsiString& markup, const AnsiString& tag);
// Replaces the first occurrence of find (ASCII case ignored); false when there is none.
bool ReplaceFirstNoCase(const AnsiString& find, const AnsiString& replacement, AnsiString& text);

// ---- Form controls in markup --------------------------------------------------------------------

// The attributes of one <CONTROL ...> element; a missing one is empty. Type is upper-cased and Value
// unescaped; the others are as written.
struct THTMLControlTag {
    AnsiString Type;
    AnsiString Width;
    AnsiString ID;
    AnsiString Value;
    AnsiString Prop;
};

// Reads the attributes of an element text (what follows "<CONTROL" up to its ">"). An attribute is
// a name at the start of a token, outside quoted values, followed by "=" and its value in double
// quotes, so a value that reads "TYPE=..." never redefines the control.
THTMLControlTag ParseControlTag(const AnsiString& element);
// Undoes FixMarkup: &lt; &gt; &amp; &quot; (any case), each decoded once, left to right.
AnsiString UnescapeMarkup(const AnsiString& text);

bool HasHTMLControl(const AnsiString& markup);
// The ID of the first control after the one with this ID (the first of all for an empty ID) that
// takes typed input (not BUTTON, CHECK or RADIO); empty when there is none or no control has the ID.
AnsiString GetNextControlID(const AnsiString& markup, const AnsiString& id);
// IDs are compared exactly (case-sensitive).
bool GetControlValue(const AnsiString& markup, const AnsiString& id, AnsiString& value);
AnsiString GetControlProp(const AnsiString& markup, const AnsiString& id);
// Rewrites the element with this ID as <CONTROL ID VALUE WIDTH TYPE [PROP]> with the new value
// escaped; the markup around it is kept. False, and the markup unchanged, when no element has the ID.
bool SetControlValue(AnsiString& markup, const AnsiString& id, const AnsiString& value);

// ---- The markup renderer ------------------------------------------------------------------------

class TCustomImageList;
class THTMLPictureCache;
class TPictureContainer;

namespace Sghtmle {
// Whether the platform draws controls in the themed look when a visual style is active.
extern const bool IsWinXP;
}

// Lays markup out line by line in bounds and draws it, only measures it (measureOnly) or only tests
// the point (hitX, hitY) against anchors, images in anchors and controls (hitTestOnly). True when the
// point lies on a control, an image inside an anchor or an anchor's text. The canvas font, pen and
// brush are as they were on return. hitAnchor is not cleared on entry; hitControlID is an input with
// hitTestOnly (a control with that ID counts as hit). A picture that cannot be loaded draws nothing.
bool HTMLDrawEx(TCanvas* canvas, const AnsiString& markup, const TRect& bounds, TCustomImageList* images,
                int hitX, int hitY, int focusedAnchor, int hoveredAnchor, int shadowDistance, bool hitTestOnly,
                bool measureOnly, bool printing, bool cellSelected, bool blinkVisible, bool styleHoveredOnly,
                bool wrapWords, bool buttonDown, double scaleFactor, TColor anchorColor, TColor hoverBackColor,
                TColor hoverTextColor, TColor dropShadowColor, AnsiString& hitAnchor, AnsiString& plainText,
                AnsiString& focusedHref, AnsiString& anchorTitle, int& extentX, int& extentY, int& anchorCount,
                int& hitAnchorNumber, TRect& hitAnchorRect, TRect& hitControlRect, AnsiString& hitControlID,
                AnsiString& hitControlValue, AnsiString& hitControlType, THTMLPictureCache* pictureCache,
                TPictureContainer* pictures, HWND themeWindow);

// Copies the whole bitmap onto canvas, stretched into rect (how printed cells scale their images).
void PrintBitmap(TCanvas* canvas, const TRect& rect, TBitmap* bitmap);

// The colour of a markup colour value: "#RRGGBB" (a pair holding a non-hex digit gives 0) or a colour
// name such as "clRed" (unknown names give black).
TColor HTMLColorValue(const AnsiString& value);
