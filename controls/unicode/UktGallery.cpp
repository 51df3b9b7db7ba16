// A sample of the kit's Unicode controls for the control gallery.
#include "controls/unicode/UktGallery.h"

#include "controls/unicode/Uktcomctrls.h"
#include "controls/unicode/Uktdbctrls.h"
#include "controls/unicode/Uktdbgrids.h"
#include "controls/unicode/Uktextctrls.h"
#include "controls/unicode/Uktforms.h"
#include "controls/unicode/Uktmenus.h"
#include "controls/unicode/Uktstdctrls.h"
#include "framework/controls/ComboBoxEx.h"
#include "framework/core/TextCodec.h"
#include "framework/data/ADODB.h"
#include "framework/data/DbDriver.h"

#include <array>
#include <filesystem>
#include <random>

namespace {

// A small kiln table in a temporary SQLite file, removed with its owner.
class TUktGalleryDatabase : public TComponent {
public:
    // Builds the sample in two stages: a short-lived driver connection creates and fills the file,
    // then the ADO connection that the tables will use opens the same file. When the constructor
    // returns, Connection is already open, so callers can attach datasets to it directly.
    explicit TUktGalleryDatabase(TComponent* owner) : TComponent(owner)
    {
        std::random_device random;
        // create_directory returns false when a directory of that name already exists, so the loop
        // draws another number until it has made a folder of its own. Two galleries on one machine
        // therefore don't share a file. Other file system errors throw and end the loop that way
        // instead of spinning.
        for (;;) {
            FFolder = std::filesystem::temp_directory_path() / ("vd-ukt-gallery-" + std::to_string(random()));
            if (std::filesystem::create_directory(FFolder))
                break;
        }
        // The database gets a folder to itself rather than a bare temporary file, so removing the
        // folder also takes away whatever SQLite has put beside the file, such as a journal.
        const std::string file = (FFolder / "kilns.db").string();
        TDbOpenOptions options;
        options.FileName = file;
        options.CreateNew = true;
        {
            // The inner braces matter: db is destroyed at their end, so the connection that wrote
            // the tables is gone before the ADO connection opens the same file. The kilns are
            // chosen to exercise the controls: mixed scripts, a character outside the 16-bit
            // range, both values of Active and Priority, and one NULL note.
            std::unique_ptr<TDbConnection> db = DefaultDbDriver()->Open(options);
            db->ExecuteScript(
                "CREATE TABLE Kind (KindID INTEGER PRIMARY KEY, Title VARCHAR(30));"
                "INSERT INTO Kind VALUES (1, 'Сушење'), (2, 'Parenje'), (3, 'Hlađenje');"
                "CREATE TABLE Kiln (KilnID INTEGER PRIMARY KEY, Name VARCHAR(40), Wood VARCHAR(20), KindID INTEGER,"
                " Active VARCHAR(5), Priority VARCHAR(2), Note TEXT);"
                "INSERT INTO Kiln VALUES (1, 'Комора 1', 'буква', 1, 'True', '0', 'Пара 95 % · 72 °C');"
                "INSERT INTO Kiln VALUES (2, 'Komora 2 · Ђурђевац', 'hrast', 2, 'False', '1', 'Čeka punjenje');"
                "INSERT INTO Kiln VALUES (3, 'Ćelija 3 🌲', 'jasen', 3, 'True', '1', NULL);");
        }
        Connection = new TADOConnection(this);
        // The login prompt is switched off before Open, since a dialog asking for a user would
        // otherwise be able to hold up the gallery while it is being built.
        Connection->SetLoginPrompt(false);
        Connection->SetConnectionString("Data Source=" + file);
        Connection->Open();
    }

    ~TUktGalleryDatabase() override
    {
        // The file is closed before its folder is removed, because an open file can keep the
        // folder from being deleted on some platforms. The connection object itself is still alive
        // here; as a component owned by this one, it goes after this body, in the base class.
        Connection->Close();
        // The error_code overload reports failure without throwing, which a destructor must not
        // do. A folder that cannot be removed is left behind silently.
        std::error_code ignored;
        std::filesystem::remove_all(FFolder, ignored);
    }

    // Owned by this component through its constructor argument, so users of the pointer must not
    // delete it. It stays valid as long as this object does.
    TADOConnection* Connection = nullptr;

private:
    // Set once in the constructor and needed again in the destructor, which deletes everything
    // under it; it must not be pointed at a folder this object did not create.
    std::filesystem::path FFolder;
};

template <typename TControlClass>
TControlClass* PlaceBound(TWinControl* parent, TDataSource* source, const char* field, int left, int top, int width,
                          int height)
{
    auto* control = new TControlClass(parent);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    control->SetDataSource(source);
    // The radio group takes its field name as wide text and the other controls take it narrow.
    // With if constexpr the branch that does not fit TControlClass is discarded at compile time,
    // so one template serves both kinds of setter. Another control with a wide setter has to be
    // added to this condition.
    if constexpr (std::is_same_v<TControlClass, TUktDBRadioGroup>)
        control->SetDataField(UktAnsiToWide(field));
    else
        control->SetDataField(field);
    return control;
}

// The data-aware controls over the kiln table: edit, label, check box, combo, radio group, memo, a grid
// with a pick list and a lookup column, and a grid with an expanded object column.
void AddDataAwareControls(TWinControl* parent, int top)
{
    // Ownership splits in two here: the datasets, fields and data sources hang from database,
    // directly or through their table, while the visible controls belong to parent. Freeing parent
    // releases both, and with database goes the temporary folder.
    auto* database = new TUktGalleryDatabase(parent);
    auto* kinds = new TADOTable(database);
    kinds->SetConnection(database->Connection);
    kinds->SetTableName("Kind");
    auto* kilns = new TADOTable(database);
    kilns->SetConnection(database->Connection);
    kilns->SetTableName("Kiln");
    // The fields are created by hand, before the table is opened, because the lookup field added
    // below exists in no table column and has to stand beside the real ones. The names must match
    // the columns of the CREATE TABLE text, and a new column needs an entry here to be reachable
    // as a field.
    const struct {
        const char* name;
        TFieldType type;
    } columns[] = {{"KilnID", ftInteger}, {"Name", ftWideString}, {"Wood", ftWideString}, {"KindID", ftInteger},
                   {"Active", ftWideString}, {"Priority", ftWideString}, {"Note", ftMemo}};
    for (const auto& column : columns) {
        TField* field = CreateFieldOfType(column.type, kilns);
        field->SetFieldName(column.name);
        // One size serves all the text fields: 40 is the widest text column, Name, and also covers
        // Wood (20), Active (5) and Priority (2). The integer fields and the memo get no size.
        if (column.type == ftWideString)
            field->SetSize(40);
        field->SetDataSet(kilns);
    }
    // A lookup field, computed and not stored: the KindID of the current kiln is searched for in
    // KindID of the Kind table, and the Title found there is the value. Kiln 3, for example, has
    // KindID 3 and so shows 'Hlađenje'. Both key settings name the same column because the two
    // tables spell it alike.
    auto* kind = new TWideStringField(kilns);
    kind->SetFieldName("Kind");
    kind->SetFieldKind(fkLookup);
    kind->SetLookupDataSet(kinds);
    kind->SetKeyFields("KindID");
    kind->SetLookupKeyFields("KindID");
    kind->SetLookupResultField("Title");
    kind->SetDataSet(kilns);
    SetWideDisplayLabel(kilns->FieldByName("Name"), u"Комора");
    SetWideDisplayLabel(kilns->FieldByName("Wood"), u"Drvo");
    SetWideDisplayLabel(kind, u"Режим");
    auto* source = new TDataSource(database);
    source->SetDataSet(kilns);

    const int left = 8;
    PlaceBound<TUktDBEdit>(parent, source, "Name", left, top, 256, 22);
    PlaceBound<TUktDBText>(parent, source, "Wood", left, top + 28, 120, 18);
    // The column holds the texts 'True' and 'False'. No checked or unchecked value is set here, so
    // the match with the box's state rests on the control's defaults.
    auto* active = PlaceBound<TUktDBCheckBox>(parent, source, "Active", left + 128, top + 26, 128, 20);
    active->SetCaption(u"&Активна · Aktivna");
    // Wood is shown by the label above, this combo box and a grid column, all through one data
    // source, so they follow the same current record. The list offers the woods of all three kilns
    // and one more, javor, that no kiln uses.
    auto* wood = PlaceBound<TUktDBComboBox>(parent, source, "Wood", left, top + 52, 256, 22);
    for (const char16_t* item : {u"буква", u"hrast", u"jasen", u"javor"})
        wood->GetItems()->Add(item);

    auto* priority = PlaceBound<TUktDBRadioGroup>(parent, source, "Priority", 280, top, 250, 56);
    priority->SetCaption(u"Приоритет · Prioritet");
    priority->SetColumns(2);
    priority->GetItems()->Add(u"OPERATOR");
    priority->GetItems()->Add(u"ADMINISTRATOR");
    // Values pair with the items by position: a stored '0' selects OPERATOR and '1' selects
    // ADMINISTRATOR. Kiln 1 thus shows the first button, kilns 2 and 3 the second. Adding or
    // reordering items means changing this list in step.
    TUktStringList values;
    values.Add(u"0");
    values.Add(u"1");
    priority->SetValues(&values);
    PlaceBound<TUktDBMemo>(parent, source, "Note", 280, top + 62, 250, 48);

    // The kilns' loads as a structure of the wood and the note, expanded under one title with its button.
    auto* loads = new TADOQuery(database);
    loads->SetConnection(database->Connection);
    // The dots in the quoted aliases carry the structure: with the object view on, "Load.Wood" and
    // "Load.Note" become two children of one field named Load. The object view is set before Open,
    // so that the fields are built that way from the start.
    loads->GetSQL()->SetText("SELECT Name, Wood AS \"Load.Wood\", Note AS \"Load.Note\" FROM Kiln ORDER BY KilnID");
    loads->SetObjectView(true);
    auto* loadSource = new TDataSource(database);
    loadSource->SetDataSet(loads);
    auto* loadGrid = new TUktDBGrid(parent);
    loadGrid->SetParent(parent);
    loadGrid->SetBounds(546, top + 90, 246, 68);
    loadGrid->SetDataSource(loadSource);
    // Unlike the kiln table, this query is given no fields by hand; they come into being when it
    // opens. The labels below look fields up by name and the widths address columns by number, so
    // both have to follow Open.
    loads->Open();
    SetWideDisplayLabel(loads->FieldByName("Name"), u"Комора");
    SetWideDisplayLabel(loads->FieldByName("Load"), u"Пуњење · Punjenje");
    SetWideDisplayLabel(loads->FieldByName("Load.Wood"), u"Drvo");
    SetWideDisplayLabel(loads->FieldByName("Load.Note"), u"Белешка");
    loadGrid->GetColumns()->GetColumn(0)->SetWidth(84);
    // Expanding Load puts its children into the column list right after it: 0 is Name, 1 is Load,
    // 2 is Load.Wood and 3 is Load.Note. The next two lines rely on that numbering and would
    // address columns that aren't there if they ran first. The visible widths, 84 + 56 + 84, come
    // to 224 of the grid's 246 pixels.
    loadGrid->GetColumns()->GetColumn(1)->SetExpanded(true);
    loadGrid->GetColumns()->GetColumn(2)->SetWidth(56);
    loadGrid->GetColumns()->GetColumn(3)->SetWidth(84);

    auto* grid = new TUktDBGrid(parent);
    grid->SetParent(parent);
    grid->SetBounds(546, top, 246, 84);
    grid->SetDataSource(source);
    grid->SetHint(u"Коморе · Komore");
    // Naming the columns keeps the grid to three of the eight fields, and it works while the table
    // is still closed. The order fixes the numbers used below: column 1 is Wood, which gets the
    // pick list.
    for (const char* field : {"Name", "Wood", "Kind"})
        grid->GetColumns()->Add()->SetFieldName(field);
    TUktColumn* woodColumn = grid->GetColumns()->GetColumn(1);
    for (const char16_t* item : {u"буква", u"hrast", u"jasen", u"javor"})
        woodColumn->GetPickList()->Add(item);
    grid->GetColumns()->GetColumn(0)->SetWidth(84);
    woodColumn->SetWidth(56);

    // The kinds are opened first so that the lookup field finds their rows as soon as the kilns
    // are loaded and shown.
    kinds->Open();
    kilns->Open();
}

}  // namespace

// Lays the sample out in three columns starting at x = 8, 280 and 546, each walked down with the
// running value of top; the data-aware block and a bottom row follow across the full width. Every
// control is constructed with parent as its owner, even when SetParent nests it in a group, page
// or frame, so nesting affects place and display but not lifetime. A control added to a column has
// to advance top, or the next one covers it.
void AddUnicodeControlsToGallery(TWinControl* parent)
{
    const int left = 8;
    int top = 8;

    auto* title = new TUktLabel(parent);
    title->SetParent(parent);
    title->SetBounds(left, top, 300, 16);
    title->SetCaption(u"Парионица · Sušara · Ћ Ђ Џ Љ Њ · Ω");
    top += 24;

    auto* userLabel = new TUktLabel(parent);
    userLabel->SetParent(parent);
    userLabel->SetBounds(left, top + 3, 90, 16);
    userLabel->SetCaption(u"&Корисник:");
    auto* user = new TUktEdit(parent);
    user->SetParent(parent);
    user->SetBounds(left + 96, top, 160, 22);
    user->SetText(u"Đorđe Čolić");
    // A label cannot take the focus itself, so the letter marked with & leads to the control named
    // here. The password and operator labels and the static text further down are linked in the
    // same way.
    userLabel->SetFocusControl(user);
    top += 28;

    auto* passwordLabel = new TUktLabel(parent);
    passwordLabel->SetParent(parent);
    passwordLabel->SetBounds(left, top + 3, 90, 16);
    passwordLabel->SetCaption(u"&Лозинка:");
    auto* password = new TUktEdit(parent);
    password->SetParent(parent);
    password->SetBounds(left + 96, top, 160, 22);
    password->SetPasswordChar(u'●');
    password->SetText(u"тајна");
    passwordLabel->SetFocusControl(password);
    top += 30;

    auto* port = new TUktComboBox(parent);
    port->SetParent(parent);
    port->SetBounds(left, top, 120, 22);
    for (const char16_t* item : {u"COM1", u"COM2", u"/dev/ttyUSB0"})
        port->GetItems()->Add(item);
    port->SetText(u"COM1");
    auto* baud = new TUktComboBox(parent);
    baud->SetParent(parent);
    // With this style the user picks from the list and cannot type, so the starting value is set
    // by index after the items exist: 1 is 19200. The port box beside it keeps its default style
    // and is given its value as text.
    baud->SetStyle(csDropDownList);
    baud->SetBounds(left + 128, top, 128, 22);
    for (const char16_t* item : {u"9600", u"19200", u"38400"})
        baud->GetItems()->Add(item);
    baud->SetItemIndex(1);
    top += 30;

    auto* group = new TUktGroupBox(parent);
    group->SetParent(parent);
    group->SetBounds(left, top, 256, 72);
    group->SetCaption(u"Режим · Mode");
    // Placed in the group, so the coordinates count from the group's corner and not from parent's.
    // The two radio buttons share this same group, which is what makes them exclude each other.
    auto* active = new TUktCheckBox(parent);
    active->SetParent(group);
    active->SetBounds(8, 18, 120, 20);
    active->SetCaption(u"&Активна");
    active->SetChecked(true);
    auto* manual = new TUktRadioButton(parent);
    manual->SetParent(group);
    manual->SetBounds(8, 42, 120, 20);
    manual->SetCaption(u"&Ручно");
    auto* automatic = new TUktRadioButton(parent);
    automatic->SetParent(group);
    automatic->SetBounds(130, 42, 120, 20);
    automatic->SetCaption(u"&Аутоматски");
    automatic->SetChecked(true);
    top += 80;

    auto* list = new TUktListBox(parent);
    list->SetParent(parent);
    list->SetBounds(left, top, 124, 64);
    for (const char16_t* item : {u"Комора 1", u"Komora 2", u"Ćelija 3"})
        list->GetItems()->Add(item);
    list->SetItemIndex(0);
    auto* memo = new TUktMemo(parent);
    memo->SetParent(parent);
    memo->SetBounds(left + 132, top, 124, 64);
    memo->GetLines()->Add(u"Температура 72 °C");
    memo->GetLines()->Add(u"Влажност 95 %");
    top += 72;

    auto* panel = new TUktPanel(parent);
    panel->SetParent(parent);
    panel->SetBounds(left, top, 160, 28);
    panel->SetCaption(u"Пара укључена ✓");
    auto* ok = new TUktButton(parent);
    ok->SetParent(parent);
    ok->SetBounds(left + 168, top, 88, 26);
    ok->SetCaption(u"&Потврди");
    // The bar splits a hint in two: the part before it is the short text for the pop-up, the part
    // after it the long one. The menu item and the tool buttons below use the same form.
    ok->SetHint(u"Потврди|Чува подешавања");
    ok->SetShowHint(true);

    // A menu with wide captions, hints and shortcut texts: the panel's popup menu.
    auto* popup = new TUktPopupMenu(parent);
    popup->GetItems()->Add(WideNewItem(u"&Пуштање паре", scCtrl | 'P', false, true, nullptr, 0, "SteamOnItem"));
    popup->GetItems()->Add(WideNewItem(u"&Zaustavi", scShift | scCtrl | VK_F5, false, true, nullptr, 0, "StopItem"));
    popup->GetItems()->Add(WideNewLine());
    popup->GetItems()->Add(WideNewSubMenu(u"&Извештај", 0, "ReportMenu",
                                          {WideNewItem(u"Дневни", 0, true, true, nullptr, 0, "DailyItem"),
                                           WideNewItem(u"Nedeljni", 0, false, false, nullptr, 0, "WeeklyItem")}));
    // GetItem hands back the framework's item type, while the wide hint belongs to the kit's. The
    // cast holds because entry 0 was made by WideNewItem; keep that in mind when inserting
    // something before it.
    static_cast<TUktMenuItem*>(popup->GetItems()->GetItem(0))->SetHint(u"Пара|Пушта пару у комору");
    panel->SetPopupMenu(popup);

    // Second column: radio group, static text, up-down, track and progress bars, an image, pages and
    // the status bar.
    const int right = 280;
    top = 8;
    auto* priority = new TUktRadioGroup(parent);
    priority->SetParent(parent);
    priority->SetBounds(right, top, 250, 72);
    priority->SetCaption(u"Приоритет · Prioritet");
    priority->SetColumns(2);
    for (const char16_t* item : {u"Низак", u"Srednji", u"Висок", u"Hitno"})
        priority->GetItems()->Add(item);
    priority->SetItemIndex(2);
    top += 80;

    auto* staticText = new TUktStaticText(parent);
    staticText->SetParent(parent);
    staticText->SetBounds(right, top + 3, 90, 18);
    staticText->SetCaption(u"&Трајање (мин):");
    auto* minutes = new TUktEdit(parent);
    minutes->SetParent(parent);
    minutes->SetBounds(right + 110, top, 60, 22);
    minutes->SetText(u"90");
    staticText->SetFocusControl(minutes);
    auto* upDown = new TUktUpDown(parent);
    upDown->SetParent(parent);
    upDown->SetMin(-999);
    upDown->SetMax(9999);
    // The limits come first, so that 90 lies inside them when it is set, and the association
    // precedes the position, which matches the text already in the edit. The up-down gets no
    // bounds of its own, as it takes its place beside the associated edit.
    upDown->SetAssociate(minutes);
    upDown->SetPosition(90);
    upDown->SetHint(u"Minuti · Минути");
    top += 30;

    auto* track = new TUktTrackBar(parent);
    track->SetParent(parent);
    track->SetBounds(right, top, 250, 30);
    track->SetMax(10);
    track->SetPosition(7);
    track->SetHint(u"Snaga grejača · Снага грејача");
    top += 36;
    auto* progress = new TUktProgressBar(parent);
    progress->SetParent(parent);
    progress->SetBounds(right, top, 250, 18);
    progress->SetPosition(64);
    progress->SetHint(u"Ток пуњења · Tok punjenja");
    top += 26;

    auto* picture = new TUktImage(parent);
    picture->SetParent(parent);
    picture->SetBounds(right, top, 32, 32);
    picture->SetHint(u"Комора · Komora");
    TBitmap kiln;
    kiln.SetSize(32, 32);
    kiln.GetCanvas()->GetBrush()->SetColor(clMaroon);
    kiln.GetCanvas()->FillRect(TRect{0, 0, 32, 32});
    kiln.GetCanvas()->GetBrush()->SetColor(clSilver);
    // The silver door covers x 4 to 27 and y 10 to 29, since the right and bottom edges of a TRect
    // are exclusive. That leaves a maroon frame of 4 pixels at the sides, 10 above and 2 below.
    kiln.GetCanvas()->FillRect(TRect{4, 10, 28, 30});
    picture->GetPicture()->SetGraphic(&kiln);
    top += 40;

    auto* pages = new TUktPageControl(parent);
    pages->SetParent(parent);
    pages->SetBounds(right, top, 250, 90);
    for (const char16_t* caption : {u"Режим", u"Alarmi"}) {
        auto* sheet = new TUktTabSheet(parent);
        sheet->SetPageControl(pages);
        sheet->SetCaption(caption);
    }
    pages->SetActivePageIndex(0);
    auto* start = new TUktDateTimePicker(parent);
    // The picker sits on the first page, so this has to come after the loop that creates the
    // sheets.
    start->SetParent(pages->GetPages(0));
    start->SetBounds(8, 8, 120, 22);
    start->SetDateTime(EncodeDate(2026, 3, 14));
    start->SetHint(u"Почетак · Početak");

    auto* status = new TUktStatusBar(parent);
    status->SetParent(parent);
    status->SetSimplePanel(true);
    status->SetSimpleText(u"Веза: COM1 · 9600 · Spremno");

    // Third column: tab control, tool bar, scroll box and frame.
    const int third = 546;
    top = 8;
    auto* halls = new TUktTabControl(parent);
    halls->SetParent(parent);
    halls->SetBounds(third, top, 246, 84);
    for (const char16_t* hall : {u"Северна хала", u"Južna hala"})
        halls->GetTabs()->Add(hall);
    halls->SetHint(u"Хале · Hale");
    auto* hallText = new TUktLabel(parent);
    hallText->SetParent(halls);
    // The tabs stand at the top here, so the text starts 34 pixels down to clear them.
    hallText->SetBounds(10, 34, 220, 16);
    hallText->SetCaption(u"Коморе 1–4 · Komore 1–4");
    top += 92;

    auto* tools = new TUktToolBar(parent);
    // A tool bar aligns itself to the top edge of its parent by default, which would override the
    // bounds set below; without alignment it stays in the third column.
    tools->SetAlign(alNone);
    tools->SetParent(parent);
    tools->SetShowCaptions(true);
    tools->SetCaption(u"Алати · Alati");
    for (const char16_t* caption : {u"Отвори", u"-", u"Počni", u"Стани"}) {
        auto* button = new TUktToolButton(parent);
        // A caption of "-" stands for a separator, which gets a style in place of a caption and
        // hint. The comparison looks at the first character, so a real button's caption must not
        // begin with a dash.
        if (caption[0] == u'-') {
            button->SetStyle(tbsSeparator);
        } else {
            button->SetCaption(caption);
            button->SetHint(WideString(caption) + u"|" + WideString(caption));
        }
        button->SetParent(tools);
    }
    tools->SetBounds(third, top, 246, 28);
    top += 36;

    auto* box = new TUktScrollBox(parent);
    box->SetParent(parent);
    box->SetBounds(third, top, 246, 110);
    box->SetHint(u"Шарже · Šarže");
    const char16_t* const charges[] = {u"Шаржа 1 · буква", u"Šarža 2 · hrast", u"Шаржа 3 · јасен", u"Šarža 4 · bukva",
                                       u"Шаржа 5 · храст"};
    int row = 0;
    for (const char16_t* charge : charges) {
        auto* line = new TUktPanel(parent);
        line->SetParent(box);
        // Rows are 30 pixels apart and 26 high. The fifth starts at 4 + 4 * 30 = 124 and ends at
        // 150, past the box's height of 110, so the box has something to scroll.
        line->SetBounds(4, 4 + row * 30, 210, 26);
        line->SetCaption(charge);
        line->SetBevelInner(row % 2 ? bvLowered : bvNone);
        ++row;
    }
    top += 118;

    auto* frame = new TUktFrame(parent);
    frame->SetParent(parent);
    frame->SetBounds(third, top, 246, 76);
    frame->SetHint(u"Оквир · Okvir");
    auto* border = new TUktGroupBox(parent);
    border->SetParent(frame);
    border->SetAlign(alClient);
    border->SetCaption(u"Оквир · Okvir: руковалац");
    auto* operatorLabel = new TUktLabel(parent);
    operatorLabel->SetParent(border);
    operatorLabel->SetBounds(8, 30, 60, 16);
    operatorLabel->SetCaption(u"&Име:");
    auto* operatorName = new TUktEdit(parent);
    operatorName->SetParent(border);
    operatorName->SetBounds(70, 26, 160, 22);
    operatorName->SetText(u"Љиљана Ђурић");
    operatorLabel->SetFocusControl(operatorName);

    // The offset is fixed rather than taken from top, because it must clear all three columns: the
    // longest, the third, ends at 254 + 76 = 330. The block reaches down to 372 + 90 + 68 = 530,
    // just above the bottom row at 532. Anything that makes it taller has to move that row as
    // well.
    AddDataAwareControls(parent, 372);

    // Bottom row: a report list of kilns and the plant as a tree.
    top = 532;
    auto* kilns = new TUktListView(parent);
    kilns->SetParent(parent);
    kilns->SetBounds(8, top, 264, 104);
    kilns->SetViewStyle(vsReport);
    kilns->SetGridLines(true);
    kilns->SetHint(u"Коморе · Komore");
    const std::pair<const char16_t*, int> columns[] = {{u"Комора · Komora", 110}, {u"Дрво", 50}, {u"Стање · Stanje", 100}};
    for (const auto& [caption, width] : columns) {
        TUktListColumn* column = kilns->Columns()->Add();
        column->SetCaption(caption);
        column->SetWidth(width);
    }
    const std::array<const char16_t*, 3> rows[] = {{u"Комора 1", u"буква", u"Пара 95 %"},
                                                    {u"Komora 2 · Ђурђевац", u"hrast", u"Čeka punjenje"},
                                                    {u"Ćelija 3 🌲", u"јасен", u"Хлађење"}};
    for (const auto& row : rows) {
        // The first text is the item's caption and fills column 0; the sub-items fill columns 1
        // and 2 in the order they are added. Each row must therefore follow the order of the
        // columns array.
        TUktListItem* item = kilns->Items()->Add();
        item->SetCaption(row[0]);
        item->SubItems()->Add(row[1]);
        item->SubItems()->Add(row[2]);
    }
    kilns->Items()->GetItem(1)->SetSelected(true);

    auto* plant = new TUktTreeView(parent);
    plant->SetParent(parent);
    plant->SetBounds(280, top, 250, 104);
    plant->SetHint(u"Погон · Pogon");
    TUktTreeStrings lines;
    // Leading tabs give the depth: no tab is a root, one tab a hall, two tabs a chamber. "Комора
    // 1" thus lands under "Северна хала", which lies under the plant, and the last line, having no
    // tab, starts a second root. The tree is expanded after loading, when it has nodes to expand.
    lines.SetTextStr(u"Погон Ђурђевац\n\tСеверна хала\n\t\tКомора 1 · буква\n\t\tKomora 2 · hrast\n\tJužna hala\n"
                     u"\t\tĆelija 3 · jasen\nСкладиште · Skladište");
    lines.LoadTree(plant);
    plant->FullExpand();

    auto* notes = new TUktRichEdit(parent);
    notes->SetParent(parent);
    notes->SetBounds(third, top, 246, 104);
    notes->SetHint(u"Белешке · Bilješke");
    notes->SetText(u"{\\rtf1\\ansi {\\b \\u1064?\\u1072?\\u1088?\\u1078?\\u1072? 7}\\par "
                   u"Temperatura {\\i 72 \\u176?C}, para 95 %\\par {\\ul Čeka punjenje}}");
}

namespace {

// Four 16 x 16 pictures: a kiln, a cold kiln, a steam cloud and a small alarm mark (an overlay).
TImageList* GalleryIcons(TComponent* owner)
{
    TBitmap strip;
    strip.SetSize(64, 16);
    TCanvas* canvas = strip.GetCanvas();
    // Fuchsia is the background that becomes transparent when the strip is added with the same
    // colour as its mask. No picture may use it for its own drawing.
    canvas->GetBrush()->SetColor(clFuchsia);
    canvas->FillRect(TRect{0, 0, 64, 16});
    const TColor bodies[] = {clMaroon, clNavy};
    // Each picture owns 16 pixels of the strip, so i * 16 is its left edge. For i = 1 the body
    // covers x 17 to 30 and the door x 20 to 27, which leaves a transparent pixel on either side.
    for (int i = 0; i < 2; ++i) {
        canvas->GetBrush()->SetColor(bodies[i]);
        canvas->FillRect(TRect{i * 16 + 1, 2, i * 16 + 15, 15});
        canvas->GetBrush()->SetColor(clSilver);
        canvas->FillRect(TRect{i * 16 + 4, 7, i * 16 + 12, 15});
    }
    canvas->GetBrush()->SetColor(clSilver);
    canvas->FillRect(TRect{34, 5, 46, 11});
    canvas->FillRect(TRect{37, 2, 43, 14});
    canvas->GetBrush()->SetColor(clRed);
    canvas->FillRect(TRect{48, 0, 54, 6});
    auto* icons = new TImageList(owner);
    // The 64-pixel strip is cut into four images numbered 0 to 3. Overlay then registers image 3,
    // the red mark, as overlay 0, so users of the list ask for the mark by 0 and not by 3. It has
    // to follow AddMasked, which brings image 3 into being.
    icons->AddMasked(&strip, clFuchsia);
    icons->Overlay(3, 0);
    return icons;
}

} // namespace

// One image list, owned by parent, serves the charge list, both tab controls and the combo box, so
// a change to the order of its pictures shows in all of them.
void AddUnicodeFeaturesToGallery(TWinControl* parent)
{
    TImageList* icons = GalleryIcons(parent);

    // 100,000 charges that exist only as numbers: each row is made when it is shown.
    auto* charges = new TUktListView(parent);
    charges->SetParent(parent);
    charges->SetBounds(8, 8, 380, 300);
    charges->SetViewStyle(vsReport);
    charges->SetRowSelect(true);
    charges->SetSmallImages(icons);
    charges->SetHint(u"Шарже · Šarže");
    const std::pair<const char16_t*, int> columns[] = {{u"Шаржа · Šarža", 130}, {u"Комора", 90}, {u"Дрво · Drvo", 130}};
    for (const auto& [caption, width] : columns) {
        TUktListColumn* column = charges->Columns()->Add();
        column->SetCaption(caption);
        column->SetWidth(width);
    }
    // The handler runs whenever the list needs a row, long after this function has returned, so it
    // captures nothing and keeps its wood names static. Everything is derived from the index: 20
    // gives charge 21, chamber 20 % 12 + 1 = 9, wood 0 (буква), picture 1 as 20 % 3 is 2, and the
    // alarm overlay as 20 % 7 is 6. Row 0 gets picture 0 and no overlay.
    charges->OnData = [](TObject*, TListItem* item) {
        static const char16_t* const woods[] = {u"буква", u"hrast", u"јасен", u"javor", u"трешња"};
        const int index = item->GetIndex();
        auto* charge = static_cast<TUktListItem*>(item);
        charge->SetCaption(u"Шаржа " + Utf8ToWide(IntToStr(index + 1)));
        charge->SubItems()->Add(u"Комора " + Utf8ToWide(IntToStr(index % 12 + 1)));
        charge->SubItems()->Add(woods[index % 5]);
        item->SetImageIndex(index % 3 == 2 ? 1 : 0);
        item->SetOverlayIndex(index % 7 == 6 ? 0 : -1);
    };
    // The handler is in place before the list is switched to owner data and given its count,
    // because from then on the list may ask for rows at any time, beginning with the selection of
    // row 0.
    charges->SetOwnerData(true);
    charges->Items()->Framework()->SetCount(100000);
    charges->Items()->GetItem(0)->SetSelected(true);

    // Tabs with pictures, tracking the mouse, standing below their body.
    auto* halls = new TUktTabControl(parent);
    halls->SetParent(parent);
    halls->SetBounds(400, 8, 380, 110);
    halls->SetImages(icons);
    halls->SetHotTrack(true);
    halls->SetTabPosition(tpBottom);
    for (const char16_t* hall : {u"Сушење", u"Hlađenje", u"Пара"})
        halls->GetTabs()->Add(hall);
    auto* hallText = new TUktLabel(parent);
    hallText->SetParent(halls);
    // With the tabs below the body, the text can start 10 pixels from the top.
    hallText->SetBounds(10, 10, 300, 16);
    hallText->SetCaption(u"Коморе 1–6 · Komore 1–6");

    auto* pages = new TUktPageControl(parent);
    pages->SetParent(parent);
    pages->SetBounds(400, 126, 180, 182);
    pages->SetImages(icons);
    const std::pair<const char16_t*, int> sheets[] = {{u"Рад", 0}, {u"Mirovanje", 1}};
    for (const auto& [caption, image] : sheets) {
        auto* sheet = new TUktTabSheet(parent);
        sheet->SetPageControl(pages);
        sheet->SetCaption(caption);
        sheet->SetImageIndex(image);
    }
    pages->SetActivePageIndex(0);
    // A kiln's own window docked into the pages: its tab takes the wide caption. Dragged by its tab or its
    // face it floats as a window of its own, and dragged back onto the pages it docks again.
    pages->SetDockSite(true);
    auto* kiln = new TUktForm(parent);
    kiln->SetBorderStyle(bsNone);
    kiln->SetCaption(u"Пећ 3 · Peć 3");
    kiln->SetDragKind(dkDock);
    kiln->SetDragMode(dmAutomatic);
    // Owned by the form and not by parent, unlike the other controls here, so that it goes with
    // the window it stands in, docked or floating.
    auto* kilnText = new TUktLabel(kiln);
    kilnText->SetParent(kiln);
    kilnText->SetBounds(6, 6, 160, 16);
    kilnText->SetCaption(u"Пара 96 °C");
    // Docked while hidden, so that it never stands on the screen as a window of its own.
    kiln->ManualDock(pages);
    kiln->SetVisible(true);
    // Docking added a page at the end, after the two made in the loop, so the last index is the
    // kiln's page. Its tab is shown explicitly because the form was still hidden when it docked.
    pages->GetPages(pages->GetPageCount() - 1)->SetTabVisible(true);
    // Brings the first page back to the front, in case docking or showing the kiln has changed the
    // active one.
    pages->SetActivePageIndex(0);

    // Kilns and their chambers, indented under them with a picture each.
    auto* chambers = new TComboBoxEx(parent);
    chambers->SetParent(parent);
    chambers->SetBounds(8, 316, 380, 24);
    chambers->SetStyle(csExDropDownList);
    chambers->SetImages(icons);
    chambers->ItemsEx()->AddItem(u"Пећ 1 · Peć 1", 0);
    // After the caption come the image, the selected image, the overlay and the indent, with -1
    // for none. "Komora 2" has overlay 0 and so carries the alarm mark; an indent of 1 sets a
    // chamber under the kiln listed before it.
    chambers->ItemsEx()->AddItem(u"Комора 1", 1, -1, -1, 1);
    chambers->ItemsEx()->AddItem(u"Komora 2", 1, -1, 0, 1);
    chambers->ItemsEx()->AddItem(u"Пећ 2 · Peć 2", 0);
    chambers->ItemsEx()->AddItem(u"Комора 3", 2, -1, -1, 1);
    chambers->SetItemIndex(1);

    // Charge days in bold: the 3rd, 10th, 17th and 24th of every month.
    auto* calendar = new TUktMonthCalendar(parent);
    // Assigned before the calendar gets its parent, so that the first month shown can already ask
    // for its bold days. The year and month arguments are ignored, and the result goes back
    // through the bold reference.
    calendar->OnGetMonthInfo = [](TObject*, Word, Word, Cardinal& bold) { TMonthCalendar::BoldDays({3, 10, 17, 24}, bold); };
    calendar->SetParent(parent);
    calendar->SetBounds(588, 126, 192, 182);
    calendar->SetDate(EncodeDate(2026, 3, 14));
    calendar->SetHint(u"Дани пуњења · Dani punjenja");
}
