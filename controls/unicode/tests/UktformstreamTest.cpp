// The wide form-stream properties: "W" and "_UTF7" beside published wide texts, the list forms.
#include "controls/unicode/Uktclasses.h"
#include "controls/unicode/Uktsysutils.h"
#include "framework/core/Published.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// A component with a wide caption and a wide password character, described as the stream sees them.
struct TSample {
    // The getters and setters in Properties read and write these two fields directly, so a test
    // sees the effect of a stream read by looking at them, with no notification or conversion in
    // between.
    WideString Caption;
    WideString PasswordChar;   // one character or empty
    // Builds the property table on each call. The lambdas capture this, so the table works on this
    // very object and must not be used after it is gone. Caption is declared with NoDefault and
    // PasswordChar with default 0, which is what lets an empty password character go unwritten.
    std::vector<TUktPublishedProperty> Properties()
    {
        return {
            {"Caption", pkWideString, [this] { return Caption; }, [this](const WideString& v) { Caption = v; }, {}, NoDefault},
            {"PasswordChar", pkWideChar, [this] { return PasswordChar; },
             [this](const WideString& v) { PasswordChar = v; }, {}, 0},
        };
    }
};

// Makes an 8-bit text value. The bytes go into Text as given, with no conversion, so callers pass
// UTF-7 or UTF-8 already encoded. The type can be overridden to present the same text under a tag
// that a property may refuse.
TUktStreamValue Str(const AnsiString& text, TUktValueType type = vaString)
{
    TUktStreamValue value;
    value.Type = type;
    value.Text = text;
    return value;
}

// The wide counterpart of Str: it fills WideText and leaves Text empty, so a reader that takes the
// 8-bit member under a wide tag would get nothing.
TUktStreamValue Wide(const WideString& text)
{
    TUktStreamValue value;
    value.Type = vaWString;
    value.WideText = text;
    return value;
}

// Returns the first property of that exact name, or nullptr. The pointer goes into
// filer.Properties, so it holds only while the filer lives and its list is unchanged.
const TUktStreamProperty* Find(const TUktFiler& filer, const AnsiString& name)
{
    for (const TUktStreamProperty& property : filer.Properties)
        if (property.Name == name)
            return &property;
    return nullptr;
}

// Sets the global RuntimeUTFStreaming for one block and clears it on the way out, also when an
// assertion returns early. The destructor writes false rather than the earlier value, so an inner
// scope would switch off an outer one; keep them one after the other.
struct TRuntimeUtfScope {
    explicit TRuntimeUtfScope(bool value) { RuntimeUTFStreaming = value; }
    ~TRuntimeUtfScope() { RuntimeUTFStreaming = false; }
};

} // namespace

TEST(WideFormStream, TheUtf7FormIsWrittenOnlyForTextsBeyondAscii)
{
    // The euro sign is U+20AC, or 0010000010101100 in bits. Cut into groups of six and padded with
    // zeros this is 001000 001010 110000, or 8, 10 and 48, which base64 writes as I, K and w.
    // Hence "Ab€" becomes "Ab+IKw", with no closing minus at the end of the text.
    struct Case {
        const char16_t* caption;
        const char* utf7;   // nullptr: not written
    } cases[] = {{u"Abc", nullptr}, {u"Ab€", "Ab+IKw"}, {u"", nullptr}};
    for (const Case& c : cases) {
        TSample sample{c.caption, u""};
        TUktFiler writer(true, nullptr);
        // The published properties are written first and the extra forms second, in the order a
        // component streams itself. The lookups below go by name, so the plain "Caption" entry
        // beside them does not disturb the result.
        UktWritePublishedProperties(&writer, sample.Properties());
        UktPersistent_AfterInherited_DefineProperties(&writer, sample.Properties());
        const TUktStreamProperty* utf7 = Find(writer, "Caption_UTF7");
        if (c.utf7) {
            // An ASSERT, since the next line dereferences the pointer.
            ASSERT_NE(utf7, nullptr);
            EXPECT_EQ(utf7->Value.Text, c.utf7);
        } else {
            EXPECT_EQ(utf7, nullptr);
        }
        EXPECT_EQ(Find(writer, "CaptionW"), nullptr);   // the UTF-8 form is only ever read
    }
}

TEST(WideFormStream, AnAncestorWithTheSameTextSuppressesTheCopy)
{
    // Both texts lie beyond ASCII and the password character is not at its default, so either
    // would be written if there were no ancestor to compare with. An empty result therefore comes
    // from the comparison and not from the values themselves.
    TSample sample{u"Ωmega", u"●"};
    TSample ancestor{u"Ωmega", u"●"};
    // The writer receives the address of this table, so it needs a named variable that outlives
    // the writer. The table in turn reads through the ancestor object, which must live just as
    // long.
    const auto ancestorProperties = ancestor.Properties();
    TUktFiler writer(true, nullptr, &ancestorProperties, true);
    UktPersistent_AfterInherited_DefineProperties(&writer, sample.Properties());
    EXPECT_TRUE(writer.Properties.empty());
}

TEST(WideFormStream, RunTimeReadingTakesTheWideValueUnlessUtfStreamingIsOn)
{
    // Gives the readers an owner, without which the 8-bit forms would be dropped whatever the
    // global switch says.
    TComponent owner(nullptr);
    for (bool runtimeUtf : {false, true}) {
        TRuntimeUtfScope scope(runtimeUtf);
        TSample sample;
        TUktFiler reader(false, &owner);
        // The three forms carry different texts on purpose, so the final caption shows which one
        // was applied: "wide" from the published value, "Ab€" from the UTF-7 form, and "é" from
        // the UTF-8 bytes C3 A9. The last is expected in neither round.
        reader.Properties = {{"Caption", Wide(u"wide")}, {"Caption_UTF7", Str("Ab+IKw")}, {"CaptionW", Str("\xC3\xA9")}};
        // The published value has to be read before the extra forms, as these are applied over it.
        // With streaming on, the caption is first "wide" and then "Ab€"; in the other order "wide"
        // would win.
        UktReadPublishedProperties(&reader, sample.Properties());
        UktPersistent_AfterInherited_DefineProperties(&reader, sample.Properties());
        EXPECT_EQ(sample.Caption, runtimeUtf ? u"Ab€" : u"wide");
    }
    // A reader without owner never applies the 8-bit forms, and does not decode what it drops.
    TRuntimeUtfScope scope(true);
    TSample sample;
    TUktFiler reader(false, nullptr);
    // The three base64 characters A, H and 5 are 0, 7 and 57, which makes 18 bits: 16 for U+007E
    // and then 01 left over. Left-over bits must be zero in UTF-7, so a strict decoder would
    // reject this text, and the absence of an exception shows that decoding was not tried.
    reader.Properties = {{"Caption", Wide(u"wide")}, {"Caption_UTF7", Str("+AH5")}};
    UktReadPublishedProperties(&reader, sample.Properties());
    EXPECT_NO_THROW(UktPersistent_AfterInherited_DefineProperties(&reader, sample.Properties()));
    EXPECT_EQ(sample.Caption, u"wide");
}

TEST(WideFormStream, WideCharacterValues)
{
    TComponent owner(nullptr);
    // A password character is taken from a short 8-bit string or a wide string of at most one
    // character. Empty is a legal value meaning no character. A vaLString is refused even with one
    // character in it, so the type tag counts as well as the length, and "ab" is refused for its
    // length.
    struct Case {
        TUktStreamValue value;
        const char16_t* result;   // nullptr: "Invalid property value"
    } cases[] = {
        {Str("*"), u"*"},
        {Wide(u"●"), u"●"},
        {Str(""), u""},
        {Str("*", vaLString), nullptr},
        {Wide(u"ab"), nullptr},
    };
    for (const Case& c : cases) {
        // Starts from "x" so that each accepted value is seen to replace something. For the empty
        // string this matters most: the result "" proves that the old character was cleared, not
        // that the read was skipped.
        TSample sample{u"", u"x"};
        TUktFiler reader(false, &owner);
        reader.Properties = {{"PasswordCharW", c.value}};
        if (c.result) {
            UktPersistent_AfterInherited_DefineProperties(&reader, sample.Properties());
            EXPECT_EQ(sample.PasswordChar, c.result);
        } else {
            try {
                UktPersistent_AfterInherited_DefineProperties(&reader, sample.Properties());
                // Reached when no exception came. FAIL returns from the whole test, so later cases
                // do not run after it.
                FAIL();
            } catch (const EReadError& e) {
                EXPECT_EQ(e.Message(), "Invalid property value");
            }
        }
    }
    // Written as a wide value unless it is at its declared default (0).
    TSample sample{u"", u"●"};
    TUktFiler writer(true, nullptr);
    UktPersistent_AfterInherited_DefineProperties(&writer, sample.Properties());
    ASSERT_NE(Find(writer, "PasswordCharW"), nullptr);
    EXPECT_EQ(Find(writer, "PasswordCharW")->Value.WideText, u"●");
    TSample none;
    TUktFiler quiet(true, nullptr);
    UktPersistent_AfterInherited_DefineProperties(&quiet, none.Properties());
    EXPECT_EQ(Find(quiet, "PasswordCharW"), nullptr);
}

TEST(WideFormStream, ListForms)
{
    // Pure ASCII entries need no second form, so the list is written as "Strings" alone. One entry
    // beyond ASCII is enough to add the UTF-7 list.
    TUktStringList ascii;
    ascii.Add(u"COM1");
    TUktFiler writer(true, nullptr);
    UktStrings_DefineProperties(&writer, &ascii);
    EXPECT_NE(Find(writer, "Strings"), nullptr);
    EXPECT_EQ(Find(writer, "WideStrings_UTF7"), nullptr);

    TUktStringList accented;
    accented.Add(u"café");
    accented.Add(u"x");
    TUktFiler writer2(true, nullptr);
    UktStrings_DefineProperties(&writer2, &accented);
    ASSERT_NE(Find(writer2, "WideStrings_UTF7"), nullptr);
    // The UTF-7 list holds an item for each entry, the plain "x" included. Leaving out ASCII
    // entries would shift the positions of those that follow.
    EXPECT_EQ(Find(writer2, "WideStrings_UTF7")->Value.Items.size(), 2u);

    // "WideStringsW" fills an empty list at run time but leaves one filled from "Strings".
    TComponent owner(nullptr);
    TUktStreamValue utf8;
    utf8.Type = vaList;
    // The bytes C5 A1 are UTF-8 for U+0161: the low five bits 00101 of the first and the low six
    // bits 100001 of the second join to 0x161, which is "š".
    utf8.Items = {Str("\xC5\xA1")};
    TUktStringList empty;
    TUktFiler reader(false, &owner);
    reader.Properties = {{"WideStringsW", utf8}};
    UktStrings_DefineProperties(&reader, &empty);
    ASSERT_EQ(empty.GetCount(), 1);
    EXPECT_EQ(empty.Get(0), u"š");
    TUktStringList filled;
    TUktStreamValue strings;
    strings.Type = vaList;
    strings.Items = {Wide(u"Ж")};
    TUktFiler reader2(false, &owner);
    // Both forms are present with different texts. "Strings" fills the list with "Ж", and the
    // UTF-8 form then finds it filled and leaves it, so the result is neither "š" nor two entries.
    reader2.Properties = {{"Strings", strings}, {"WideStringsW", utf8}};
    UktStrings_DefineProperties(&reader2, &filled);
    ASSERT_EQ(filled.GetCount(), 1);
    EXPECT_EQ(filled.Get(0), u"Ж");
}

TEST(WideFormStream, AValueOfTheWrongTypeIsARefusedReadThatKeepsWhatWasThere)
{
    // Each stream property applied (run-time UTF streaming on) with a value of a type it does not take:
    // a read error, and the text or list read before stays as it was.
    TRuntimeUtfScope scope(true);
    TComponent owner(nullptr);
    // A number is a wrong type for each text property. Wrapped in numberList below it has the
    // right outer type but a wrong element, so the check has to go into the list and not stop at
    // its tag.
    TUktStreamValue number;
    number.Type = vaInt8;
    TUktStreamValue numberList;
    numberList.Type = vaList;
    numberList.Items = {number};
    // The table mixes wrong outer types with wrong list elements. A wide string is refused for the
    // UTF-7 and UTF-8 forms too, since these carry encoded 8-bit text and a wide value there could
    // not be decoded.
    const struct {
        AnsiString name;
        TUktStreamValue value;
    } cases[] = {
        {"CaptionW", Wide(u"x")}, {"CaptionW", number}, {"Caption_UTF7", Wide(u"x")}, {"Caption_UTF7", number},
        {"PasswordChar_UTF7", Wide(u"*")}, {"PasswordChar_UTF7", number},
        {"Strings", number}, {"WideStrings", number}, {"WideStrings", numberList},
        {"WideStringsW", Str("a")}, {"WideStringsW", numberList},
        {"WideStrings_UTF7", Wide(u"a")}, {"WideStrings_UTF7", numberList},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " of type " + IntToStr(c.value.Type));
        // Caption, password character and list all start with known contents. A reader that
        // cleared its target before checking the value would lose them, and the checks after the
        // catch would show it.
        TSample sample{u"kept", u"k"};
        TUktStringList list;
        list.Add(u"kept line");
        TUktFiler reader(false, &owner);
        reader.Properties = {{c.name, c.value}};
        // The caption and password names belong to the first call and the list names to the
        // second. The first call has to pass over list names without complaint, as both calls see
        // the same single property.
        try {
            UktPersistent_AfterInherited_DefineProperties(&reader, sample.Properties());
            UktStrings_DefineProperties(&reader, &list);
            // ADD_FAILURE does not return, unlike FAIL, so the kept values are still checked after
            // a read that wrongly succeeded.
            ADD_FAILURE() << "read without an error";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), "Invalid property value");
        }
        EXPECT_EQ(sample.Caption, u"kept");
        EXPECT_EQ(sample.PasswordChar, u"k");
        ASSERT_EQ(list.GetCount(), 1);
        EXPECT_EQ(list.Get(0), u"kept line");
    }
}

// --- controls in the stream ---

#include "controls/unicode/Uktcomctrls.h"
#include "controls/unicode/Uktdbctrls.h"
#include "controls/unicode/Uktdbgrids.h"
#include "controls/unicode/Uktextctrls.h"
#include "controls/unicode/Uktstreaming.h"
#include "controls/unicode/tests/UktTestSupport.h"
#include "framework/controls/Forms.h"

TEST(WideFormStream, ControlsWrittenAndReadBackKeepTheirWideTexts)
{
    TAnsiCodePageScope ansi(1252);   // none of the texts survives the 8-bit page
    TForm form(nullptr);
    auto* button = new TUktButton(&form);
    button->SetCaption(u"&Почни 😀");
    button->SetHint(u"Парење · Šarža");
    auto* edit = new TUktEdit(&form);
    edit->SetText(u"Љиљана Ђурић");
    auto* tabs = new TUktTabControl(&form);
    tabs->GetTabs()->Add(u"Северна");
    tabs->GetTabs()->Add(u"Južna");
    auto* tree = new TUktTreeView(&form);
    // Adds a root node and a child under it. In index order the child comes right after its
    // parent, so index 1 at level 1 below checks both the text and the nesting.
    tree->Items()->AddChild(tree->Items()->Add(nullptr, u"Погон"), u"Комора 1");
    auto* list = new TUktListBox(&form);
    list->GetItems()->Add(u"Ћелија");

    TUktMemoryStream stream;
    // The controls follow one another in a single stream with no index, so they must be read in
    // exactly this order. A control that reads too much or too little would spoil those after it
    // as well.
    for (TControl* control : std::initializer_list<TControl*>{button, edit, tabs, tree, list})
        UktWriteControl(&stream, control);
    stream.SetPosition(0);
    // Fresh controls receive the texts, so nothing found in them can be left over from the
    // originals.
    auto* button2 = new TUktButton(&form);
    auto* edit2 = new TUktEdit(&form);
    auto* tabs2 = new TUktTabControl(&form);
    auto* tree2 = new TUktTreeView(&form);
    auto* list2 = new TUktListBox(&form);
    for (TControl* control : std::initializer_list<TControl*>{button2, edit2, tabs2, tree2, list2})
        UktReadControl(&stream, control);
    EXPECT_EQ(button2->GetCaption(), u"&Почни 😀");
    EXPECT_EQ(button2->GetHint(), u"Парење · Šarža");
    EXPECT_EQ(edit2->GetText(), u"Љиљана Ђурић");
    ASSERT_EQ(tabs2->GetTabs()->GetCount(), 2);
    EXPECT_EQ(tabs2->GetTabs()->Get(0), u"Северна");
    ASSERT_EQ(tree2->Items()->GetCount(), 2);
    EXPECT_EQ(tree2->Items()->GetNodeFromIndex(1)->GetText(), u"Комора 1");
    EXPECT_EQ(tree2->Items()->GetNodeFromIndex(1)->GetLevel(), 1);
    ASSERT_EQ(list2->GetItems()->GetCount(), 1);
    EXPECT_EQ(list2->GetItems()->Get(0), u"Ћелија");
}

TEST(WideFormStream, AStreamCutShortOrOfAnUnknownValueTypeIsAReadError)
{
    TForm form(nullptr);
    auto* button = new TUktButton(&form);
    button->SetCaption(u"Ђак");
    TUktMemoryStream stream;
    UktWriteControl(&stream, button);
    TUktMemoryStream cut;
    // The position is at the end after writing, and CopyFrom copies from the current position, so
    // the rewind has to come first. The copy then stops three bytes short of the end and has to be
    // rewound too.
    stream.SetPosition(0);
    cut.CopyFrom(&stream, stream.GetSize() - 3);
    cut.SetPosition(0);
    EXPECT_THROW(UktReadControl(&cut, button), EReadError);
    // One length byte, seven letters and one type byte make the 9 bytes given. The literal is
    // split after \x07 because C and a are hexadecimal digits and would otherwise be drawn into
    // the escape.
    TStringStream unknown(std::string("\x07" "Caption" "\x63", 9));
    EXPECT_THROW(UktReadControl(&unknown, button), EReadError);
    // The type byte is followed by four length bytes and then the stream ends, 13 bytes in all.
    // The length promises far more text than is there, and that has to surface as the same read
    // error as a plain cut.
    TStringStream tooLong(std::string("\x07" "Caption" "\x12\xFF\xFF\xFF\x0F", 13));
    EXPECT_THROW(UktReadControl(&tooLong, button), EReadError);
    EXPECT_EQ(button->GetCaption(), u"Ђак");
}

TEST(WideFormStream, ListFormsGoThroughTheFrameworksComponentStream)
{
    // Writes a list through the framework's writer and returns the stream rewound, ready for a
    // reader. The list itself is gone by then; the stream holds all that the caller needs.
    auto written = [](std::initializer_list<const char16_t*> entries) {
        TUktStringList list;
        for (const char16_t* entry : entries)
            list.Add(entry);
        auto stream = std::make_unique<TMemoryStream>();
        TWriter writer(stream.get());
        writer.WriteProperties(&list);
        stream->SetPosition(0);
        return stream;
    };
    // Reports whether "Strings" and "WideStrings_UTF7" occur in the raw bytes, then rewinds so
    // that the stream can still be read. The length byte 7 in front of "Strings" keeps the search
    // from matching the tail of "WideStrings", where the byte before is the letter e.
    auto names = [](TMemoryStream* stream) {
        AnsiString bytes(static_cast<size_t>(stream->GetSize()), '\0');
        stream->ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
        stream->SetPosition(0);
        return std::pair{bytes.find("\x07Strings") != AnsiString::npos, bytes.find("WideStrings_UTF7") != AnsiString::npos};
    };
    auto ascii = written({u"Bukva", u"Hrast"});
    EXPECT_EQ(names(ascii.get()), std::pair(true, false));
    auto wide = written({u"Café", u"Шаржа"});
    EXPECT_EQ(names(wide.get()), std::pair(true, true));

    TUktStringList back;
    // An old entry shows that reading "Strings" replaces the contents. If the entries were
    // appended the count would be 3.
    back.Add(u"old");
    TReader reader(wide.get());
    reader.ReadProperties(&back);   // the UTF-7 copy is read and dropped at run time
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_EQ(back.Get(0), u"Café");
    EXPECT_EQ(back.Get(1), u"Шаржа");

    // The UTF-8 form fills an empty list and leaves a filled one alone.
    TMemoryStream utf8;
    TWriter writer(&utf8);
    // The writer does not produce the UTF-8 form by itself, so the property is made by hand. No
    // read procedure is needed, and the final true says that there is data to write.
    writer.DefineProperty("WideStringsW", nullptr, [](TWriter* w) {
        w->WriteListBegin();
        w->WriteString(WideStringToUTF8(u"Јасен"));
        w->WriteListEnd();
    }, true);
    // Closes the property list, which WriteProperties is not there to do. Without this end mark
    // the reader would look for another property past the end of the stream.
    writer.WriteListEnd();
    // The same stream serves both rounds, so it is rewound for each. GetTextStr ends each entry
    // with a line break, so one comparison checks the count and the text together.
    for (bool filled : {false, true}) {
        TUktStringList target;
        if (filled)
            target.Add(u"kept");
        utf8.SetPosition(0);
        TReader utf8Reader(&utf8);
        utf8Reader.ReadProperties(&target);
        EXPECT_EQ(target.GetTextStr(), filled ? u"kept\r\n" : u"Јасен\r\n");
    }
}

TEST(WideFormStream, AListIsWrittenAgainstItsAncestorExactlyWhenTheyDiffer)
{
    const auto list = [](std::initializer_list<const char16_t*> entries) {
        auto result = std::make_unique<TUktStringList>();
        for (const char16_t* entry : entries)
            result->Add(entry);
        return result;
    };
    const auto inherited = list({u"Пећ 1", u"Пећ 2"});
    TComponent other(nullptr);   // an ancestor that is not a wide list
    // Stored is true when the list differs from what the reader would start with. An empty list
    // against a filled ancestor must be written, or the inherited entries would come back. An
    // ancestor of another class counts as different even for an empty list, whereas with no
    // ancestor an empty list is simply left out.
    struct Case {
        const char* name;
        std::unique_ptr<TUktStringList> written;
        TPersistent* ancestor;
        bool stored;
    } cases[] = {
        {"empty against a filled ancestor", list({}), inherited.get(), true},
        {"equal to its ancestor", list({u"Пећ 1", u"Пећ 2"}), inherited.get(), false},
        {"one entry changed", list({u"Пећ 1", u"Пећ 3"}), inherited.get(), true},
        {"against an ancestor of another class", list({}), &other, true},
        {"empty without an ancestor", list({}), nullptr, false},
        {"filled without an ancestor", list({u"Пећ 1"}), nullptr, true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryStream stream;
        TWriter writer(&stream);
        // The ancestor has to be set before WriteProperties, which decides during the call what to
        // leave out.
        writer.SetAncestor(c.ancestor);
        writer.WriteProperties(c.written.get());
        stream.SetPosition(0);
        AnsiString bytes(static_cast<size_t>(stream.GetSize()), '\0');
        stream.ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
        EXPECT_EQ(bytes.find("\x07Strings") != AnsiString::npos, c.stored);
        // An inherited form's list starts as the ancestor's and reads the stream over it.
        TUktStringList back;
        back.Assign(inherited.get());
        stream.SetPosition(0);
        TReader reader(&stream);
        reader.ReadProperties(&back);
        // Reading back is compared just for lists written against the inherited one, because back
        // starts from that list. For "empty without an ancestor" nothing is stored, so back would
        // rightly keep its two entries and differ from the written list.
        if (c.ancestor == inherited.get()) {
            EXPECT_TRUE(back.Equals(c.written.get()));
        }
    }
}

// A component that publishes an owned wide list through the table, as a form's control does.
class TListHolder : public TComponent {
public:
    using TComponent::TComponent;
    // The holder keeps ownership, so the pointer is valid as long as the holder is.
    TUktStringList* Items() { return &FItems; }
    // Serves reading and writing alike, depending on the filer passed in. Publishing the list as
    // an object puts its own properties under a prefix, so its "Strings" goes into the stream as
    // "Items.Strings".
    void DefineProperties(TFiler* filer) override
    {
        TComponent::DefineProperties(filer);
        TPublished<TListHolder>(filer, this).Object("Items", &FItems);
    }

private:
    TUktStringList FItems;
};

TEST(WideFormStream, ANestedListIsWrittenAgainstTheAncestorsListOfTheSameName)
{
    TListHolder inherited(nullptr);
    inherited.Items()->Add(u"Пећ 1");
    inherited.Items()->Add(u"Пећ 2");
    TComponent other(nullptr);   // an ancestor that publishes no list
    // The ancestor here is the holder, not the list, and the list to compare with is looked up in
    // it by name. If the ancestor publishes no such list it counts as having none, so an empty
    // list is not stored. That differs from a list written directly against an object of another
    // class.
    struct Case {
        const char* name;
        std::vector<const char16_t*> entries;
        TPersistent* ancestor;
        bool stored;
    } cases[] = {
        {"empty against a filled ancestor", {}, &inherited, true},
        {"equal to the ancestor's", {u"Пећ 1", u"Пећ 2"}, &inherited, false},
        {"filled against an ancestor without the list", {u"Пећ 1", u"Пећ 2"}, &other, true},
        {"empty against an ancestor without the list", {}, &other, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TListHolder written(nullptr);
        for (const char16_t* entry : c.entries)
            written.Items()->Add(entry);
        TMemoryStream stream;
        TWriter writer(&stream);
        writer.SetAncestor(c.ancestor);
        writer.WriteProperties(&written);
        stream.SetPosition(0);
        AnsiString bytes(static_cast<size_t>(stream.GetSize()), '\0');
        stream.ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
        // The length byte 0x0d is 13: six characters for "Items." and seven for "Strings".
        EXPECT_EQ(bytes.find("\x0dItems.Strings") != AnsiString::npos, c.stored);
        // An inherited form's control starts with the ancestor's list and reads the stream over it.
        TListHolder back(nullptr);
        back.Items()->Assign(inherited.Items());
        // With an ancestor that has no list, a new control would start empty. Clearing brings
        // about that start, so the comparison below holds for all the cases, including the one
        // that stores nothing.
        if (c.ancestor != &inherited)
            back.Items()->Clear();
        stream.SetPosition(0);
        TReader reader(&stream);
        reader.ReadProperties(&back);
        EXPECT_TRUE(back.Items()->Equals(written.Items()));
    }
}

TEST(WideFormStream, ControlsRunTheirStreamPropertiesThroughTheFrameworksFiler)
{
    TAnsiCodePageScope ansi(1252);
    TForm form(nullptr);
    auto* button = new TUktButton(&form);
    button->SetCaption(u"&Почни 😀");
    button->SetHint(u"Ab");
    auto* tabs = new TUktTabControl(&form);
    tabs->GetTabs()->Add(u"Северна");
    tabs->GetTabs()->Add(u"Južna");
    TMemoryStream stream;
    TWriter writer(&stream);
    // Two objects go into one stream back to back. The reader below has to take them in the same
    // order and moves its owner along to the control being read.
    writer.WriteProperties(button);
    writer.WriteProperties(tabs);
    AnsiString bytes(static_cast<size_t>(stream.GetSize()), '\0');
    stream.SetPosition(0);
    stream.ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_NE(bytes.find("Caption_UTF7"), AnsiString::npos);
    // The whole stream is searched, so this covers the tab control too. The hint "Ab" still
    // travels in its published form, as the check after reading shows.
    EXPECT_EQ(bytes.find("Hint_UTF7"), AnsiString::npos) << "an ASCII hint has no 8-bit copy";
    EXPECT_NE(bytes.find("Tabs.Strings"), AnsiString::npos);

    auto* button2 = new TUktButton(&form);
    auto* tabs2 = new TUktTabControl(&form);
    stream.SetPosition(0);
    TReader reader(&stream);
    reader.SetOwner(button2);
    reader.ReadProperties(button2);
    reader.SetOwner(tabs2);
    reader.ReadProperties(tabs2);
    EXPECT_EQ(button2->GetCaption(), u"&Почни 😀");
    EXPECT_EQ(button2->GetHint(), u"Ab");
    ASSERT_EQ(tabs2->GetTabs()->GetCount(), 2);
    EXPECT_EQ(tabs2->GetTabs()->Get(1), u"Južna");
}

TEST(WideFormStream, AControlsWideListIsWrittenAgainstTheInheritedControlsList)
{
    TForm form(nullptr);
    // The list function casts without a check, so it may be given only controls that the make
    // function of the same case has created. The form passed on creation owns them, which is why
    // nothing here deletes them.
    struct Case {
        const char* name;
        std::function<TControl*()> make;
        std::function<TUktStrings*(TControl*)> list;
        const char* property;
    };
    const std::vector<Case> cases{
        {"list box", [&] { return new TUktListBox(&form); },
         [](TControl* c) { return static_cast<TUktListBox*>(c)->GetItems(); }, "\x0dItems.Strings"},
        {"tab control", [&] { return new TUktTabControl(&form); },
         [](TControl* c) { return static_cast<TUktTabControl*>(c)->GetTabs(); }, "\x0cTabs.Strings"},
        {"radio group", [&] { return new TUktRadioGroup(&form); },
         [](TControl* c) { return static_cast<TUktRadioGroup*>(c)->GetItems(); }, "\x0dItems.Strings"},
    };
    for (const Case& c : cases) {
        TControl* inherited = c.make();
        inherited->SetParent(&form);
        c.list(inherited)->Add(u"Пећ 1");
        c.list(inherited)->Add(u"Пећ 2");
        // An emptied list differs from the ancestor's two entries and has to be stored; an
        // identical one must not be. So the expected presence of the property equals the flag
        // itself.
        for (const bool emptied : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (emptied ? ": emptied" : ": as inherited"));
            TControl* written = c.make();
            written->SetParent(&form);
            if (!emptied)
                c.list(written)->Assign(c.list(inherited));
            TMemoryStream stream;
            TWriter writer(&stream);
            writer.SetAncestor(inherited);
            writer.WriteProperties(written);
            AnsiString bytes(static_cast<size_t>(stream.GetSize()), '\0');
            stream.SetPosition(0);
            stream.ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
            EXPECT_EQ(bytes.find(c.property) != AnsiString::npos, emptied);
            // An inherited form's control starts as the ancestor's and reads the stream over it.
            TControl* read = c.make();
            read->SetParent(&form);
            // The control starts with the two inherited entries. The stored empty list has to
            // bring the count to 0, while in the other round the stream says nothing and the count
            // stays 2.
            c.list(read)->Assign(c.list(inherited));
            stream.SetPosition(0);
            TReader reader(&stream);
            reader.SetOwner(read);
            reader.ReadProperties(read);
            EXPECT_EQ(c.list(read)->GetCount(), c.list(written)->GetCount());
        }
    }
}

TEST(WideFormStream, AnEditsPasswordCharacterTravelsAsPasswordCharW)
{
    TForm form(nullptr);
    auto* edit = new TUktEdit(&form);
    edit->SetPasswordChar(u'•');
    // An edit without a password character, written to the same stream, so that the count of 1
    // below would become 2 if an empty character were stored.
    auto* plain = new TUktEdit(&form);
    TUktMemoryStream stream;
    UktWriteControl(&stream, edit);
    UktWriteControl(&stream, plain);
    stream.SetPosition(0);
    std::vector<AnsiString> names;
    for (const TUktStreamProperty& property : UktReadStreamProperties(&stream))
        names.push_back(property.Name);
    EXPECT_NE(std::find(names.begin(), names.end(), "PasswordCharW"), names.end());
    EXPECT_EQ(std::count(names.begin(), names.end(), "PasswordCharW"), 1) << "no password character, nothing written";

    // A form that gives an edit "PasswordCharW" = "*" loads an edit with that character.
    TUktMemoryStream form2;
    // Builds a stream by hand with this single property, which shows that an edit can load it
    // without its other properties being present.
    TUktStreamProperty star{"PasswordCharW", {}};
    star.Value.Type = vaWString;
    star.Value.WideText = u"*";
    UktWriteStreamProperties(&form2, {star});
    form2.SetPosition(0);
    auto* read = new TUktEdit(&form);
    UktReadControl(&form2, read);
    EXPECT_EQ(read->GetPasswordChar(), u'*');
    // The same edit is loaded a second time, so "•" has to replace the "*" from the stream before.
    stream.SetPosition(0);
    UktReadControl(&stream, read);
    EXPECT_EQ(read->GetPasswordChar(), u'•');
}

#include "controls/unicode/Uktdb.h"
#include "controls/unicode/Uktstdactns.h"

namespace {

// Copies the whole content for searching, wherever the position is, and leaves the stream at its
// start. A reader can follow at once, but further writing would overwrite from the beginning.
AnsiString StreamBytes(TMemoryStream& stream)
{
    AnsiString bytes(static_cast<size_t>(stream.GetSize()), '\0');
    stream.SetPosition(0);
    stream.ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
    stream.SetPosition(0);
    return bytes;
}

} // namespace

TEST(WideFormStream, ActionsKeepTheirWideCaptionAndHintThroughTheFrameworksFiler)
{
    TAnsiCodePageScope ansi(1252);
    TComponent owner(nullptr);
    auto* cut = new TUktEditCut(&owner);
    cut->SetCaption(u"Исеци 😀");
    cut->SetHint(u"Исеци избор|Премешта изабрани текст у оставу");
    auto* open = new TUktFileOpen(&owner);
    // The ellipsis has a place in code page 1252 but is not ASCII, in contrast to the Cyrillic and
    // Greek texts around it, which the page cannot hold at all.
    open->SetCaption(u"Otvori…");
    auto* plain = new TUktAction(&owner);
    plain->SetHint(u"Ξεκίνα");
    TMemoryStream stream;
    TWriter writer(&stream);
    writer.WriteProperties(cut);
    writer.WriteProperties(open);
    writer.WriteProperties(plain);
    const AnsiString bytes = StreamBytes(stream);
    EXPECT_NE(bytes.find("Caption_UTF7"), AnsiString::npos);
    EXPECT_NE(bytes.find("Hint_UTF7"), AnsiString::npos);

    auto* cut2 = new TUktEditCut(&owner);
    auto* open2 = new TUktFileOpen(&owner);
    auto* plain2 = new TUktAction(&owner);
    TReader reader(&stream);
    reader.SetOwner(cut2);
    reader.ReadProperties(cut2);
    reader.SetOwner(open2);
    reader.ReadProperties(open2);
    reader.SetOwner(plain2);
    reader.ReadProperties(plain2);
    EXPECT_EQ(cut2->GetCaption(), u"Исеци 😀");
    EXPECT_EQ(cut2->GetHint(), u"Исеци избор|Премешта изабрани текст у оставу");
    EXPECT_EQ(open2->GetCaption(), u"Otvori…");
    // This action was given no hint. An empty result shows that the hint of the action read before
    // it from the same stream did not carry over.
    EXPECT_EQ(open2->GetHint(), u"");
    EXPECT_EQ(plain2->GetHint(), u"Ξεκίνα");
    // The three reads together must use up the stream exactly. A property left unread or an end
    // mark missed would show here even if all the texts were right.
    EXPECT_EQ(stream.GetPosition(), stream.GetSize());
}

TEST(WideFormStream, TextFieldsKeepTheirEncodingPropertiesThroughTheFrameworksFiler)
{
    TComponent owner(nullptr);
    auto* name = new TUktStringField(&owner);
    name->SetEncodingMode(emFixedCodePage_Safe);
    name->SetFixedCodePage(1251);
    name->SetRawVariantAccess(true);
    auto* note = new TUktMemoField(&owner);
    note->SetFixedCodePage(1250);   // not stored: UTF-8 keeps no code page
    TMemoryStream stream;
    TWriter writer(&stream);
    writer.WriteProperties(name);
    writer.WriteProperties(note);
    const AnsiString bytes = StreamBytes(stream);
    const AnsiString codePageName = "\x0D" "FixedCodePage";   // the property name with its length byte
    // First and last occurrence being the same means at most one, but also holds when there is
    // none, as both are then npos. The next line rules that out. The length byte keeps the longer
    // name "FixedCodePageEnum" from matching.
    EXPECT_EQ(bytes.find(codePageName), bytes.rfind(codePageName)) << "only the code-page mode stores it";
    EXPECT_NE(bytes.find(codePageName), AnsiString::npos);
    EXPECT_EQ(bytes.find("FixedCodePageEnum"), AnsiString::npos);

    auto* name2 = new TUktStringField(&owner);
    auto* note2 = new TUktMemoField(&owner);
    TReader reader(&stream);
    reader.ReadProperties(name2);
    reader.ReadProperties(note2);
    EXPECT_EQ(name2->GetEncodingMode(), emFixedCodePage_Safe);
    EXPECT_EQ(name2->GetFixedCodePage(), 1251);
    // The enumerated form is not in the stream, as checked above, so it has to follow from the
    // number: 1251 gives fcpCyrillic.
    EXPECT_EQ(name2->GetFixedCodePageEnum(), fcpCyrillic);
    EXPECT_TRUE(name2->GetRawVariantAccess());
    EXPECT_EQ(note2->GetEncodingMode(), emUTF8);
    // The memo was written with 1250, yet the new field reports 1252. The code page was not
    // stored, so reading leaves the value the field was created with.
    EXPECT_EQ(note2->GetFixedCodePage(), 1252);
    EXPECT_FALSE(note2->GetRawVariantAccess());

    // A stored mode this build does not know is refused, not taken as some other mode.
    TMemoryStream bad;
    TWriter badWriter(&bad);
    badWriter.DefineProperty("EncodingMode", nullptr, [](TWriter* w) { w->WriteIdent("emUTF16"); }, true);
    // Ends the hand-made property list, so that the unknown identifier is the one thing wrong with
    // the stream.
    badWriter.WriteValue(vaNull);
    bad.SetPosition(0);
    TReader badReader(&bad);
    auto* field = new TUktStringField(&owner);
    EXPECT_THROW(badReader.ReadProperties(field), EReadError);
    EXPECT_EQ(field->GetEncodingMode(), emUTF8);
}

TEST(WideFormStream, FieldClassesAreOfferedToADesignEnvironmentOnly)
{
    // The procedure is a global, so the first half depends on nothing having installed one before.
    // The ASSERT stops the test if that does not hold.
    ASSERT_FALSE(RegisterFieldsProc);
    EXPECT_THROW(
        {
            try {
                RegisterUktFields();
            } catch (const EDatabaseError& e) {
                EXPECT_EQ(e.Message(), "Invalid field registration");
                throw;
            }
        },
        EDatabaseError);
    std::vector<TFieldClass> registered;
    int calls = 0;
    // The procedure captures local variables by reference. It has to be removed from the global
    // before they go out of scope, or a later registration would write to dead objects.
    RegisterFieldsProc = [&](const std::vector<TFieldClass>& classes) {
        ++calls;
        registered.insert(registered.end(), classes.begin(), classes.end());
    };
    RegisterUktFields();
    RegisterFieldsProc = nullptr;
    // Six calls for six classes. The vectors are compared element by element, so the order of
    // registration is fixed here too.
    EXPECT_EQ(calls, 6);
    const std::vector<TFieldClass> expected = {FieldClassOf<TUktDateTimeField>(), FieldClassOf<TUktDateField>(),
                                               FieldClassOf<TUktTimeField>(),     FieldClassOf<TUktWideStringField>(),
                                               FieldClassOf<TUktStringField>(),   FieldClassOf<TUktMemoField>()};
    EXPECT_EQ(registered, expected);
}

// The collection items with a wide text define it in the stream as the controls do: a status panel's
// Text, a list column's Caption and a grid column's title Caption (only when it is not the default).
TEST(WideFormStream, StatusPanelsListColumnsAndGridTitlesStreamTheirWideTexts)
{
    TAnsiCodePageScope ansi(1252);
    TForm form(nullptr);
    auto* bar = new TUktStatusBar(&form);
    auto* list = new TUktListView(&form);
    auto* grid = new TUktDBGrid(&form);
    TUktStatusPanel* panel = bar->Panels()->Add();
    panel->SetText(u"Пећ 3");
    TUktListColumn* column = list->Columns()->Add();
    column->SetCaption(u"Влажност");
    TUktColumn* gridColumn = grid->GetColumns()->Add();
    // The field name belongs to the column and not to its title. As just the titles are streamed
    // below, it does not travel and has to be set again on the columns that are read into.
    gridColumn->SetFieldName("Name");
    gridColumn->GetTitle()->SetCaption(u"Назив");
    TUktColumn* plainColumn = grid->GetColumns()->Add();
    plainColumn->SetFieldName("Code");

    TMemoryStream stream;
    TWriter writer(&stream);
    writer.WriteProperties(panel);
    writer.WriteProperties(column);
    // The title is written as an object of its own. The second title has no caption assigned, yet
    // it still takes its place in the stream and must be read in its turn.
    writer.WriteProperties(gridColumn->GetTitle());
    writer.WriteProperties(plainColumn->GetTitle());
    AnsiString bytes(static_cast<size_t>(stream.GetSize()), '\0');
    stream.SetPosition(0);
    stream.ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_NE(bytes.find("Text_UTF7"), AnsiString::npos);
    EXPECT_NE(bytes.find("Caption_UTF7"), AnsiString::npos);

    TUktStatusPanel* panel2 = bar->Panels()->Add();
    TUktListColumn* column2 = list->Columns()->Add();
    TUktColumn* gridColumn2 = grid->GetColumns()->Add();
    gridColumn2->SetFieldName("Name");
    TUktColumn* plainColumn2 = grid->GetColumns()->Add();
    plainColumn2->SetFieldName("Code");
    stream.SetPosition(0);
    TReader reader(&stream);
    reader.ReadProperties(panel2);
    reader.ReadProperties(column2);
    reader.ReadProperties(gridColumn2->GetTitle());
    reader.ReadProperties(plainColumn2->GetTitle());
    EXPECT_EQ(panel2->GetText(), u"Пећ 3");
    EXPECT_EQ(column2->GetCaption(), u"Влажност");
    EXPECT_EQ(gridColumn2->GetTitle()->GetCaption(), u"Назив");
    // Checks the assigned flag and not the text, because a title without its own caption can still
    // show a default one. Had that default been stored, reading it would have turned it into an
    // assigned caption.
    EXPECT_FALSE(plainColumn2->GetTitle()->IsCaptionAssigned()) << "a default caption is not stored";
}

// The wide lists and texts the data-aware controls, the status bar and a grid column publish: the combo's
// and the radio group's Items, the group's Values, the bar's SimpleText, the column's PickList.
TEST(WideFormStream, DataAwareListsSimpleTextAndPickListsStreamWide)
{
    TAnsiCodePageScope ansi(1252);
    TForm form(nullptr);
    auto* combo = new TUktDBComboBox(&form);
    combo->GetItems()->Add(u"Буква");
    auto* group = new TUktDBRadioGroup(&form);
    // Items and values are two separate lists of the same control, given different texts so that a
    // mix-up between the two would show. An ASCII entry beside a Cyrillic one in each makes sure
    // that both kinds keep their place.
    TUktStringList items;
    items.Add(u"ОПЕРАТЕР");
    items.Add(u"Admin");
    group->SetItems(&items);
    TUktStringList values;
    values.Add(u"0");
    values.Add(u"ђ");
    group->SetValues(&values);
    auto* bar = new TUktStatusBar(&form);
    bar->SetSimpleText(u"Сушење");
    auto* grid = new TUktDBGrid(&form);
    TUktColumn* column = grid->GetColumns()->Add();
    column->GetPickList()->Add(u"Буква");
    column->GetPickList()->Add(u"Hrast");

    TMemoryStream stream;
    TWriter writer(&stream);
    // The objects have no common class below TPersistent, which is all the writer needs. The list
    // for reading further down has to name the matching objects in the same order.
    for (TPersistent* object : std::initializer_list<TPersistent*>{combo, group, bar, column})
        writer.WriteProperties(object);

    auto* combo2 = new TUktDBComboBox(&form);
    auto* group2 = new TUktDBRadioGroup(&form);
    auto* bar2 = new TUktStatusBar(&form);
    // The new column belongs to the same grid but starts with its own empty pick list, so its
    // entries can come only from the stream.
    TUktColumn* column2 = grid->GetColumns()->Add();
    stream.SetPosition(0);
    TReader reader(&stream);
    for (TPersistent* object : std::initializer_list<TPersistent*>{combo2, group2, bar2, column2})
        reader.ReadProperties(object);
    EXPECT_EQ(combo2->GetItems()->GetTextStr(), u"Буква\r\n");
    EXPECT_EQ(group2->GetItems()->GetTextStr(), u"ОПЕРАТЕР\r\nAdmin\r\n");
    EXPECT_EQ(group2->GetValues()->GetTextStr(), u"0\r\nђ\r\n");
    EXPECT_EQ(bar2->GetSimpleText(), u"Сушење");
    EXPECT_EQ(column2->GetPickList()->GetTextStr(), u"Буква\r\nHrast\r\n");
}

#include "controls/unicode/Uktmenus.h"

// A kit menu item's wide caption and hint travel through the framework's component stream; while its
// action supplies them they are the action's and are not written.
TEST(WideFormStream, MenuItemsKeepTheirWideCaptionAndHintThroughTheFrameworksFiler)
{
    TAnsiCodePageScope ansi(1252);
    TComponent owner(nullptr);
    auto* item = new TUktMenuItem(&owner);
    item->SetCaption(u"&Отвори комору");
    item->SetHint(u"Отвори|Отвара прозор коморе");
    auto* linked = new TUktMenuItem(&owner);
    auto* action = new TUktAction(&owner);
    action->SetCaption(u"Извештај");
    action->SetHint(u"Прави извештај");
    linked->SetAction(action);
    // Makes sure that the linked item really shows the action's caption. Otherwise its absence
    // from the stream could just mean that there was nothing to write.
    ASSERT_EQ(linked->GetCaption(), u"Извештај");
    TMemoryStream stream;
    TWriter writer(&stream);
    writer.WriteProperties(item);
    // Marks where the second item begins. The first item's "Caption" is legitimately in the
    // stream, so the search for a wrongly written one has to start from here.
    const Int64 first = stream.GetPosition();
    writer.WriteProperties(linked);
    const AnsiString bytes = StreamBytes(stream);
    EXPECT_NE(bytes.find("Caption_UTF7"), AnsiString::npos);
    EXPECT_EQ(bytes.find("Caption", static_cast<size_t>(first)), AnsiString::npos) << "the action's caption was written";

    auto* item2 = new TUktMenuItem(&owner);
    TReader reader(&stream);
    // Just the first item is read back, and it ends at its own end mark. The linked item's part of
    // the stream is checked by its bytes alone.
    reader.SetOwner(item2);
    reader.ReadProperties(item2);
    EXPECT_EQ(item2->GetCaption(), u"&Отвори комору");
    EXPECT_EQ(item2->GetHint(), u"Отвори|Отвара прозор коморе");
}
