// Text on the canvas through QPainter: fonts at 96 dpi without anti-aliasing (text colours stay exact, so
// pictures recoloured by colour match keep working), TextOut alignment and escapement, and the DrawText
// layout (prefix underline, tabs, word breaks, ellipsis, the measuring mode).
#include "framework/graphics/qt/CanvasBackend.h"

#include "framework/graphics/BitmapImpl.h"
#include "framework/graphics/GdiObjects.h"

#include "framework/core/TextCodec.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

QString WideToQString(const WideString& text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QString AnsiToQString(const AnsiString& text)
{
    return WideToQString(AnsiToWide(text));
}

QFont LogFontToQFont(const LOGFONT& lf)
{
    QFont font(QString::fromUtf8(lf.lfFaceName.empty() ? "Tahoma" : lf.lfFaceName.c_str()));
    font.setStyleStrategy(lf.lfQuality == ANTIALIASED_QUALITY ? QFont::PreferAntialias : QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setKerning(false);
    font.setWeight(static_cast<QFont::Weight>(std::clamp(lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight, 100, 900)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    if ((lf.lfPitchAndFamily & 3) == FIXED_PITCH) {
        font.setFixedPitch(true);
        font.setStyleHint(QFont::TypeWriter);
    }
    if (lf.lfHeight < 0) {
        font.setPixelSize(std::max(1, -lf.lfHeight));
    } else if (lf.lfHeight > 0) {
        // A positive height is the cell height (ascent + descent); scale the em size to match it.
        // Hinted ascents and descents round on their own, so the scaled em size can miss the cell by a
        // pixel or two: the em sizes around the estimate are tried, and the one whose cell comes nearest
        // (not taller when two come as near) wins.
        auto cellOf = [&font](int pixels) {
            font.setPixelSize(pixels);
            const QFontMetrics metrics(font);
            return metrics.ascent() + metrics.descent();
        };
        const int first = cellOf(lf.lfHeight);
        int best = lf.lfHeight;
        if (first > 0 && first != lf.lfHeight) {
            const int estimate = std::max(1, static_cast<int>(std::lround(double(lf.lfHeight) * lf.lfHeight / first)));
            int bestMiss = INT_MAX;
            for (int pixels = std::max(1, estimate - 2); pixels <= estimate + 2; ++pixels) {
                const int cell = cellOf(pixels);
                const int miss = 2 * std::abs(cell - lf.lfHeight) + (cell > lf.lfHeight ? 1 : 0);
                if (miss < bestMiss) {
                    bestMiss = miss;
                    best = pixels;
                }
            }
        }
        font.setPixelSize(best);
    } else {
        font.setPixelSize(12);
    }
    return font;
}

LOGFONT TCanvasImpl::CurrentLogFont() const
{
    LOGFONT lf;
    if (State.SelectedFont && !FontDirty && GdiObjects::FindFont(State.SelectedFont, lf))
        return lf;
    return Font->GetLogFont();
}

namespace {

bool SameLogFont(const LOGFONT& a, const LOGFONT& b)
{
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement
           && a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic
           && a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet
           && a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily && a.lfFaceName == b.lfFaceName;
}

} // namespace

const QFont& TCanvasImpl::CurrentQFont() const
{
    LOGFONT lf = CurrentLogFont();
    // Heights are logical units; the font is made at its size in device pixels.
    if (Scaled())
        lf.lfHeight = (lf.lfHeight < 0 ? -1 : 1) * LengthToDeviceY(lf.lfHeight);
    if (!HasCachedFont || !SameLogFont(lf, CachedLogFont)) {
        Advances.clear();
        size_t slot = 0;
        while (slot < FontCharsUsed && !SameLogFont(FontChars[slot].Font, lf))
            ++slot;
        if (slot == FontCharsUsed) {
            // A font not among the last few: it takes the next slot in turn.
            slot = FontCharsUsed < FontChars.size() ? FontCharsUsed++ : (CurrentChars + 1) % FontChars.size();
            FontChars[slot].Font = lf;
            FontChars[slot].Chars.clear();
        }
        CurrentChars = slot;
        CachedMetrics.reset();
        CachedFont = LogFontToQFont(lf);
        CachedLogFont = lf;
        HasCachedFont = true;
    }
    return CachedFont;
}

const QFontMetrics& TCanvasImpl::CurrentMetrics() const
{
    const QFont& font = CurrentQFont();
    if (!CachedMetrics)
        CachedMetrics.emplace(font);
    return *CachedMetrics;
}

const TCanvasImpl::TCharInk* TCanvasImpl::SimpleChar(char16_t c, const QFontMetrics& metrics, bool withInk) const
{
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD || c >= 0x250 || c == u'f')
        return nullptr;
    std::vector<TCharInk>& chars = FontChars[CurrentChars].Chars;
    if (chars.empty())
        chars.resize(0x250);
    TCharInk& found = chars[c];
    if (!found.Known) {
        const QChar ch(c);
        if (ch.isMark())
            return nullptr;
        found.Advance = QFontMetricsF(CurrentQFont()).horizontalAdvance(ch);
        found.Known = true;
    }
    if (withInk && !found.InkKnown) {
        found.Ink = metrics.tightBoundingRect(QString(QChar(c)));
        found.InkKnown = true;
    }
    return &found;
}

int TCanvasImpl::SimpleAdvance(const QString& text) const
{
    const QFontMetrics& metrics = CurrentMetrics();
    qreal width = 0;
    for (const QChar ch : text) {
        const TCharInk* c = SimpleChar(ch.unicode(), metrics, false);
        if (!c)
            return -1;
        width += c->Advance;
    }
    // Rounded as the toolkit rounds a text's advance.
    return static_cast<int>(std::floor(width + 0.5));
}

int TCanvasImpl::Advance(const QString& text) const
{
    return Advance(text, CurrentMetrics());
}

int TCanvasImpl::Advance(const QString& text, const QFontMetrics& metrics) const
{
    // A text of simple characters is measured from its characters' advances, which the canvas keeps:
    // shaping it would give the same width (no kerning, no ligatures or marks among them) at a far higher
    // price, and a report draws thousands of texts each seen once. (The metrics are the current font's.)
    if (const int simple = SimpleAdvance(text); simple >= 0)
        return simple;
    // Long texts are measured each time: kept, a few thousand of them would hold their characters too.
    if (text.size() > 256)
        return metrics.horizontalAdvance(text);
    if (const auto it = Advances.constFind(text); it != Advances.constEnd())
        return *it;
    if (Advances.size() >= 4096)
        Advances.clear();   // a bound for a canvas that draws ever new texts
    const int width = metrics.horizontalAdvance(text);
    Advances.insert(text, width);
    return width;
}

bool TCanvasImpl::InkSurelyInside(const QString& text, const QFontMetrics& metrics, int x, int baseline, int width,
                                  const QRect& limit) const
{
    // Without shaping the text: each glyph's ink lies within its character's ink box placed somewhere
    // along the advance, so the union of the characters' heights and overhangs bounds the whole. Only
    // for characters whose glyphs shaping neither replaces nor moves up or down; kerning shifts are
    // covered by the margin.
    const int margin = std::max(2, metrics.height() / 8);
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    bool ink = false;
    for (const QChar ch : text) {
        const TCharInk* found = SimpleChar(ch.unicode(), metrics, true);
        if (!found)
            return false;
        const QRect& box = found->Ink;
        if (box.isEmpty())
            continue;
        left = std::min(left, box.left());
        right = std::max(right, box.left() + box.width() - static_cast<int>(std::floor(found->Advance)));
        top = std::min(top, box.top());
        bottom = std::max(bottom, box.top() + box.height());
        ink = true;
    }
    if (!ink)
        return true;
    const QRect bound(x + left - margin, baseline + top - margin, width - left + right + 2 * margin,
                      bottom - top + 2 * margin);
    return limit.contains(bound);
}

TSize TCanvasImpl::TextExtent(const QString& text) const
{
    const QFontMetrics& metrics = CurrentMetrics();
    return {LengthToLogicalX(Advance(text)), LengthToLogicalY(metrics.ascent() + metrics.descent())};
}

void TCanvasImpl::WithPainter(const TRect& box, const std::function<void(QPainter&)>& paint)
{
    TRect b = box;
    const TRect drawable = DrawableBox();
    b.Left = std::max(b.Left, drawable.Left);
    b.Top = std::max(b.Top, drawable.Top);
    b.Right = std::min(b.Right, drawable.Right);
    b.Bottom = std::min(b.Bottom, drawable.Bottom);
    if (b.Left >= b.Right || b.Top >= b.Bottom)
        return;
    if (!Surface.Valid()) {
        if (!Device)
            return;
        Device->save();
        if (State.Clip) {
            QRegion region;
            for (const auto& row : State.Clip->Rows())
                for (const auto& span : row.Spans)
                    region += QRect(span.X1, row.Y, span.X2 - span.X1, 1);
            Device->setClipRegion(region, Qt::IntersectClip);
        }
        paint(*Device);
        Device->restore();
        return;
    }
    if (Surface.Format == pf32bit) {
        // A 32-bit surface has the painter's own pixel layout: paint on it in place, clipped.
        QImage image(Surface.Bits, Surface.Width, Surface.Height, Surface.Stride, QImage::Format_RGB32);
        QPainter painter(&image);
        // b lies inside the clip's box, which is all of a clip of one rectangle.
        painter.setClipRect(QRect(b.Left, b.Top, b.Width(), b.Height()));
        if (State.Clip && State.Clip->Complexity() == COMPLEXREGION) {
            QRegion region;
            for (const auto& row : State.Clip->Rows()) {
                if (row.Y < b.Top || row.Y >= b.Bottom)
                    continue;
                for (const auto& span : row.Spans)
                    region += QRect(span.X1, row.Y, span.X2 - span.X1, 1);
            }
            painter.setClipRegion(region, Qt::IntersectClip);
        }
        paint(painter);
        return;
    }
    // Other formats: paint on a 32-bit copy of the area, then take back the pixels that changed inside
    // the clip.
    QImage image(b.Width(), b.Height(), QImage::Format_RGB32);
    for (int y = 0; y < b.Height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < b.Width(); ++x)
            line[x] = 0xFF000000u | Surface.Get(b.Left + x, b.Top + y);
    }
    {
        QPainter painter(&image);
        painter.translate(-b.Left, -b.Top);
        paint(painter);
    }
    for (int y = b.Top; y < b.Bottom; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y - b.Top));
        const TRegionData::TRow* clipRow = State.Clip ? State.Clip->FindRow(y) : nullptr;
        if (State.Clip && !clipRow)
            continue;
        for (int x = b.Left; x < b.Right; ++x) {
            const DWORD p = line[x - b.Left] & 0xFFFFFF;
            if (p == Surface.Get(x, y))
                continue;
            if (clipRow) {
                bool inside = false;
                for (const auto& span : clipRow->Spans)
                    if (x >= span.X1 && x < span.X2) {
                        inside = true;
                        break;
                    }
                if (!inside)
                    continue;
            }
            Surface.Set(x, y, p);
        }
    }
}

void TCanvasImpl::TextOutDevice(int x, int y, UINT options, const TRect* clipRect, const QString& text)
{
    const LOGFONT lf = CurrentLogFont();
    const QFont font = CurrentQFont();
    const QFontMetrics& metrics = CurrentMetrics();
    const int width = Advance(text);
    const int height = metrics.ascent() + metrics.descent();
    int dx = 0;
    int dy = 0;
    if ((State.TextAlign & TA_CENTER) == TA_CENTER)
        dx = -width / 2;
    else if (State.TextAlign & TA_RIGHT)
        dx = -width;
    if ((State.TextAlign & TA_BASELINE) == TA_BASELINE)
        dy = -metrics.ascent();
    else if (State.TextAlign & TA_BOTTOM)
        dy = -height;
    const double angle = lf.lfEscapement / 10.0;

    // The area touched: the text cell turned about the reference point, plus the opaque rectangle.
    const double radians = angle * M_PI / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    double minX = x, maxX = x, minY = y, maxY = y;
    for (const auto& corner : {std::pair{dx, dy}, std::pair{dx + width, dy}, std::pair{dx, dy + height},
                               std::pair{dx + width, dy + height}}) {
        const double px = x + corner.first * c + corner.second * s;
        const double py = y - corner.first * s + corner.second * c;
        minX = std::min(minX, px);
        maxX = std::max(maxX, px);
        minY = std::min(minY, py);
        maxY = std::max(maxY, py);
    }
    // A text placed near the ends of the int range reaches past them: its box is held to the range.
    auto held = [](double v, int slack) { return ClampToInt(static_cast<Int64>(std::clamp(v, -1e12, 1e12)) + slack); };
    TRect box{held(std::floor(minX), -2), held(std::floor(minY), -2), held(std::ceil(maxX), 3),
              held(std::ceil(maxY), 3)};
    const TRect drawable = DrawableBox();
    const bool textShows = box.Left < drawable.Right && box.Right > drawable.Left && box.Top < drawable.Bottom
                           && box.Bottom > drawable.Top;
    if (clipRect && (options & ETO_CLIPPED))
        box = {std::max(box.Left, clipRect->Left), std::max(box.Top, clipRect->Top),
               std::min(box.Right, clipRect->Right), std::min(box.Bottom, clipRect->Bottom)};
    if (clipRect && (options & ETO_OPAQUE))
        box = {std::min(box.Left, clipRect->Left), std::min(box.Top, clipRect->Top),
               std::max(box.Right, clipRect->Right), std::max(box.Bottom, clipRect->Bottom)};
    // The clip rectangle as far as it can show: a QRect cannot hold a width beyond the int range.
    TRect shownClip;
    if (clipRect) {
        shownClip = {std::max(clipRect->Left, drawable.Left), std::max(clipRect->Top, drawable.Top),
                     std::min(clipRect->Right, drawable.Right), std::min(clipRect->Bottom, drawable.Bottom)};
        if (shownClip.Left > shownClip.Right || shownClip.Top > shownClip.Bottom)
            shownClip = {drawable.Left, drawable.Top, drawable.Left, drawable.Top};
    }
    const QColor textColor = QColor::fromRgb(ColorToPixel(static_cast<TColor>(State.TextColor)));
    const QColor bkColor = QColor::fromRgb(ColorToPixel(static_cast<TColor>(State.BkColor)));
    WithPainter(box, [&](QPainter& painter) {
        if (clipRect && (options & ETO_OPAQUE))
            painter.fillRect(QRect(shownClip.Left, shownClip.Top, shownClip.Width(), shownClip.Height()), bkColor);
        if (clipRect && (options & ETO_CLIPPED))
            painter.setClipRect(QRect(shownClip.Left, shownClip.Top, shownClip.Width(), shownClip.Height()),
                                Qt::IntersectClip);
        if (!textShows)
            return;
        painter.translate(x, y);
        if (angle != 0)
            painter.rotate(-angle);
        if (State.BkMode == OPAQUE)
            painter.fillRect(QRect(dx, dy, width, height), bkColor);
        painter.setFont(font);
        painter.setPen(textColor);
        painter.drawText(QPointF(dx, dy + metrics.ascent()), text);
    });
}

namespace {

struct TTextLine {
    QString Text;
    int Underline = -1;   // index of the prefixed character, -1 for none
    int Width = 0;
    bool Measured = false;   // Width holds the measured width of Text
};

// Removes the '&' prefix marks: "&x" underlines x, "&&" is one '&'.
QString StripPrefix(const QString& text, int& underline)
{
    QString out;
    underline = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                out += u'&';
                ++i;
            } else if (i + 1 < text.size()) {
                if (underline < 0)
                    underline = static_cast<int>(out.size());
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

class TTextMeasure {
public:
    TTextMeasure(const TCanvasImpl& canvas, bool expandTabs, int tabWidth)
        : FCanvas(canvas), FMetrics(canvas.CurrentMetrics()), FExpandTabs(expandTabs), FTabWidth(std::max(1, tabWidth))
    {
        FCharWidths.fill(-1);
    }

    bool ExpandsTabs() const { return FExpandTabs; }

    int Width(const QString& text) const
    {
        if (!FExpandTabs || !text.contains(u'\t'))
            return FCanvas.Advance(text, FMetrics);
        int x = 0;
        const QStringList parts = text.split(u'\t');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            x += FMetrics.horizontalAdvance(parts[i]);
            if (i + 1 < parts.size())
                x = NextTabStop(x);
        }
        return x;
    }

    int NextTabStop(int x) const { return (x / FTabWidth + 1) * FTabWidth; }

    // The end of the cluster that starts at `at` (a character with its surrogate half and the marks that
    // follow it) and the cluster's own advance, each cluster measured once and kept.
    int ClusterWidth(const QString& text, qsizetype at, qsizetype& end) const
    {
        const QChar* chars = text.constData();
        const qsizetype n = text.size();
        const char16_t first = chars[at].unicode();
        end = at + 1;
        // Below U+0300 there are no marks, joiners or surrogates: a character of its own.
        if (first < FCharWidths.size() && (end >= n || chars[end].unicode() < 0x300)) {
            int& width = FCharWidths[first];
            if (width < 0)
                width = FCanvas.Advance(QString(QChar(first)), FMetrics);
            return width;
        }
        if (chars[at].isHighSurrogate() && end < n && chars[end].isLowSurrogate())
            ++end;
        for (;;) {
            if (end >= n)
                break;
            char32_t next = chars[end].unicode();
            qsizetype length = 1;
            if (chars[end].isHighSurrogate() && end + 1 < n && chars[end + 1].isLowSurrogate()) {
                next = QChar::surrogateToUcs4(chars[end], chars[end + 1]);
                length = 2;
            }
            if (QChar::isMark(next) || next == 0x200D)
                end += length;
            else if (end > at && chars[end - 1].unicode() == 0x200D)
                end += length;   // the character a zero-width joiner joins to
            else
                break;
        }
        if (end == at + 1 && first < FCharWidths.size()) {
            int& width = FCharWidths[first];
            if (width < 0)
                width = FCanvas.Advance(QString(QChar(first)), FMetrics);
            return width;
        }
        return FCanvas.Advance(text.mid(at, end - at), FMetrics);
    }

    void Draw(QPainter& painter, int x, int baseline, const QString& text) const
    {
        if (!FExpandTabs || !text.contains(u'\t')) {
            painter.drawText(QPoint(x, baseline), text);
            return;
        }
        int offset = 0;
        const QStringList parts = text.split(u'\t');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            painter.drawText(QPoint(x + offset, baseline), parts[i]);
            offset += FMetrics.horizontalAdvance(parts[i]);
            if (i + 1 < parts.size())
                offset = NextTabStop(offset);
        }
    }

private:
    const TCanvasImpl& FCanvas;
    const QFontMetrics& FMetrics;
    bool FExpandTabs;
    int FTabWidth;
    mutable std::array<int, 256> FCharWidths;
};

// Breaks paragraphs into lines no wider than a width: at spaces, and inside a word only when the
// edit-control rule asks for it (otherwise an over-long word stands alone on its line). A paragraph is read
// once from start to end: each word is measured whole only while it may still fit (a longer one by its
// first pieces, doubling, so that it costs about what fits on a line), and a word cut over many lines has
// its characters measured once each, is cut where their offsets reach the width, and each cut is confirmed
// by measuring the line it makes (a ligature or a mark makes a piece narrower or wider than its
// characters). Words are measured as they are drawn and spaces do not join, so the breaks are those of
// measuring each line whole.
class TParagraphBreaker {
public:
    TParagraphBreaker(const QString& text, int width, bool breakWords, const TTextMeasure& measure)
        : FText(text), FChars(text.constData()), FWidth(width), FBreakWords(breakWords), FMeasure(measure)
    {
    }

    void Break(int underline, std::vector<TTextLine>& lines)
    {
        const qsizetype n = FText.size();
        if (n == 0) {
            lines.push_back({QString(), -1, 0, true});
            return;
        }
        qsizetype start = 0;
        while (start < n) {
            qsizetype bestEnd = -1;   // end of the text on this line (spaces at the break left out)
            qsizetype bestNext = -1;  // where the next line starts
            int bestWidth = -1;       // the line's width, -1 when it is still to be measured
            int x = 0;                // width of text[start, i)
            qsizetype i = start;
            for (;;) {
                bool tabs = false;
                const qsizetype wordEnd = WordEnd(i, tabs);
                qsizetype next = wordEnd;
                while (next < n && FChars[next] == u' ')
                    ++next;
                // A word with tabs is measured from the line's start: its tab stops are the line's.
                const int width = tabs ? WidthUpTo(start, wordEnd, FWidth) : x + WidthUpTo(i, wordEnd, FWidth - x);
                const bool fits = width <= FWidth;
                if (!fits && bestEnd >= 0)
                    break;
                if (!fits) {
                    // The first word alone is too wide.
                    if (FBreakWords) {
                        bestEnd = Cut(start, wordEnd, bestWidth);
                        bestNext = bestEnd;
                    } else {
                        bestEnd = wordEnd;
                        bestNext = next;
                    }
                    break;
                }
                bestEnd = wordEnd;
                bestNext = next;
                // Known as the whole line measures only when the line was measured as one piece.
                bestWidth = tabs || i == start ? width : -1;
                if (next >= n)
                    break;
                x = width;
                for (qsizetype k = wordEnd; k < next; ++k)
                    x += SpaceWidth();
                i = next;
            }
            TTextLine line;
            line.Text = FText.mid(start, bestEnd - start);
            if (underline >= start && underline < bestEnd)
                line.Underline = static_cast<int>(underline - start);
            line.Width = std::max(0, bestWidth);
            line.Measured = bestWidth >= 0;
            lines.push_back(line);
            if (bestNext <= start)
                bestNext = start + 1;
            start = bestNext;
        }
    }

private:
    // The end of the word at i (up to the next space); each character is read once however many lines the
    // word fills.
    qsizetype WordEnd(qsizetype i, bool& tabs)
    {
        if (i >= FWordEnd) {
            FWordTabs = false;
            FWordEnd = i;
            while (FWordEnd < FText.size() && FChars[FWordEnd] != u' ') {
                FWordTabs |= FChars[FWordEnd] == u'\t';
                ++FWordEnd;
            }
        }
        tabs = FWordTabs && FMeasure.ExpandsTabs();
        return FWordEnd;
    }

    int SpaceWidth()
    {
        if (FSpaceWidth < 0)
            FSpaceWidth = FMeasure.Width(QStringLiteral(" "));
        return FSpaceWidth;
    }

    // The width of text[from, to) when it is at most limit, else a width over limit: a long piece is
    // measured by its first 64, 128, ... characters first, and the first too wide settles it.
    int WidthUpTo(qsizetype from, qsizetype to, int limit) const
    {
        for (qsizetype probe = 64; probe < to - from; probe *= 2) {
            const int width = FMeasure.Width(FText.mid(from, probe));
            if (width > limit)
                return width;
        }
        return FMeasure.Width(FText.mid(from, to - from));
    }

    // The end of the longest piece of text[start, wordEnd) that fits the width, at least one cluster: the
    // clusters' offsets give where it ends, and measuring the piece whole confirms it (a ligature or a mark
    // makes the whole narrower or wider than its clusters).
    qsizetype Cut(qsizetype start, qsizetype wordEnd, int& width)
    {
        // Offsets of the clusters from start, until they pass the width.
        std::vector<qsizetype>& ends = FClusterEnds;
        ends.clear();
        int x = 0;
        for (qsizetype at = start; at < wordEnd;) {
            qsizetype end = at;
            if (FChars[at] == u'\t' && FMeasure.ExpandsTabs()) {
                end = at + 1;
                x = FMeasure.NextTabStop(x);
            } else {
                x += FMeasure.ClusterWidth(FText, at, end);
            }
            end = std::min(end, wordEnd);
            ends.push_back(end);
            if (x > FWidth)
                break;
            at = end;
        }
        // The last end whose piece is within the width by the offsets (the first cluster at least).
        size_t k = x > FWidth && ends.size() >= 2 ? ends.size() - 2 : ends.size() - 1;
        width = FMeasure.Width(FText.mid(start, ends[k] - start));
        while (k > 0 && width > FWidth)
            width = FMeasure.Width(FText.mid(start, ends[--k] - start));
        for (;;) {
            qsizetype further = k + 1 < ends.size() ? ends[k + 1] : -1;
            if (further < 0 && ends[k] < wordEnd) {
                qsizetype end = ends[k];
                FMeasure.ClusterWidth(FText, ends[k], end);
                further = std::min(end, wordEnd);
                ends.push_back(further);
            }
            if (further < 0)
                break;
            const int furtherWidth = FMeasure.Width(FText.mid(start, further - start));
            if (furtherWidth > FWidth)
                break;
            ++k;
            width = furtherWidth;
        }
        return ends[k];
    }

    const QString& FText;
    const QChar* FChars;
    int FWidth;
    bool FBreakWords;
    const TTextMeasure& FMeasure;
    qsizetype FWordEnd = 0;
    bool FWordTabs = false;
    int FSpaceWidth = -1;
    std::vector<qsizetype> FClusterEnds;
};

void BreakParagraph(const QString& text, int underline, int width, bool breakWords, const TTextMeasure& measure,
                    std::vector<TTextLine>& lines)
{
    TParagraphBreaker(text, width, breakWords, measure).Break(underline, lines);
}

} // namespace

namespace {

// Underline, overline and strike-out lines of font span the advance of a text: true when they stay
// inside limit.
bool DecorationInside(const QFont& font, const QFontMetrics& metrics, const QRect& limit, int x, int baseline,
                      int width)
{
    const int line = std::max(1, metrics.lineWidth());
    auto inside = [&](int y) { return limit.contains(QRect(x - 1, y - line - 1, width + 2, 2 * line + 3)); };
    if (font.underline() && !inside(baseline + metrics.underlinePos()))
        return false;
    if (font.overline() && !inside(baseline - metrics.overlinePos()))
        return false;
    if (font.strikeOut() && !inside(baseline - metrics.strikeOutPos()))
        return false;
    return true;
}

} // namespace

int TCanvasImpl::DrawTextLogical(const QString& source, TRect& rect, UINT format, const DRAWTEXTPARAMS* params)
{
    const QFont font = CurrentQFont();
    const QFontMetrics& metrics = CurrentMetrics();
    // Layout happens in device pixels on the normalized device rectangle; measured sizes go back to
    // logical units.
    const TRect deviceRect = ToDeviceArea(rect);
    const int leftMargin = params ? LengthToDeviceX(params->iLeftMargin) : 0;
    const int rightMargin = params ? LengthToDeviceX(params->iRightMargin) : 0;
    const int tabChars = (params && params->iTabLength > 0) ? params->iTabLength : 8;
    const bool expandTabs = (format & DT_EXPANDTABS) != 0;
    // The tab stops are only worked out for text that expands its tabs (the average width is not free).
    const TTextMeasure measure(*this, expandTabs, expandTabs ? tabChars * metrics.averageCharWidth() : 1);
    const int lineHeight = metrics.ascent() + metrics.descent() + ((format & DT_EXTERNALLEADING) ? std::max(0, int(metrics.leading())) : 0);
    // Places and widths are worked out in 64 bits: a rectangle may span the whole int range, and a line is
    // placed where exact arithmetic puts it (a place beyond the range is off every canvas).
    // The rectangle's exact device corners: held to the device's range, a rectangle far outside it would
    // centre its text elsewhere.
    Int64 cornerX[2], cornerY[2];
    ToDeviceExact(rect.Left, rect.Top, cornerX[0], cornerY[0]);
    ToDeviceExact(rect.Right, rect.Bottom, cornerX[1], cornerY[1]);
    const Int64 rectLeft = std::min(cornerX[0], cornerX[1]), rectTop = std::min(cornerY[0], cornerY[1]);
    const Int64 rectRight = std::max(cornerX[0], cornerX[1]), rectBottom = std::max(cornerY[0], cornerY[1]);
    const Int64 room = std::max<Int64>(0, rectRight - rectLeft - leftMargin - rightMargin);
    const int available = ClampToInt(room);
    const bool singleLine = (format & DT_SINGLELINE) != 0;
    const bool prefix = (format & DT_NOPREFIX) == 0;

    // Paragraphs and lines.
    std::vector<TTextLine> lines;
    QStringList paragraphs;
    if (singleLine) {
        QString t = source;
        t.remove(u'\r');
        t.remove(u'\n');
        paragraphs << t;
    } else {
        QString t = source;
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(u'\r', u'\n');
        paragraphs = t.split(u'\n');
        // A break at the very end closes the last line; it opens no empty one below it.
        if (paragraphs.size() > 1 && paragraphs.back().isEmpty())
            paragraphs.removeLast();
    }
    for (const QString& paragraph : paragraphs) {
        int underline = -1;
        const QString text = prefix ? StripPrefix(paragraph, underline) : paragraph;
        if ((format & DT_WORDBREAK) && !singleLine)
            BreakParagraph(text, underline, available, (format & DT_EDITCONTROL) != 0, measure, lines);
        else
            lines.push_back({text, underline, 0, false});
    }
    for (TTextLine& line : lines) {
        if (!line.Measured)
            line.Width = measure.Width(line.Text);
        if ((format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) && !(format & DT_CALCRECT)
            && line.Width > available) {
            const QString dots = QStringLiteral("...");
            // The longest start of the line that fits with the dots: doubled until too wide, then halved in.
            auto fitsWithDots = [&](qsizetype keep) { return measure.Width(line.Text.left(keep) + dots) <= available; };
            qsizetype keep = 0;
            qsizetype tooLong = 1;
            while (tooLong <= line.Text.size() && fitsWithDots(tooLong)) {
                keep = tooLong;
                tooLong *= 2;
            }
            tooLong = std::min(tooLong, line.Text.size() + 1);
            while (tooLong - keep > 1) {
                const qsizetype middle = keep + (tooLong - keep) / 2;
                if (fitsWithDots(middle))
                    keep = middle;
                else
                    tooLong = middle;
            }
            line.Text = line.Text.left(keep) + dots;
            if (line.Underline >= keep)
                line.Underline = -1;
            line.Width = measure.Width(line.Text);
        }
    }
    const Int64 totalHeight = static_cast<Int64>(lines.size()) * lineHeight;

    int widest = 0;
    for (const TTextLine& line : lines)
        widest = std::max(widest, line.Width);
    if (format & DT_CALCRECT) {
        // Right and bottom move along the logical axes (upwards when y grows upwards).
        if (!Scaled()) {
            // Device and logical units are one: the size is added to the caller's own corner.
            rect.Right = ClampToInt(Int64(rect.Left) + widest + leftMargin + rightMargin);
            rect.Bottom = ClampToInt(Int64(rect.Top) + totalHeight);
        } else {
            const TPoint origin = ToDevice(rect.Left, rect.Top);
            const TPoint corner = ToLogical({ClampToInt(Int64(origin.X) + widest + leftMargin + rightMargin),
                                             ClampToInt(origin.Y + totalHeight)});
            rect.Right = corner.X;
            rect.Bottom = corner.Y;
        }
        return LengthToLogicalY(ClampToInt(totalHeight));
    }

    Int64 top = rectTop;
    if (singleLine) {
        if (format & DT_VCENTER)
            top = (rectTop + rectBottom - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rectBottom - lineHeight;
    }
    const bool hideUnderline = (format & DT_HIDEPREFIX) != 0;
    TRect box = deviceRect;
    if (format & DT_NOCLIP) {
        box.Left = ClampToInt(std::min(rectLeft, rectLeft - widest));
        box.Right = ClampToInt(std::max(rectRight, rectRight + widest));
        box.Top = ClampToInt(std::min(rectTop, top));
        box.Bottom = ClampToInt(std::max(rectBottom, top + totalHeight));
    }
    // The part of the rectangle that can show: the clip set on a painter, and the limit the ink is checked
    // against, without widths beyond the int range.
    const TRect drawable = DrawableBox();
    const TRect shown{std::max(deviceRect.Left, drawable.Left), std::max(deviceRect.Top, drawable.Top),
                      std::max(std::min(deviceRect.Right, drawable.Right), std::max(deviceRect.Left, drawable.Left)),
                      std::max(std::min(deviceRect.Bottom, drawable.Bottom), std::max(deviceRect.Top, drawable.Top))};
    const QColor textColor = QColor::fromRgb(ColorToPixel(static_cast<TColor>(State.TextColor)));
    const QColor bkColor = QColor::fromRgb(ColorToPixel(static_cast<TColor>(State.BkColor)));
    const bool opaque = State.BkMode == OPAQUE;
    // Where each line goes; an edit control leaves out a last line it can show only in part.
    // Lines that cannot reach the drawable box are left out, so every place kept fits an int with room
    // for the widths added to it.
    struct TPlacedLine {
        const TTextLine* Line;
        int X;
        int Y;
    };
    std::vector<TPlacedLine> placed;
    placed.reserve(lines.size());
    const Int64 reach = Int64(lineHeight) + 2 * metrics.maxWidth();
    Int64 y = top;
    for (const TTextLine& line : lines) {
        if ((format & DT_EDITCONTROL) && !singleLine && y + lineHeight > rectBottom && y > rectTop)
            break;
        Int64 x = rectLeft + leftMargin;
        if (format & DT_CENTER)
            x = rectLeft + leftMargin + (room - line.Width) / 2;
        else if (format & DT_RIGHT)
            x = rectRight - rightMargin - line.Width;
        if (y + lineHeight + reach > drawable.Top && y - reach < drawable.Bottom && x + line.Width + reach > drawable.Left
            && x - reach < drawable.Right)
            placed.push_back({&line, static_cast<int>(x), static_cast<int>(y)});
        y += lineHeight;
    }
    bool clip = !(format & DT_NOCLIP);
    if (clip && Device && !Surface.Valid()) {
        // A page records every clip it is given, and setting and lifting one for each text makes a long
        // report slow to write and heavy: the clip is left out when all the ink lies inside the rectangle,
        // where it would cut nothing.
        const QRect limit(shown.Left, shown.Top, shown.Width(), shown.Height());
        bool inside = true;
        for (const TPlacedLine& p : placed) {
            const QString& text = p.Line->Text;
            if ((format & DT_EXPANDTABS) && text.contains(u'\t')) {
                inside = false;
                break;
            }
            const int baseline = p.Y + metrics.ascent();
            if (opaque && !limit.contains(QRect(p.X, p.Y, p.Line->Width, lineHeight)))
                inside = false;
            else if (p.Line->Underline >= 0 && !hideUnderline)
                inside = false;   // rare on a page: the clip stays
            else if (!text.isEmpty() && !InkSurelyInside(text, metrics, p.X, baseline, p.Line->Width, limit)
                     && !limit.contains(metrics.tightBoundingRect(text).translated(p.X, baseline).adjusted(-1, -1, 1, 1)))
                inside = false;
            else if (!DecorationInside(font, metrics, limit, p.X, baseline, p.Line->Width))
                inside = false;
            if (!inside)
                break;
        }
        clip = !inside;
    }
    auto paint = [&](QPainter& painter) {
        if (clip)
            painter.setClipRect(QRect(shown.Left, shown.Top, shown.Width(), shown.Height()), Qt::IntersectClip);
        painter.setFont(font);
        painter.setPen(textColor);
        for (const TPlacedLine& p : placed) {
            const TTextLine& line = *p.Line;
            if (clip && (p.Y >= deviceRect.Bottom || p.Y + lineHeight <= deviceRect.Top))
                continue;   // nothing of it shows (a long text wrapped in a small cell has thousands)
            if (opaque)
                painter.fillRect(QRect(p.X, p.Y, line.Width, lineHeight), bkColor);
            measure.Draw(painter, p.X, p.Y + metrics.ascent(), line.Text);
            if (line.Underline >= 0 && !hideUnderline) {
                const int ux = p.X + measure.Width(line.Text.left(line.Underline));
                const int uw = metrics.horizontalAdvance(line.Text.mid(line.Underline, 1));
                const int uy = p.Y + metrics.ascent() + std::max(1, metrics.underlinePos());
                painter.fillRect(QRect(ux, uy, std::max(1, uw), 1), textColor);
            }
        }
    };
    if (!clip && Device && !Surface.Valid() && !State.Clip) {
        // Unclipped on a page: no save and restore either, as each is recorded too. The font and pen stay
        // set for the next text (whoever draws on the page sets its own).
        if (box.Left < drawable.Right && box.Right > drawable.Left && box.Top < drawable.Bottom
            && box.Bottom > drawable.Top)
            paint(*Device);
    } else {
        WithPainter(box, paint);
    }
    if (singleLine && (format & (DT_VCENTER | DT_BOTTOM)))
        return LengthToLogicalY(ClampToInt(top - rectTop + lineHeight));
    return LengthToLogicalY(ClampToInt(totalHeight));
}

// ---------------------------------------------------------------------------------------------------------
// TCanvas text members

void TCanvas::TextOut(int x, int y, const AnsiString& text)
{
    if (FImpl->Recorder)
        FImpl->Record(TCanvasRecord::rkText, TRect(), TPoint(x, y), text);
    TCanvasRecorder* recorder = std::exchange(FImpl->Recorder, nullptr);
    try {
        TextOut(x, y, AnsiToWide(text));
    } catch (...) {
        FImpl->Recorder = recorder;
        throw;
    }
    FImpl->Recorder = recorder;
}

void TCanvas::TextOut(int x, int y, const WideString& text)
{
    if (FImpl->Recorder)
        FImpl->Record(TCanvasRecord::rkText, TRect(), TPoint(x, y), WideToAnsi(text));
    RequireTarget();
    Changing();
    FImpl->SyncObjects(false, true, true);
    const QString q = WideToQString(text);
    const TPoint p = FImpl->ToDevice(x, y);
    FImpl->TextOutDevice(p.X, p.Y, static_cast<UINT>(FImpl->TextFlags) & ~static_cast<UINT>(ETO_CLIPPED | ETO_OPAQUE),
                         nullptr, q);
    FImpl->State.CurrentPos = {ClampToInt(Int64(x) + FImpl->TextExtent(q).cx), y};
    Changed();
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const AnsiString& text)
{
    if (FImpl->Recorder)
        FImpl->Record(TCanvasRecord::rkText, rect, TPoint(x, y), text);
    TCanvasRecorder* recorder = std::exchange(FImpl->Recorder, nullptr);
    try {
        TextRect(rect, x, y, AnsiToWide(text));
    } catch (...) {
        FImpl->Recorder = recorder;
        throw;
    }
    FImpl->Recorder = recorder;
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const WideString& text)
{
    if (FImpl->Recorder)
        FImpl->Record(TCanvasRecord::rkText, rect, TPoint(x, y), WideToAnsi(text));
    RequireTarget();
    Changing();
    FImpl->SyncObjects(false, true, true);
    UINT options = ETO_CLIPPED | static_cast<UINT>(FImpl->TextFlags);
    if (FImpl->Brush->GetStyle() != bsClear)
        options |= ETO_OPAQUE;
    const TRect r = FImpl->ToDeviceArea(rect);
    const TPoint p = FImpl->ToDevice(x, y);
    FImpl->TextOutDevice(p.X, p.Y, options, &r, WideToQString(text));
    Changed();
}

void TCanvas::TextRect(TRect& rect, const AnsiString& text, TTextFormat format)
{
    TextRect(rect, AnsiToWide(text), format);
}

void TCanvas::TextRect(TRect& rect, const WideString& text, TTextFormat format)
{
    RequireTarget();
    const UINT flags = TextFormatToFlags(format);
    if (!(flags & DT_CALCRECT))
        Changing();
    FImpl->SyncObjects(false, true, true);
    FImpl->DrawTextLogical(WideToQString(text), rect, flags, nullptr);
    if (!(flags & DT_CALCRECT))
        Changed();
}

TSize TCanvas::TextExtent(const AnsiString& text)
{
    if (FImpl->Recorder && FImpl->Recorder->Measure)
        return FImpl->Recorder->Measure(this, text);
    return TextExtent(AnsiToWide(text));
}

TSize TCanvas::TextExtent(const WideString& text)
{
    if (FImpl->Recorder && FImpl->Recorder->Measure)
        return FImpl->Recorder->Measure(this, WideToAnsi(text));
    RequireTarget();
    FImpl->SyncObjects(false, false, true);
    return FImpl->TextExtent(WideToQString(text));
}

int TCanvas::TextWidth(const AnsiString& text) { return TextExtent(text).cx; }
int TCanvas::TextWidth(const WideString& text) { return TextExtent(text).cx; }
int TCanvas::TextHeight(const AnsiString& text)
{
    if (FImpl->Recorder && FImpl->Recorder->Measure)
        return FImpl->Recorder->Measure(this, text).cy;
    return TextHeight(WideString());
}

// The height of a line is the font's, whatever the text: its width is not measured.
int TCanvas::TextHeight(const WideString& text)
{
    if (FImpl->Recorder && FImpl->Recorder->Measure)
        return FImpl->Recorder->Measure(this, WideToAnsi(text)).cy;
    RequireTarget();
    FImpl->SyncObjects(false, false, true);
    const QFontMetrics& metrics = FImpl->CurrentMetrics();
    return FImpl->LengthToLogicalY(metrics.ascent() + metrics.descent());
}

// ---------------------------------------------------------------------------------------------------------
// Image conversion for the Qt side

QImage BitmapToImage(const TBitmap& bitmap)
{
    const TSurface s = bitmap.Impl().GetSurface();
    if (!s.Valid())
        return QImage();
    QImage image(s.Width, s.Height, QImage::Format_RGB32);
    for (int y = 0; y < s.Height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < s.Width; ++x)
            line[x] = 0xFF000000u | s.Get(x, y);
    }
    return image;
}

void ImageToBitmap(const QImage& image, TBitmap& bitmap)
{
    TBitmap result;
    result.SetPixelFormat(pf24bit);
    result.SetSize(image.width(), image.height());
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    TSurface s = result.Impl().GetSurface();
    for (int y = 0; y < s.Height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < s.Width; ++x)
            s.Set(x, y, line[x] & 0xFFFFFF);
    }
    bitmap.Assign(&result);
}
