// Settings of the string grid kept outside the program: column widths and order in the settings store
// or an INI file, the visual properties in a text file of key=value lines, and the print settings in an
// INI section.
#include "grid/core/Rudiviz.h"

#include "framework/controls/GridLimits.h"
#include "framework/core/IniFiles.h"
#include "framework/graphics/FontLimits.h"
#include "framework/system/Registry.h"
#include "grid/core/GridSizeLimits.h"
#include "grid/support/Gxobj.h"
#include "grid/support/Gxutil.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <vector>

// ---- column store ----

std::unique_ptr<TCustomIniFile> TVedIvuzedOvuv::OpenColumnStore()
{
    // Null tells the four callers below that there is nothing to save or load, and they return at
    // once. This holds while designing, so that a form being edited does not touch stored user
    // settings, and when no key or section is given.
    if (ComponentState().Contains(csDesigning) || FColumnSize->Key.empty() || FColumnSize->Section.empty())
        return nullptr;
    // The same Key is a file name for the INI file and a registry key otherwise. Both classes
    // share a base, so the callers need not know which one they got.
    if (FColumnSize->Location == clIniFile)
        return std::make_unique<TIniFile>(FColumnSize->Key);
    return std::make_unique<TRegistryIniFile>(FColumnSize->Key);
}

namespace {

// The writes of one save reach the store's file as one replacement: an INI file's update, the settings
// store's transaction. A save stopped half-way leaves the file as it was.
void WriteAsOne(TCustomIniFile& store, const std::function<void()>& writes)
{
    // The two kinds of store gather their writes in different ways, so the actual type is asked
    // for here. Anything that is not a TIniFile takes the transaction.
    if (auto* ini = dynamic_cast<TIniFile*>(&store)) {
        ini->BeginUpdate();
        writes();
        ini->EndUpdate();
        return;
    }
    TRegistryTransaction transaction;
    writes();
    // If one of the writes throws, this line is never reached and the transaction is not
    // committed.
    transaction.Commit();
}

}  // namespace

void TVedIvuzedOvuv::SaveColSizes()
{
    std::unique_ptr<TCustomIniFile> store = OpenColumnStore();
    if (!store)
        return;
    WriteAsOne(*store, [&] {
        // One key for each column, Col0, Col1 and so on, which LoadColSizes reads back by the same
        // names. The lambda uses the local store by reference, which is fine because WriteAsOne
        // runs it before returning.
        for (int n = 0; n < GetColCount(); ++n)
            store->WriteInteger(FColumnSize->Section, "Col" + IntToStr(n), GetColWidths(n));
    });
}

void TVedIvuzedOvuv::LoadColSizes()
{
    std::unique_ptr<TCustomIniFile> store = OpenColumnStore();
    if (!store)
        return;
    // A width no column can take (negative, or wider than a window can be) is passed over like a missing
    // one: the store may have been written by hand or by another program.
    for (int n = 0; n < GetColCount(); ++n) {
        // The present width serves as default, so a missing key reads as "no change" and fails the
        // first test below. A stored 0 is accepted, as is GridMaxExtent itself; -1 is not.
        const int width = store->ReadInteger(FColumnSize->Section, "Col" + IntToStr(n), GetColWidths(n));
        if (width != GetColWidths(n) && width >= 0 && width <= GridMaxExtent)
            SetColWidths(n, width);
    }
}

void TVedIvuzedOvuv::SaveColPositions()
{
    std::unique_ptr<TCustomIniFile> store = OpenColumnStore();
    if (!store)
        return;
    WriteAsOne(*store, [&] {
        // The count comes from the order list and not from the grid, so an empty list writes no
        // position at all, and LoadColPositions then finds no Pos0.
        for (int n = 0; n < FColumnOrder->Count(); ++n)
            store->WriteInteger(FColumnSize->Section, "Pos" + IntToStr(n), FColumnOrder->GetInteger(n));
    });
}

// Checks the stored order completely before it touches FColumnOrder, then rearranges the columns
// with the help of the inverse order.
void TVedIvuzedOvuv::LoadColPositions()
{
    std::unique_ptr<TCustomIniFile> store = OpenColumnStore();
    if (!store)
        return;
    const AnsiString& section = FColumnSize->Section;
    // Without Pos0 no order was ever saved. -1 can mark a missing key because it is not a column
    // index.
    if (store->ReadInteger(section, "Pos0", -1) == -1)
        return;
    std::vector<int> stored;
    for (int n = 0; n < GetColCount(); ++n) {
        // Missing entries are skipped, which makes the list too short and lets the size test below
        // refuse it. Entries beyond the grid's column count are not read.
        const int value = store->ReadInteger(section, "Pos" + IntToStr(n), -1);
        if (value != -1)
            stored.push_back(value);
    }
    // Only an order that names every column exactly once can be arranged; any other (a store written
    // for a grid of other columns, or edited by hand) leaves the columns as they are.
    const int count = GetColCount();
    if (static_cast<int>(stored.size()) != count)
        return;
    // The inverse tells for each column index at which place it was stored. For stored 2, 0, 1 it
    // becomes 1, 2, 0: column 0 is at place 1, column 1 at place 2, column 2 at place 0. Its
    // initial -1 also marks an index not seen yet.
    std::vector<int> inverse(static_cast<size_t>(count), -1);
    for (int k = 0; k < count; ++k) {
        const int index = stored[static_cast<size_t>(k)];
        // Refuses an index outside the grid and one that occurs twice. As there are exactly count
        // entries, passing this for all of them means that each column is named once. The range is
        // tested first because the index is used as a subscript right after.
        if (index < 0 || index >= count || inverse[static_cast<size_t>(index)] != -1)
            return;
        inverse[static_cast<size_t>(index)] = k;
    }
    // ResetColumnOrder works from what FColumnOrder holds, so the inverse is put there for that
    // call alone. Afterwards the list is refilled with the stored order, which is what
    // SaveColPositions would write again.
    FColumnOrder->Clear();
    for (int k : inverse)
        FColumnOrder->Add(k);
    ResetColumnOrder();
    FColumnOrder->Clear();
    for (int value : stored)
        FColumnOrder->Add(value);
}

// ---- visual properties ----

namespace {

// One line of the visual-properties file: what it writes, and what it reads as a change still to be
// applied, so that a file is checked whole before anything changes. A colour or a number the file lacks
// makes it unreadable (Required); any other line the file lacks reads as an empty value: a switch off, a
// font without styles, a name that changes nothing.
struct TVisualProp {
    // Name before the equals sign. LoadVisualProps compares it without regard to case.
    AnsiString Key;
    // Gives the property's present value as text at the moment of the call.
    std::function<AnsiString()> Write;
    // Works in two stages: the call itself parses the text and may throw, and the function it
    // returns sets the value. Nothing in the first stage may change the grid.
    std::function<std::function<void()>(const AnsiString& value)> Read;
    bool Required = false;
};

AnsiString BoolText(bool value) { return value ? "true" : "false"; }

TVisualProp ColorProp(const AnsiString& key, std::function<TColor()> get, std::function<void(TColor)> set)
{
    // The getter is called when the file is written, not when the list is built.
    return {key, [get] { return ColorToString(get()); },
            [set](const AnsiString& value) -> std::function<void()> {
                // The conversion stands outside the returned function on purpose: bad text must
                // fail while reading, before any property has been set.
                const TColor color = StringToColor(value);
                return [set, color] { set(color); };
            },
            true};
}

TVisualProp BoolProp(const AnsiString& key, std::function<bool()> get, std::function<void(bool)> set)
{
    return {key, [get] { return BoolText(get()); },
            [set](const AnsiString& value) -> std::function<void()> {
                // Only "true", in any mix of cases, switches on. Everything else, such as "1",
                // "yes" or an empty value, switches off, so a flag never makes a file unreadable.
                const bool flag = AnsiUpperCase(value) == "TRUE";
                return [set, flag] { set(flag); };
            }};
}

// An integer the file may hold only within [low, high]; any other makes the file unreadable.
TVisualProp IntProp(const AnsiString& key, int low, int high, std::function<int()> get, std::function<void(int)> set)
{
    return {key, [get] { return IntToStr(get()); },
            [low, high, set](const AnsiString& value) -> std::function<void()> {
                // Text that is no number throws EConvertError here, the same type as the range
                // check below, so LoadVisualProps handles both alike.
                const int number = StrToInt(value);
                // Both ends are allowed: with 0 to 255, the value 255 passes and 256 throws.
                // LoadVisualProps catches the exception and puts a message of its own, with file
                // and key, in place of this one.
                if (number < low || number > high)
                    throw EConvertError("'" + value + "' is not within " + IntToStr(low) + " .. " + IntToStr(high));
                return [set, number] { set(number); };
            },
            true};
}

// An enumerator written by its name; a name that matches none changes nothing.
TVisualProp NameProp(const AnsiString& key, std::vector<AnsiString> names, std::function<int()> get,
                     std::function<void(int)> set)
{
    return {key,
            [get, names] {
                // A value with no name in the list is written as empty text, which matches nothing
                // on reading and so leaves the property alone.
                const int index = get();
                return index >= 0 && index < static_cast<int>(names.size()) ? names[static_cast<size_t>(index)]
                                                                             : AnsiString();
            },
            [set, names](const AnsiString& value) -> std::function<void()> {
                const AnsiString upper = AnsiUpperCase(value);
                for (size_t i = 0; i < names.size(); ++i)
                    if (AnsiUpperCase(names[i]) == upper)
                        return [set, i] { set(static_cast<int>(i)); };
                // Returns a function that does nothing instead of an empty one, because
                // LoadVisualProps calls every change without testing it.
                return [] {};
            }};
}

// Indexed by the TFontStyle value itself, so the order must match that enumeration from fsBold to
// fsStrikeOut.
const char* const FontStyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

// A font's four lines: colour, style names, size and face name.
void AddFontProps(std::vector<TVisualProp>& props, const AnsiString& key, TFont* font)
{
    props.push_back(ColorProp(key + ".Color", [font] { return font->GetColor(); },
                              [font](TColor c) { font->SetColor(c); }));
    props.push_back({key + ".Style",
                     [font] {
                         // Joins the names with commas, for example "fsBold,fsUnderline"; a plain
                         // font gives empty text.
                         AnsiString text;
                         for (int s = fsBold; s <= fsStrikeOut; ++s)
                             if (font->GetStyle().Contains(static_cast<TFontStyle>(s)))
                                 text += (text.empty() ? "" : ",") + AnsiString(FontStyleNames[s]);
                         return text;
                     },
                     [font](const AnsiString& value) -> std::function<void()> {
                         // Each name is looked for anywhere in the value, so separators and order
                         // do not matter, but case does. The set starts empty, which means that
                         // styles not named are removed from the font.
                         TFontStyles styles;
                         for (int s = fsBold; s <= fsStrikeOut; ++s)
                             if (value.find(FontStyleNames[s]) != AnsiString::npos)
                                 styles += static_cast<TFontStyle>(s);
                         return [font, styles] { font->SetStyle(styles); };
                     }});
    // Negative sizes are accepted down to the same limit as positive ones.
    props.push_back(IntProp(key + ".Size", -MaxFontSize, MaxFontSize, [font] { return font->GetSize(); },
                            [font](int v) { font->SetSize(v); }));
    props.push_back({key + ".Name", [font] { return AnsiString(font->GetName()); },
                     [font](const AnsiString& value) -> std::function<void()> {
                         return [font, value] { font->SetName(value); };
                     }});
}

}  // namespace

namespace {

// The single table behind both saving and loading, which keeps the two in step: a property added
// here is written and read at once. The keys are the file format, so renaming one makes older
// files lose that line, or be refused if it is a colour or a number. The order of the entries is
// the order of the lines and, but for one move in LoadVisualProps, the order in which values are
// applied.
std::vector<TVisualProp> VisualProps(TVedIvuzedOvuv* g)
{
    std::vector<TVisualProp> p;
    auto color = [&p](const char* key, std::function<TColor()> get, std::function<void(TColor)> set) {
        p.push_back(ColorProp(key, std::move(get), std::move(set)));
    };
    auto flag = [&p](const char* key, std::function<bool()> get, std::function<void(bool)> set) {
        p.push_back(BoolProp(key, std::move(get), std::move(set)));
    };
    auto number = [&p](const char* key, int low, int high, std::function<int()> get, std::function<void(int)> set) {
        p.push_back(IntProp(key, low, high, std::move(get), std::move(set)));
    };
    // These pointers are copied into the functions below, so the parts must stay alive as long as
    // the list. Both users build the list, use it and drop it within one call.
    TBalloonSettings* balloon = g->GetBalloon();
    TBands* bands = g->GetBands();
    TControlLook* look = g->GetControlLook();
    TGrouping* grouping = g->GetGrouping();
    TBackGround* back = g->GetBackGround();
    TSearchFooter* search = g->GetSearchFooter();

    // For each entry the getter and the setter must address the same property, since nothing else
    // checks that a value returns to where it came from.
    color("Color", [g] { return g->GetColor(); }, [g](TColor c) { g->SetColor(c); });
    color("HintColor", [g] { return g->GetHintColor(); }, [g](TColor c) { g->SetHintColor(c); });
    color("SelectionColor", [g] { return g->GetSelectionColor(); }, [g](TColor c) { g->SetSelectionColor(c); });
    color("SelectionColorTo", [g] { return g->GetSelectionColorTo(); }, [g](TColor c) { g->SetSelectionColorTo(c); });
    color("SelectionTextColor", [g] { return g->GetSelectionTextColor(); },
          [g](TColor c) { g->SetSelectionTextColor(c); });
    color("URLColor", [g] { return g->GetURLColor(); }, [g](TColor c) { g->SetURLColor(c); });
    flag("URLShow", [g] { return g->GetURLShow(); }, [g](bool v) { g->SetURLShow(v); });
    color("ScrollColor", [g] { return g->GetScrollColor(); }, [g](TColor c) { g->SetScrollColor(c); });
    color("ActiveRowColor", [g] { return g->GetActiveRowColor(); }, [g](TColor c) { g->SetActiveRowColor(c); });
    flag("ActiveRowShow", [g] { return g->GetActiveRowShow(); }, [g](bool v) { g->SetActiveRowShow(v); });
    flag("ActiveCellShow", [g] { return g->GetActiveCellShow(); }, [g](bool v) { g->SetActiveCellShow(v); });
    AddFontProps(p, "Font", g->GetFont());
    color("ActiveCellColor", [g] { return g->GetActiveCellColor(); }, [g](TColor c) { g->SetActiveCellColor(c); });
    color("ActiveCellColorTo", [g] { return g->GetActiveCellColorTo(); },
          [g](TColor c) { g->SetActiveCellColorTo(c); });
    AddFontProps(p, "ActiveCellFont", g->GetActiveCellFont());
    AddFontProps(p, "FixedFont", g->GetFixedFont());
    color("Balloon.BackgroundColor", [balloon] { return balloon->GetBackgroundColor(); },
          [balloon](TColor c) { balloon->SetBackgroundColor(c); });
    color("Balloon.TextColor", [balloon] { return balloon->GetTextColor(); },
          [balloon](TColor c) { balloon->SetTextColor(c); });
    // The range matches what a Byte can hold, so the cast in the setter loses nothing.
    number("Balloon.Transparency", 0, 255, [balloon] { return int(balloon->GetTransparency()); },
           [balloon](int v) { balloon->SetTransparency(static_cast<Byte>(v)); });
    color("Bands.PrimaryColor", [bands] { return bands->GetPrimaryColor(); },
          [bands](TColor c) { bands->SetPrimaryColor(c); });
    color("Bands.SecondaryColor", [bands] { return bands->GetSecondaryColor(); },
          [bands](TColor c) { bands->SetSecondaryColor(c); });
    flag("Bands.Active", [bands] { return bands->GetActive(); }, [bands](bool v) { bands->SetActive(v); });
    // Here, and for the floating footer, the object is fetched again on each call instead of being
    // captured once.
    color("SortSettings.IndexColor", [g] { return g->GetSortSettings()->IndexColor; },
          [g](TColor c) { g->GetSortSettings()->IndexColor = c; });
    color("FloatingFooter.Color", [g] { return g->GetFloatingFooter()->GetColor(); },
          [g](TColor c) { g->GetFloatingFooter()->SetColor(c); });
    number("ControlLook.CheckSize", 0, MaxCellControlSize, [look] { return look->GetCheckSize(); }, [look](int v) { look->SetCheckSize(v); });
    color("ControlLook.Color", [look] { return look->GetColor(); }, [look](TColor c) { look->SetColor(c); });
    color("ControlLook.CommentColor", [look] { return look->GetCommentColor(); },
          [look](TColor c) { look->SetCommentColor(c); });
    // Seven names for the values 0 to 6. The setter casts the position in the list straight to the
    // enumeration, so csFlat in the file becomes 1.
    p.push_back(NameProp("ControlLook.ControlStyle",
                         {"csClassic", "csFlat", "csWinXP", "csBevelled", "csBitmap", "csGlyph", "csTheme"},
                         [look] { return int(look->GetControlStyle()); },
                         [look](int v) { look->SetControlStyle(static_cast<Rudiviz::TControlStyle>(v)); }));
    color("ControlLook.FixedGradientFrom", [look] { return look->GetFixedGradientFrom(); },
          [look](TColor c) { look->SetFixedGradientFrom(c); });
    color("ControlLook.FixedGradientTo", [look] { return look->GetFixedGradientTo(); },
          [look](TColor c) { look->SetFixedGradientTo(c); });
    number("ControlLook.RadioSize", 0, MaxCellControlSize, [look] { return look->GetRadioSize(); }, [look](int v) { look->SetRadioSize(v); });
    flag("ControlLook.FlatButton", [look] { return look->GetFlatButton(); },
         [look](bool v) { look->SetFlatButton(v); });
    color("ControlLook.ProgressBorderColor", [look] { return look->GetProgressBorderColor(); },
          [look](TColor c) { look->SetProgressBorderColor(c); });
    flag("ControlLook.ProgressXP", [look] { return look->GetProgressXP(); },
         [look](bool v) { look->SetProgressXP(v); });
    p.push_back(NameProp("Look", {"glStandard", "glSoft", "glClassic", "glGradient", "glXP", "glListView"},
                         [g] { return int(g->GetLook()); }, [g](int v) { g->SetLook(static_cast<TGridLook>(v)); }));
    color("SearchFooter.Color", [search] { return search->GetColor(); }, [search](TColor c) { search->SetColor(c); });
    color("SearchFooter.ColorTo", [search] { return search->GetColorTo(); },
          [search](TColor c) { search->SetColorTo(c); });
    color("Grouping.HeaderColor", [grouping] { return grouping->HeaderColor; },
          [grouping](TColor c) { grouping->HeaderColor = c; });
    color("Grouping.HeaderColorTo", [grouping] { return grouping->HeaderColorTo; },
          [grouping](TColor c) { grouping->HeaderColorTo = c; });
    color("Grouping.HeaderTextColor", [grouping] { return grouping->HeaderTextColor; },
          [grouping](TColor c) { grouping->HeaderTextColor = c; });
    flag("Grouping.HeaderUnderline", [grouping] { return grouping->HeaderUnderline; },
         [grouping](bool v) { grouping->HeaderUnderline = v; });
    color("Grouping.HeaderLineColor", [grouping] { return grouping->HeaderLineColor; },
          [grouping](TColor c) { grouping->HeaderLineColor = c; });
    // A width has a lower limit of 0, unlike the background's offsets further down, which may be
    // negative.
    number("Grouping.HeaderLineWidth", 0, MaxCellControlSize, [grouping] { return grouping->HeaderLineWidth; },
           [grouping](int v) { grouping->HeaderLineWidth = v; });
    color("Grouping.SummaryColor", [grouping] { return grouping->SummaryColor; },
          [grouping](TColor c) { grouping->SummaryColor = c; });
    color("Grouping.SummaryColorTo", [grouping] { return grouping->SummaryColorTo; },
          [grouping](TColor c) { grouping->SummaryColorTo = c; });
    color("Grouping.SummaryTextColor", [grouping] { return grouping->SummaryTextColor; },
          [grouping](TColor c) { grouping->SummaryTextColor = c; });
    flag("Grouping.SummaryLine", [grouping] { return grouping->SummaryLine; },
         [grouping](bool v) { grouping->SummaryLine = v; });
    color("Grouping.SummaryLineColor", [grouping] { return grouping->SummaryLineColor; },
          [grouping](TColor c) { grouping->SummaryLineColor = c; });
    number("Grouping.SummaryLineWidth", 0, MaxCellControlSize, [grouping] { return grouping->SummaryLineWidth; },
           [grouping](int v) { grouping->SummaryLineWidth = v; });
    // Saved after the grouping lines, but LoadVisualProps moves this entry to just behind
    // SearchFooter.ColorTo and finds both by their keys.
    color("GridLineColor", [g] { return g->GetGridLineColor(); }, [g](TColor c) { g->SetGridLineColor(c); });
    // The background may start left of or above the grid's corner, hence the range on both sides
    // of 0.
    number("BackGround.Top", -GridMaxExtent, GridMaxExtent, [back] { return back->GetTop(); }, [back](int v) { back->SetTop(v); });
    number("BackGround.Left", -GridMaxExtent, GridMaxExtent, [back] { return back->GetLeft(); }, [back](int v) { back->SetLeft(v); });
    p.push_back(NameProp("BackGround.Display", {"bdTile", "bdFixed", "bdGradientHorz", "bdGradientVert"},
                         [back] { return int(back->GetDisplay()); },
                         [back](int v) { back->SetDisplay(static_cast<TBackGroundDisplay>(v)); }));
    p.push_back(NameProp("BackGround.Cells", {"bcNormal", "bcFixed", "bcAll"}, [back] { return int(back->GetCells()); },
                         [back](int v) { back->SetCells(static_cast<TBackGroundCells>(v)); }));
    color("BackGround.Color", [back] { return back->GetColor(); }, [back](TColor c) { back->SetColor(c); });
    color("BackGround.ColorTo", [back] { return back->GetColorTo(); }, [back](TColor c) { back->SetColorTo(c); });
    return p;
}

}  // namespace

void TVedIvuzedOvuv::SaveVisualProps(const AnsiString& fileName)
{
    AnsiString text;
    // The whole text is put together before the file is touched, so an exception from a getter
    // leaves an existing file alone. A line looks like "Bands.Active=true".
    for (const TVisualProp& prop : VisualProps(this))
        text += prop.Key + "=" + prop.Write() + "\r\n";
    // A result other than 0 is an error; it is turned into an exception so that a failed save does
    // not pass unnoticed.
    if (WriteFileAtomically(fileName, text) != 0)
        throw Exception("Cannot Create " + fileName);
}

void TVedIvuzedOvuv::LoadVisualProps(const AnsiString& fileName)
{
    AnsiString bytes;
    // The declaration in the condition makes any nonzero error code enter the branch. Only the
    // code for something that is not a regular file adds a reason to the message.
    if (const int error = ReadFileBytes(fileName, bytes))
        throw Exception("Cannot open file " + fileName + (error == ErrorNotRegularFile ? ". Not a regular file" : ""));
    // key -> value; keys compare without case and the first line of a key counts.
    std::map<AnsiString, AnsiString> values;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        // The last line may lack a line feed; it then runs to the end of the data.
        if (end == AnsiString::npos)
            end = bytes.size();
        AnsiString line = bytes.substr(start, end - start);
        // Removing one carriage return lets files with CR LF and with LF alone read the same.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Splits at the first equals sign, so a value may contain further ones. A line without any
        // is ignored. Blanks around the key or value are not removed, so "Color =" is not the key
        // "Color".
        const size_t equals = line.find('=');
        if (equals != AnsiString::npos)
            values.emplace(AnsiUpperCase(line.substr(0, equals)), line.substr(equals + 1));
        // Steps over the line feed. After a last line without one this is one past the size, which
        // ends the loop.
        start = end + 1;
    }
    // Every value is read before any is applied: one that cannot be read, or a colour or number the file
    // lacks, refuses the whole file and the grid stays as it was. The grid line colour is read right after
    // the search bar's colours, before the grouping's.
    std::vector<TVisualProp> props = VisualProps(this);
    const auto gridLine = std::find_if(props.begin(), props.end(),
                                       [](const TVisualProp& prop) { return prop.Key == "GridLineColor"; });
    const auto searchTo = std::find_if(props.begin(), props.end(),
                                       [](const TVisualProp& prop) { return prop.Key == "SearchFooter.ColorTo"; });
    // Moves the one entry forward and shifts those between back by one: S, a, b, G becomes S, G,
    // a, b. This changes which bad value is reported first and the order of applying, not what is
    // accepted. If either key is absent, or the entry already stands in front, the order stays.
    if (gridLine != props.end() && searchTo != props.end() && searchTo < gridLine)
        std::rotate(searchTo + 1, gridLine, gridLine + 1);
    std::vector<std::function<void()>> changes;
    for (const TVisualProp& prop : props) {
        const auto found = values.find(AnsiUpperCase(prop.Key));
        // Optional lines go on with an empty value, which each Read takes as described at
        // TVisualProp.
        if (found == values.end() && prop.Required)
            throw EConvertError("Visual properties file " + fileName + ": no value for " + prop.Key +
                                "; nothing was loaded");
        const AnsiString value = found == values.end() ? AnsiString() : found->second;
        try {
            // This parses the value and keeps the resulting change for later; the grid is still
            // untouched.
            changes.push_back(prop.Read(value));
        } catch (const EConvertError&) {
            // The new message names file, value and key, which the converter does not know.
            // Exceptions of other types pass through unchanged, also before anything is applied.
            throw EConvertError("Visual properties file " + fileName + ": invalid value '" + value + "' for " +
                                prop.Key + "; nothing was loaded");
        }
    }
    // Reached only when every entry was read without an exception. The changes run in the order of
    // the list.
    for (const std::function<void()>& change : changes)
        change();
    // Some of the values are assigned directly to fields and not through setters, so a repaint is
    // asked for once at the end.
    Invalidate();
}

// ---- print settings ----

namespace {

// One bit for each style, at the position of its TFontStyle value: bold and underline give 1 + 4 =
// 5. FontStylesOfBits turns the number back.
int FontStyleBits(TFontStyles styles)
{
    int bits = 0;
    for (int s = fsBold; s <= fsStrikeOut; ++s)
        if (styles.Contains(static_cast<TFontStyle>(s)))
            bits |= 1 << s;
    return bits;
}

TFontStyles FontStylesOfBits(int bits)
{
    TFontStyles styles;
    // Bits above fsStrikeOut are ignored, so any stored number gives a valid set; 5 gives bold and
    // underline, 16 gives a plain font.
    for (int s = fsBold; s <= fsStrikeOut; ++s)
        if (bits & (1 << s))
            styles += static_cast<TFontStyle>(s);
    return styles;
}

// The order must match the font arrays in SavePrintSettings and LoadPrintSettings, which use the
// same index.
const char* const PrintFontPrefixes[] = {"Font", "HeaderFont", "FooterFont"};

// The INI reader takes blanks (and control characters) off a value's ends and one pair of enclosing quotes (double or single): a
// text whose ends would be lost (a page-number separator " of ", a title 'quoted') is written inside
// double quotes, which the reader removes.
AnsiString IniText(const AnsiString& value)
{
    // The cast matters where char is signed: letters above 127 would be negative there and count
    // as blanks.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    // A quote matters only at the front, as the reader removes a pair that encloses the value. So
    // 5" is written as it is, while 'quoted' gets double quotes around it. Empty text must be
    // caught first, because front and back need at least one character.
    if (!value.empty() &&
        (blank(value.front()) || blank(value.back()) || value.front() == '"' || value.front() == '\''))
        return '"' + value + '"';
    return value;
}

// The title lines as one value: each line break is backslash-n. A run of backslashes that comes before an
// "n" of the text or before a line break is written doubled, so that it cannot be taken for a line break;
// every other backslash is written as it is, so a value without "\n" in it reads as it always did.
AnsiString TitleLinesToValue(const AnsiString& text)
{
    AnsiString value;
    for (size_t i = 0; i < text.size();) {
        // The carriage return writes the two characters backslash and n; the line feed after it
        // adds nothing, so CR LF counts as one break.
        if (text[i] == '\r') {
            value += "\\n";
            ++i;
        } else if (text[i] == '\n') {
            ++i;
        } else if (text[i] == '\\') {
            // Finds the end of the whole run, because what follows the run decides how all of it
            // is written.
            size_t end = i;
            while (end < text.size() && text[end] == '\\')
                ++end;
            // For example, C:\new has one backslash before an n and is written C:\\new, while
            // C:\temp stays as it is. A line ending in one backslash gives three before the n: two
            // for the backslash and one for the break.
            const bool beforeBreak = end < text.size() && (text[end] == 'n' || text[end] == '\r' ||
                                                           text[end] == '\n');
            value.append((end - i) * (beforeBreak ? 2 : 1), '\\');
            i = end;
        } else {
            value += text[i++];
        }
    }
    return value;
}

// Undoes TitleLinesToValue: before an "n", an odd run of backslashes ends in a line break and an even run
// is half as many backslashes and the letter; other backslashes are taken as they are.
AnsiString ValueToTitleLines(const AnsiString& value)
{
    AnsiString text;
    for (size_t i = 0; i < value.size();) {
        if (value[i] != '\\') {
            text += value[i++];
            continue;
        }
        // The run is measured as a whole, since only its length and the character after it tell
        // what it means.
        size_t end = i;
        while (end < value.size() && value[end] == '\\')
            ++end;
        const size_t run = end - i;
        if (end < value.size() && value[end] == 'n') {
            // Integer division drops the odd backslash that belongs to the break. Three before an
            // n give one backslash and a break, two give one backslash and the letter n.
            text.append(run / 2, '\\');
            text += run % 2 ? '\r' : 'n';
            // The n has been dealt with as part of the run and must not be read again as an
            // ordinary letter.
            ++end;
        } else {
            text.append(run, '\\');
        }
        i = end;
    }
    return text;
}

}  // namespace

void TVedIvuzedOvuv::SavePrintSettings(const AnsiString& fileName, const AnsiString& section)
{
    TPrintSettings* p = FPrintSettings;
    TIniFile ini(fileName);
    // Every value in one replacement of the file: a save stopped half-way leaves the old settings whole.
    ini.BeginUpdate();
    // These three helpers fix the form of each kind of value. LoadPrintSettings has counterparts
    // that must understand the same form, above all "Y" for a switch that is on.
    auto integer = [&](const char* key, int value) { ini.WriteInteger(section, key, value); };
    auto flag = [&](const char* key, bool value) { ini.WriteString(section, key, value ? "Y" : "N"); };
    auto text = [&](const AnsiString& key, const AnsiString& value) { ini.WriteString(section, key, IniText(value)); };
    integer("ColumnSpacing", p->ColumnSpacing);
    integer("RowSpacing", p->RowSpacing);
    integer("TitleSpacing", p->TitleSpacing);
    integer("FixedHeight", p->FixedHeight);
    integer("FixedWidth", p->FixedWidth);
    flag("Centered", p->Centered);
    flag("NoAutoSize", p->NoAutoSize);
    flag("UseFixedHeight", p->UseFixedHeight);
    flag("UseFixedWidth", p->UseFixedWidth);
    flag("RepeatFixedRows", p->RepeatFixedRows);
    flag("RepeatFixedCols", p->RepeatFixedCols);
    // The key differs from the field's name here and in the next line. LoadPrintSettings uses the
    // same spellings, so they must be kept for stored files to be read.
    flag("UseDisplFont", p->UseDisplayFont);
    flag("UseDefOrientation", p->UseDefaultOrientation);
    // Enumerations are stored by number, so reordering one of them would change the meaning of
    // files already written.
    integer("Borders", p->Borders);
    integer("BorderStyle", p->BorderStyle);
    integer("Date", p->Date);
    integer("PageNr", p->PageNr);
    integer("Title", p->Title);
    integer("Time", p->Time);
    text("DateFormat", p->DateFormat);
    text("TitleText", p->TitleText);
    integer("FooterSize", p->FooterSize);
    integer("HeaderSize", p->HeaderSize);
    integer("LeftSize", p->LeftSize);
    integer("RightSize", p->RightSize);
    integer("FitToPage", p->FitToPage);
    // Font, header font, footer font: the same order as PrintFontPrefixes.
    TFont* fonts[] = {p->GetFont(), p->GetHeaderFont(), p->GetFooterFont()};
    for (int f = 0; f < 3; ++f) {
        const AnsiString prefix = PrintFontPrefixes[f];
        text(prefix + "Name", fonts[f]->GetName());
        ini.WriteInteger(section, prefix + "Size", fonts[f]->GetSize());
        ini.WriteInteger(section, prefix + "Style", FontStyleBits(fonts[f]->GetStyle()));
        // Written as a signed number, so a colour with its top bit set appears negative. The
        // loader therefore puts no limits on it.
        ini.WriteInteger(section, prefix + "Color", static_cast<int>(fonts[f]->GetColor()));
    }
    text("PageNumSep", p->PageNumSep);
    text("PageSuffix", p->PageSuffix);
    text("PagePrefix", p->PagePrefix);
    integer("Orientation", p->Orientation);
    // The line breaks are encoded first and the quotes put around the result. Reading goes the
    // other way: the INI reader takes off the quotes, then ValueToTitleLines restores the breaks.
    text("TitleLines", TitleLinesToValue(p->GetTitleLines()->GetText()));
    // Ends the update begun at the top, so every write has to stand before this line.
    ini.EndUpdate();
}

void TVedIvuzedOvuv::LoadPrintSettings(const AnsiString& fileName, const AnsiString& section)
{
    TIniFile ini(fileName);
    // Every value is read and checked first; the settings change only when all of them can be read.
    auto text = [&](const char* key, const AnsiString& defaultValue) {
        return ini.ReadString(section, key, defaultValue);
    };
    auto bounded = [&](const AnsiString& key, int defaultValue, int low, int high) {
        // A missing key quietly gives the default, but a key that is present must hold a proper
        // number: empty text, letters or a value outside the limits refuse the whole file.
        if (!ini.ValueExists(section, key))
            return defaultValue;
        const AnsiString value = ini.ReadString(section, key, "");
        int number = 0;
        if (!TryStrToInt(value, number) || number < low || number > high)
            throw EConvertError("Print settings " + fileName + " [" + section + "]: invalid value '" + value +
                                "' for " + key + "; nothing was loaded");
        return number;
    };
    auto integer = [&](const AnsiString& key, int defaultValue) {
        // With the full range of int as limits, only text that is not a number, or one too large
        // for int, is refused.
        return bounded(key, defaultValue, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    };
    // Lengths on the page, in 0.1 mm: a print settings file holds none beyond
    // MaxPrintLength either way.
    auto length = [&](const char* key, int defaultValue) {
        return bounded(key, defaultValue, -MaxPrintLength, MaxPrintLength);
    };
    // Only a capital "Y" counts as on; "y", "1" or empty text read as off.
    auto flag = [&](const char* key, const char* defaultValue) { return text(key, defaultValue) == "Y"; };
    // Softer than bounded: a number outside 0 to last does not refuse the file but keeps the
    // current setting. A stored FitToPage of 7, with 4 as the last value, leaves FitToPage as it
    // is.
    auto inRange = [](int value, int last, int current) { return value >= 0 && value <= last ? value : current; };
    // Positions 1 to 6 are taken as they are and any other number becomes 0, so here the present
    // setting plays no part. Text that is not a number still refuses the file.
    auto position = [&](const char* key) {
        const int value = integer(key, 0);
        return static_cast<TPrintPosition>(value >= 1 && value <= 6 ? value : 0);
    };
    TPrintSettings* p = FPrintSettings;

    // The values are read in the order written, so the first bad one is the one named in the
    // message.
    const int columnSpacing = length("ColumnSpacing", 20), rowSpacing = length("RowSpacing", 20),
              titleSpacing = length("TitleSpacing", 20), fixedHeight = length("FixedHeight", 0),
              fixedWidth = length("FixedWidth", 0);
    const bool centered = flag("Centered", "Y"), noAutoSize = flag("NoAutoSize", "N"),
               useFixedHeight = flag("UseFixedHeight", "N"), useFixedWidth = flag("UseFixedWidth", "N"),
               repeatRows = flag("RepeatFixedRows", "N"), repeatCols = flag("RepeatFixedCols", "N"),
               useDisplayFont = flag("UseDisplFont", "N"), useDefaultOrientation = flag("UseDefOrientation", "N");
    // The default 0 lies within the range, so a missing key sets 0; the current value is kept only
    // for a stored number outside 0 to 8.
    const int borders = inRange(integer("Borders", 0), 8, p->Borders);
    const int borderStyle = inRange(integer("BorderStyle", 0), 6, p->BorderStyle);
    const TPrintPosition date = position("Date"), pageNr = position("PageNr"), title = position("Title"),
                         time = position("Time");
    const AnsiString dateFormat = text("DateFormat", ""), titleText = text("TitleText", "");
    const int footerSize = length("FooterSize", 100), headerSize = length("HeaderSize", 100),
              leftSize = length("LeftSize", 100), rightSize = length("RightSize", 100);
    const int fitToPage = inRange(integer("FitToPage", 0), 4, p->FitToPage);
    // Holds the values of the three fonts until all reading is done, since setting a font at once
    // would leave a half-changed state if a later key were refused.
    struct TFontValues {
        AnsiString Name;
        int Size, Style, Color;
    } fonts[3];
    for (int f = 0; f < 3; ++f) {
        const AnsiString prefix = PrintFontPrefixes[f];
        // A font without any keys becomes Arial, size 10, plain, with colour 0. The braces follow
        // the order of the struct's members: name, size, style, colour.
        fonts[f] = {ini.ReadString(section, prefix + "Name", "Arial"),
                    bounded(prefix + "Size", 10, -MaxFontSize, MaxFontSize),
                    integer(prefix + "Style", 0), integer(prefix + "Color", 0)};
    }
    const AnsiString pageNumSep = text("PageNumSep", ""), pageSuffix = text("PageSuffix", ""),
                     pagePrefix = text("PagePrefix", "");
    const int orientation = inRange(integer("Orientation", 0), 1, p->Orientation);
    const AnsiString titleLines = ValueToTitleLines(text("TitleLines", ""));

    // From here on values are only assigned. A new setting must be read and checked above this
    // point, or a bad value could leave the settings partly changed.
    p->ColumnSpacing = columnSpacing;
    p->RowSpacing = rowSpacing;
    p->TitleSpacing = titleSpacing;
    p->FixedHeight = fixedHeight;
    p->FixedWidth = fixedWidth;
    p->Centered = centered;
    p->NoAutoSize = noAutoSize;
    p->UseFixedHeight = useFixedHeight;
    p->UseFixedWidth = useFixedWidth;
    p->RepeatFixedRows = repeatRows;
    p->RepeatFixedCols = repeatCols;
    p->UseDisplayFont = useDisplayFont;
    p->UseDefaultOrientation = useDefaultOrientation;
    // The casts to enumerations rely on inRange above; without it a number from the file could
    // become a value the enumeration does not have.
    p->Borders = static_cast<TPrintBorders>(borders);
    p->BorderStyle = static_cast<TPenStyle>(borderStyle);
    p->Date = date;
    p->PageNr = pageNr;
    p->Title = title;
    p->Time = time;
    p->DateFormat = dateFormat;
    p->TitleText = titleText;
    p->FooterSize = footerSize;
    p->HeaderSize = headerSize;
    p->LeftSize = leftSize;
    p->RightSize = rightSize;
    p->FitToPage = static_cast<TFitToPage>(fitToPage);
    // A font takes the style it was saved with: loading a plain font into a bold one leaves it plain.
    TFont* targets[] = {p->GetFont(), p->GetHeaderFont(), p->GetFooterFont()};
    // The index joins three arrays: the targets, the values read and, through them,
    // PrintFontPrefixes.
    for (int f = 0; f < 3; ++f) {
        targets[f]->SetName(fonts[f].Name);
        targets[f]->SetSize(fonts[f].Size);
        targets[f]->SetStyle(FontStylesOfBits(fonts[f].Style));
        targets[f]->SetColor(static_cast<TColor>(fonts[f].Color));
    }
    p->PageNumSep = pageNumSep;
    p->PageSuffix = pageSuffix;
    p->PagePrefix = pagePrefix;
    p->Orientation = static_cast<TPrinterOrientation>(orientation);
    p->GetTitleLines()->SetText(titleLines);
}
