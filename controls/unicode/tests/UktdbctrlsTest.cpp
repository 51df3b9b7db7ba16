// The kit's field functions and data-aware controls over a real SQLite file: wide text keeps every
// character from the keyboard to the file under ANSI page 1252 and under UTF-8, the controls edit, post
// and cancel through their data links, and the check box and radio group map their values both ways.
#include "controls/unicode/Uktdb.h"
#include "controls/unicode/Uktdbctrls.h"
#include "controls/unicode/Uktsysutils.h"
#include "controls/unicode/tests/UktTestSupport.h"
#include "framework/data/ADODB.h"
#include "framework/data/DbDriver.h"
#include "framework/testing/TestKit.h"

#include <sqlite3.h>

#include <memory>
#include <vector>

namespace {

// No letter of this text exists in code page 1252, so a detour through 8-bit text under that page
// would turn it into question marks and fail the comparison.
const WideString Cyrillic = u"Жарко Ђурђевић";
// A harder mix than pure Cyrillic: page 1252 has Š but neither Č, č nor Đ, so a lossy conversion
// would damage only some of the letters.
const WideString SerbianLatin = u"Čačak Šid Đakovo";
// U+1F332 (evergreen tree), above the Basic Multilingual Plane.
const WideString NonBmp = u"Bor \U0001F332";

// A database file with one table of every kind of column the controls bind to.
class UktDataTest : public ::testing::Test {
protected:
    // Leaves the table bound but closed, so that a test can still add controls, create its own
    // field objects or install event handlers before it calls Open.
    void SetUp() override
    {
        TDbOpenOptions options;
        options.FileName = Folder.Path("data.db");
        options.CreateNew = true;
        {
            // The driver's connection lives only in this inner block, so it is released before the
            // ADO connection below opens the same file.
            std::unique_ptr<TDbConnection> db = DefaultDbDriver()->Open(options);
            // The column types matter to the tests: VARCHAR(50) gives the edit its length limit,
            // and TEXT gives a memo field. Row 1 holds values the controls can map. Row 2 holds
            // the awkward cases: a null Note and Code, an Active text that is neither True nor
            // False, and a Priority that has no radio button.
            db->ExecuteScript("CREATE TABLE Kiln (KilnID INTEGER PRIMARY KEY, Name VARCHAR(50), Note TEXT, "
                              "Active VARCHAR(5), Priority VARCHAR(2), Moisture FLOAT, Code VARCHAR(10), KindID INTEGER);"
                              "INSERT INTO Kiln VALUES (1, 'Alpha', 'first', 'True', '0', 12.5, 'AB12', 1);"
                              "INSERT INTO Kiln VALUES (2, 'Beta', NULL, 'maybe', '7', 8, NULL, 2);"
                              "CREATE TABLE Kind (KindID INTEGER PRIMARY KEY, Title VARCHAR(30));"
                              "INSERT INTO Kind VALUES (1, 'Сушење'), (2, 'Parenje'), (3, 'Hlađenje');");
        }
        Connection = std::make_unique<TADOConnection>(nullptr);
        Connection->SetLoginPrompt(false);
        Connection->SetConnectionString("Data Source=" + Folder.Path("data.db"));
        Connection->Open();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 500, 400);
        // The table and the data source belong to the form, so the raw pointers in the fixture are
        // valid only until TearDown resets Form.
        Kilns = new TADOTable(Form.get());
        Kilns->SetConnection(Connection.get());
        Kilns->SetTableName("Kiln");
        Source = new TDataSource(Form.get());
        Source->SetDataSet(Kilns);
    }

    void TearDown() override
    {
        // The form goes first because it owns the table, which still refers to the connection.
        // Resetting the connection first would leave the table pointing at a destroyed object.
        Form.reset();
        Connection.reset();
    }

    // Creates a control owned by the form and binds it to one column of Kiln. The binding goes
    // through Source, so a test can redirect all such controls at once by giving Source another
    // dataset.
    template <typename TControlClass>
    TControlClass* Add(const AnsiString& field, int top)
    {
        auto* control = new TControlClass(Form.get());
        control->SetParent(Form.get());
        control->SetBounds(10, top, 200, 22);
        control->SetDataSource(Source);
        // The radio group takes its field name as wide text and the other controls take it as
        // 8-bit text. The choice is made at compile time, so each instantiation compiles only the
        // call that fits its class.
        if constexpr (std::is_same_v<TControlClass, TUktDBRadioGroup>)
            control->SetDataField(UktAnsiToWide(field));
        else
            control->SetDataField(field);
        return control;
    }

    // The column's bytes as the file holds them, read with SQLite itself.
    std::string StoredBytes(const std::string& column, int kilnId)
    {
        // A second, separate connection sees only what has been committed to the file. An edit
        // that still sits in the dataset's record buffer does not show here, which lets tests
        // prove that nothing is written before Post.
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(Folder.Path("data.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        const std::string sql = "SELECT " + column + " FROM Kiln WHERE KilnID = " + std::to_string(kilnId);
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK);
        std::string result = "<none>";
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            // The length comes from SQLite's byte count and not from a terminating zero, so a zero
            // byte inside the text would not cut the result short.
            if (sqlite3_column_type(stmt, 0) == SQLITE_NULL)
                result = "<null>";
            else
                result.assign(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                              static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
        }
        // The statement has to be finalized before the close, because sqlite3_close refuses to
        // close a connection that still has open statements.
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return result;
    }

    // Declared before the connection and the form, so it is destroyed after them and the
    // database's folder outlasts everything that has the file open.
    TScratchFolder Folder;
    std::unique_ptr<TADOConnection> Connection;
    std::unique_ptr<TForm> Form;
    TADOTable* Kilns = nullptr;
    TDataSource* Source = nullptr;
};

// The parameter is the number of the ANSI code page that is in force while the test runs.
class UktWideRoundTrip : public UktDataTest, public ::testing::WithParamInterface<int> {};

}  // namespace

// --- wide text end to end ------------------------------------------------------------------------------

TEST_P(UktWideRoundTrip, TypedTextReachesTheFileAsUtf8AndComesBackUnchanged)
{
    TAnsiCodePageScope codePage(GetParam());
    TUktDBEdit* edit = Add<TUktDBEdit>("Name", 10);
    TUktDBText* label = Add<TUktDBText>("Name", 40);
    Kilns->Open();
    Form->Show();

    // All three texts go into the same record. Typing alone puts the table into edit mode, so
    // there is no call to Edit, and after each Post the file, the label and the field's display
    // text must agree.
    for (const WideString& text : {Cyrillic, SerbianLatin, NonBmp}) {
        edit->SetFocus();
        // Selecting everything makes the typed text replace that of the previous pass instead of
        // being added to it.
        edit->SelectAll();
        TypeText(text);
        EXPECT_EQ(edit->GetText(), text);
        Kilns->Post();
        EXPECT_EQ(StoredBytes("Name", 1), WideToUtf8(text));
        EXPECT_EQ(label->GetCaption(), text);
        EXPECT_EQ(GetWideDisplayText(Kilns->FieldByName("Name")), text);
    }
    // A character above U+FFFF is one four-byte sequence in the file, never two surrogate sequences.
    EXPECT_NE(StoredBytes("Name", 1).find("\xF0\x9F\x8C\xB2"), std::string::npos);

    // Closing and reopening drops the record buffer, so the texts compared next have really been
    // read back from the file.
    Kilns->Close();
    Kilns->Open();
    EXPECT_EQ(edit->GetText(), NonBmp);
    EXPECT_EQ(GetAsWideString(Kilns->FieldByName("Name")), NonBmp);

    // A memo column keeps its whole text as well.
    Kilns->Edit();
    SetAsWideString(Kilns->FieldByName("Note"), Cyrillic + u"\r\n" + NonBmp);
    Kilns->Post();
    EXPECT_EQ(StoredBytes("Note", 1), WideToUtf8(Cyrillic + u"\r\n" + NonBmp));
}

// Goes through the fields' edit text and display text instead of the keyboard, once for a string
// column and once for a memo column, under a page that cannot hold the Cyrillic part.
TEST_F(UktDataTest, TextAndMemoColumnsKeepWideTextThroughTheEditAndDisplayTextRoads)
{
    TAnsiCodePageScope codePage(1252);
    const WideString oak = u"Hrast Ж";
    TUktDBEdit* edit = Add<TUktDBEdit>("Note", 10);
    Kilns->Open();
    Form->Show();
    for (const char* column : {"Name", "Note"}) {
        SCOPED_TRACE(column);
        TField* field = Kilns->FieldByName(column);
        // The text is set on the field itself and not typed into a control, so nothing else would
        // put the table into edit mode.
        Kilns->Edit();
        SetWideText(field, oak + Cyrillic);
        Kilns->Post();
        EXPECT_EQ(StoredBytes(column, 1), WideToUtf8(oak + Cyrillic));
        EXPECT_EQ(GetWideText(field), oak + Cyrillic);
        EXPECT_EQ(GetWideDisplayText(field), oak + Cyrillic);
    }
    // The edit is bound to Note, the second column of the loop, so its text can be checked only
    // after the loop has finished.
    EXPECT_EQ(edit->GetText(), oak + Cyrillic);

    // An 8-bit text handler of the memo field still runs.
    Kilns->FieldByName("Note")->OnGetText = [](TField*, AnsiString& text, bool) { text = "hidden"; };
    // The handler ignores its last argument, so the edit text and the display text both become
    // "hidden". Both wide getters have to ask the 8-bit handler instead of reading the stored
    // value directly.
    EXPECT_EQ(GetWideText(Kilns->FieldByName("Note")), u"hidden");
    EXPECT_EQ(GetWideDisplayText(Kilns->FieldByName("Note")), u"hidden");
}

// 1252 is a single-byte page without Cyrillic, while 65001 is UTF-8, where 8-bit text can hold
// every character. Code that passes only under 65001 is losing text in an 8-bit conversion.
INSTANTIATE_TEST_SUITE_P(AnsiPages, UktWideRoundTrip, ::testing::Values(1252, 65001));

// --- field classes -----------------------------------------------------------------------------------

TEST(UktFields, SafeCodePageFormKeepsBytesBelowOrAt0x80)
{
    TAnsiCodePageScope codePage(1252);
    // A byte above 0x80 is written as 0x80 followed by the byte less 0x80. In page 1252 é is E9,
    // which becomes 80 69. The euro sign is the byte 0x80 itself and is doubled to 80 80, and
    // plain ASCII such as 'a' stays one byte.
    EXPECT_EQ(EncodeSafeCodePageString(u"\u00E9", 1252), Bytes({0x80, 0x69}));
    EXPECT_EQ(EncodeSafeCodePageString(u"\u20AC", 1252), Bytes({0x80, 0x80}));
    EXPECT_EQ(EncodeSafeCodePageString(u"a\u00E9\u20AC", 1252), Bytes({'a', 0x80, 0x69, 0x80, 0x80}));
    EXPECT_EQ(DecodeSafeCodePageString(Bytes({0x80, 0x80}), 1252), u"\u20AC");
    // With no byte after it, the 0x80 stands for itself, which is the euro sign in page 1252, so
    // input that was cut short still decodes.
    EXPECT_EQ(DecodeSafeCodePageString(Bytes({'a', 0x80}), 1252), u"a\u20AC") << "a lone 0x80 at the end";
    EXPECT_EQ(DecodeSafeCodePageString(EncodeSafeCodePageString(u"Ж", 1251), 1251), u"Ж");
}

// A framework class maps to the kit's counterpart, a kit class maps to itself, and a class without
// a counterpart, here TMemoField, comes back unchanged. Applying the mapping twice therefore gives
// the same result as applying it once.
TEST(UktFields, FieldClassMappingIsByIdentity)
{
    EXPECT_EQ(GetUktFieldClass(FieldClassOf<TStringField>()), FieldClassOf<TUktStringField>());
    EXPECT_EQ(GetUktFieldClass(FieldClassOf<TWideStringField>()), FieldClassOf<TUktWideStringField>());
    EXPECT_EQ(GetUktFieldClass(FieldClassOf<TDateField>()), FieldClassOf<TUktDateField>());
    EXPECT_EQ(GetUktFieldClass(FieldClassOf<TUktStringField>()), FieldClassOf<TUktStringField>());
    EXPECT_EQ(GetUktFieldClass(FieldClassOf<TMemoField>()), FieldClassOf<TMemoField>());
}

TEST_F(UktDataTest, EncodedStringFieldStoresItsEncodingAndShowsTheDecodedText)
{
    TAnsiCodePageScope codePage(1252);
    // The field object is made by hand and attached before the table opens, so the test can set
    // its encoding before any record is read.
    auto* code = new TUktStringField(Kilns);
    code->SetFieldName("Code");
    code->SetDataSet(Kilns);
    EXPECT_EQ(code->GetFixedCodePageEnum(), fcpLatinWestern);
    // The field's page is now Cyrillic while the ANSI page stays 1252. The stored bytes depend on
    // the first and the 8-bit text on the second, and the checks below tell the two apart.
    code->SetEncodingMode(emFixedCodePage_Safe);
    code->SetFixedCodePageEnum(fcpCyrillic);
    Kilns->Open();

    Kilns->Edit();
    SetWideText(code, u"Жа1");
    Kilns->Post();
    EXPECT_EQ(GetWideText(code), u"Жа1");
    EXPECT_EQ(code->GetAsString(), "??1") << "the 8-bit text is the decoded text in page 1252";
    // Raw access makes the variant carry the encoded bytes instead of the decoded text. In page
    // 1251 Ж is C6 and а is E0, which are stored as 80 46 and 80 60, and the digit 1 is kept as it
    // is.
    code->SetRawVariantAccess(true);
    EXPECT_EQ(code->GetAsVariant().AsString(), Bytes({0x80, 0x46, 0x80, 0x60, '1'})) << "only bytes up to 0x80";
    code->SetRawVariantAccess(false);

    // Code is null in the second record. It has to stay null with and without raw access and must
    // not become an empty text.
    Kilns->Next();
    EXPECT_TRUE(code->GetAsVariant().IsNull());
    code->SetRawVariantAccess(true);
    EXPECT_TRUE(code->GetAsVariant().IsNull());

    // Page 437 has no enum value of its own and reports fcpOther. Assigning fcpOther in turn must
    // leave the number alone, since that value names no page that could replace it.
    code->SetFixedCodePage(437);
    EXPECT_EQ(code->GetFixedCodePageEnum(), fcpOther);
    code->SetFixedCodePageEnum(fcpOther);
    EXPECT_EQ(code->GetFixedCodePage(), 437);
    // UTF-8 mode keeps a character above U+FFFF as one four-byte sequence.
    Kilns->Prior();
    // Raw access is still on from the null check above, which is why the variant below returns the
    // UTF-8 bytes.
    code->SetEncodingMode(emUTF8);
    Kilns->Edit();
    SetWideText(code, u"\U0001F332");
    EXPECT_EQ(code->GetAsVariant().AsString(), "\xF0\x9F\x8C\xB2") << "raw access gives the stored bytes";
    code->SetRawVariantAccess(false);
    EXPECT_EQ(GetAsWideString(code), u"\U0001F332");
    code->SetAsVariant(TDbValue::Null());
    EXPECT_TRUE(code->IsNull()) << "a Null variant clears the field; it is no empty text";
    Kilns->Cancel();
    // A mode outside the enum is accepted by the setter and reported only when the text is read
    // and an encoding has to be chosen.
    code->SetEncodingMode(static_cast<TUktStringFieldEncodingMode>(7));
    EXPECT_THROW(code->GetAsWideString(), EUktInternalError);
}

TEST_F(UktDataTest, WideTextEventsDriveTheEightBitTextsToo)
{
    auto* name = new TUktWideStringField(Kilns);
    name->SetFieldName("Name");
    name->SetDataSet(Kilns);
    Kilns->Open();
    // The handler builds its text from GetAsWideString, which returns the plain value without
    // calling the handler again. With display set, "Alpha" becomes "<Alpha>", otherwise "[Alpha]".
    name->SetOnGetText([](TField* sender, WideString& text, bool display) {
        text = (display ? u"<" : u"[") + GetAsWideString(sender) + (display ? u">" : u"]");
    });
    EXPECT_EQ(GetWideDisplayText(name), u"<Alpha>");
    EXPECT_EQ(GetWideText(name), u"[Alpha]");
    EXPECT_EQ(name->GetDisplayText(), "<Alpha>");
    // Removing the wide handler must also empty the inherited 8-bit OnGetText. If that stayed set,
    // the field would still count as having a handler.
    name->SetOnGetText(nullptr);
    EXPECT_FALSE(name->OnGetText);

    WideString received;
    // This handler only records the text and stores nothing, so the field must keep "Alpha" after
    // SetWideText.
    name->SetOnSetText([&](TField*, const WideString& text) { received = text; });
    Kilns->Edit();
    SetWideText(name, Cyrillic);
    EXPECT_EQ(received, Cyrillic);
    EXPECT_EQ(GetAsWideString(name), u"Alpha") << "the wide handler decides what is stored";
    Kilns->Cancel();
}

TEST_F(UktDataTest, AnEightBitSetTextHandlerOfAWideFieldStillRuns)
{
    // Under UTF-8 the 8-bit handler receives the Cyrillic text without loss. Under 1252 it would
    // get question marks, and the comparison with WideToUtf8 could not hold.
    TAnsiCodePageScope codePage(65001);
    Kilns->Open();
    TField* name = Kilns->FieldByName("Name");
    AnsiString received;
    // The handler takes over the storing: it adds "!" and writes the result itself, so the wide
    // value read back has to contain that mark.
    name->OnSetText = [&](TField* sender, const AnsiString& text) {
        received = text;
        sender->SetAsString(text + "!");
    };
    Kilns->Edit();
    SetWideText(name, Cyrillic);
    EXPECT_EQ(received, WideToUtf8(Cyrillic));
    EXPECT_EQ(GetAsWideString(name), Cyrillic + u"!");
    Kilns->Cancel();
}

TEST_F(UktDataTest, DateFieldsReadWideTextAndAnEmptyTextClearsThem)
{
    Connection->Execute("CREATE TABLE Stamp (StampID INTEGER PRIMARY KEY, Started DATETIME)");
    Connection->Execute("INSERT INTO Stamp VALUES (1, '2026-01-02 08:30:00')");
    // The table is a local without an owner, so it is destroyed at the end of the test, before
    // TearDown releases the connection it uses. The field made below belongs to the table and goes
    // with it.
    TADOTable stamps(nullptr);
    stamps.SetConnection(Connection.get());
    stamps.SetTableName("Stamp");
    auto* started = new TUktDateTimeField(&stamps);
    started->SetFieldName("Started");
    started->SetDataSet(&stamps);
    stamps.Open();
    const TDateTime before = started->GetAsDateTime();

    stamps.Edit();
    EXPECT_THROW(started->SetAsString("not a date"), EConvertError);
    EXPECT_EQ(started->GetAsDateTime(), before) << "a text that does not parse keeps the value";
    // Dates count in days, so adding 31 moves 2 January to 2 February at the same time of day. The
    // text is produced by DateTimeToStr so that it follows the format the field parses. The
    // tolerance of 1e-6 days is less than a tenth of a second.
    started->SetAsString(DateTimeToStr(before + 31));
    EXPECT_NEAR(started->GetAsDateTime(), before + 31, 1e-6);
    started->SetAsString("");
    EXPECT_TRUE(started->IsNull());
    stamps.Cancel();
}

// --- edit, label, check box, radio group, combo ----------------------------------------------------------

TEST_F(UktDataTest, EditPostsAndCancelsInTheFrameworksEventOrder)
{
    // The handlers append to one list, so the checks below cover the order of the events as well
    // as their presence.
    std::vector<std::string> events;
    Kilns->BeforeEdit = [&](TDataSet*) { events.push_back("BeforeEdit"); };
    Kilns->AfterEdit = [&](TDataSet*) { events.push_back("AfterEdit"); };
    Kilns->BeforePost = [&](TDataSet*) { events.push_back("BeforePost"); };
    Kilns->AfterPost = [&](TDataSet*) { events.push_back("AfterPost"); };
    Kilns->BeforeCancel = [&](TDataSet*) { events.push_back("BeforeCancel"); };
    Kilns->AfterCancel = [&](TDataSet*) { events.push_back("AfterCancel"); };
    TUktDBEdit* edit = Add<TUktDBEdit>("Name", 10);
    Kilns->Open();
    // Attached after Open, because the table creates its field objects only when it opens.
    Kilns->FieldByName("Name")->OnChange = [&](TField*) { events.push_back("FieldChange"); };
    Form->Show();
    EXPECT_EQ(edit->GetMaxLength(), 50) << "taken from the wide-string field's size";

    edit->SetFocus();
    SendKey(VK_END);
    TypeText(WideString(u"ћ"));
    EXPECT_EQ(StoredBytes("Name", 1), "Alpha") << "nothing is written before the post";
    Kilns->Post();
    // The first typed character brings on BeforeEdit and AfterEdit. The edit hands its text to the
    // field only when Post asks for it, so FieldChange comes once, after the edit events and
    // before BeforePost.
    EXPECT_EQ(events, (std::vector<std::string>{"BeforeEdit", "AfterEdit", "FieldChange", "BeforePost", "AfterPost"}));
    EXPECT_EQ(StoredBytes("Name", 1), "Alpha\xD1\x9B");

    events.clear();
    TypeText(WideString(u"x"));
    Kilns->Cancel();
    // There is no FieldChange here: the typed x was still waiting in the edit when Cancel threw it
    // away.
    EXPECT_EQ(events, (std::vector<std::string>{"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"}));
    EXPECT_EQ(edit->GetText(), u"Alphaћ");
    EXPECT_EQ(StoredBytes("Name", 1), "Alpha\xD1\x9B");
}

// Typing is refused in two ways, by a read-only field and by a read-only connection. In both cases
// the text has to stay as it was and the table has to stay in browse state, not merely fail at
// Post.
TEST_F(UktDataTest, ReadOnlyFieldsAndReadOnlyDatasetsRefuseTyping)
{
    TUktDBEdit* edit = Add<TUktDBEdit>("Name", 10);
    Kilns->Open();
    Form->Show();
    Kilns->FieldByName("Name")->SetReadOnly(true);
    edit->SetFocus();
    TypeText(WideString(u"Ж"));
    EXPECT_EQ(edit->GetText(), u"Alpha");
    EXPECT_EQ(Kilns->GetState(), dsBrowse);
    Kilns->FieldByName("Name")->SetReadOnly(false);

    // The same table through a connection that only reads.
    TADOConnection reader(nullptr);
    reader.SetLoginPrompt(false);
    reader.SetConnectionString("Data Source=" + Folder.Path("data.db") + ";Mode=Read");
    reader.Open();
    auto* readOnly = new TADOTable(Form.get());
    readOnly->SetConnection(&reader);
    readOnly->SetTableName("Kiln");
    // Changing the data source's dataset moves the existing edit to the read-only table without
    // binding the edit again.
    Source->SetDataSet(readOnly);
    readOnly->Open();
    edit->SetFocus();
    TypeText(WideString(u"Ж"));
    EXPECT_EQ(edit->GetText(), u"Alpha");
    EXPECT_EQ(readOnly->GetState(), dsBrowse);
    // Points the edit back to the fixture's own table before the local connection is destroyed at
    // the end of the test.
    Source->SetDataSet(Kilns);
}

TEST_F(UktDataTest, DisplayLabelDisplayFormatAndEditMaskApply)
{
    TUktDBEdit* moisture = Add<TUktDBEdit>("Moisture", 10);
    TUktDBText* moistureLabel = Add<TUktDBText>("Moisture", 40);
    TUktDBEdit* code = Add<TUktDBEdit>("Code", 70);
    TUktDBText* codeLabel = Add<TUktDBText>("Code", 100);
    Kilns->Open();
    auto* moistureField = static_cast<TFloatField*>(Kilns->FieldByName("Moisture"));
    // The percent sign is only a literal behind the number: 12.5 shows as "12.50 %" and is not
    // multiplied by 100.
    moistureField->SetDisplayFormat("0.00 %");
    TField* codeField = Kilns->FieldByName("Code");
    // The mask asks for two letters, a literal hyphen and two digits, and turns letters into
    // capitals. The 0 in its second part keeps literals out of the value, so AB12 shows as AB-12
    // and the typed cd34 is stored as CD34.
    codeField->SetEditMask(">LL-00;0;_");
    SetWideDisplayLabel(codeField, u"Šifra");
    Form->Show();

    EXPECT_EQ(GetWideDisplayLabel(codeField), u"Šifra");
    EXPECT_EQ(moistureLabel->GetCaption(), u"12.50 %");
    EXPECT_EQ(moisture->GetText(), u"12.50 %") << "unfocused: the display text";
    moisture->SetFocus();
    EXPECT_EQ(moisture->GetText(), u"12.5") << "focused: the edit text";

    EXPECT_EQ(code->GetEditMask(), ">LL-00;0;_");
    EXPECT_EQ(codeLabel->GetCaption(), u"AB-12");
    code->SetFocus();
    code->SelectAll();
    TypeText(WideString(u"cd34"));
    Kilns->Post();
    EXPECT_EQ(StoredBytes("Code", 1), "CD34") << "the mask does not save its literals";

    Kilns->Edit();
    code->SetFocus();
    code->SelectAll();
    // A single letter leaves the second letter and both digits of the mask empty. Post throws and
    // the table stays in edit state, so the test has to call Cancel before it reads the file.
    TypeText(WideString(u"e"));
    EXPECT_THROW(Kilns->Post(), EDBEditError) << "the mask's required positions are checked before the post";
    Kilns->Cancel();
    EXPECT_EQ(StoredBytes("Code", 1), "CD34");
}

TEST_F(UktDataTest, CheckBoxMapsItsValuesBothWaysAndWritesAToggleAtOnce)
{
    TUktDBCheckBox* box = Add<TUktDBCheckBox>("Active", 10);
    box->SetCaption(u"Aktivna peć");
    Kilns->Open();
    Form->Show();
    EXPECT_EQ(box->GetCaption(), u"Aktivna peć");
    EXPECT_TRUE(box->GetChecked());

    // Unlike an edit, which waits for Post, the check box writes its value into the field with the
    // toggle itself. The file still changes only at Post.
    box->SetFocus();
    SendKey(VK_SPACE);
    EXPECT_FALSE(box->GetChecked());
    EXPECT_EQ(Kilns->FieldByName("Active")->GetAsString(), "False") << "written into the record at once";
    Kilns->Post();
    EXPECT_EQ(StoredBytes("Active", 1), "False");

    // A stored value matching neither text shows as not checked and leaves the record alone.
    Kilns->Next();
    // GetChecked gives only yes or no, so the grayed state is what tells "maybe" from a stored
    // False. Showing the value must not start an edit, or moving through the records would change
    // data.
    EXPECT_FALSE(box->GetChecked());
    EXPECT_EQ(box->GetState(), cbGrayed);
    EXPECT_EQ(Kilns->GetState(), dsBrowse);
    EXPECT_EQ(StoredBytes("Active", 2), "maybe");

    // A dataset that cannot be edited keeps the box as it is.
    Kilns->Prior();
    Kilns->FieldByName("Active")->SetReadOnly(true);
    box->SetFocus();
    SendKey(VK_SPACE);
    EXPECT_FALSE(box->GetChecked());
    EXPECT_EQ(Kilns->GetState(), dsBrowse);
}

TEST_F(UktDataTest, RadioGroupMapsValuesBothWaysAndLeavesAnUnknownValueUnchecked)
{
    TUktDBRadioGroup* group = Add<TUktDBRadioGroup>("Priority", 10);
    group->SetBounds(10, 10, 300, 80);
    // Items are the captions and values the texts stored in the field, matched by position. Button
    // 1 shows АДМИНИСТРАТОР and stores "1"; the third value is empty, so button 2 stores its
    // caption "3".
    TUktStringList items;
    items.Add(u"OPERATOR");
    items.Add(u"АДМИНИСТРАТОР");
    items.Add(u"3");
    group->SetItems(&items);
    TUktStringList values;
    values.Add(u"0");
    values.Add(u"1");
    values.Add(u"");
    group->SetValues(&values);
    std::vector<WideString> changes;
    group->OnChange = [&](TObject*) { changes.push_back(group->GetValue()); };
    Kilns->Open();
    Form->Show();
    EXPECT_EQ(group->GetItemIndex(), 0);
    EXPECT_EQ(group->GetButtonValue(2), u"3") << "an empty value entry stands for the caption";

    // Clicking a button starts the edit by itself, so the table is already in edit state before
    // Post.
    SendClick(group->GetButton(1), 5, 5);
    EXPECT_EQ(group->GetItemIndex(), 1);
    EXPECT_EQ(Kilns->GetState(), dsEdit);
    Kilns->Post();
    EXPECT_EQ(StoredBytes("Priority", 1), "1");
    EXPECT_EQ(changes.back(), u"1");

    Kilns->Next();
    // No button stands for 7, so the index is -1, yet the group still reports the field's value
    // and does not write a blank over it.
    EXPECT_EQ(group->GetItemIndex(), -1);
    EXPECT_EQ(group->GetValue(), u"7") << "the value no button stands for is still the group's value";
    EXPECT_EQ(Kilns->GetState(), dsBrowse);
    EXPECT_EQ(StoredBytes("Priority", 2), "7");

    // A choice taken back with Escape shows the field's value again; the focus stays in the group.
    Kilns->Edit();
    SendClick(group->GetButton(0), 5, 5);
    EXPECT_EQ(group->GetItemIndex(), 0);
    SendKey(VK_ESCAPE);
    EXPECT_EQ(group->GetItemIndex(), -1);
    EXPECT_EQ(group->GetValue(), u"7");
    EXPECT_TRUE(group->GetButton(0)->Focused());
    // Returns the table to browse state, so that the last check can show that a click in the
    // read-only group starts no edit.
    Kilns->Cancel();

    group->SetReadOnly(true);
    SendClick(group->GetButton(0), 5, 5);
    EXPECT_EQ(group->GetItemIndex(), -1) << "a read-only group keeps the old choice";
    EXPECT_EQ(Kilns->GetState(), dsBrowse);
}

TEST_F(UktDataTest, ComboBoxShowsTheFieldsWideTextAndPostsThePickedItem)
{
    // Two combo boxes share the same field and differ only in style, so a post through one also
    // shows whether the other follows.
    TUktDBComboBox* list = Add<TUktDBComboBox>("Name", 10);
    list->SetStyle(csDropDownList);
    TUktDBComboBox* dropDown = Add<TUktDBComboBox>("Name", 40);
    for (TUktDBComboBox* combo : {list, dropDown}) {
        combo->GetItems()->Add(u"Alpha");
        combo->GetItems()->Add(Cyrillic);
    }
    Kilns->Open();
    Form->Show();
    EXPECT_EQ(list->GetItemIndex(), 0);

    list->SetFocus();
    SendKey(VK_DOWN);
    EXPECT_EQ(list->GetItemIndex(), 1);
    Kilns->Post();
    EXPECT_EQ(StoredBytes("Name", 1), WideToUtf8(Cyrillic));
    EXPECT_EQ(dropDown->GetText(), Cyrillic);

    Kilns->Next();
    EXPECT_EQ(list->GetItemIndex(), -1) << "a text that is no item shows no selection in a list style";
    EXPECT_EQ(dropDown->GetText(), u"Beta") << "a drop-down style shows the text";
    EXPECT_EQ(Kilns->GetState(), dsBrowse);
}

TEST_F(UktDataTest, ComboBoxTakesAndHandsOnWideItemsUnderAnEightBitCodePage)
{
    TAnsiCodePageScope codePage(1252);
    const WideString oak = u"Hrast Ж";
    TUktDBComboBox* combo = Add<TUktDBComboBox>("Name", 10);
    auto* source = new TUktComboBox(Form.get());
    source->SetParent(Form.get());
    auto* target = new TUktListBox(Form.get());
    target->SetParent(Form.get());
    Form->Show();
    // Only the address of this object matters: it shows that the object attached to an item
    // travels along with the item's text.
    TObject marker;

    WideListControl_AddItem(combo, Cyrillic, nullptr);
    source->GetItems()->AddObject(oak, &marker);
    // CopySelection hands over just the selected item, so without an index nothing would be
    // copied, as the check on the target list further down shows.
    source->SetItemIndex(0);
    source->CopySelection(combo);
    ASSERT_EQ(combo->GetItems()->GetCount(), 2);
    EXPECT_EQ(combo->GetItems()->Get(0), Cyrillic);
    EXPECT_EQ(combo->GetItems()->Get(1), oak);
    EXPECT_EQ(combo->GetItems()->GetObject(1), &marker);

    combo->CopySelection(target);   // nothing selected: nothing copied
    EXPECT_EQ(target->GetItems()->GetCount(), 0);
    combo->SetItemIndex(1);
    combo->CopySelection(target);
    ASSERT_EQ(target->GetItems()->GetCount(), 1);
    EXPECT_EQ(target->GetItems()->Get(0), oak);
    EXPECT_EQ(target->GetItems()->GetObject(0), &marker);
}

// --- memo and rich edit --------------------------------------------------------------------------------

TEST_F(UktDataTest, MemoLoadsABlobOnDemandAndPostsItsWideText)
{
    TAnsiCodePageScope codePage(1252);
    TUktDBMemo* memo = Add<TUktDBMemo>("Note", 10);
    memo->SetBounds(10, 10, 300, 100);
    // Without automatic display a memo field shows only its name in brackets until the user asks
    // for the value. The second memo is bound to the short Name field and is not affected.
    memo->SetAutoDisplay(false);
    TUktDBMemo* shortMemo = Add<TUktDBMemo>("Name", 120);
    Kilns->Open();
    Form->Show();
    EXPECT_EQ(memo->GetText(), u"(Note)");
    EXPECT_FALSE(memo->GetValueLoaded());
    EXPECT_EQ(shortMemo->GetText(), u"Alpha") << "a short field is shown at once";

    memo->SetFocus();
    TypeText(WideString(u"x"));
    EXPECT_EQ(memo->GetText(), u"(Note)") << "keys are swallowed until the value is loaded";
    EXPECT_EQ(Kilns->GetState(), dsBrowse);
    SendKey(VK_RETURN);
    EXPECT_EQ(memo->GetText(), u"first");
    EXPECT_TRUE(memo->GetValueLoaded());

    // The caret goes to the end of the text so that the typed characters follow "first". The typed
    // carriage return becomes a full CR LF pair in the stored text.
    SendKey(VK_END, TShiftState{ssCtrl});
    TypeText(u"\r" + Cyrillic + NonBmp);
    Kilns->Post();
    EXPECT_EQ(StoredBytes("Note", 1), WideToUtf8(u"first\r\n" + Cyrillic + NonBmp));

    // Moving to another record makes the memo forget the loaded value, and it has to be asked
    // again. This time a double click loads it instead of Enter.
    Kilns->Next();
    EXPECT_EQ(memo->GetText(), u"(Note)");
    SendDblClick(memo, 5, 5);
    EXPECT_EQ(memo->GetText(), u"") << "a null memo loads as empty";
    EXPECT_TRUE(memo->GetValueLoaded());

    // A read-only dataset keeps a loaded memo read-only.
    Kilns->FieldByName("Note")->SetReadOnly(true);
    memo->SetFocus();
    TypeText(WideString(u"y"));
    EXPECT_EQ(memo->GetText(), u"");
    EXPECT_EQ(Kilns->GetState(), dsBrowse);
}

TEST_F(UktDataTest, AMemoOverANumberBeepsAtCharactersTheFieldRefuses)
{
    TUktDBMemo* memo = Add<TUktDBMemo>("Moisture", 10);
    Kilns->Open();
    Form->Show();
    // Moisture is no memo field, so its value is loaded at once and the keys typed below reach the
    // control.
    ASSERT_TRUE(memo->GetValueLoaded());
    int beeps = 0;
    SetMessageBeepHook([&](UINT) { ++beeps; });
    memo->SetFocus();
    SendKey(VK_END, TShiftState{ssCtrl});
    // The letter ж is refused with one beep and leaves the text alone. The 5 is accepted, makes
    // "12.55" out of "12.5" and starts the edit.
    TypeText(WideString(u"ж5"));
    // The hook holds a reference to the local counter, so it has to be removed before the test
    // returns.
    SetMessageBeepHook(nullptr);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(memo->GetText(), u"12.55");
    EXPECT_EQ(Kilns->GetState(), dsEdit);
}

TEST_F(UktDataTest, OnlyMemoFieldsAndMaximalWideStringsAreBlobLike)
{
    Kilns->Open();
    EXPECT_TRUE(FieldHoldsBlob(Kilns->FieldByName("Note")));
    EXPECT_FALSE(FieldHoldsBlob(Kilns->FieldByName("Name")));
    EXPECT_FALSE(FieldHoldsBlob(nullptr));
    TWideStringField huge(nullptr);
    // The largest 32-bit signed integer as a size marks a wide string field as having no real
    // limit, and such a field is treated like a memo. An ordinary size such as 255 is not.
    huge.SetSize(2147483647);
    EXPECT_TRUE(FieldHoldsBlob(&huge));
    huge.SetSize(255);
    EXPECT_FALSE(FieldHoldsBlob(&huge));
}

TEST_F(UktDataTest, RichEditKeepsRichTextInTheFieldAndPlainTextWhenAsked)
{
    TUktDBRichEdit* rich = Add<TUktDBRichEdit>("Note", 10);
    rich->SetBounds(10, 10, 300, 100);
    Kilns->Open();
    Form->Show();
    EXPECT_EQ(rich->GetText(), u"first") << "a value that is not rich text reads as plain text";

    rich->SetFocus();
    SendKey(VK_END, TShiftState{ssCtrl});
    TypeText(WideString(u" Ђ"));
    Kilns->Post();
    const std::string stored = StoredBytes("Note", 1);
    // rfind with start position 0 can match only at the beginning, so this checks that the stored
    // text starts with the rich text header.
    EXPECT_EQ(stored.rfind("{\\rtf", 0), 0u) << stored;
    Kilns->Close();
    Kilns->Open();
    EXPECT_EQ(rich->GetText(), u"first Ђ");

    // Switched before moving on, so the second record, whose Note is null, receives the typed
    // characters themselves without any rich text markup.
    rich->SetPlainText(true);
    Kilns->Next();
    rich->SetFocus();
    TypeText(Cyrillic);
    Kilns->Post();
    EXPECT_EQ(StoredBytes("Note", 2), WideToUtf8(Cyrillic));
}

TEST_F(UktDataTest, ComboBoxCompletesTypedTextAndRestoresTheFieldWhenItsListCloses)
{
    TAnsiCodePageScope codePage(1252);
    TUktDBComboBox* combo = Add<TUktDBComboBox>("Name", 10);
    for (const char16_t* item : {u"Alpha", u"Ђурђевац", u"Beta"})
        combo->GetItems()->Add(item);
    Kilns->Open();
    Form->Show();

    // Setting the text from code does not put the table into edit mode. Closing the list may
    // therefore drop "scratch" and show the field's value again.
    combo->SetText(u"scratch");
    combo->SetDroppedDown(true);
    combo->SetDroppedDown(false);
    EXPECT_EQ(combo->GetText(), u"Alpha") << "closing the list outside edit mode shows the field again";

    combo->SetFocus();
    combo->SelectAll();
    // The search ignores case, so ђ finds Ђурђевац, the second item. The word has eight letters:
    // the typed one keeps its case and the other seven are filled in and selected, so that further
    // typing would replace them.
    TypeText(WideString(u"ђ"));
    EXPECT_EQ(combo->GetText(), u"ђурђевац") << "completed, keeping the typed case";
    EXPECT_EQ(combo->GetSelLength(), 7);
    Kilns->Post();
    EXPECT_EQ(StoredBytes("Name", 1), WideToUtf8(u"ђурђевац"));
}

TEST_F(UktDataTest, AFixedDataSourceIsKeptWhileAFormLoadsAndRefusedOtherwise)
{
    TUktDBMemo* memo = Add<TUktDBMemo>("Note", 10);
    memo->GetDataLink()->SetDataSourceFixed(true);
    auto* other = new TDataSource(Form.get());
    // While a form loads, the assignment is ignored without an error, so loading can go on. Once
    // the flag is removed, the same call throws. The old source stays in place both times.
    memo->IncludeComponentState(csLoading);
    memo->SetDataSource(other);   // the loaded form's own source is not taken
    EXPECT_EQ(memo->GetDataSource(), Source);
    memo->ExcludeComponentState(csLoading);
    EXPECT_THROW(memo->SetDataSource(other), EDatabaseError);
    EXPECT_EQ(memo->GetDataSource(), Source);
    EXPECT_FALSE(memo->UseRightToLeftAlignment());
}

// The label's hot key is the "&" mark of its wide caption: under 1252 the 8-bit caption holds question
// marks, which are no hot key.
TEST_F(UktDataTest, ATextLabelsHotKeyIsTheMarkOfItsWideCaption)
{
    TAnsiCodePageScope ansi(1252);
    auto* label = new TUktDBText(Form.get());
    label->SetParent(Form.get());
    label->SetCaption(u"&Име");
    label->SetShowAccelChar(true);
    auto* nameEdit = new TUktEdit(Form.get());
    nameEdit->SetParent(Form.get());
    nameEdit->SetBounds(10, 60, 100, 22);
    label->SetFocusControl(nameEdit);
    auto* other = new TUktEdit(Form.get());
    other->SetParent(Form.get());
    other->SetBounds(10, 90, 100, 22);
    Form->Show();
    // The focus starts on a third control, so it can be seen both that the wrong character leaves
    // it there and that the right one moves it.
    other->SetFocus();
    Form->Perform(CM_DIALOGCHAR, u'?', 0);
    EXPECT_TRUE(other->Focused()) << "a mark of the 8-bit caption";
    // The marked letter is the capital И and the character sent is small, so the comparison has to
    // ignore case.
    Form->Perform(CM_DIALOGCHAR, u'и', 0);
    EXPECT_TRUE(nameEdit->Focused()) << "the mark of the wide caption";
}

// New captions or values match the buttons to the field's value again; the value itself did not change,
// so OnChange stays quiet.
TEST_F(UktDataTest, NewItemsOrValuesMatchTheButtonsAgainWithoutAChangeOfValue)
{
    TUktDBRadioGroup* group = Add<TUktDBRadioGroup>("Priority", 10);
    group->SetBounds(10, 10, 300, 80);
    TUktStringList items;
    items.Add(u"1");
    items.Add(u"0");
    group->SetItems(&items);
    Kilns->Open();
    Form->Show();
    ASSERT_EQ(group->GetItemIndex(), 1);
    int changes = 0;
    // Attached after Open, so loading the first record is not counted as a change.
    group->OnChange = [&](TObject*) { ++changes; };

    items.Clear();
    items.Add(u"0");
    group->SetItems(&items);
    EXPECT_EQ(group->GetItemIndex(), 0) << "the selection follows the field";
    TUktStringList values;
    // The value "x" now takes the place of the caption "0" in the comparison. The field's 0 then
    // matches no button, while the group's own value stays "0".
    values.Add(u"x");
    group->SetValues(&values);
    EXPECT_EQ(group->GetItemIndex(), -1) << "no button stands for 0 any more";
    EXPECT_EQ(group->GetValue(), u"0");
    EXPECT_EQ(changes, 0);

    Kilns->Next();
    EXPECT_EQ(group->GetValue(), u"7");
    EXPECT_EQ(changes, 1) << "another record brings another value";
}

// --- painted as a copy of another record ------------------------------------------------------------------

namespace {

// The control painted on a bitmap of its size, as a control grid paints the copies of its rows.
std::unique_ptr<TBitmap> PaintedCopy(TWinControl* control)
{
    TControlState state = control->GetControlState();
    // The flag tells the control to paint the current record's value instead of its own contents.
    // It is taken off again after PaintTo, or the control would go on painting itself as a copy.
    state.Include(csPaintCopy);
    control->SetControlState(state);
    auto image = std::make_unique<TBitmap>();
    image->SetPixelFormat(pf32bit);
    image->SetSize(control->GetWidth(), control->GetHeight());
    // The bright background cannot be mistaken for black text, and any area the control leaves
    // unpainted stands out.
    image->GetCanvas()->GetBrush()->SetColor(clFuchsia);
    image->GetCanvas()->FillRect(TRect{0, 0, control->GetWidth(), control->GetHeight()});
    control->PaintTo(image->GetCanvas(), 0, 0);
    state.Exclude(csPaintCopy);
    control->SetControlState(state);
    return image;
}

// Compares pixel by pixel over the size of the first picture, so the second must be at least as
// large. The tests compare paintings of one control whose size does not change.
bool SamePicture(TBitmap* a, TBitmap* b)
{
    for (int y = 0; y < a->GetHeight(); ++y)
        for (int x = 0; x < a->GetWidth(); ++x)
            if (PixelOf(a, x, y) != PixelOf(b, x, y))
                return false;
    return true;
}

// The leftmost and rightmost columns inside the frame holding the text colour (black).
std::pair<int, int> InkColumns(TBitmap* image)
{
    // Leaves out a border of four pixels on every side, so that dark frame lines do not count as
    // text.
    const int frame = 4;
    int first = -1, last = -1;
    // Columns are visited from left to right, so the first hit stays in first while last is
    // overwritten until the rightmost one. One black pixel is enough for a column. Without any,
    // both stay -1, which the tests read as an empty picture.
    for (int x = frame; x < image->GetWidth() - frame; ++x)
        for (int y = frame; y < image->GetHeight() - frame; ++y)
            if (PixelOf(image, x, y) == clBlack) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

}  // namespace

TEST_F(UktDataTest, AnEditTakesItsFieldsAlignment)
{
    auto* name = Add<TUktDBEdit>("Name", 10);
    auto* moisture = Add<TUktDBEdit>("Moisture", 40);
    Kilns->Open();
    EXPECT_EQ(name->GetAlignment(), taLeftJustify);
    EXPECT_EQ(moisture->GetAlignment(), taRightJustify) << "a number lines up to the right";
    EXPECT_EQ(moisture->GetText(), u"12.5");
    // The table is already open here, so the edit has to react to the change of the field and
    // cannot read the alignment only at opening.
    Kilns->FieldByName("Name")->SetAlignment(taCenter);
    EXPECT_EQ(name->GetAlignment(), taCenter) << "a change of the field's alignment reaches the edit";
    EXPECT_EQ(name->GetText(), u"Alpha");
    name->SetDataField("");
    EXPECT_EQ(name->GetAlignment(), taLeftJustify) << "without a field the edit lines up to the left";
}

TEST_F(UktDataTest, AnEditPaintedAsACopyShowsItsRecordsTextAlignedAndMasked)
{
    Form->Show();
    auto* name = Add<TUktDBEdit>("Name", 10);
    auto* moisture = Add<TUktDBEdit>("Moisture", 40);
    Kilns->Open();
    const std::unique_ptr<TBitmap> alpha = PaintedCopy(name);
    // The scan starts at column 4, so a first column below 6 means that the text begins at most
    // one pixel further in.
    const auto [alphaLeft, alphaRight] = InkColumns(alpha.get());
    ASSERT_GE(alphaLeft, 0) << "the copy shows no text";
    EXPECT_LT(alphaLeft, 6) << "a left-aligned text starts at the margin";
    // The copy shows the record's value, not what the edit holds itself.
    name->SetText(u"Own text");
    EXPECT_TRUE(SamePicture(PaintedCopy(name).get(), alpha.get()));

    // A number lines up to the right, one pixel inside the margin.
    const auto [numberLeft, numberRight] = InkColumns(PaintedCopy(moisture).get());
    ASSERT_GE(numberLeft, 0);
    EXPECT_GT(numberLeft, moisture->GetClientWidth() / 2);
    EXPECT_GE(numberRight, moisture->GetClientWidth() - 8);

    // With a password character every character of the value is one mark: "Alpha" and "Gamma" look the
    // same, "Alp" is shorter.
    name->SetPasswordChar(u'*');
    const std::unique_ptr<TBitmap> stars = PaintedCopy(name);
    // Without this check two pictures with no marks at all would count as equal, and the
    // comparison below would prove nothing.
    ASSERT_GE(InkColumns(stars.get()).first, 0) << "the marks are painted";
    // The new values are only in the record buffer and are not posted, so the copy has to read the
    // field's current value. Five marks for "Gamma" give the same picture as for "Alpha", and
    // three for "Alp" end further left.
    Kilns->Edit();
    Kilns->FieldByName("Name")->SetAsWideString(u"Gamma");
    EXPECT_TRUE(SamePicture(PaintedCopy(name).get(), stars.get()));
    Kilns->FieldByName("Name")->SetAsWideString(u"Alp");
    EXPECT_LT(InkColumns(PaintedCopy(name).get()).second, InkColumns(stars.get()).second);
    Kilns->Cancel();
}

TEST_F(UktDataTest, AMemoPaintedAsACopyShowsItsRecordsValueThroughItsPaintControl)
{
    Form->Show();
    auto* memo = new TUktDBMemo(Form.get());
    memo->SetParent(Form.get());
    memo->SetBounds(10, 10, 200, 60);
    memo->SetDataSource(Source);
    memo->SetDataField(AnsiString("Note"));
    Kilns->Open();
    ASSERT_TRUE(FieldHoldsBlob(Kilns->FieldByName("Note")));
    const std::unique_ptr<TBitmap> first = PaintedCopy(memo);
    ASSERT_GE(InkColumns(first.get()).first, 0) << "the copy shows no text";
    // A memo paints its copies through a separate paint control, whose window exists once the
    // first copy has been painted.
    ASSERT_TRUE(memo->GetPaintControl()->HandleAllocated());
    // What the memo holds itself does not show in the copy.
    memo->GetLines()->SetText(u"something else entirely");
    EXPECT_TRUE(SamePicture(PaintedCopy(memo).get(), first.get()));
    // Another record's value does.
    Kilns->Next();
    const std::unique_ptr<TBitmap> empty = PaintedCopy(memo);
    EXPECT_FALSE(SamePicture(empty.get(), first.get()));
    // The second record's Note is null, so no black pixel may remain from the value painted before
    // it.
    EXPECT_EQ(InkColumns(empty.get()).first, -1) << "a null value shows nothing";

    // A new font drops the paint control's window; the next copy makes it anew in that font.
    Kilns->First();
    TFont bigger;
    bigger.Assign(memo->GetFont());
    bigger.SetSize(20);
    memo->SetFont(&bigger);
    EXPECT_FALSE(memo->GetPaintControl()->HandleAllocated());
    const std::unique_ptr<TBitmap> large = PaintedCopy(memo);
    EXPECT_TRUE(memo->GetPaintControl()->HandleAllocated());
    // Both copies show the same first record, so only the larger font can push the text further to
    // the right.
    EXPECT_GT(InkColumns(large.get()).second, InkColumns(first.get()).second) << "the copy keeps the old font";
}

// A text field's size becomes an edit's MaxLength only while the edit has none; other fields leave it.
// A text label without a field shows its name while designing and nothing at run time.
TEST_F(UktDataTest, AnEditTakesATextFieldsSizeOnlyWithoutALimitOfItsOwnAndALabelWithoutAFieldIsEmpty)
{
    TUktDBEdit* name = Add<TUktDBEdit>("Name", 10);
    TUktDBEdit* limited = Add<TUktDBEdit>("Name", 40);
    // This limit is set before the table opens, so the field's size of 50 must not replace it.
    // KindID is a number and gives no limit, which leaves 0.
    limited->SetMaxLength(7);
    TUktDBEdit* kind = Add<TUktDBEdit>("KindID", 70);
    auto* label = new TUktDBText(Form.get());
    label->SetParent(Form.get());
    label->SetName("KilnLabel");
    label->SetDataSource(Source);
    Kilns->Open();
    Form->Show();
    EXPECT_EQ(name->GetMaxLength(), 50);
    EXPECT_EQ(limited->GetMaxLength(), 7);
    EXPECT_EQ(kind->GetMaxLength(), 0);
    EXPECT_EQ(kind->GetText(), u"1");
    EXPECT_EQ(label->GetCaption(), u"");
    // The label takes its name as caption only in design mode. Binding a field and removing it
    // again makes the label work out its caption once more under the new mode.
    label->SetDesigning(true);
    label->SetDataField("Code");
    label->SetDataField("");
    EXPECT_EQ(label->GetCaption(), u"KilnLabel");
}
