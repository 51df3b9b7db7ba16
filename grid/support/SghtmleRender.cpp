// The markup renderer: lays cell markup out line by line, in two passes per line (measure, then draw),
// and answers which anchor or control lies under a point.
#include "grid/support/Sghtmle.h"

#include "grid/support/Gxxpvs.h"
#include "grid/support/Picturecontainer.h"

#include "framework/core/SysUtils.h"
#include "framework/graphics/DesktopIcons.h"
#include "framework/graphics/Gdi.h"
#include "framework/graphics/ImgList.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace Sghtmle {
// Every platform this system runs on draws the themed look when a style is active.
const bool IsWinXP = true;
}

namespace {

// Turns cell markup into painted, measured or hit-tested output, one line at a time. HTMLDrawEx
// saves the canvas state, resets results and starts TRenderer::Run, which first rewrites the
// markup with LayoutMarkup. For each line LineProc runs once to measure, settling height, width
// and line end, and, unless only measuring is asked for, again over the same characters to paint
// or hit-test at the aligned position. LineProc cuts text into runs and hands tags to Tag, which
// calls their handlers. The passes share the canvas, so each keeps its own font and TPassState
// between lines.
constexpr UINT BaseTextFlags = DT_BOTTOM | DT_SINGLELINE | DT_EXPANDTABS | DT_EXTERNALLEADING | DT_NOPREFIX;

// Folds byte by byte and keeps the length, so an offset found in the result is valid in the
// original too. AttrValue depends on this when it takes a value from the tag as written.
AnsiString Upper(const AnsiString& s)
{
    AnsiString r = s;
    for (char& c : r)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

AnsiString Lower(const AnsiString& s)
{
    AnsiString r = s;
    for (char& c : r)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// Only s is folded, so word has to be given in upper case. A text that ends before the word does
// not match.
bool StartsNoCase(const AnsiString& s, size_t at, const char* word)
{
    for (size_t i = 0; word[i]; ++i) {
        if (at + i >= s.size() || std::toupper(static_cast<unsigned char>(s[at + i])) != word[i])
            return false;
    }
    return true;
}

// Reads an integer the way the framework does: leading blanks, a sign, "$" or "0x" hexadecimal; reading
// stops at the first character that is not part of the number and the value so far counts.
int ReadInt(const AnsiString& s)
{
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Text without a leading number gives 0, "12px" gives 12 and "$1F" gives 31.
    long long value = 0;
    for (; i < s.size(); ++i) {
        const int c = std::toupper(static_cast<unsigned char>(s[i]));
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            break;
        value = value * base + digit;
        // Limiting after each digit keeps the next multiplication far inside 64 bits, however many
        // digits the markup holds. A negative number therefore goes down to -2147483647.
        if (value > 0x7FFFFFFF)
            value = 0x7FFFFFFF;
    }
    return static_cast<int>(negative ? -value : value);
}

// Sizes, positions and indents the markup gives are taken within what a drawing surface can hold;
// the running figures of a layout (advances, extents, counters) stop at a limit far beyond any screen
// or page instead of wrapping round.
constexpr int MaxMarkupSize = 32767;
// Two figures at this limit add up to 2 to the power of 30, which an int still holds.
constexpr int MaxLayoutFigure = 1 << 29;
// The list level up to which an item's indent (12 pixels a level) stays within MaxMarkupSize.
constexpr int MaxListLevel = MaxMarkupSize / 12;

int Bounded(int value, int low = -MaxMarkupSize, int high = MaxMarkupSize) { return std::clamp(value, low, high); }
// A negative size counts as 0, which the callers treat as no size given.
int ReadSize(const AnsiString& s) { return Bounded(ReadInt(s), 0); }

// a + b, held within +-MaxLayoutFigure.
int Grow(int a, int b)
{
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(a) + b, -MaxLayoutFigure, MaxLayoutFigure));
}

// Stops at the limit instead of overflowing; anchors and images are numbered with it.
void CountUp(int& counter)
{
    if (counter < MaxLayoutFigure)
        ++counter;
}

// A size times the print scale, within MaxLayoutFigure.
int Scaled(int size, double scale)
{
    // The limits are checked while the value is still a double, because converting one that does
    // not fit an int is undefined.
    const double value = size * scale;
    return value >= MaxLayoutFigure ? MaxLayoutFigure : value <= -MaxLayoutFigure ? -MaxLayoutFigure : static_cast<int>(value);
}

// Entities: decoded once, left to right, in text and attribute values (never in the tag structure).
struct TEntity {
    // Name is the upper-case spelling with its ampersand and semicolon, as StartsNoCase needs it;
    // Value is a single byte, so decoding never makes a text longer.
    const char* Name;
    char Value;
};
constexpr TEntity Entities[] = {
    {"&AMP;", '&'},          {"&QUOT;", '"'},         {"&SECT;", '\xA7'}, {"&PERMIL;", '\x89'},
    {"&REG;", '\xAE'},       {"&COPY;", '\xA9'},      {"&PARA;", '\xB6'}, {"&TRADE;", '\x99'},
    {"&EURO;", '\x80'},      {"&NBSP;", ' '},         {"&LT;", '<'},      {"&GT;", '>'},
};

AnsiString DecodeEntities(const AnsiString& s)
{
    if (s.find('&') == AnsiString::npos)
        return s;
    AnsiString r;
    r.reserve(s.size());
    // Moves past the whole entity after a match, so "&amp;lt;" shows as "&lt;". An ampersand that
    // starts no known entity is copied as it is.
    for (size_t i = 0; i < s.size();) {
        bool done = false;
        if (s[i] == '&') {
            for (const TEntity& e : Entities) {
                if (StartsNoCase(s, i, e.Name)) {
                    r += e.Value;
                    i += std::char_traits<char>::length(e.Name);
                    done = true;
                    break;
                }
            }
        }
        if (!done)
            r += s[i++];
    }
    return r;
}

// The value of an attribute: its name searched in the upper-cased tag, the value between the first
// double quote after it and the next one, taken from source (the tag as written or upper-cased).
AnsiString AttrValue(const AnsiString& upperTag, const AnsiString& source, const char* name, bool* found = nullptr)
{
    // Takes the first place the name occurs, even as the tail of a longer name. FontTag therefore
    // asks for " COLOR" with its blank, since plain COLOR would also match inside BGCOLOR. The
    // found flag reports the name alone, so a caller can tell an empty value from a missing
    // attribute.
    const size_t at = upperTag.find(name);
    if (found)
        *found = at != AnsiString::npos;
    if (at == AnsiString::npos)
        return AnsiString();
    const size_t q1 = upperTag.find('"', at);
    if (q1 == AnsiString::npos)
        return AnsiString();
    const size_t q2 = upperTag.find('"', q1 + 1);
    // Without a closing quote the value runs to the end of the tag. The quotes are located in the
    // folded tag, but the same offsets cut the value out of source.
    const size_t end = q2 == AnsiString::npos ? upperTag.size() : q2;
    return DecodeEntities(source.substr(q1 + 1, end - q1 - 1));
}

int HexDigit(char c)
{
    const int u = std::toupper(static_cast<unsigned char>(c));
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Value holds red in the low byte, then green, then blue, so clred is 0x0000FF. Names are
// lower-case because NamedColor folds its argument that way.
struct TNamedColor {
    const char* Name;
    TColor Value;
};
constexpr TNamedColor PlainColors[] = {
    {"clred", 0x0000FF},   {"clblack", 0x000000}, {"clblue", 0xFF0000},    {"clgreen", 0x008000},
    {"claqua", 0xFFFF00},  {"clyellow", 0x00FFFF}, {"clfuchsia", 0xFF00FF}, {"clwhite", 0xFFFFFF},
    {"cllime", 0x00FF00},  {"clsilver", 0xC0C0C0}, {"clgray", 0x808080},    {"clolive", 0x008080},
    {"clnavy", 0x800000},  {"clpurple", 0x800080}, {"clteal", 0x808000},    {"clmaroon", 0x000080},
};
// The position in this table is part of the colour: NamedColor adds it to 0x80000001, so clwindow
// at index 4 becomes 0x80000005, the system's window colour. Entries must not be reordered or left
// out.
constexpr const char* SystemColors[] = {
    "clbackground",   "clactivecaption",  "clinactivecaption", "clmenu",          "clwindow",
    "clwindowframe",  "clmenutext",       "clwindowtext",      "clcaptiontext",   "clactiveborder",
    "clinactiveborder", "clappworkspace", "clhighlight",       "clhighlighttext", "clbtnface",
    "clbtnshadow",    "clgraytext",       "clbtntext",         "clinactivecaptiontext", "clbtnhighlight",
    "cl3ddkshadow",   "cl3dlight",        "clinfotext",        "clinfobk",
};

TColor NamedColor(const AnsiString& value)
{
    const AnsiString name = Lower(value);
    for (const TNamedColor& c : PlainColors)
        if (name == c.Name)
            return c.Value;
    for (size_t i = 0; i < std::size(SystemColors); ++i)
        if (name == SystemColors[i])
            return static_cast<TColor>(0x80000001u + i);
    return 0;
}

// Skips the first character and reads three pairs, putting red lowest. "#FF8000" gives 255, 128
// shifted by 8 and 0, together 0x0080FF. A pair beyond the end of the text counts as 0.
TColor HexColor(const AnsiString& value)
{
    auto pair = [&](size_t at) {
        if (at + 2 > value.size())
            return 0;
        const int hi = HexDigit(value[at]);
        const int lo = HexDigit(value[at + 1]);
        return hi < 0 || lo < 0 ? 0 : hi * 16 + lo;
    };
    return pair(1) + (pair(3) << 8) + (pair(5) << 16);
}

// 1 to 5 are steps that stand for 8 to 16 points; other numbers are taken as the point size
// itself, so 6 is smaller than 1. Zero and negative results are turned away by FontTag.
int FontSizeOf(int n)
{
    switch (n) {
    case 1: return 8;
    case 2: return 10;
    case 3: return 12;
    case 4: return 14;
    case 5: return 16;
    default: return n;
    }
}

// The state tags change; each pass carries its own copy from line to line.
struct TPassState {
    bool InAnchor = false;
    AnsiString Link;
    // The number of the anchor opened last, counting from 1. HoveredAnchor uses the same numbers,
    // while FocusedAnchor counts from 0, hence the "+ 1" in the comparisons with it.
    int AnchorCounter = 0;
    int ListLevel = 0;
    // Counts the images met so far. The two passes have to arrive at the same number for an image,
    // because HitImageOrdinal is set in one pass and compared in the other.
    int ImageOrdinal = 0;
    // Set while a paragraph with a background is open, so LineProc paints the band again for each
    // further line.
    bool ParBackground = false;
    bool Shadow = false;
    bool Hidden = false;
    bool ErrorMark = false;
    bool Sub = false;
    bool Sup = false;
    TColor SavedFontBrush = clNone;  // FONT BGCOLOR / BODY BGCOLOR
    TColor SavedParBrush = clNone;   // P BGCOLOR
    TColor SavedHoverBrush = clNone; // hovered anchor
    TColor SavedHoverFont = clNone;
    // clNone also tells that no highlight is open, so a stray closing tag changes nothing.
    TColor SavedHiFont = clNone;     // HI
    TColor SavedHiBrush = clNone;
    bool Rotated = false;
    int AnchorStartX = 0; // x advance where the open anchor began, -1 on an earlier line
    int AnchorStartTop = 0;
    // Set by a text run under the point and used up by CloseAnchor, which alone knows where the
    // anchor's rectangle ends.
    bool AnchorRunHit = false;
};

// The parameters of HTMLDrawEx in one place. The references are the caller's own variables, so
// results appear there as soon as they are assigned. HTMLDrawEx fills the members by position, so
// a new one has to go into the same place in its initialiser list.
struct TArgs {
    TCanvas* C;
    TRect Bounds;
    TCustomImageList* Images;
    int HitX, HitY, FocusedAnchor, HoveredAnchor, ShadowDistance;
    bool HitTestOnly, MeasureOnly, Printing, CellSelected, BlinkVisible, StyleHoveredOnly, WrapWords, ButtonDown;
    double ScaleFactor;
    TColor AnchorColor, HoverBackColor, HoverTextColor, DropShadowColor;
    AnsiString& HitAnchor;
    AnsiString& PlainText;
    AnsiString& FocusedHref;
    AnsiString& AnchorTitle;
    int& ExtentX;
    int& ExtentY;
    int& AnchorCount;
    int& HitAnchorNumber;
    TRect& HitAnchorRect;
    TRect& HitControlRect;
    AnsiString& HitControlID;
    AnsiString& HitControlValue;
    AnsiString& HitControlType;
    THTMLPictureCache* PictureCache;
    TPictureContainer* Pictures;
    HWND ThemeWindow;
};

class TRenderer : public TArgs {
public:
    explicit TRenderer(const TArgs& args) : TArgs(args) {}

    // The canvas has one font but the passes need two: MeasureFont and DrawFont carry each pass's
    // font from one line to the next. BaseFont is the font on entry, to which closing tags go
    // back. The last two hold the font from before a rotation, one for each pass.
    TFont BaseFont, MeasureFont, DrawFont, PreRotateMeasure, PreRotateDraw;
    TPassState MS, DS;
    // The brush colour the caller's canvas came with, or clNone if it was clear; hidden blinking
    // text and multi-frame pictures use it as the background.
    TColor EntryBrush = clNone;
    bool Themed = false;
    UINT TextFlags = BaseTextFlags;
    // The image or control last found under the point. The measuring pass sets it first, so Image
    // can already show the ALT picture when the same line is drawn.
    int HitImageOrdinal = -1;

    // Per line.
    bool Measuring = true;  // the line procedure's measuring flag
    bool Drawing = false;   // paints (the drawing pass without HitTestOnly)
    bool MeasurePass = true;
    // Points to the state of the pass that is running, so the tag handlers need not know which one
    // it is. Run switches it together with the font.
    TPassState* S = &MS;
    TRect LineRect;
    // XAdvance is the distance already used from the line's left edge, and LineHeight grows with
    // the tallest item. TextOffset lifts the text off the line's bottom beside an image, while
    // SubExtra and SupExtra are the room added for lowered and raised text.
    int LineHeight = 0, BaseHeight = 0, XAdvance = 0, TextOffset = 0, SubExtra = 0, SupExtra = 0;
    int TrailingBlank = 0;
    // EndOfLine stops the line after what was just handled. LineFull means the current item did
    // not fit and has not been consumed, so it opens the next line. ItemHit tells Run that the
    // point was on a control or on an image in an anchor.
    bool EndOfLine = false, LineFull = false, LiOnLine = false, ItemHit = false;
    // The text already placed on this line. LineProc looks at its last character to tell whether
    // the next run starts a new word.
    AnsiString LineRuns;
    TRect FocusRect;
    bool FocusOpen = false;

    int GH() { return C->TextHeight("gh"); }

    // clNone stands for a clear brush here and in BrushNow, so a colour saved with one and
    // restored with the other also brings back "no background".
    void SetBrush(TColor colour)
    {
        if (colour == clNone) {
            C->GetBrush()->SetColor(clNone);
            C->GetBrush()->SetStyle(bsClear);
        } else {
            C->GetBrush()->SetColor(colour);
        }
    }
    TColor BrushNow() { return C->GetBrush()->GetStyle() == bsClear ? clNone : C->GetBrush()->GetColor(); }

    void SetStyle(TFontStyle style, bool on)
    {
        TFontStyles s = C->GetFont()->GetStyle();
        if (on)
            s.Include(style);
        else
            s.Exclude(style);
        C->GetFont()->SetStyle(s);
    }

    void DrawFocus(TRect r)
    {
        r.Left -= 1;
        r.Right += 1;
        C->DrawFocusRect(r);
    }

    THTMLPicture* FindPicture(const AnsiString& src, const AnsiString& srcAsWritten)
    {
        try {
            // An address goes to the cache, and a name without a colon to the container. Anything
            // else, such as a path with a drive letter, finds no picture.
            if (src.find("://") != AnsiString::npos) {
                if (!PictureCache)
                    return nullptr;
                // The cache is keyed by the address as written: file names keep their case.
                THTMLPicture* picture = PictureCache->FindPicture(srcAsWritten);
                if (!picture) {
                    picture = PictureCache->AddPicture();
                    // The asynchronous mode is switched off before loading, because Image reads
                    // the picture's size as soon as this function returns.
                    picture->SetAsynch(false);
                    picture->LoadFromURL(srcAsWritten);
                }
                return picture;
            }
            if (src.find(':') == AnsiString::npos && Pictures)
                return Pictures->FindPicture(src);
        } catch (const std::exception&) {
            // A picture that cannot be loaded is drawn as nothing.
        }
        return nullptr;
    }

    // Places an item of width w and height h; true when it fits on this line.
    bool PlaceItem(int w, int h)
    {
        const int lineWidth = LineRect.Right - LineRect.Left;
        // An item wider than the whole line, or the first on it, is placed even though it sticks
        // out; refused, it would be refused again on each new line and Run would never get past
        // it. With a width of 100 and 80 used, an item of 30 goes to the next line, but one of 120
        // is placed here.
        if (XAdvance + w <= lineWidth || w > lineWidth || XAdvance == 0) {
            XAdvance = Grow(XAdvance, w);
            LineHeight = std::max(LineHeight, h);
            return true;
        }
        LineFull = true;
        return false;
    }

    bool PointOnItem(int w, int h) const
    {
        // The item covers the pixels from its left and top edges up to, not including, left + w and
        // top + h: the rectangle it is drawn in and reported by.
        // The caller's point may lie anywhere an int reaches: measured from the line in 64 bits.
        const Int64 x = Int64{HitX} - LineRect.Left;
        return x >= XAdvance && x < Int64{XAdvance} + w && HitY >= LineRect.Top && HitY < Int64{LineRect.Top} + h;
    }

    // The room a list image or an icon takes on the line, which is also the size it is drawn at. On screen
    // its pixels follow the canvas resolution; printed, they follow the print scale alone, which already
    // carries the printer's resolution (stretching a resolution-scaled size by it again drew the picture
    // several times too large, over the text after it and out of its cell).
    int PictureRoom(int pixels, int ppi) const
    {
        // An image 16 pixels wide takes 16 * 120 / 96 = 20 on a 120 dpi screen, and 64 in print at
        // a scale of 4. A resolution of 0 or less is read as 96.
        return Printing ? Scaled(pixels, ScaleFactor) : pixels * (ppi > 0 ? ppi : 96) / 96;
    }

    void Image(const AnsiString& tag)
    {
        // Counted before the early returns below, so an image that cannot be shown still has its
        // number and those after it keep theirs in both passes.
        CountUp(S->ImageOrdinal);
        const AnsiString up = Upper(tag);
        AnsiString src = AttrValue(up, up, "SRC");
        AnsiString srcWritten = AttrValue(up, tag, "SRC");
        bool hasAlt = false;
        const AnsiString alt = AttrValue(up, up, "ALT", &hasAlt);
        // While the point is on this image inside an anchor, the ALT picture takes the place of
        // the SRC one.
        if (hasAlt && !alt.empty() && HitImageOrdinal == S->ImageOrdinal) {
            src = alt;
            srcWritten = AttrValue(up, tag, "ALT");
        }
        const int width = ReadSize(AttrValue(up, up, "WIDTH"));
        const int height = ReadSize(AttrValue(up, up, "HEIGHT"));
        // Both sizes are needed; with only one given, the picture keeps its own.
        const bool stretch = width > 0 && height > 0;
        const int ppiX = GetDeviceCaps(C->GetHandle(), LOGPIXELSX);
        const int ppiY = GetDeviceCaps(C->GetHandle(), LOGPIXELSY);

        int w = 0, h = 0;
        // Painting is put off into a function: the size has to be known first, then the hit test
        // and the placing decide whether and where it is drawn.
        std::function<void(int, int)> draw;
        if (StartsNoCase(src, 0, "IDX:")) {
            const int index = ReadInt(src.substr(4));
            if (!Images || index < 0 || index >= Images->GetCount())
                return;
            w = PictureRoom(Images->GetWidth(), ppiX);
            h = PictureRoom(Images->GetHeight(), ppiY);
            draw = [this, index, w, h](int x, int y) {
                if (!Printing) {
                    Images->Draw(C, x, y, index);
                    return;
                }
                // The list draws at its own size, so in print the image first goes into a bitmap,
                // which is then stretched to the room taken on the line.
                TBitmap bitmap;
                bitmap.SetSize(Images->GetWidth(), Images->GetHeight());
                Images->Draw(bitmap.GetCanvas(), 0, 0, index);
                PrintBitmap(C, Rect(x, y, Grow(x, w), Grow(y, h)), &bitmap);
            };
        } else if (StartsNoCase(src, 0, "SSYS:") || StartsNoCase(src, 0, "LSYS:")) {
            // The desktop's icon of a file or folder named as written, or a standard icon by number.
            const bool large = StartsNoCase(src, 0, "LSYS:");
            const AnsiString name = srcWritten.substr(5);
            // Shared, because the drawing function keeps the icon beyond this block and
            // std::function needs a callable that can be copied.
            auto icon = std::make_shared<TIcon>();
            const bool number = !name.empty() && name.find_first_not_of("0123456789") == AnsiString::npos;
            // At most nine digits are passed to std::stoi, so the number always fits an int and
            // the conversion cannot throw. A name made of digits is thus never looked up as a
            // file.
            const bool found = number ? name.size() <= 9 && GetDesktopStandardIcon(std::stoi(name), large, *icon)
                                      : GetDesktopFileIcon(name, large, *icon);
            if (!found)
                return;
            w = PictureRoom(icon->GetWidth(), ppiX);
            h = PictureRoom(icon->GetHeight(), ppiY);
            draw = [this, icon, w, h](int x, int y) { C->StretchDraw(Rect(x, y, Grow(x, w), Grow(y, h)), icon.get()); };
        } else {
            THTMLPicture* picture = FindPicture(src, srcWritten);
            if (!picture || picture->GetEmpty())
                return;
            const int natW = stretch ? width : Bounded(picture->GetMaxWidth(), 0);
            const int natH = stretch ? height : Bounded(picture->GetMaxHeight(), 0);
            w = natW * (ppiX > 0 ? ppiX : 96) / 96;
            h = natH * (ppiY > 0 ? ppiY : 96) / 96;
            draw = [this, picture, stretch, width, height](int x, int y) {
                try {
                    if (stretch) {
                        C->StretchDraw(Rect(x, y, x + width, y + height), picture);
                        return;
                    }
                    // The area of a picture with several frames is filled with the entry
                    // background first, so a frame drawn earlier does not show through the new
                    // one.
                    if (picture->GetFrameCount() > 1 && EntryBrush != clNone) {
                        const TColor keep = BrushNow();
                        SetBrush(EntryBrush);
                        C->FillRect(Rect(x, y, x + picture->GetMaxWidth(), y + picture->GetMaxHeight()));
                        SetBrush(keep);
                    }
                    C->Draw(x + picture->GetFrameXPos(), y + picture->GetFrameYPos(), picture);
                } catch (const std::exception&) {
                    // A picture that cannot be decoded is drawn as nothing.
                }
            };
        }
        if (up.find("\"TOP") != AnsiString::npos)
            TextOffset = std::max(0, LineHeight - GH());
        else if (up.find("\"MIDDLE") != AnsiString::npos)
            TextOffset = std::max(0, (LineHeight - GH()) / 2);

        if (S->InAnchor && PointOnItem(w, h)) {
            HitAnchor = S->Link;
            HitImageOrdinal = S->ImageOrdinal;
            ItemHit = true;
        }
        // Taken before PlaceItem, which moves XAdvance past the image.
        const int x = LineRect.Left + XAdvance;
        if (PlaceItem(w, h) && Drawing)
            draw(x, LineRect.Top);
    }

    void Control(const AnsiString& tag)
    {
        const size_t after = std::min<size_t>(tag.size(), 8); // "<CONTROL"
        AnsiString element = tag.substr(after);
        // ParseControlTag expects the text between the name and the ">", so the bracket is cut
        // off. A tag that was never closed has none.
        if (!element.empty() && element.back() == '>')
            element.pop_back();
        const THTMLControlTag ctl = ParseControlTag(element);
        int w = 0;
        int h = 0;
        const int width = ReadSize(ctl.Width);
        // A control with a width first gets a height that follows the font, and the types below
        // replace it: an EDIT 80 wide is 80 by the text height plus 6, while a CHECK is 16 by 16
        // whatever width it names.
        if (width > 0) {
            w = width;
            h = GH() + 6;
        }
        if (ctl.Type == "BUTTON")
            h = 18;
        else if (ctl.Type == "COMBO")
            h = 25;
        else if (ctl.Type == "CHECK" || ctl.Type == "RADIO")
            w = h = 16;
        if (w == 0 && h == 0)
            return; // not a control that takes room (for example another tag starting with C)

        // With hitTestOnly a control can also be found by its ID, wherever the point is.
        // HitControlID is therefore both read and written: once the measuring pass has hit a
        // control with an ID, the second pass hits it again by that ID and stores its rectangle on
        // the aligned line.
        const bool hit = PointOnItem(w, h) || (HitTestOnly && !HitControlID.empty() && HitControlID == ctl.ID);
        if (hit) {
            HitAnchor = "ctrl";
            HitImageOrdinal = S->ImageOrdinal;
            const int left = LineRect.Left + XAdvance;
            HitControlRect = Rect(left, LineRect.Top, left + w, LineRect.Top + h);
            HitControlValue = ctl.Value;
            HitControlID = ctl.ID;
            HitControlType = ctl.Type;
            ItemHit = true;
        }
        const int left = LineRect.Left + XAdvance;
        // The height the line has with this control on it. The boxes are drawn up from the line's
        // bottom by this amount, so they fill lines made higher by other items too.
        const int lineHeightBefore = std::max(LineHeight, h);
        if (!PlaceItem(w, h) || !Drawing)
            return;
        DrawControl(ctl, left, w, ctl.Type == "BUTTON" ? 24 : h, lineHeightBefore);
    }

    void DrawControl(const THTMLControlTag& ctl, int left, int width, int itemHeight, int lineHeight)
    {
        const int bottom = LineRect.Bottom;
        const TColor penKeep = C->GetPen()->GetColor();
        const TColor brushKeep = BrushNow();
        C->GetPen()->SetColor(0x808080);
        // The brush is made clear so that the frame below leaves the background alone. Pen and
        // brush are put back at the end, so this function must not return early.
        SetBrush(clNone);
        const HDC dc = C->GetHandle();
        const bool checked = Upper(ctl.Value) == "TRUE";
        // The area is shifted by two pixels to the left and upwards. With left 10, width 60,
        // bottom 100 and an item height of 24, the control is hot for x from 9 to 67 and y from 75
        // to 97.
        const bool hot = HitX > left - 2 && HitX < left - 2 + width && HitY > bottom - 2 - itemHeight &&
                         HitY < bottom - 2;
        // The theme functions are pointers that may be unset, so they are tested along with the
        // flag; otherwise the classic frame controls are drawn.
        const bool themed = Themed && OpenThemeData && DrawThemeBackground && CloseThemeData;
        // Opens and closes the theme for each part, so no handle is kept between controls.
        auto themedPart = [&](const char16_t* cls, int part, int state, const TRect& r) {
            const HTHEME theme = OpenThemeData(ThemeWindow, cls);
            DrawThemeBackground(theme, dc, part, state, &r, nullptr);
            CloseThemeData(theme);
        };
        if (ctl.Type == "EDIT" || ctl.Type == "MASK" || ctl.Type == "PASSWORD" || ctl.Type == "COMBO") {
            C->Rectangle(left, bottom - lineHeight + 3, left + width, bottom + 1);
            const bool combo = ctl.Type == "COMBO";
            // One star for each byte of the value. Only the drawn text is masked; HitControlValue
            // gets the value itself.
            AnsiString text = ctl.Type == "PASSWORD" ? AnsiString(ctl.Value.size(), '*') : ctl.Value;
            // The text of a combo box ends 17 pixels early to leave room for its button.
            TRect tr = combo ? Rect(left + 2, bottom - lineHeight + 6, left + width - 17, bottom)
                             : Rect(left + 2, bottom - lineHeight + 4, left + width, bottom);
            DrawText(dc, text, -1, &tr, DT_NOPREFIX | DT_SINGLELINE);
            if (combo) {
                TRect button = Rect(left + width - 19, bottom - lineHeight + 6, left + width - 3, bottom - 2);
                if (themed)
                    themedPart(u"combobox", 1, hot ? 2 : 1, button);
                else
                    DrawFrameControl(dc, &button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
            }
        } else if (ctl.Type == "CHECK" || ctl.Type == "RADIO") {
            const bool check = ctl.Type == "CHECK";
            TRect r = check ? Rect(left + 2, bottom - 15, left + 15, bottom) : Rect(left + 2, bottom - 14, left + 14, bottom);
            if (themed)
                themedPart(u"button", check ? 3 : 2, checked ? 5 : 1, r);
            else
                DrawFrameControl(dc, &r, DFC_BUTTON,
                                 (check ? DFCS_BUTTONCHECK : DFCS_BUTTONRADIO) | DFCS_FLAT | (checked ? DFCS_CHECKED : 0));
        } else if (ctl.Type == "BUTTON") {
            TRect r = Rect(left + 2, bottom - 20, left + width - 2, bottom);
            if (themed)
                themedPart(u"button", 1, ButtonDown && hot ? 3 : (hot ? 2 : 1), r);
            else
                DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (hot && ButtonDown ? DFCS_PUSHED : 0));
            TRect tr = Rect(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2);
            DrawText(dc, ctl.Value, -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        C->GetPen()->SetColor(penKeep);
        SetBrush(brushKeep);
    }

    void OpenAnchor(const AnsiString& tag)
    {
        // Compared before the counter moves, so FocusedAnchor counts from 0; HoveredAnchor is
        // compared after it and counts from 1. The first anchor is thus focused by 0 and hovered
        // by 1.
        if (S->AnchorCounter == FocusedAnchor && Drawing) {
            FocusRect.Left = LineRect.Left + XAdvance;
            FocusRect.Top = LineRect.Top;
            FocusOpen = true;
        }
        CountUp(S->AnchorCounter);
        const bool hovered = S->AnchorCounter == HoveredAnchor;
        // Brush and font colour are saved under the same conditions CloseAnchor uses for restoring
        // them, so the two tests have to change together.
        if ((!StyleHoveredOnly || hovered) && Drawing) {
            SetStyle(fsUnderline, true);
            if (HoverBackColor != clNone) {
                S->SavedHoverBrush = BrushNow();
                SetBrush(HoverBackColor);
            }
            if (HoverTextColor != clNone) {
                S->SavedHoverFont = C->GetFont()->GetColor();
                C->GetFont()->SetColor(HoverTextColor);
            }
        }
        // Overrides the colour just set, except for a hovered anchor when styling applies to
        // hovered ones only. In a selected cell the anchor colour is not applied, so the
        // selection's text colour can stay.
        if (!CellSelected && !(HoverTextColor != clNone && StyleHoveredOnly && hovered))
            C->GetFont()->SetColor(AnchorColor);
        const AnsiString up = Upper(tag);
        S->Link = AttrValue(up, tag, "HREF");
        bool hasTitle = false;
        const AnsiString title = AttrValue(up, tag, "TITLE", &hasTitle);
        if (hasTitle && !title.empty())
            AnchorTitle = title;
        S->InAnchor = true;
        // Kept relative to the line, because the rectangle is only put together at the closing
        // tag. If the anchor runs on, LineProc replaces it with -1.
        S->AnchorStartX = XAdvance;
        S->AnchorStartTop = LineRect.Top;
        S->AnchorRunHit = false;
        if (MeasurePass)
            AnchorCount = std::max(AnchorCount, S->AnchorCounter);
    }

    void CloseAnchor()
    {
        const bool hovered = S->AnchorCounter == HoveredAnchor;
        if (!(StyleHoveredOnly && !hovered) && Drawing) {
            SetStyle(fsUnderline, false);
            if (HoverBackColor != clNone)
                SetBrush(S->SavedHoverBrush);
            if (HoverTextColor != clNone)
                C->GetFont()->SetColor(S->SavedHoverFont);
        }
        // Goes back to the colour of the base font, not to one a surrounding FONT tag had set.
        if (!CellSelected)
            C->GetFont()->SetColor(BaseFont.GetColor());
        S->InAnchor = false;
        if (S->AnchorRunHit) {
            // An anchor opened on an earlier line is reported from the left edge of the line it
            // closes on. Otherwise, with a line starting at 1, an anchor begun at 30 and closed at
            // 90 covers 31 to 91.
            const int left = S->AnchorStartX < 0 ? LineRect.Left : LineRect.Left + S->AnchorStartX;
            const int top = S->AnchorStartX < 0 ? LineRect.Top : S->AnchorStartTop;
            HitAnchorRect = Rect(left, top, LineRect.Left + XAdvance, LineRect.Bottom);
            HitAnchorNumber = S->AnchorCounter;
            S->AnchorRunHit = false;
        }
        // Compared in 64 bits, so that adding 1 to the largest FocusedAnchor cannot overflow.
        if (Int64{S->AnchorCounter} == Int64{FocusedAnchor} + 1 && Drawing && FocusOpen) {
            FocusRect.Right = LineRect.Left + XAdvance;
            FocusRect.Bottom = LineRect.Bottom - TextOffset;
            FocusRect.Top = FocusRect.Bottom - GH();
            DrawFocus(FocusRect);
            FocusOpen = false;
        }
    }

    void FontTag(const AnsiString& tag)
    {
        const AnsiString up = Upper(tag);
        bool has = false;
        const AnsiString face = AttrValue(up, up, "FACE", &has);
        if (has && !face.empty())
            C->GetFont()->SetName(face);
        const AnsiString colour = AttrValue(up, up, " COLOR", &has);
        // A selected cell keeps the selection's colours, so colour attributes are passed over
        // there, while face and size still count because they change the layout.
        if (has && !CellSelected)
            C->GetFont()->SetColor(colour.size() && colour[0] == '#' ? HexColor(colour) : NamedColor(colour));
        const AnsiString bg = AttrValue(up, up, "BGCOLOR", &has);
        if (has && Drawing && !CellSelected) {
            S->SavedFontBrush = BrushNow();
            SetBrush(bg.size() && bg[0] == '#' ? HexColor(bg) : NamedColor(bg));
        }
        // SIZE is read by hand because AttrValue finds only quoted values; here the quote after
        // "=" may be missing. SIZE=3 gives 12 points.
        const size_t sizeAt = up.find("SIZE");
        if (sizeAt != AnsiString::npos) {
            size_t p = up.find('=', sizeAt);
            if (p != AnsiString::npos) {
                ++p;
                if (p < up.size() && up[p] == '"')
                    ++p;
                const int size = FontSizeOf(ReadInt(up.substr(p)));
                if (size > 0 && size <= 1000)
                    C->GetFont()->SetSize(size);
            }
        }
    }

    void ParagraphTag(const AnsiString& tag)
    {
        const AnsiString up = Upper(tag);
        bool has = false;
        const AnsiString align = AttrValue(up, up, "ALIGN", &has);
        if (has) {
            // Alignment and indent are kept for the lines that follow, and the closing tag does
            // not reset them. Run reads them right after the measuring pass, so they already apply
            // to the line that holds the tag.
            if (align.find("RIGHT") != AnsiString::npos)
                Alignment = 1;
            if (align.find("LEFT") != AnsiString::npos)
                Alignment = 0;
            if (align.find("CENTER") != AnsiString::npos)
                Alignment = 2;
        }
        const AnsiString indent = AttrValue(up, up, "INDENT", &has);
        if (has)
            Indent = Bounded(ReadInt(indent));
        const AnsiString bg = AttrValue(up, up, "BGCOLOR", &has);
        if (has && Drawing) {
            S->ParBackground = true;
            S->SavedParBrush = BrushNow();
            const TColor colour = bg.empty() ? clNone : (bg[0] == '#' ? HexColor(bg) : NamedColor(bg));
            SetBrush(colour);
            // Paints the first line's band at once; LineProc paints those of the following lines
            // while ParBackground is set.
            PaintBand();
        }
    }

    void PaintBand()
    {
        if (BrushNow() == clNone)
            return;
        const TColor pen = C->GetPen()->GetColor();
        C->GetPen()->SetColor(C->GetBrush()->GetColor());
        // The band spans the full width of the bounds, even when the text is aligned or indented.
        // Its height is the measured one, which Run puts into LineHeight before the drawing pass.
        C->FillRect(Rect(Bounds.Left, LineRect.Top, Bounds.Right, LineRect.Top + LineHeight));
        C->GetPen()->SetColor(pen);
    }

    void BodyTag(const AnsiString& tag)
    {
        if (!Drawing)
            return;
        const AnsiString up = Upper(tag);
        bool has = false;
        const AnsiString background = AttrValue(up, up, "BACKGROUND", &has);
        if (has && !background.empty()) {
            THTMLPicture* picture = FindPicture(background, AttrValue(up, tag, "BACKGROUND"));
            // The picture's size is the step of the tiling loops, so a width or height of 0 would
            // keep them from ending.
            if (picture && !picture->GetEmpty() && picture->GetWidth() > 0 && picture->GetHeight() > 0) {
                try {
                    for (int y = Bounds.Top; y < Bounds.Bottom; y += picture->GetHeight())
                        for (int x = Bounds.Left; x < Bounds.Right; x += picture->GetWidth())
                            C->Draw(x, y, picture);
                } catch (const std::exception&) {
                }
            }
        }
        const AnsiString bg = AttrValue(up, up, "BGCOLOR", &has);
        if (has && (bg.find("CL") != AnsiString::npos || bg.find('#') != AnsiString::npos)) {
            const TColor colour = bg.find("CL") != AnsiString::npos ? NamedColor(bg) : HexColor(bg.substr(bg.find('#')));
            S->SavedFontBrush = BrushNow();
            SetBrush(colour);
            // Fills the whole bounds and covers whatever is already painted, so the tag has its
            // place before the content.
            C->FillRect(Bounds);
        }
    }

    void Rotate(const AnsiString& tag)
    {
        // Starts behind "<R", so the search finds the first A of the attribute's name.
        const size_t a = tag.find_first_of("Aa", 2);
        if (a == AnsiString::npos)
            return;
        const size_t q1 = tag.find('"', a);
        if (q1 == AnsiString::npos)
            return;
        const int angle = ReadInt(tag.substr(q1 + 1)) % 360;
        TFont& keep = MeasurePass ? PreRotateMeasure : PreRotateDraw;
        // Only the first of several nested rotations saves the font, so one closing tag goes back
        // to the unrotated one.
        if (!S->Rotated) {
            keep.Assign(C->GetFont());
            S->Rotated = true;
        }
        // The orientation is given in tenths of a degree: an angle of 450 becomes 90 and is set as
        // 900.
        C->GetFont()->SetOrientation(angle * 10);
    }

    void Unrotate()
    {
        if (!S->Rotated)
            return;
        C->GetFont()->Assign(MeasurePass ? &PreRotateMeasure : &PreRotateDraw);
        S->Rotated = false;
    }

    void ListItem()
    {
        // A second item on the same line is left unconsumed by LineFull, so the next line begins
        // with it and gets its own indent.
        if (LiOnLine) {
            EndOfLine = true;
            LineFull = true;
            return;
        }
        LiOnLine = true;
        // Level 2 moves the text 24 pixels in, and the bullet is drawn in the last 12 of them. The
        // indent is added in both passes, the bullet only when painting.
        XAdvance = Grow(XAdvance, 12 * S->ListLevel);
        if (!Drawing)
            return;
        const AnsiString name = C->GetFont()->GetName();
        C->GetFont()->SetName("Symbol");
        // The symbol font's bullet (0xB7) on odd levels, drawn as the Unicode bullet whatever the code page.
        const WideString bullet(1, S->ListLevel % 2 == 1 ? u'\u2022' : u'o');
        TRect r = Rect(LineRect.Left + XAdvance - 12, LineRect.Top, LineRect.Right, LineRect.Bottom - TextOffset);
        DrawTextExW(C->GetHandle(), bullet, -1, &r, TextFlags, nullptr);
        C->GetFont()->SetName(name);
    }

    // Acts on one tag; it is consumed afterwards unless it set LineFull.
    void Tag(const AnsiString& tag, bool closed)
    {
        const AnsiString up = Upper(tag);
        // Reading past the end gives a zero character, so short or cut-off tags need no length
        // checks below.
        auto at = [&](size_t i) { return i < up.size() ? up[i] : '\0'; };
        const char c1 = at(1);
        if (c1 == '/') {
            // The shortest closing tag, such as "</B>", has four characters; anything shorter is
            // ignored.
            if (up.size() < 4)
                return;
            const char c2 = at(2);
            const char c3 = at(3);
            switch (c2) {
            case 'A': CloseAnchor(); break;
            case 'B':
                // The character after the letter tells the tags apart: with ">" it is the end of
                // bold, otherwise the end of a blink, which puts the text colour back.
                if (c3 == '>')
                    SetStyle(fsBold, false);
                else
                    C->GetFont()->SetColor(BaseFont.GetColor());
                break;
            case 'E': if (Drawing) S->ErrorMark = false; break;
            case 'F':
                C->GetFont()->SetName(BaseFont.GetName());
                C->GetFont()->SetSize(BaseFont.GetSize());
                // Only the painting pass has a brush to restore. Name and size go back in both
                // passes, because they affect the widths measured afterwards.
                if (!Measuring && !CellSelected) {
                    C->GetFont()->SetColor(BaseFont.GetColor());
                    SetBrush(S->SavedFontBrush);
                }
                break;
            case 'H':
                if (Drawing && S->SavedHiFont != clNone) {
                    C->GetFont()->SetColor(S->SavedHiFont);
                    SetBrush(S->SavedHiBrush);
                    S->SavedHiFont = clNone;
                }
                break;
            case 'I': SetStyle(fsItalic, false); break;
            case 'L': EndOfLine = true; break;
            case 'P':
                EndOfLine = true;
                if (Drawing && S->ParBackground) {
                    SetBrush(S->SavedParBrush);
                    S->ParBackground = false;
                }
                break;
            case 'R': Unrotate(); break;
            case 'S':
                if (c3 == 'U')
                    S->Sub = S->Sup = false;
                else if (c3 == 'H')
                    S->Shadow = false;
                else
                    SetStyle(fsStrikeOut, false);
                break;
            case 'U':
                if (c3 == '>')
                    SetStyle(fsUnderline, false);
                else if (S->ListLevel > 0)
                    S->ListLevel--;
                else
                    SetStyle(fsUnderline, false);
                break;
            case 'Z': S->Hidden = false; break;
            default: break;
            }
            return;
        }
        const char c2 = at(2);
        switch (c1) {
        case 'A': OpenAnchor(tag); break;
        case 'B':
            if (c2 == '>')
                SetStyle(fsBold, true);
            else if (c2 == 'R') {
                EndOfLine = true;
                // Added in the measuring pass alone, as the drawing pass meets the same tag again.
                if (MeasurePass)
                    PlainText += '\r';
            } else if (c2 == 'L') {
                // In the hidden phase the text is set in the background colour. It keeps its room,
                // so the layout does not move with the blinking.
                if (!BlinkVisible)
                    C->GetFont()->SetColor(EntryBrush == clNone ? C->GetFont()->GetColor() : EntryBrush);
            } else if (c2 == 'O')
                BodyTag(tag);
            break;
        case 'C': Control(tag); break;
        case 'E': if (Drawing) S->ErrorMark = true; break;
        case 'F': if (closed) FontTag(tag); break;
        case 'H':
            if (c2 == 'I') {
                if (Drawing) {
                    S->SavedHiFont = C->GetFont()->GetColor();
                    S->SavedHiBrush = BrushNow();
                    SetBrush(clHighlight);
                    C->GetFont()->SetColor(clHighlightText);
                }
            } else if (c2 == 'R') {
                EndOfLine = true;
                if (Drawing) {
                    const TColor pen = C->GetPen()->GetColor();
                    C->GetPen()->SetColor(clBlack);
                    // The rule is drawn one pixel below the line it ends.
                    C->MoveTo(LineRect.Left, LineRect.Bottom + 1);
                    C->LineTo(LineRect.Right, LineRect.Bottom + 1);
                    C->GetPen()->SetColor(pen);
                }
            }
            break;
        case 'I':
            if (c2 == '>')
                SetStyle(fsItalic, true);
            else if (c2 == 'N') {
                const size_t x = up.find('X', 2);
                if (x != AnsiString::npos) {
                    const size_t q = up.find('"', x);
                    if (q != AnsiString::npos)
                        XAdvance = std::max(XAdvance, ReadSize(up.substr(q + 1)));
                }
            } else if (c2 == 'M')
                Image(tag);
            break;
        case 'L': ListItem(); break;
        case 'P': if (closed) ParagraphTag(tag); break;
        case 'R': Rotate(tag); break;
        case 'S':
            if (c2 == '>')
                SetStyle(fsStrikeOut, true);
            else if (c2 == 'H')
                S->Shadow = true;
            else if (up.compare(0, 5, "<SUB>") == 0)
                S->Sub = true;
            else if (up.compare(0, 5, "<SUP>") == 0)
                S->Sup = true;
            break;
        case 'U':
            if (c2 == '>')
                SetStyle(fsUnderline, true);
            else {
                // The limit is 32767 / 12 = 2730 levels, so twelve pixels a level stay within the
                // largest size markup may ask for.
                S->ListLevel = std::min(S->ListLevel + 1, MaxListLevel);
                EndOfLine = true;
            }
            break;
        case 'Z': S->Hidden = true; break;
        default: break;
        }
    }

    int RunWidth(const AnsiString& text)
    {
        TRect r = Rect(LineRect.Left + XAdvance, LineRect.Top, LineRect.Right, LineRect.Bottom);
        // Measures with the same flags DrawRun draws with, so expanded tabs and external leading
        // count alike in both.
        DrawTextExA(C->GetHandle(), text, -1, &r, TextFlags | DT_CALCRECT, nullptr);
        return std::clamp(r.Right - r.Left, 0, MaxLayoutFigure);
    }

    void DrawRun(const AnsiString& text, int width)
    {
        TRect r = Rect(LineRect.Left + XAdvance, LineRect.Top, LineRect.Right, LineRect.Bottom);
        // The text stands on the bottom edge, so moving that edge moves the text: up for a
        // superscript, down for a subscript into the room LineProc has taken off the line's
        // bottom.
        if (S->Sup)
            r.Bottom -= SupExtra;
        if (S->Sub)
            r.Bottom += SubExtra;
        r.Bottom -= TextOffset;
        const HDC dc = C->GetHandle();
        SetBkMode(dc, TRANSPARENT);
        if (BrushNow() != clNone) {
            const int h = C->TextHeight(text);
            // The background covers just this run's text height and stops at the line's right
            // edge, even if the run is wider.
            C->FillRect(Rect(r.Left, r.Bottom - h, std::min(r.Left + width, r.Right), r.Bottom));
        }
        if (S->Shadow) {
            const TColor colour = C->GetFont()->GetColor();
            C->GetFont()->SetColor(DropShadowColor);
            // A shadow moved past the coordinates an int holds falls on no canvas: it is not drawn.
            const Int64 left = Int64{r.Left} + ShadowDistance, top = Int64{r.Top} + ShadowDistance;
            const Int64 right = Int64{r.Right} + ShadowDistance, bottom = Int64{r.Bottom} + ShadowDistance;
            TRect sr = Rect(ClampToInt(left), ClampToInt(top), ClampToInt(right), ClampToInt(bottom));
            if (sr.Left == left && sr.Top == top && sr.Right == right && sr.Bottom == bottom)
                DrawTextExA(dc, text, -1, &sr, TextFlags, nullptr);
            C->GetFont()->SetColor(colour);
        }
        DrawTextExA(dc, text, -1, &r, TextFlags, nullptr);
        if (S->InAnchor && Int64{S->AnchorCounter} == Int64{FocusedAnchor} + 1)
            FocusedHref = S->Link;
        if (S->ErrorMark) {
            const int right = std::min(r.Left + width, r.Right);
            const TColor penColour = C->GetPen()->GetColor();
            const int penWidth = C->GetPen()->GetWidth();
            C->GetPen()->SetColor(0x0000FF);
            C->GetPen()->SetWidth(1);
            // The wave starts on an even x, and its phase depends on x alone, so neighbouring runs
            // join without a break. A run from 13 starts at 12 with offset 2 and goes on to 14
            // with offset 0; a run starting at 14 begins with offset 0 as well.
            int x = r.Left / 2 * 2;
            int p = x % 4 == 0 ? 2 : 0;
            C->MoveTo(x, LineRect.Bottom + p - 1);
            while (x < right) {
                x += 2;
                p = 2 - p;
                C->LineTo(x, LineRect.Bottom + p - 1);
            }
            C->GetPen()->SetColor(penColour);
            C->GetPen()->SetWidth(penWidth);
        }
    }

    // Where the next '<' at or after a position lies in the markup, or its end. A line's scan looks for
    // it again after every run; the answer stays good until the scan passes it, so each pass searches
    // every stretch of the markup once however many runs and lines it holds.
    struct TNextTag {
        size_t From = AnsiString::npos; // no '<' in [From, At)
        size_t At = 0;
    };
    // One memory for each pass, because the drawing pass starts again at the line's beginning,
    // behind where the measuring pass has got to.
    TNextTag MeasureScan, DrawScan;

    static size_t NextTag(const AnsiString& markup, size_t pos, TNextTag& scan)
    {
        // Searches again only if nothing is stored yet or pos lies outside the stored stretch; any
        // position inside it has the same next "<".
        if (scan.From == AnsiString::npos || pos < scan.From || pos > scan.At) {
            const size_t lt = markup.find('<', pos);
            scan.From = pos;
            scan.At = lt == AnsiString::npos ? markup.size() : lt;
        }
        return scan.At;
    }

    static size_t FindIn(const AnsiString& markup, char c, size_t from, size_t to)
    {
        if (from >= to)
            return AnsiString::npos;
        // Looks at the given stretch only; a search through the whole string could run to its end
        // for each word.
        const void* at = std::memchr(markup.data() + from, c, to - from);
        return at ? static_cast<size_t>(static_cast<const char*>(at) - markup.data()) : AnsiString::npos;
    }

    // Lays out one line of markup[pos, end), moving pos past what the line took; returns where the
    // line's markup ends (a dangling "<" and one character at the very end is passed over but not part
    // of the line). The markup is read through an index, never cut, so a line costs what it holds.
    size_t LineProc(const AnsiString& markup, size_t& pos, size_t end)
    {
        size_t lineEnd = pos;
        // Takes the subscript's room off again, so that normal text stands above it. In the
        // measuring pass the room is still 0 here.
        LineRect.Bottom -= SubExtra;
        XAdvance = 0;
        EndOfLine = LineFull = LiOnLine = false;
        LineRuns.clear();
        TrailingBlank = 0;
        if (S->ParBackground && Drawing)
            PaintBand();
        const int lineWidth = LineRect.Right - LineRect.Left;
        // The anchor began on an earlier line, so its stored start does not fit this one; -1 makes
        // CloseAnchor use the left edge.
        if (S->InAnchor)
            S->AnchorStartX = -1;
        TNextTag& scan = MeasurePass ? MeasureScan : DrawScan;
        while (pos < end && !EndOfLine && !LineFull) {
            const size_t lt = std::min(NextTag(markup, pos, scan), end);
            size_t runLen = lt - pos;
            if (WrapWords) {
                const size_t blank = FindIn(markup, ' ', pos, lt);
                // A run ends just behind the next blank, so a line can break between words: "Hrast
                // i bor" is taken as "Hrast ", "i " and "bor".
                if (blank != AnsiString::npos)
                    runLen = blank + 1 - pos;
            }
            if (runLen > 0) {
                const AnsiString raw = markup.substr(pos, runLen);
                const AnsiString text = DecodeEntities(raw);
                const int h = C->TextHeight(text);
                LineHeight = std::max(LineHeight, h);
                // Lowered and raised text each add a quarter of their height to the line: 4 pixels
                // for a text height of 16.
                if (S->Sub)
                    SubExtra = std::max(SubExtra, h / 4);
                if (S->Sup)
                    SupExtra = std::max(SupExtra, h / 4);
                // Plain text takes each run once, when the measuring pass consumes it.
                if (MeasurePass && (S->Hidden || !WrapWords))
                    PlainText += text;
                if (S->Hidden) {
                    pos += runLen;
                    lineEnd = pos;
                    continue;
                }
                // Without wrapping, what follows a run that reached the right edge is not shown.
                const bool beyond = !WrapWords && !LineRuns.empty() && XAdvance >= lineWidth;
                if (beyond) {
                    pos += runLen;
                    lineEnd = pos;
                } else {
                    const int width = RunWidth(text);
                    if (Measuring && S->InAnchor) {
                        const Int64 x = Int64{HitX} - LineRect.Left;
                        // Only a point inside the line's text band counts, not one below it.
                        const bool inBand = HitY > LineRect.Top && HitY < LineRect.Top + LineHeight;
                        if (x >= XAdvance && x <= XAdvance + width) {
                            AnchorRunOnLine = true;
                            if (inBand) {
                                S->AnchorRunHit = true;
                                HitAnchor = S->Link;
                            }
                        }
                    }
                    if (Drawing)
                        DrawRun(text, width);
                    XAdvance = Grow(XAdvance, width);
                    // A run as wide as the line or wider is taken anyway, since it would fit on no
                    // later line either and the layout would not advance.
                    bool fits = XAdvance < lineWidth || width >= lineWidth;
                    // If the text before does not end in a blank, this run continues a word that a
                    // tag has split, and it stays on the line so the word is not torn apart.
                    if (!fits && !LineRuns.empty() && LineRuns.back() != ' ')
                        fits = true;
                    if (fits || !WrapWords) {
                        if (MeasurePass && WrapWords)
                            PlainText += text;
                        LineRuns += text;
                        pos += runLen;
                        lineEnd = pos;
                        TrailingBlank = !text.empty() && text.back() == ' ' ? C->TextWidth(" ") : 0;
                    } else {
                        EndOfLine = true;
                        // The run was measured but not taken, so its width goes off again and pos
                        // stays in front of it for the next line.
                        XAdvance -= width;
                    }
                }
            }
            if (pos < end && markup[pos] == '<') {
                if (end - pos <= 2) {
                    pos = end;
                } else if (!EndOfLine) {
                    const size_t gt = FindIn(markup, '>', pos, end);
                    const size_t len = gt == AnsiString::npos ? end - pos : gt + 1 - pos;
                    Tag(markup.substr(pos, len), gt != AnsiString::npos);
                    // An item that did not fit has to be met again, so the position stays in front
                    // of its tag.
                    if (!LineFull) {
                        pos += len;
                        lineEnd = pos;
                    }
                }
            }
        }
        // The blank that ends a wrapped line does not count towards its width, so right-aligned
        // and centred lines are placed by their last visible character.
        XAdvance -= TrailingBlank;
        ExtentX = std::max(ExtentX, XAdvance);
        // The focused anchor goes on to the next line: this line's part is framed now, and the
        // rectangle starts anew at the left below it.
        if (FocusOpen && Drawing && S->InAnchor && Int64{S->AnchorCounter} == Int64{FocusedAnchor} + 1) {
            FocusRect.Right = LineRect.Left + XAdvance;
            FocusRect.Bottom = LineRect.Bottom;
            DrawFocus(FocusRect);
            FocusRect.Left = LineRect.Left + 1;
            FocusRect.Top = LineRect.Bottom;
        }
        return lineEnd;
    }

    // 0 is left, 1 right and 2 centred. Like Indent, it belongs to the renderer and not to a pass,
    // so a value read while measuring also holds for drawing.
    int Alignment = 0;
    int Indent = 0;
    bool AnchorRunOnLine = false;

    bool Run(const AnsiString& source);
};

// The markup as the layout reads it, made in one pass: "<#name>" shows as "#name" (each "<#" loses its
// '<', and the first '>' after it that no earlier "<#" took goes too; a "<#" that only meets once such
// a '>' is gone counts as well); CR breaks the line, LF is dropped.
AnsiString LayoutMarkup(const AnsiString& markup)
{
    AnsiString out;
    out.reserve(markup.size());
    size_t pendingGt = 0;   // '>' still to drop, one for each "<#" that has not met its own
    bool heldLt = false;    // a '<' kept back until the next character that stays tells what it opens
    for (const char c : markup) {
        // Tested before the kept-back "<", which therefore stays pending across a dropped ">".
        // "<#b>" comes out as "#b": the "#" asks for one ">" to be dropped, and the one after b is
        // taken.
        if (c == '>' && pendingGt > 0) {
            --pendingGt;
            continue;
        }
        if (heldLt) {
            heldLt = false;
            if (c == '#') {
                out += '#';
                ++pendingGt;
                continue;
            }
            out += '<';
        }
        if (c == '<')
            heldLt = true;
        else if (c == '\r')
            out += "<BR>";
        else if (c != '\n')
            out += c;
    }
    // A "<" at the very end has no next character to release it, so it is written here.
    if (heldLt)
        out += '<';
    return out;
}

bool TRenderer::Run(const AnsiString& source)
{
    const AnsiString markup = LayoutMarkup(source);
    TRect work = Bounds;
    work.Left += 1;
    bool result = false;
    MeasureFont.Assign(C->GetFont());
    DrawFont.Assign(C->GetFont());
    size_t pos = 0;
    while (pos < markup.size()) {
        // Measuring pass.
        MeasurePass = true;
        Measuring = true;
        Drawing = false;
        S = &MS;
        C->GetFont()->Assign(&MeasureFont);
        // Keeps the counters as they were before the line, since measuring moves them on. The
        // drawing pass starts from this copy and so numbers anchors and images the same way.
        const TPassState atStart = MS;
        LineHeight = GH();
        BaseHeight = LineHeight;
        XAdvance = TextOffset = SubExtra = SupExtra = 0;
        MS.Sub = MS.Sup = false;
        ItemHit = false;
        AnchorRunOnLine = false;
        LineRect = work;
        const size_t lineStart = pos;
        const size_t lineEnd = LineProc(markup, pos, markup.size());
        MS.InAnchor = atStart.InAnchor;
        MS.Link = atStart.Link;
        // Saved before the drawing pass puts its own font on the canvas; the next line is measured
        // on with this one.
        MeasureFont.Assign(C->GetFont());

        TRect line = work;
        // With the line from 1 to 201 and 80 used, right alignment starts it at 121 and centring
        // at 1 + 60 = 61. A line that is too wide stays at the left.
        if (Alignment == 1 && line.Right - XAdvance > line.Left)
            line.Left = line.Right - XAdvance;
        else if (Alignment == 2 && line.Right - line.Left - XAdvance > 0)
            line.Left += (line.Right - line.Left - XAdvance) / 2;
        line.Left += Indent;
        line.Bottom = line.Top + LineHeight + SubExtra + SupExtra;
        // Copied because the second LineProc call works on the same members, while the step to the
        // next line has to use the measured figures.
        const int lineHeight = LineHeight, subExtra = SubExtra, supExtra = SupExtra, textOffset = TextOffset;

        if (!MeasureOnly) {
            MeasurePass = false;
            // A hit test runs the second pass as well, without painting, so that hits in aligned
            // lines are found where the line really lies.
            Measuring = HitTestOnly;
            Drawing = !HitTestOnly;
            S = &DS;
            C->GetFont()->Assign(&DrawFont);
            DS.AnchorCounter = atStart.AnchorCounter;
            DS.ListLevel = atStart.ListLevel;
            DS.ImageOrdinal = atStart.ImageOrdinal;
            DS.Sub = DS.Sup = false;
            LineRect = line;
            // The drawing pass starts with the final height instead of growing it, which the
            // paragraph band, image offsets and control boxes depend on.
            LineHeight = lineHeight;
            SubExtra = subExtra;
            SupExtra = supExtra;
            TextOffset = textOffset;
            size_t drawPos = lineStart;
            // Reads from a position of its own and stops where measuring ended the line, so pos
            // stays at the start of the next one.
            LineProc(markup, drawPos, lineEnd);
            const int bottom = line.Bottom;
            const int gh = GH();
            // An item under the point counts at once. For anchor text the point also has to lie
            // within one text height above the line's bottom, less the offset.
            if (ItemHit || (AnchorRunOnLine && HitY > bottom - textOffset - gh && HitY < bottom - textOffset))
                result = true;
            DrawFont.Assign(C->GetFont());
        } else {
            // Measuring only: the drawing-pass state follows the measuring pass.
            DS = MS;
        }
        work.Top = Grow(work.Top, lineHeight + subExtra + supExtra);
        ExtentY = Grow(ExtentY, lineHeight + subExtra + supExtra);
        // Stops once another line of the base height would not fit. From top 0 with height 16 and
        // bottom 40, the second line is drawn (16 + 16) but no third (32 + 16). The test comes
        // after the line, so the first is drawn even in a smaller area; when only measuring, the
        // whole markup is laid out.
        if (!MeasureOnly && work.Top + BaseHeight > work.Bottom)
            break;
    }
    return result;
}

} // namespace

void PrintBitmap(TCanvas* canvas, const TRect& rect, TBitmap* bitmap)
{
    // A missing canvas or bitmap, or an empty bitmap, draws nothing.
    if (canvas && bitmap && !bitmap->GetEmpty())
        canvas->StretchDraw(rect, bitmap);
}

TColor HTMLColorValue(const AnsiString& value)
{
    return !value.empty() && value[0] == '#' ? HexColor(Upper(value)) : NamedColor(value);
}

bool HTMLDrawEx(TCanvas* canvas, const AnsiString& markup, const TRect& bounds, TCustomImageList* images,
                int hitX, int hitY, int focusedAnchor, int hoveredAnchor, int shadowDistance, bool hitTestOnly,
                bool measureOnly, bool printing, bool cellSelected, bool blinkVisible, bool styleHoveredOnly,
                bool wrapWords, bool buttonDown, double scaleFactor, TColor anchorColor, TColor hoverBackColor,
                TColor hoverTextColor, TColor dropShadowColor, AnsiString& hitAnchor, AnsiString& plainText,
                AnsiString& focusedHref, AnsiString& anchorTitle, int& extentX, int& extentY, int& anchorCount,
                int& hitAnchorNumber, TRect& hitAnchorRect, TRect& hitControlRect, AnsiString& hitControlID,
                AnsiString& hitControlValue, AnsiString& hitControlType, THTMLPictureCache* pictureCache,
                TPictureContainer* pictures, HWND themeWindow)
{
    // The braces fill TArgs by position, and many neighbours share a type, so two swapped
    // arguments would still compile.
    TRenderer r(TArgs{canvas, bounds, images, hitX, hitY, focusedAnchor, hoveredAnchor, shadowDistance, hitTestOnly,
                measureOnly, printing, cellSelected, blinkVisible, styleHoveredOnly, wrapWords, buttonDown,
                scaleFactor, anchorColor, hoverBackColor, hoverTextColor, dropShadowColor, hitAnchor, plainText,
                focusedHref, anchorTitle, extentX, extentY, anchorCount, hitAnchorNumber, hitAnchorRect,
                hitControlRect, hitControlID, hitControlValue, hitControlType, pictureCache, pictures, themeWindow});
    const TColor penColour = canvas->GetPen()->GetColor();
    const int penWidth = canvas->GetPen()->GetWidth();
    const TColor brushColour = canvas->GetBrush()->GetColor();
    const TBrushStyle brushStyle = canvas->GetBrush()->GetStyle();
    r.BaseFont.Assign(canvas->GetFont());
    // Read before the brush is cleared on the next line, which would otherwise lose the caller's
    // background colour.
    r.EntryBrush = brushStyle == bsClear ? clNone : brushColour;
    r.SetBrush(clNone);
    r.Themed = Sghtmle::IsWinXP && ThemesActive();

    hitControlRect = TRect();
    hitControlValue.clear();
    hitControlType.clear();
    if (!hitTestOnly)
        hitControlID.clear();
    plainText.clear();
    focusedHref.clear();
    anchorTitle.clear();
    extentX = extentY = anchorCount = 0;
    // -1 means that no anchor was hit, since anchors are numbered from 1.
    hitAnchorNumber = -1;
    // Without wrapping, text that does not fit its rectangle ends in an ellipsis; with wrapping it
    // goes on to the next line instead.
    r.TextFlags = BaseTextFlags | (wrapWords ? 0u : DT_END_ELLIPSIS);
    SetBkMode(canvas->GetHandle(), TRANSPARENT);

    bool result = false;
    try {
        result = r.Run(markup);
    } catch (...) {
        // The canvas belongs to the caller, so its state is put back on this way out too before
        // the exception goes on. A property newly changed by the renderer has to be restored in
        // both places.
        canvas->GetFont()->Assign(&r.BaseFont);
        canvas->GetPen()->SetColor(penColour);
        canvas->GetPen()->SetWidth(penWidth);
        canvas->GetBrush()->SetColor(brushColour);
        // The style goes last, so that a brush that was clear ends up clear again after its colour
        // has been set.
        canvas->GetBrush()->SetStyle(brushStyle);
        throw;
    }
    canvas->GetFont()->Assign(&r.BaseFont);
    // Markup that lays out no line is still reported as one text line high. The caller's font is
    // already back on the canvas, so its height is the one used.
    if (extentY == 0)
        extentY = canvas->TextHeight("gh");
    canvas->GetPen()->SetColor(penColour);
    canvas->GetPen()->SetWidth(penWidth);
    canvas->GetBrush()->SetColor(brushColour);
    canvas->GetBrush()->SetStyle(brushStyle);
    // When only measuring, the result is always false; the answer is then in the extents, the
    // plain text and the anchor count.
    return !measureOnly && result;
}
