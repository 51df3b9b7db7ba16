// The search bar at the grid's bottom edge: its settings object, the bar with its edit, buttons and
// match-case box, and the grid's handlers that search while typing, find next and previous and
// highlight every occurrence.
#include "grid/core/Rudiviz.h"

#include "framework/graphics/Resources.h"
#include "grid/support/Gxobj.h"
#include "grid/support/Gxutil.h"

#include <cmath>
#include <string>
#include <vector>

// ---- TSearchFooter ----

TSearchFooter::TSearchFooter(TPersistent*) : FFont(std::make_unique<TFont>()) {}

// Every setter of the settings object ends here, so the owner hears of a change through this
// single event. OnChange may be unset, and an empty handler must not be called.
void TSearchFooter::Changed()
{
    if (OnChange)
        OnChange(this);
}

// The text setters pass their own field by reference and share this body. It notifies even when
// the new text equals the old one, unlike SetFlag below, which stays silent for an unchanged
// value.
void TSearchFooter::SetAndNotify(AnsiString& field, const AnsiString& value)
{
    field = value;
    Changed();
}

void TSearchFooter::Assign(TPersistent* source)
{
    // The cast yields null both for a null source and for an object of another type, so either one
    // leaves this object untouched.
    auto* other = dynamic_cast<TSearchFooter*>(source);
    if (!other)
        return;
    // The fields are written directly and not through the setters, so OnChange does not run once
    // for each of them.
    FColor = other->FColor;
    FColorTo = other->FColorTo;
    FFindNextCaption = other->FFindNextCaption;
    FFindPrevCaption = other->FFindPrevCaption;
    FHighLightCaption = other->FHighLightCaption;
    FMatchCaseCaption = other->FMatchCaseCaption;
    FHintClose = other->FHintClose;
    FHintFindNext = other->FHintFindNext;
    FHintFindPrev = other->FHintFindPrev;
    FHintHighlight = other->FHintHighlight;
    FShowClose = other->FShowClose;
    FShowFindNext = other->FShowFindNext;
    FShowFindPrev = other->FShowFindPrev;
    FShowHighLight = other->FShowHighLight;
    FShowMatchCase = other->FShowMatchCase;
    SearchActiveColumnOnly = other->SearchActiveColumnOnly;
    SearchColumn = other->SearchColumn;
    FVisible = other->FVisible;
    // The object keeps its own font and takes over the other's properties. Sharing the pointer
    // would leave two unique_ptr members owning one font.
    FFont->Assign(other->FFont.get());
}

void TSearchFooter::SetColor(TColor value)
{
    FColor = value;
    Changed();
}

void TSearchFooter::SetColorTo(TColor value)
{
    FColorTo = value;
    Changed();
}

void TSearchFooter::SetFont(TFont* value)
{
    // The caller's font is only read from; FFont stays the same object, so a pointer obtained
    // earlier from GetFont remains valid.
    FFont->Assign(value);
    Changed();
}

void TSearchFooter::SetFindNextCaption(const AnsiString& value) { SetAndNotify(FFindNextCaption, value); }
void TSearchFooter::SetFindPrevCaption(const AnsiString& value) { SetAndNotify(FFindPrevCaption, value); }
void TSearchFooter::SetMatchCaseCaption(const AnsiString& value) { SetAndNotify(FMatchCaseCaption, value); }
void TSearchFooter::SetHighLightCaption(const AnsiString& value) { SetAndNotify(FHighLightCaption, value); }
void TSearchFooter::SetHintClose(const AnsiString& value) { SetAndNotify(FHintClose, value); }
void TSearchFooter::SetHintFindPrev(const AnsiString& value) { SetAndNotify(FHintFindPrev, value); }
void TSearchFooter::SetHintHighlight(const AnsiString& value) { SetAndNotify(FHintHighlight, value); }
void TSearchFooter::SetHintFindNext(const AnsiString& value) { SetAndNotify(FHintFindNext, value); }

void TSearchFooter::SetShowClose(bool value)
{
    FShowClose = value;
    Changed();
}

void TSearchFooter::SetAutoThemeAdapt(bool value)
{
    FAutoThemeAdapt = value;
    Changed();
}

namespace {

// Storing and notifying happen only on a real change. Setting FVisible to false twice raises
// OnChange once, which spares the listener a second pass over the whole bar.
void SetFlag(TSearchFooter* footer, bool& field, bool value)
{
    if (field == value)
        return;
    field = value;
    footer->Changed();
}

}  // namespace

void TSearchFooter::SetShowFindNext(bool value) { SetFlag(this, FShowFindNext, value); }
void TSearchFooter::SetShowFindPrev(bool value) { SetFlag(this, FShowFindPrev, value); }
void TSearchFooter::SetShowHighLight(bool value) { SetFlag(this, FShowHighLight, value); }
void TSearchFooter::SetShowMatchCase(bool value) { SetFlag(this, FShowMatchCase, value); }
// SearchExit hides the bar through this setter, so closing it by its button and hiding it by
// property raise the same event.
void TSearchFooter::SetVisible(bool value) { SetFlag(this, FVisible, value); }

// ---- the bar's glyphs ----

namespace {

// The glyph functions below draw with these one-letter keys, and the legend turns each key into a
// colour. A key used in a drawing must have an entry here. TColor holds blue in the high byte and
// red in the low one, so 0xC06020 is a blue and 0x2020D0 a red.
const std::vector<TPixelMapEntry> GlyphLegend{{'.', clFuchsia}, {'w', clWhite}, {'b', 0xC06020}, {'d', 0x703010},
                                              {'g', 0xA0A0A0}, {'s', 0x606060}, {'r', 0x2020D0}, {'h', 0x4040FF},
                                              {'k', 0x101080}, {'y', 0x40E0F0}, {'t', 0x808080}};

// A round button of the size with the fill and rim keys, and a white arrow pointing down or up.
std::vector<std::string> ArrowGlyph(bool down, char fill, char rim)
{
    const int size = 16;
    std::vector<std::string> rows(size, std::string(size, '.'));
    // The centre of 16 pixels lies between columns 7 and 8, at 7.5, which keeps the disc symmetric
    // although the size is even.
    const double centre = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The distance from the centre picks the key. Pixel (3,3) is about 6.36 away and gets
            // the fill, (1,7) is about 6.52 away and gets the rim, and (2,2) is about 7.78 away
            // and stays background.
            const double d = std::hypot(x - centre, y - centre);
            if (d <= 7.5)
                rows[y][x] = d > 6.4 ? rim : fill;
        }
    // The arrow: a stem of two columns and a head of narrowing rows.
    for (int y = 4; y <= 8; ++y)
        for (int x = 7; x <= 8; ++x)
            rows[down ? y : size - 1 - y][x] = 'w';
    // The head shrinks from eight columns (4 to 11) at k = 0 to two (7 and 8) at k = 3. For the
    // upward arrow the rows are mirrored as 15 - y: 8 + k becomes 7 - k, just as the stem's rows 4
    // to 8 become 11 to 7.
    for (int k = 0; k < 4; ++k)
        for (int x = 4 + k; x <= 11 - k; ++x)
            rows[down ? 8 + k : 7 - k][x] = 'w';
    return rows;
}

// A rounded square of 14 with a white cross.
std::vector<std::string> CloseGlyph(char fill, char rim)
{
    const int size = 14;
    std::vector<std::string> rows(size, std::string(size, fill));
    for (int i = 0; i < size; ++i) {
        rows[0][i] = rows[size - 1][i] = rim;
        rows[i][0] = rows[i][size - 1] = rim;
    }
    // The corners go back to the background key after the rim is drawn, since the rim loop has
    // just filled them.
    rows[0][0] = rows[0][size - 1] = rows[size - 1][0] = rows[size - 1][size - 1] = '.';
    // Both diagonals run over rows 4 to 9, which leaves four pixels free on each side of the 14.
    // At i = 4 the pixels are columns 4 and 9, at i = 9 they are columns 9 and 4.
    for (int i = 4; i <= 9; ++i) {
        rows[i][i] = 'w';
        rows[i][size - 1 - i] = 'w';
    }
    return rows;
}

// A highlighter pen over a small table.
std::vector<std::string> HighlightGlyph(bool enabled)
{
    const char line = enabled ? 's' : 'g';
    const char pen = enabled ? 'y' : 'g';
    std::vector<std::string> rows(16, std::string(16, '.'));
    for (int y = 6; y <= 14; ++y)
        for (int x = 1; x <= 12; ++x)
            rows[y][x] = (y == 6 || y == 10 || y == 14 || x == 1 || x == 6 || x == 12) ? line : 'w';
    // The pen is drawn after the table so that it lies on top. Each step sets two pixels, one
    // below the other, giving a thick diagonal from column 14 at the top down to column 9, where
    // it crosses the table's upper line.
    for (int k = 0; k < 6; ++k) {
        rows[1 + k][14 - k] = pen;
        rows[2 + k][14 - k] = pen;
    }
    return rows;
}

void RegisterGlyph(const char* name, const std::vector<std::string>& rows)
{
    // The map keeps pointers to the rows, so the rows live as long as the program.
    static std::vector<std::vector<std::string>> kept;
    // When this outer vector grows, it moves the inner vectors, whose buffers stay where they are.
    // The strings inside therefore keep their addresses, and the pointers handed out for earlier
    // glyphs stay valid. Changing a kept row later would break that.
    kept.push_back(rows);
    TPixelMap map{GlyphLegend, {}};
    for (const std::string& row : kept.back())
        map.Rows.push_back(row.c_str());
    RegisterBitmapResource(name, map);
}

void RegisterSearchGlyphs()
{
    // The initialiser of a static local runs once, so the glyphs are registered on the first load
    // of any of them and later calls cost only a check.
    static const bool registered = [] {
        RegisterGlyph("SGARDOWN", ArrowGlyph(true, 'b', 'd'));
        RegisterGlyph("SGARDOWND", ArrowGlyph(true, 'g', 't'));
        RegisterGlyph("SGARUP", ArrowGlyph(false, 'b', 'd'));
        RegisterGlyph("SGARUPD", ArrowGlyph(false, 'g', 't'));
        RegisterGlyph("SGCLOSE", CloseGlyph('r', 'k'));
        RegisterGlyph("SGCLOSEH", CloseGlyph('h', 'k'));
        // With the same key for fill and rim this one shows no border. The ending D stands for the
        // pressed picture here, whereas the arrows and the highlighter use it for the disabled
        // one; CreateWnd assigns them that way.
        RegisterGlyph("SGCLOSED", CloseGlyph('k', 'k'));
        RegisterGlyph("SGHI", HighlightGlyph(true));
        RegisterGlyph("SGHID", HighlightGlyph(false));
        return true;
    }();
    (void)registered;
}

void LoadGlyph(const char* name, TBitmap* target)
{
    // Registration comes first because the lookup by name below relies on it.
    RegisterSearchGlyphs();
    TBitmap bitmap;
    LoadBitmapResource(name, bitmap);
    target->Assign(&bitmap);
}

}  // namespace

// ---- TSearchPanel ----

TSearchPanel::TSearchPanel(TComponent* owner) : TPanel(owner)
{
    // The panel is passed as owner of each control and, in the loop below, also set as its parent:
    // the first governs lifetime, the second makes the control appear inside the bar.
    FSearchEdit = new TEdit(this);
    FFindNextButton = new TRudIvizButton(this);
    FFindPrevButton = new TRudIvizButton(this);
    FCloseButton = new TRudIvizButton(this);
    FHighlightButton = new TRudIvizButton(this);
    FMatchCaseBox = new TCheckBox(this);
    for (TControl* control : std::initializer_list<TControl*>{FSearchEdit, FFindNextButton, FFindPrevButton,
                                                              FCloseButton, FHighlightButton, FMatchCaseBox})
        control->SetParent(this);
    // The handlers only pass events on, so the panel knows nothing of the grid. The match-case box
    // gets no handler here; SearchEditChange reads its state when it builds the search parameters.
    FSearchEdit->OnChange = [this](TObject* sender) { EditChange(sender); };
    FFindNextButton->OnClick = [this](TObject* sender) { ForwardClick(sender); };
    FFindPrevButton->OnClick = [this](TObject* sender) { BackwardClick(sender); };
    FCloseButton->OnClick = [this](TObject* sender) { ExitClick(sender); };
    FHighlightButton->OnClick = [this](TObject* sender) { HighlightClick(sender); };
}

// Places the controls and fills in texts and glyphs once the window exists. The captions and hints
// come from the panel's own fields, which SearchChanged fills; it also sets them on the live
// controls, so a later change of the settings reaches a bar that is already shown.
void TSearchPanel::CreateWnd()
{
    TPanel::CreateWnd();
    FSearchEdit->SetBounds(25, 6, 110, FSearchEdit->GetHeight());

    auto textButton = [](TRudIvizButton* button, int left, const AnsiString& caption, const AnsiString& hint) {
        // The buttons are 90 wide with gaps of 5: 140 + 90 + 5 gives 235 for the second and 235 +
        // 90 + 5 gives 330 for the third. A change of the width must move the left edges as well.
        button->SetBounds(left, 5, 90, 23);
        button->SetCaption(caption);
        button->SetHint(hint);
        button->SetShowHint(!hint.empty());
        // There is no search text to act on yet; EditChange enables the buttons as soon as the
        // edit holds some.
        button->SetEnabled(false);
        button->SetParentFont(true);
    };
    textButton(FFindNextButton, 140, FFindNextCaption, FFindNextHint);
    LoadGlyph("SGARDOWN", FFindNextButton->GetGlyph());
    LoadGlyph("SGARDOWND", FFindNextButton->GetGlyphDisabled());
    textButton(FFindPrevButton, 235, FFindPrevCaption, FFindPrevHint);
    LoadGlyph("SGARUP", FFindPrevButton->GetGlyph());
    LoadGlyph("SGARUPD", FFindPrevButton->GetGlyphDisabled());

    FCloseButton->SetBounds(5, 7, 14, 14);
    FCloseButton->SetCaption("");
    FCloseButton->SetHint(FCloseHint);
    FCloseButton->SetShowHint(!FCloseHint.empty());
    FCloseButton->SetParentFont(true);
    LoadGlyph("SGCLOSE", FCloseButton->GetGlyph());
    LoadGlyph("SGCLOSEH", FCloseButton->GetGlyphHot());
    LoadGlyph("SGCLOSED", FCloseButton->GetGlyphDown());

    textButton(FHighlightButton, 330, FHighlightCaption, FHighlightHint);
    FHighlightButton->SetStyle(tasCheck);
    FHighlightButton->SetAllowAllUp(true);
    FHighlightButton->SetGroupIndex(1);
    FHighlightButton->GetFont()->SetStyle(TFontStyles{});
    LoadGlyph("SGHI", FHighlightButton->GetGlyph());
    LoadGlyph("SGHID", FHighlightButton->GetGlyphDisabled());

    // The box moves into the highlight button's place when that button is hidden. SearchChanged
    // repeats the rule with the same two numbers, so both places must change together.
    FMatchCaseBox->SetLeft(FHighlightButton->GetVisible() ? 425 : 330);
    FMatchCaseBox->SetTop(8);
    FMatchCaseBox->SetCaption(FMatchCaseCaption);
}

void TSearchPanel::Paint()
{
    TPanel::Paint();
    TCanvas* canvas = GetCanvas();
    canvas->GetBrush()->SetColor(GetColor());
    canvas->GetPen()->SetColor(GetColor());
    // clNone as second colour means a plain fill; any other value draws a gradient from the
    // panel's colour to it.
    if (FColorTo == clNone)
        canvas->FillRect(GetClientRect());
    else
        Gxutil::DrawGradient(canvas, GetColor(), FColorTo, 32, GetClientRect(), false);
}

void TSearchPanel::SetColorTo(TColor value)
{
    FColorTo = value;
    Invalidate();
}

void TSearchPanel::EditChange(TObject*)
{
    // The buttons are updated before the event goes out, so a handler already finds them in the
    // state that fits the new text.
    const bool hasText = !FSearchEdit->GetText().empty();
    FFindNextButton->SetEnabled(hasText);
    FFindPrevButton->SetEnabled(hasText);
    FHighlightButton->SetEnabled(hasText);
    if (OnEditChange)
        OnEditChange(this);
}

// Like the other click handlers here, this one passes the panel as sender and not the button that
// was clicked.
void TSearchPanel::ForwardClick(TObject*)
{
    if (OnForwardClick)
        OnForwardClick(this);
}

void TSearchPanel::BackwardClick(TObject*)
{
    if (OnBackwardClick)
        OnBackwardClick(this);
}

void TSearchPanel::ExitClick(TObject*)
{
    if (OnExitClick)
        OnExitClick(this);
}

void TSearchPanel::HighlightClick(TObject*)
{
    if (OnHighlightClick)
        OnHighlightClick(this);
}

// ---- the grid's handlers ----

namespace {

// Background of the edit when the typed text is not found: pure red, since TColor keeps red in the
// low byte.
constexpr TColor MissColor = 0x0000FF;

}  // namespace

// Carries the settings over to the bar: first the panel's own fields, which CreateWnd reads, then
// the live controls. Writing both makes the result independent of whether the window is created
// before or after this call.
void TVedIvuzedOvuv::SearchChanged(TObject*)
{
    TSearchPanel* panel = FSearchPanel;
    TSearchFooter* footer = FSearchFooter;
    if (!panel || !footer)
        return;
    panel->SetColor(footer->GetColor());
    panel->SetColorTo(footer->GetColorTo());
    panel->SetVisible(footer->GetVisible());
    panel->FFindNextCaption = footer->GetFindNextCaption();
    panel->FFindPrevCaption = footer->GetFindPrevCaption();
    panel->FHighlightCaption = footer->GetHighLightCaption();
    panel->FMatchCaseCaption = footer->GetMatchCaseCaption();
    panel->FFindNextHint = footer->GetHintFindNext();
    panel->FFindPrevHint = footer->GetHintFindPrev();
    panel->FHighlightHint = footer->GetHintHighlight();
    panel->FCloseHint = footer->GetHintClose();
    panel->FindNextButton()->SetCaption(panel->FFindNextCaption);
    panel->FindPrevButton()->SetCaption(panel->FFindPrevCaption);
    panel->HighlightButton()->SetCaption(panel->FHighlightCaption);
    panel->MatchCaseBox()->SetCaption(panel->FMatchCaseCaption);
    panel->SetFont(footer->GetFont());

    TRudIvizButton* textButtons[] = {panel->FindNextButton(), panel->FindPrevButton(), panel->HighlightButton()};
    for (TRudIvizButton* button : textButtons) {
        // Styles other than these three leave the button as it was. Under csWinXP the
        // theme-adapting case is left to the block after the switch.
        switch (FControlLook->GetControlStyle()) {
        case csFlat: button->SetFlat(true); break;
        case csWinXP:
            if (!FAutoThemeAdapt) {
                button->SetAutoXPStyle(true);
                button->SetFlat(false);
            }
            break;
        case csClassic:
            button->SetAutoXPStyle(false);
            button->SetFlat(false);
            break;
        default: break;
        }
        // This comes after the switch so that it wins: with csClassic and FAutoThemeAdapt both
        // set, the button is first made not flat and then flat.
        if (FAutoThemeAdapt) {
            button->SetAutoThemeAdapt(true);
            button->SetFlat(true);
        }
    }

    panel->HighlightButton()->SetVisible(footer->GetShowHighLight());
    panel->CloseButton()->SetVisible(footer->GetShowClose());
    panel->MatchCaseBox()->SetVisible(footer->GetShowMatchCase());
    panel->FindPrevButton()->SetVisible(footer->GetShowFindPrev());
    panel->FindNextButton()->SetVisible(footer->GetShowFindNext());
    auto hint = [](TControl* control, const AnsiString& text) {
        control->SetHint(text);
        control->SetShowHint(!text.empty());
    };
    hint(panel->FindNextButton(), panel->FFindNextHint);
    hint(panel->FindPrevButton(), panel->FFindPrevHint);
    hint(panel->HighlightButton(), panel->FHighlightHint);
    hint(panel->CloseButton(), panel->FCloseHint);
    panel->MatchCaseBox()->SetLeft(footer->GetShowHighLight() ? 425 : 330);
    // The heights depend on the visibility set just above, so this has to follow it. A hidden
    // control, and below it a hidden bar, shrinks to height 0.
    for (TRudIvizButton* button : textButtons)
        button->SetHeight(button->GetVisible() ? 23 : 0);
    panel->MatchCaseBox()->SetHeight(panel->MatchCaseBox()->GetVisible() ? 17 : 0);
    panel->SetHeight(footer->GetVisible() ? 32 : 0);
}

// Scrolls two rows further when the current row is the last one in view. With top row 1 and 10
// visible rows, row 10 exceeds 1 + 10 - 2 = 9 and the top row becomes 3. The second condition
// skips grids whose rows all fit: with one fixed row, scrolling needs at least 12 rows.
void TVedIvuzedOvuv::SearchBottomMargin()
{
    if (GetRow() > GetTopRow() + GetVisibleRowCount() - 2 &&
        GetRowCount() > GetVisibleRowCount() + GetFixedRows())
        SetTopRow(GetTopRow() + 2);
}

// Runs on each change of the text, but only with AutoSearch on; otherwise SearchOn does the
// searching when a button is pressed. It builds the parameters from the bar and the settings, then
// searches from the start.
void TVedIvuzedOvuv::SearchEditChange(TObject*)
{
    if (!FSearchFooter->AutoSearch)
        return;
    TEdit* edit = FSearchPanel->SearchEdit();
    const bool highlight = FSearchPanel->HighlightButton()->GetDown();
    TFindParameters params{fnAutoGoto};
    if (highlight)
        params += fnIgnoreHTMLTags;
    if (FSearchPanel->MatchCaseBox()->GetChecked())
        params += fnMatchCase;
    if (FSearchFooter->SearchActiveColumnOnly)
        params += fnFindInCurrentCol;
    const int searchColumn = FSearchFooter->SearchColumn;
    // Only an existing column becomes the preset one. With 5 columns, 0 to 4 are taken, while -1
    // or 5 leaves the flag off and FFindPresetCol unchanged.
    if (searchColumn >= 0 && searchColumn < GetColCount()) {
        params += fnFindInPresetCol;
        FFindPresetCol = searchColumn;
    }
    FFindParams = params;

    const AnsiString text = edit->GetText();
    // Empty text is not a miss: the edit returns to its normal colour, old marks go away and no
    // search is made.
    if (text.empty()) {
        edit->SetColor(clWindow);
        UnHilightInGrid(false);
        return;
    }
    // Starting at (-1, -1) begins the search afresh for every edit, so a longer text can still
    // match an earlier cell. The result is kept as the starting point for find next and previous.
    FLastFindCell = Find(TPoint{-1, -1}, text, FFindParams);
    if (FLastFindCell.X < 0) {
        edit->SetColor(MissColor);
        UnHilightInGrid(false);
    } else {
        edit->SetColor(clWindow);
        ScrollInView(FLastFindCell.X, FLastFindCell.Y);
        // Marks of the previous text are removed before new ones are set, or occurrences of both
        // texts would be shown at once.
        UnHilightInGrid(false);
        if (highlight)
            HilightInGrid(false, false, text);
    }
    SearchBottomMargin();
}

namespace {

// Shared step of find next and previous. The last found cell comes in by reference, so the result,
// a miss included, becomes the starting point of the next press.
void SearchOn(TVedIvuzedOvuv* grid, TSearchFooter* footer, const AnsiString& text, TFindParameters params,
              TPoint& lastFound)
{
    // With AutoSearch on, SearchEditChange has already restarted the search for a new text. With
    // it off, this is the place that notices one: after a hit for "ab", pressing again goes on
    // from that cell, while changing the text to "abc" starts over at (-1, -1).
    if (!footer->AutoSearch) {
        if (text != footer->FLastSearchText)
            lastFound = TPoint{-1, -1};
        footer->FLastSearchText = text;
    }
    lastFound = grid->Find(lastFound, text, params);
}

}  // namespace

void TVedIvuzedOvuv::SearchForward(TObject*)
{
    FFindParams = TFindParameters{fnAutoGoto};
    SearchOn(this, FSearchFooter, FSearchPanel->SearchEdit()->GetText(), FFindParams, FLastFindCell);
    SearchBottomMargin();
}

void TVedIvuzedOvuv::SearchBackward(TObject*)
{
    // Differs from SearchForward only in fnBackward; the starting cell is shared, so the two
    // directions can be mixed.
    FFindParams = TFindParameters{fnAutoGoto, fnBackward};
    SearchOn(this, FSearchFooter, FSearchPanel->SearchEdit()->GetText(), FFindParams, FLastFindCell);
    SearchBottomMargin();
}

void TVedIvuzedOvuv::SearchExit(TObject*) { FSearchFooter->SetVisible(false); }

void TVedIvuzedOvuv::SearchHighLight(TObject*)
{
    // The button's down state decides: down marks the occurrences of the current text, up removes
    // the marks.
    if (FSearchPanel->HighlightButton()->GetDown())
        HilightInGrid(false, false, FSearchPanel->SearchEdit()->GetText());
    else
        UnHilightInGrid(false);
}
