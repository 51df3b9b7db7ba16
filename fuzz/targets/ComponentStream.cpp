// The component stream's property filer: the input is a property block read into an object that
// defines a property of every value type, a list of values skipped whole, a nested object of its own
// kind, and rows of the published-property table of every kind (a collection of items with rows of their
// own among them). What is read is written and read back to the same values.
#include "fuzz/FuzzTarget.h"

#include "framework/core/Filer.h"
#include "framework/core/Published.h"

#include <memory>
#include <vector>

namespace {

// Feeds the input to a TReader that fills a TFuzzObject, writes that object out, reads the result
// into a second one and traps when the two differ. DefineProperties is the single description of
// the stream: the reader and the writer both go through it, and the nested Child repeats it one
// level down. TFuzzRows adds the rows of the published table, whose Publish also feeds the
// comparison. An input refused with EReadError ends the run early, before anything is written.
constexpr const char* ShapeNames[] = {"shRound", "shSquare", "shStar"};
// The enumerators run from 0 to 2 in the order of ShapeNames, which the Enum and Set rows receive
// as their names; change both together.
enum TShape : Byte { shRound, shSquare, shStar };
using TShapes = TSet<TShape>;

class TFuzzItem : public TCollectionItem {
public:
    explicit TFuzzItem(TCollection* collection) : TCollectionItem(collection) {}
    int Value = 0;
    AnsiString Text;
    int GetValue() const { return Value; }
    void SetValue(int v) { Value = v; }
    AnsiString GetText() const { return Text; }
    void SetText(const AnsiString& v) { Text = v; }
    void DefineProperties(TFiler* filer) override
    {
        TPublished<TFuzzItem> p(filer, this);
        p.Int("Value", &TFuzzItem::GetValue, &TFuzzItem::SetValue, 0);
        p.Str("Text", &TFuzzItem::GetText, &TFuzzItem::SetText);
    }
};

// Rows of the published-property table, one of each kind.
struct TFuzzRows {
    // The initial values equal the defaults given in Publish, so a row that the input never
    // mentions holds its default.
    int Count = 0;
    bool On = false;
    TShape Shape = shRound;
    TShapes Shapes;
    AnsiString Title;
    WideString Label;
    double Ratio = 0;
    AnsiString Bytes;
    TStringList Lines;
    TCollection Rows{CollectionItemClass<TFuzzItem>()};

    int GetCount() const { return Count; }
    void SetCount(int v) { Count = v; }
    bool GetOn() const { return On; }
    void SetOn(bool v) { On = v; }
    TShape GetShape() const { return Shape; }
    void SetShape(TShape v) { Shape = v; }
    TShapes GetShapes() const { return Shapes; }
    void SetShapes(TShapes v) { Shapes = v; }
    AnsiString GetTitle() const { return Title; }
    void SetTitle(const AnsiString& v) { Title = v; }
    WideString GetLabel() const { return Label; }
    void SetLabel(const WideString& v) { Label = v; }
    double GetRatio() const { return Ratio; }
    void SetRatio(double v) { Ratio = v; }

    // Serves reading, writing and collecting alike, depending on the filer passed in. The Bytes
    // row captures this, so a table collected here must not outlive the object.
    void Publish(TFiler* filer)
    {
        TPublished<TFuzzRows> p(filer, this);
        p.Int("Count", &TFuzzRows::GetCount, &TFuzzRows::SetCount, 0);
        p.Bool("On", &TFuzzRows::GetOn, &TFuzzRows::SetOn, false);
        p.Enum("Shape", &TFuzzRows::GetShape, &TFuzzRows::SetShape, ShapeNames, shRound);
        p.Set("Shapes", &TFuzzRows::GetShapes, &TFuzzRows::SetShapes, ShapeNames, 0);
        p.Str("Title", &TFuzzRows::GetTitle, &TFuzzRows::SetTitle);
        p.Wide("Label", &TFuzzRows::GetLabel, &TFuzzRows::SetLabel);
        p.Float("Ratio", &TFuzzRows::GetRatio, &TFuzzRows::SetRatio, 0.0);
        p.Strings("Lines", &Lines);
        p.Collection("Rows", &Rows);
        TPropInfo bytes;
        bytes.Name = "Bytes";
        bytes.Kind = TPropKind::Binary;
        bytes.GetText = [this] { return Bytes; };
        bytes.SetText = [this](const AnsiString& v) { Bytes = v; };
        p.Add(std::move(bytes));
    }

    bool SameValues(TFuzzRows& other)
    {
        TPropertyCollector mine, theirs;
        Publish(&mine);
        other.Publish(&theirs);
        // Both tables come from the same Publish, which adds its rows unconditionally and in a
        // fixed order, so row i is the same property in each and one index serves both.
        const TPropTable a = mine.Take(), b = theirs.Take();
        for (size_t i = 0; i < a.size(); ++i)
            if (!SamePublishedValue(a[i], b[i]))
                return false;
        return true;
    }
};

class TFuzzObject : public TPersistent {
public:
    AnsiString Text;
    WideString Wide;
    int Number = 0;
    bool Flag = false;
    AnsiString Ident;
    std::vector<AnsiString> Items;
    AnsiString Block;
    // Counts skipped values while reading. It is neither written nor compared: after an input with
    // two Skip values it is 2 here and 0 in the object read back, and the two still count as
    // equal.
    int Skipped = 0;
    std::unique_ptr<TFuzzObject> Child;
    TFuzzRows Table;

    void DefineProperties(TFiler* filer) override
    {
        Table.Publish(filer);
        // The last argument says whether there is a value to write. Here and below it is false
        // just when the field still equals its initial value, so a property left out reads back
        // the same: a Number of 0 is not written, and the new object starts at 0.
        filer->DefineProperty("Text", [this](TReader* r) { Text = r->ReadString(); },
                              [this](TWriter* w) { w->WriteString(Text); }, !Text.empty());
        filer->DefineProperty("Wide", [this](TReader* r) { Wide = r->ReadWideString(); },
                              [this](TWriter* w) { w->WriteWideString(Wide); }, !Wide.empty());
        filer->DefineProperty("Number", [this](TReader* r) { Number = r->ReadInteger(); },
                              [this](TWriter* w) { w->WriteInteger(Number); }, Number != 0);
        filer->DefineProperty("Flag", [this](TReader* r) { Flag = r->ReadBoolean(); },
                              [this](TWriter* w) { w->WriteBoolean(Flag); }, Flag);
        filer->DefineProperty("Ident", [this](TReader* r) { Ident = r->ReadIdent(); },
                              [this](TWriter* w) { w->WriteIdent(Ident); }, !Ident.empty());
        filer->DefineProperty(
            "Items",
            [this](TReader* r) {
                // A property that occurs twice replaces the earlier list instead of adding to it:
                // "a", "b" and then "c" leaves only "c".
                Items.clear();
                r->ReadListBegin();
                while (!r->EndOfList())
                    Items.push_back(r->ReadString());
                r->ReadListEnd();
            },
            [this](TWriter* w) {
                w->WriteListBegin();
                for (const AnsiString& item : Items)
                    w->WriteString(item);
                w->WriteListEnd();
            },
            !Items.empty());
        // Without a write handler and with false as its last argument, this property exists for
        // reading alone.
        filer->DefineProperty("Skip", [this](TReader* r) { r->SkipValue(); ++Skipped; }, nullptr, false);
        filer->DefineProperty(
            "Child",
            [this](TReader* r) {
                // A repeated Child starts from a fresh object, so nothing of the earlier one is
                // mixed in.
                Child = std::make_unique<TFuzzObject>();
                r->ReadProperties(Child.get());
            },
            [this](TWriter* w) { w->WriteProperties(Child.get()); }, Child != nullptr);
        filer->DefineBinaryProperty(
            "Block",
            [this](TStream* s) {
                // The string is sized first because ReadBuffer fills existing memory; an empty
                // block needs no read.
                Block.assign(static_cast<size_t>(s->GetSize()), '\0');
                if (!Block.empty())
                    s->ReadBuffer(Block.data(), static_cast<int>(Block.size()));
            },
            [this](TStream* s) {
                if (!Block.empty())
                    s->WriteBuffer(Block.data(), static_cast<int>(Block.size()));
            },
            !Block.empty());
    }

    bool SameValues(TFuzzObject& other)
    {
        if (!Table.SameValues(other.Table))
            return false;
        if (Text != other.Text || Wide != other.Wide || Number != other.Number || Flag != other.Flag ||
            Ident != other.Ident || Items != other.Items || Block != other.Block ||
            (Child == nullptr) != (other.Child == nullptr))
            return false;
        // The check above has made sure that both children exist or neither does, so other.Child
        // can be dereferenced here.
        return Child == nullptr || Child->SameValues(*other.Child);
    }
};

}  // namespace

VD_FUZZ_TARGET(component_stream)
{
    TMemoryStream stream;
    if (size > 0)
        stream.WriteBuffer(data, static_cast<int>(size));
    stream.SetPosition(0);
    TFuzzObject read;
    try {
        TReader reader(&stream);
        reader.ReadProperties(&read);
    } catch (const EReadError&) {
        // Refusing a malformed block this way is a valid outcome. An exception that is not an
        // EReadError leaves the target and shows up as a failure.
        return 0;
    }
    // From here on there is no try: what was accepted once must be writable and readable again, so
    // an EReadError in the second pass counts as a failure too.
    TMemoryStream written;
    TWriter writer(&written);
    writer.WriteProperties(&read);
    // Writing left the position at the end; the second reader has to start at the first byte.
    written.SetPosition(0);
    TFuzzObject back;
    TReader again(&written);
    again.ReadProperties(&back);
    if (!back.SameValues(read))
        __builtin_trap();
    return 0;
}
