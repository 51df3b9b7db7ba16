// The published-property table: rows gathered under dotted names, the ancestor rule, collections, and
// what a reader does with values that do not fit a row.
#include "framework/core/Published.h"
#include "framework/core/SysUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace published_test {

// Collection item with one published integer. The 0 handed to Int equals the initial Size, so an
// untouched part reads back as 0.
class TPart : public TCollectionItem {
public:
    explicit TPart(TCollection* collection) : TCollectionItem(collection) {}
    int Size = 0;
    int GetSize() const { return Size; }
    void SetSize(int v) { Size = v; }
    void DefineProperties(TFiler* filer) override
    {
        TPublished<TPart> p(filer, this);
        p.Int("Size", &TPart::GetSize, &TPart::SetSize, 0);
    }
};

class TInner : public TPersistent {
public:
    bool Lit = true;
    bool GetLit() const { return Lit; }
    void SetLit(bool v) { Lit = v; }
    void DefineProperties(TFiler* filer) override
    {
        TPublished<TInner> p(filer, this);
        p.Bool("Lit", &TInner::GetLit, &TInner::SetLit, true);
    }
};

class TBase : public TComponent {
public:
    TBase() : TComponent(nullptr) {}
    int Level = 3;
    int GetLevel() const { return Level; }
    // Negative levels are raised to 0, so SetLevel(-4) stores 0 and anything assigned through the
    // row passes this check too.
    void SetLevel(int v) { Level = v < 0 ? 0 : v; }
    void DefineProperties(TFiler* filer) override
    {
        TPublished<TBase> p(filer, this);
        p.Int("Level", &TBase::GetLevel, &TBase::SetLevel, 3);
    }
};

// Puts one row of each further kind on top of the inherited Level. Lines, Parts and Inner are held
// by value and registered by address, so they live exactly as long as the probe.
class TProbe : public TBase {
public:
    TStringList Lines;
    // Items are created as TPart, which is what makes the static_casts to TPart* in the tests
    // valid.
    TCollection Parts{CollectionItemClass<TPart>()};
    TInner Inner;
    double Ratio = 0.5;
    double GetRatio() const { return Ratio; }
    void SetRatio(double v) { Ratio = v; }
    void DefineProperties(TFiler* filer) override
    {
        // The base call has to come first: it puts Level ahead of the rows added here, and without
        // it Level would be missing from the table.
        TBase::DefineProperties(filer);
        TPublished<TProbe> p(filer, this);
        p.Float("Ratio", &TProbe::GetRatio, &TProbe::SetRatio, 0.5);
        p.Strings("Lines", &Lines);
        p.Collection("Parts", &Parts);
        p.Object("Inner", &Inner);
    }
};

// Keeps the table's order, so a comparison with the result checks sequence as well as presence.
std::vector<std::string> Names(const TPropTable& table)
{
    std::vector<std::string> names;
    for (const TPropInfo& row : table)
        names.push_back(row.Name);
    return names;
}

std::unique_ptr<TMemoryStream> Write(TProbe& probe, TProbe* ancestor = nullptr)
{
    auto stream = std::make_unique<TMemoryStream>();
    TWriter writer(stream.get());
    // The ancestor must be set before WriteProperties, which compares against it; null means there
    // is none.
    writer.SetAncestor(ancestor);
    writer.WriteProperties(&probe);
    // Rewinds so that a reader handed this stream starts at the first byte.
    stream->SetPosition(0);
    return stream;
}

TEST(PublishedTable, BaseRowsComeFirstAndNestedRowsCarryTheirObjectsName)
{
    TProbe probe;
    // Inner gives no row of its own, only its Lit under a dotted name, while Parts stays a single
    // row and its items' Size does not appear.
    EXPECT_EQ(Names(PublishedProperties(&probe)),
              (std::vector<std::string>{"Level", "Ratio", "Lines", "Parts", "Inner.Lit"}));
}

TEST(PublishedTable, ValuesComeBackThroughTheSettersItemsAndNestedObjectsIncluded)
{
    TProbe source;
    // The values set here differ from a new probe's (9 against 3, -2.25 against 0.5), so a row
    // that was skipped would show up in the target.
    source.SetLevel(9);
    source.SetRatio(-2.25);
    source.Lines.Add("one");
    static_cast<TPart*>(source.Parts.Add())->SetSize(4);
    source.Parts.Add();
    source.Inner.SetLit(false);

    TProbe target;
    // The target starts with one part and must end with two, not three: reading replaces the items
    // instead of appending.
    target.Parts.Add();
    std::unique_ptr<TMemoryStream> stream = Write(source);
    ReadComponentState(stream.get(), &target);
    EXPECT_EQ(target.GetLevel(), 9);
    EXPECT_EQ(target.GetRatio(), -2.25);
    EXPECT_EQ(target.Lines.GetCommaText(), "one");
    ASSERT_EQ(target.Parts.Count(), 2);
    EXPECT_EQ(static_cast<TPart*>(target.Parts.Items(0))->GetSize(), 4);
    EXPECT_EQ(static_cast<TPart*>(target.Parts.Items(1))->GetSize(), 0);
    EXPECT_FALSE(target.Inner.GetLit());
}

TEST(PublishedTable, AgainstAnAncestorOnlyDifferencesAreWrittenAnEmptiedListIncluded)
{
    TProbe ancestor;
    ancestor.Lines.Add("inherited");
    ancestor.SetLevel(5);
    TProbe same;
    same.Lines.Add("inherited");
    same.SetLevel(5);
    EXPECT_EQ(Write(same, &ancestor)->GetSize(), 1);   // the end marker alone

    // Level matches the ancestor, leaving the empty list as the difference. The target is filled
    // beforehand, so a count of 0 proves that the emptiness was written and applied.
    TProbe emptied;
    emptied.SetLevel(5);
    std::unique_ptr<TMemoryStream> stream = Write(emptied, &ancestor);
    TProbe target;
    target.Lines.Add("inherited");
    ReadComponentState(stream.get(), &target);
    EXPECT_EQ(target.Lines.GetCount(), 0);
}

TEST(PublishedTable, ValuesThatDoNotFitARowAreClearErrors)
{
    // Returns the error text, or "read" on success. Each call uses a fresh target, so no state
    // carries over between cases.
    const auto read = [](const std::string& bytes) {
        TMemoryStream stream;
        stream.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
        stream.SetPosition(0);
        TProbe target;
        try {
            ReadComponentState(&stream, &target);
        } catch (const EReadError& e) {
            return std::string(e.Message());
        }
        return std::string("read");
    };
    // Level as a string; a part with a property it does not have; a part that is not a list.
    EXPECT_EQ(read(std::string("\x05Level\x06\x01x\x00", 10)), "Invalid property value");
    // The explicit length is needed because the data contains zero bytes, at which a plain C
    // string would end.
    EXPECT_EQ(read(std::string("\x05Parts\x01\x01\x04Nope\x02\x01\x00\x00\x00", 17)), "Property Nope does not exist");
    EXPECT_EQ(read(std::string("\x05Parts\x01\x02\x01\x00\x00", 11)), "Invalid property value");
    EXPECT_EQ(read(std::string("\x09Inner.Lit\x08\x00", 12)), "read");
}

}  // namespace published_test
