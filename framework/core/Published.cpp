// The published-property table: rows gathered, written and read.
#include "framework/core/Published.h"

#include "framework/core/SysUtils.h"

namespace {

// Carries each property row a class lists in DefineProperties to or from a form stream, or into a
// table. A TPublisher looks under the prefix filers for the real filer, and its Add gives the row
// its full dotted name. A collector then keeps the row, a reader skips it unless it is the
// property being read, and otherwise Define hands the filer procedures that end in ReadRow or
// WriteRow. Deciding whether a value equals an ancestor's runs DefineProperties again with a
// collector and compares the rows.
[[noreturn]] void InvalidValue() { throw EReadError("Invalid property value"); }

// The first match wins, and SameText ignores case, so identifiers may be spelled in any case. The
// callers turn -1 into EReadError.
int IndexOfName(TEnumNames names, const AnsiString& ident)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (SameText(ident, names[i]))
            return static_cast<int>(i);
    return -1;
}

// Raises instead of writing a value that has no identifier: with three names, 0 to 2 pass, while
// -1 and 3 raise EWriteError.
const char* NameOf(TEnumNames names, Int64 value)
{
    if (value < 0 || value >= static_cast<Int64>(names.size()))
        throw EWriteError("Invalid property value");
    return names[static_cast<size_t>(value)];
}

// Order matters. The counts are compared first, so the index is in range for both lists.
bool SameList(TStrings* a, TStrings* b)
{
    if (a->GetCount() != b->GetCount())
        return false;
    for (int i = 0; i < a->GetCount(); ++i)
        if (a->Get(i) != b->Get(i))
            return false;
    return true;
}

// A collection item seen through the rows its collection's row gives it (or its own DefineProperties).
class TItemRows : public TPersistent {
public:
    // Owns neither argument: the row is held by reference and the item by pointer, so both must
    // outlive this object. The callers here build it on the stack for one item.
    TItemRows(const TPropInfo& row, TCollectionItem* item) : FRow(row), FItem(item) {}
    void DefineProperties(TFiler* filer) override
    {
        // The row's own ItemRows takes precedence over the item's DefineProperties.
        if (FRow.ItemRows)
            FRow.ItemRows(filer, FItem);
        else
            FItem->DefineProperties(filer);
    }

private:
    const TPropInfo& FRow;
    TCollectionItem* FItem;
};

// Runs an object's DefineProperties only to find the nested object it publishes under a dotted name:
// the rows and hand-written lines it meets are neither read nor written.
class TNestedFinder : public TFiler {
public:
    // Needs no stream, since both define methods do nothing.
    explicit TNestedFinder(AnsiString name) : TFiler(nullptr), FName(std::move(name)) {}
    void DefineProperty(const AnsiString&, const TReaderProc&, const TWriterProc&, bool) override {}
    void DefineBinaryProperty(const AnsiString&, const TStreamProc&, const TStreamProc&, bool) override {}
    // Called by TPublisher::Object for every nested object met, under its full dotted name.
    void Met(const AnsiString& name, TPersistent* value)
    {
        // The first object met under the name is kept, so a later one cannot replace it.
        if (!FFound && name == FName)
            FFound = value;
    }
    TPersistent* Found() const { return FFound; }

private:
    AnsiString FName;
    TPersistent* FFound = nullptr;
};

// Pairs items by position, then their rows by position. Items whose tables differ in length or in
// a row's name count as different. SamePublishedValue comes back here for a collection inside an
// item.
bool SameItems(const TPropInfo& rowA, const TPropInfo& rowB)
{
    TCollection* const a = rowA.Items;
    TCollection* const b = rowB.Items;
    if (a->Count() != b->Count())
        return false;
    for (int i = 0; i < a->Count(); ++i) {
        TItemRows itemA(rowA, a->Items(i)), itemB(rowB, b->Items(i));
        const TPropTable left = PublishedProperties(&itemA);
        const TPropTable right = PublishedProperties(&itemB);
        if (left.size() != right.size())
            return false;
        for (size_t r = 0; r < left.size(); ++r)
            if (left[r].Name != right[r].Name || !SamePublishedValue(left[r], right[r]))
                return false;
    }
    return true;
}

// Writes the value alone; the name goes to the filer separately, in Define. ReadRow must accept
// every form written here.
void WriteRow(TWriter* writer, const TPropInfo& row)
{
    switch (row.Kind) {
    case TPropKind::Integer: {
        // An unsigned 32-bit value travels as its bit pattern: 4294967295 is written as -1, and
        // FromStored turns it back on reading.
        const Int64 value = row.GetInt();
        AnsiString ident;
        if (row.Idents && row.Idents->ToIdent(value, ident))
            writer->WriteIdent(ident);
        else
            writer->WriteInteger(static_cast<int>(value));
        return;
    }
    case TPropKind::Boolean: writer->WriteBoolean(row.GetInt() != 0); return;
    case TPropKind::Enumeration: writer->WriteIdent(NameOf(row.Names, row.GetInt())); return;
    case TPropKind::Set: {
        // Bit i stands for Names[i]: bits 5 writes the names at 0 and 2. A bit without a name is
        // not written.
        const UInt64 bits = static_cast<UInt64>(row.GetInt());
        writer->WriteListBegin();
        for (size_t i = 0; i < row.Names.size() && i < 64; ++i)
            if (bits & (UInt64(1) << i))
                writer->WriteIdent(row.Names[i]);
        writer->WriteListEnd();
        return;
    }
    case TPropKind::String: writer->WriteString(row.GetText()); return;
    case TPropKind::WideString: writer->WriteCompactWideString(row.GetWide()); return;
    case TPropKind::Float: writer->WriteFloat(row.GetFloat()); return;
    case TPropKind::Strings:
        writer->WriteListBegin();
        for (int i = 0; i < row.List->GetCount(); ++i)
            writer->WriteString(row.List->Get(i));
        writer->WriteListEnd();
        return;
    // Define reports a null or nameless target as not stored, so this line counts on a target that
    // exists.
    case TPropKind::Reference: writer->WriteIdent(row.GetRef()->GetName()); return;
    case TPropKind::Collection: {
        // Each item as a list marker and its own properties up to their end marker. A collection that
        // differs from the ancestor's is written whole, so its items are written against no ancestor.
        TPersistent* const ancestor = writer->GetAncestor();
        writer->WriteListBegin();
        writer->SetAncestor(nullptr);
        // The ancestor is put back on failure too; otherwise whatever the writer did next would
        // compare against none.
        try {
            for (int i = 0; i < row.Items->Count(); ++i) {
                writer->WriteListBegin();
                TItemRows item(row, row.Items->Items(i));
                writer->WriteProperties(&item);
            }
        } catch (...) {
            writer->SetAncestor(ancestor);
            throw;
        }
        writer->SetAncestor(ancestor);
        writer->WriteListEnd();
        return;
    }
    case TPropKind::Binary: return;   // through DefineBinaryProperty
    }
}

// Scalar kinds, sets and references are read and checked in full before the setter runs, so bad
// input leaves the property as it was. Strings and collections are cleared first, so a failure
// midway leaves them partly filled.
void ReadRow(TReader* reader, const TPropInfo& row)
{
    switch (row.Kind) {
    case TPropKind::Integer: {
        // NextValue only looks at the type of the coming value, which tells an identifier from a
        // number without consuming it.
        if (reader->NextValue() != vaIdent) {
            row.SetInt(reader->ReadInteger());
            return;
        }
        Int64 value = 0;
        // Without a map an identifier cannot be valid, and the test for null must come before the
        // call through Idents.
        if (!row.Idents || !row.Idents->FromIdent(reader->ReadIdent(), value))
            InvalidValue();
        row.SetInt(value);
        return;
    }
    case TPropKind::Boolean: row.SetInt(reader->ReadBoolean() ? 1 : 0); return;
    case TPropKind::Enumeration: {
        if (reader->NextValue() != vaIdent)
            InvalidValue();
        const int value = IndexOfName(row.Names, reader->ReadIdent());
        if (value < 0)
            InvalidValue();
        row.SetInt(value);
        return;
    }
    case TPropKind::Set: {
        // The bits are gathered first and set once, so the setter sees the whole set. Names at 0
        // and 2 give 1 | 4 = 5, and a repeated name changes nothing.
        UInt64 bits = 0;
        reader->ReadListBegin();
        while (!reader->EndOfList()) {
            if (reader->NextValue() != vaIdent)
                InvalidValue();
            const int value = IndexOfName(row.Names, reader->ReadIdent());
            // Shifting a 64-bit value by 64 or more is undefined, so an index past 63 is refused
            // along with an unknown name.
            if (value < 0 || value >= 64)
                InvalidValue();
            bits |= UInt64(1) << value;
        }
        reader->ReadListEnd();
        row.SetInt(static_cast<Int64>(bits));
        return;
    }
    case TPropKind::String: row.SetText(reader->ReadString()); return;
    case TPropKind::WideString: row.SetWide(reader->ReadWideString()); return;
    case TPropKind::Float: row.SetFloat(reader->ReadFloat()); return;
    case TPropKind::Strings: {
        TStrings* const list = row.List;
        reader->ReadListBegin();
        // Comes after ReadListBegin, so a value that is not a list raises before the strings are
        // touched. Each way out calls EndUpdate once.
        list->BeginUpdate();
        try {
            list->Clear();
            while (!reader->EndOfList())
                list->Add(reader->ReadString());
        } catch (...) {
            list->EndUpdate();
            throw;
        }
        list->EndUpdate();
        reader->ReadListEnd();
        return;
    }
    case TPropKind::Reference: {
        if (reader->NextValue() != vaIdent)
            InvalidValue();
        const AnsiString ident = reader->ReadIdent();
        // The name is looked up at once, among the components of the owner of the component being
        // read, so the target must already be there. A missing reader owner, a missing owner above
        // it and an unknown name all end in the same error.
        TComponent* const read = reader->GetOwner();
        TComponent* const owner = read ? read->Owner() : nullptr;
        TComponent* const target = owner ? owner->FindComponent(ident) : nullptr;
        if (!target)
            InvalidValue();
        row.SetRef(target);
        return;
    }
    case TPropKind::Collection: {
        TCollection* const items = row.Items;
        reader->ReadListBegin();
        items->BeginUpdate();
        try {
            items->Clear();
            while (!reader->EndOfList()) {
                // ReadValue consumes the item's list marker, which leaves ReadProperties at the
                // item's first property. The marker is checked before Add, so a wrong value
                // creates no item.
                if (reader->ReadValue() != vaList)
                    InvalidValue();
                TItemRows item(row, items->Add());
                reader->ReadProperties(&item);
            }
        } catch (...) {
            items->EndUpdate();
            throw;
        }
        items->EndUpdate();
        reader->ReadListEnd();
        return;
    }
    case TPropKind::Binary: return;   // through DefineBinaryProperty
    }
}

}  // namespace

// --- the table ---------------------------------------------------------------------------------------

TPropTable PublishedProperties(TPersistent* object)
{
    // A null object gives an empty table. The rows call back into the object through plain
    // pointers, so the table must not be used after the object is gone.
    TPropertyCollector collector;
    if (object)
        object->DefineProperties(&collector);
    return collector.Take();
}

// The result points into table and is valid only while the table lives unchanged.
const TPropInfo* FindPublished(const TPropTable& table, const AnsiString& name)
{
    for (const TPropInfo& row : table)
        if (row.Name == name)
            return &row;
    return nullptr;
}

bool SamePublishedValue(const TPropInfo& a, const TPropInfo& b)
{
    if (a.Kind != b.Kind)
        return false;
    switch (a.Kind) {
    case TPropKind::Integer:
    case TPropKind::Boolean:
    case TPropKind::Enumeration:
    case TPropKind::Set: return a.GetInt() == b.GetInt();
    case TPropKind::Float: {
        const double x = a.GetFloat(), y = b.GetFloat();
        // A NaN is unequal even to itself, so two of them are matched separately; otherwise a NaN
        // inherited unchanged would be written every time.
        return x == y || (x != x && y != y);
    }
    case TPropKind::String:
    case TPropKind::Binary: return a.GetText() == b.GetText();
    case TPropKind::WideString: return a.GetWide() == b.GetWide();
    case TPropKind::Strings: return SameList(a.List, b.List);
    case TPropKind::Reference: {
        // Two forms refer to "the same" component by name.
        TComponent* const x = a.GetRef();
        TComponent* const y = b.GetRef();
        // A null reference and a nameless component both compare as the empty name, so they count
        // as equal.
        return (x ? x->GetName() : AnsiString()) == (y ? y->GetName() : AnsiString());
    }
    case TPropKind::Collection: return SameItems(a, b);
    }
    return false;
}

// Applies the row's stored rule in the form its kind needs. With a default of 100, an integer 100
// is not stored and 99 is. References ignore the rule and depend on the target alone.
bool PublishedValueStored(const TPropInfo& row)
{
    switch (row.Kind) {
    case TPropKind::Integer:
    case TPropKind::Boolean:
    case TPropKind::Enumeration:
    case TPropKind::Set: return row.Stored.Stores(row.GetInt());
    case TPropKind::Float: return row.Stored.StoresNumber(row.GetFloat());
    case TPropKind::String:
    // Only emptiness counts here; the numeric default in Stored plays no part.
    case TPropKind::Binary: return row.Stored.StoresEmptiable(row.GetText().empty());
    case TPropKind::WideString: return row.Stored.StoresEmptiable(row.GetWide().empty());
    case TPropKind::Strings: return row.Stored.StoresEmptiable(row.List->GetCount() == 0);
    case TPropKind::Reference: {
        // A component without a name cannot be found again.
        TComponent* const target = row.GetRef();
        return target != nullptr && !target->GetName().empty();
    }
    case TPropKind::Collection: return row.Stored.StoresEmptiable(row.Items->Count() == 0);
    }
    return false;
}

// --- filers ------------------------------------------------------------------------------------------

TPrefixFiler::TPrefixFiler(TFiler* outer, AnsiString prefix) : TFiler(nullptr), FOuter(outer), FPrefix(std::move(prefix))
{
    // The outer filer's root and ancestor are copied, so a nested DefineProperties that asks its
    // filer for them gets the same answers. Object may replace the ancestor afterwards.
    SetRoot(outer->GetRoot());
    SetAncestor(outer->GetAncestor());
}

void TPrefixFiler::DefineProperty(const AnsiString& name, const TReaderProc& readData, const TWriterProc& writeData,
                                  bool hasData)
{
    // Each layer adds its own prefix on the way out: "Color" becomes "Inner.Color" and then
    // "Bevel.Inner.Color".
    FOuter->DefineProperty(FPrefix + name, readData, writeData, hasData);
}

void TPrefixFiler::DefineBinaryProperty(const AnsiString& name, const TStreamProc& readData,
                                        const TStreamProc& writeData, bool hasData)
{
    FOuter->DefineBinaryProperty(FPrefix + name, readData, writeData, hasData);
}

TPublisher::TPublisher(TFiler* filer) : FOuter(filer), FFiler(filer)
{
    // The prefixes of nested objects, outermost first.
    while (auto* nested = dynamic_cast<TPrefixFiler*>(FFiler)) {
        // The walk goes from the innermost filer outwards, so each prefix found goes in front:
        // "Inner." first, then "Bevel.Inner.".
        FPrefix = nested->Prefix() + FPrefix;
        FFiler = nested->Outer();
    }
    // At most the matching pointer is set. For a TNestedFinder all three stay null, and Object
    // recognises it by its own cast.
    FCollector = dynamic_cast<TPropertyCollector*>(FFiler);
    FReader = dynamic_cast<TReader*>(FFiler);
    FWriter = dynamic_cast<TWriter*>(FFiler);
}

void TPublisher::Object(const AnsiString& name, TPersistent* value)
{
    if (!value)
        return;
    // Wraps FOuter, not FFiler, so the prefixes already in place are kept.
    TPrefixFiler nested(FOuter, name + ".");
    if (auto* finder = dynamic_cast<TNestedFinder*>(FFiler)) {
        finder->Met(FPrefix + name, value);
        // Stops once the object is found; otherwise the search goes on inside value. For
        // "Bevel.Inner", the object "Bevel" does not match but has to be entered.
        if (finder->Found())
            return;
    } else if (FWriter && FWriter->GetAncestor()) {
        // A nested object's own lines (a list's ancestor rule) compare against the ancestor's object of
        // the same name, not against the ancestor of the whole: none when the ancestor has none.
        TNestedFinder finder(FPrefix + name);
        FWriter->GetAncestor()->DefineProperties(&finder);
        // Changes only the nested filer. Published rows still reach the writer itself and compare
        // by full dotted name against the ancestor of the whole.
        nested.SetAncestor(finder.Found());
    }
    value->DefineProperties(&nested);
}

void TPublisher::Add(TPropInfo row)
{
    row.Name = FPrefix + row.Name;
    if (FCollector) {
        FCollector->Add(std::move(row));
        return;
    }
    // A reader looks only at the property it is reading: the others need neither their value nor
    // their procedures.
    if (FReader && FReader->GetPropName() != row.Name)
        return;
    // A TNestedFinder also gets here, and its define methods ignore the row.
    Define(row);
}

// Null when there is no writer, no ancestor or no such row, and Define then falls back on the
// stored rule. The table is built once per publisher, so the writer's ancestor must stay the same
// while this publisher adds rows.
const TPropInfo* TPublisher::AncestorRow(const AnsiString& name)
{
    TPersistent* const ancestor = FWriter ? FWriter->GetAncestor() : nullptr;
    if (!ancestor)
        return nullptr;
    if (!FAncestor)
        FAncestor = std::make_unique<TPropTable>(PublishedProperties(ancestor));
    return FindPublished(*FAncestor, name);
}

void TPublisher::Define(const TPropInfo& row)
{
    // Stays false for a reader, which has nothing to store.
    bool stored = false;
    if (FWriter) {
        const TPropInfo* const ancestor = AncestorRow(row.Name);
        // An ancestor's row overrides the stored rule, even Always. With a default of 100 and an
        // ancestor value of 50, a value of 100 is written and 50 is not.
        stored = ancestor ? !SamePublishedValue(row, *ancestor) : PublishedValueStored(row);
        // A reference to nothing, or to a component without a name, has nothing to write.
        if (stored && row.Kind == TPropKind::Reference)
            stored = PublishedValueStored(row);
    }
    if (row.Kind == TPropKind::Binary) {
        // The procedures capture the row by value, so they stay valid if the filer calls them
        // after Add has returned.
        FFiler->DefineBinaryProperty(
            row.Name,
            [row](TStream* stream) {
                // The buffer takes the stream's whole size. At size 0 nothing is read and the
                // setter receives an empty value.
                AnsiString bytes(static_cast<size_t>(stream->GetSize()), '\0');
                if (!bytes.empty())
                    stream->ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
                row.SetText(bytes);
            },
            [row](TStream* stream) {
                const AnsiString bytes = row.GetText();
                if (!bytes.empty())
                    stream->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
            },
            stored);
        return;
    }
    FFiler->DefineProperty(
        row.Name, [row](TReader* reader) { ReadRow(reader, row); }, [row](TWriter* writer) { WriteRow(writer, row); },
        stored);
}
