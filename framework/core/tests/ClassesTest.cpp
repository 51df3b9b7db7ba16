/*
 * Exercises the list, component, collection and set classes and the hex conversions, with separate
 * objects for each test. Numbers cast to pointers serve as list items, a counter of live objects
 * shows who frees what, and a collection that logs its update calls shows when notifications
 * arrive. Within a test, later checks build on the state earlier steps left, so its steps can't be
 * reordered freely.
 */
#include "framework/core/Classes.h"
#include "framework/core/Contnrs.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The tests compare these pointers without following them, so a number is enough for an item.
void* P(std::intptr_t value)
{
    return reinterpret_cast<void*>(value);
}

// Turns the items back into numbers, so a null item shows as 0 in the expected lists.
std::vector<std::intptr_t> Values(const TList& list)
{
    std::vector<std::intptr_t> result;
    for (int i = 0; i < list.Count(); ++i)
        result.push_back(reinterpret_cast<std::intptr_t>(list.Items(i)));
    return result;
}

using Ints = std::vector<std::intptr_t>;

}  // namespace

namespace Units {
// Sits in a named namespace so that the class name has a qualifier to lose.
class TNamed : public TObject {};
}  // namespace Units

TEST(Object, ClassNameIsTheUnqualifiedClassName)
{
    TStringList list;
    Units::TNamed named;
    // Asking through the base pointer shows that the name comes from the object's real class, not
    // from the pointer's type.
    TObject* asObject = &list;
    EXPECT_EQ(asObject->ClassName(), "TStringList");
    EXPECT_EQ(named.ClassName(), "TNamed");
}

TEST(List, EditsKeepOrderAndReportBadIndexes)
{
    TList list;
    list.Add(P(1));
    list.Add(P(2));
    list.Add(nullptr);
    list.Insert(0, P(3));
    EXPECT_EQ(Values(list), (Ints{3, 1, 2, 0}));
    // The exchange gives 1, 3, 2, 0; the move then takes 1 from the front and puts it at index 3.
    list.Exchange(0, 1);
    list.Move(0, 3);
    EXPECT_EQ(Values(list), (Ints{3, 2, 0, 1}));
    // Remove answers with the index the item had, or -1 when it isn't there. What remains is 3, 0,
    // 1, and Pack drops the null.
    EXPECT_EQ(list.Remove(P(2)), 1);
    EXPECT_EQ(list.Remove(P(42)), -1);
    list.Pack();
    EXPECT_EQ(Values(list), (Ints{3, 1}));
    EXPECT_EQ(list.First(), P(3));
    EXPECT_EQ(list.Last(), P(1));
    EXPECT_EQ(list.Extract(P(3)), P(3));
    EXPECT_EQ(list.Extract(P(3)), nullptr);
    // Growing the count fills the new places with nulls.
    list.SetCount(3);
    EXPECT_EQ(Values(list), (Ints{1, 0, 0}));

    // The cases share the three-item list and each must fail. Capacity 1 is refused because it is
    // below the count, and Last on an empty list reports index -1. The lambdas capture nothing, as
    // a plain function pointer requires, so the list comes in as a parameter.
    struct Case {
        const char* what;
        void (*action)(TList&);
        const char* message;
    } cases[] = {
        {"Get", [](TList& l) { l.Get(3); }, "List index out of bounds (3)"},
        {"Delete", [](TList& l) { l.Delete(-1); }, "List index out of bounds (-1)"},
        {"Insert", [](TList& l) { l.Insert(4, nullptr); }, "List index out of bounds (4)"},
        {"Move", [](TList& l) { l.Move(0, 3); }, "List index out of bounds (3)"},
        {"Capacity", [](TList& l) { l.SetCapacity(1); }, "List capacity out of bounds (1)"},
        {"Last of empty", [](TList&) { TList().Last(); }, "List index out of bounds (-1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.action(list);
            // FAIL returns from the test, so the remaining cases don't run once one raises
            // nothing.
            FAIL() << "no error";
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // The refused calls must have left the list as it was.
    EXPECT_EQ(list.Count(), 3);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetCapacity(), 0);
}

TEST(List, SortOrdersByTheComparison)
{
    TList list;
    for (std::intptr_t v : {5, 3, 9, 1, 3, 7})
        list.Add(P(v));
    // The values are single digits, so their difference fits an int; a negative result puts the
    // first item before the second.
    list.Sort([](void* a, void* b) {
        return static_cast<int>(reinterpret_cast<std::intptr_t>(a) - reinterpret_cast<std::intptr_t>(b));
    });
    EXPECT_EQ(Values(list), (Ints{1, 3, 3, 5, 7, 9}));
    list.Sort([](void*, void*) { return 1; });  // inconsistent, but stays within the list
    EXPECT_EQ(list.Count(), 6);
}

namespace {

// Counts itself in a caller's variable, which must outlive the object because the destructor
// writes to it.
class TCountedObject : public TObject {
public:
    explicit TCountedObject(int* alive) : FAlive(alive) { ++*FAlive; }
    ~TCountedObject() override { --*FAlive; }
    int* FAlive;
};

}  // namespace

TEST(ObjectList, FreesWhatItOwnsButNotWhatItHandsBack)
{
    int alive = 0;
    auto* kept = new TCountedObject(&alive);
    {
        TObjectList list;
        list.Add(new TCountedObject(&alive));
        list.Add(kept);
        list.Add(new TCountedObject(&alive));
        // Three objects are alive before this and two after, since deleting an entry frees its
        // object.
        list.Delete(0);
        EXPECT_EQ(alive, 2);
        EXPECT_EQ(list.Extract(kept), kept);
        list.SetItem(0, new TCountedObject(&alive));  // the replaced object goes
        EXPECT_EQ(alive, 2);
    }
    // Only the extracted object survives the list, so the test has to free it itself.
    EXPECT_EQ(alive, 1);
    delete kept;

    TObjectList notOwning(false);
    // Lives on the stack, so a list that freed it would destroy it twice.
    TCountedObject local(&alive);
    notOwning.Add(&local);
    notOwning.Clear();
    EXPECT_EQ(alive, 1);
}

TEST(ComponentList, DropsAComponentFreedElsewhere)
{
    TComponent owner(nullptr);
    auto* a = new TComponent(&owner);
    auto* b = new TComponent(&owner);
    {
        TComponentList list(false);
        list.Add(a);
        list.Add(b);
        delete a;
        // Stops the test here if the count is wrong, before an item is read that may not be there.
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.Items(0), b);
    }
    delete b;  // the list no longer watches b: nothing is told to the freed list

    TComponentList owning;
    owning.Add(new TComponent(nullptr));
    owning.Add(new TComponent(nullptr));
    // The owning list must drop the freed component too, or Clear would free it a second time.
    delete owning.Items(0);
    EXPECT_EQ(owning.Count(), 1);
    owning.Clear();  // frees the other one
}

namespace {

class TColumn : public TCollectionItem {
public:
    explicit TColumn(TCollection* collection) : TCollectionItem(collection) {}

    void Assign(TPersistent* source) override
    {
        if (auto* column = dynamic_cast<TColumn*>(source)) {
            FTitle = column->FTitle;
            Changed(false);
            return;
        }
        TCollectionItem::Assign(source);
    }
    // An untitled column falls back to the inherited name, which the tests expect to be "TColumn".
    AnsiString GetDisplayName() const override { return FTitle.empty() ? TCollectionItem::GetDisplayName() : FTitle; }
    void SetDisplayName(const AnsiString& value) override
    {
        // The title is stored before the inherited call, because that call leads to Update, which
        // logs the display name; the other way round the old name would be logged.
        FTitle = value;
        TCollectionItem::SetDisplayName(value);
    }

    AnsiString FTitle;
};

// Creates TColumn items, which is what makes the tests' static_casts of Add and Insert valid. Its
// log takes the item's name for a change to one item and "all" when Update gets no item.
class TColumns : public TOwnedCollection {
public:
    explicit TColumns(TPersistent* owner) : TOwnedCollection(owner, CollectionItemClass<TColumn>()) {}

    std::vector<AnsiString> FUpdates;

protected:
    void Update(TCollectionItem* item) override { FUpdates.push_back(item ? item->GetDisplayName() : "all"); }
};

AnsiString Titles(const TCollection& columns)
{
    AnsiString result;
    for (int i = 0; i < columns.Count(); ++i)
        result += (i ? "," : "") + columns.Items(i)->GetDisplayName();
    return result;
}

}  // namespace

TEST(Collection, ItemsKeepOrderIdsAndOwner)
{
    TComponent grid(nullptr);
    TColumns columns(&grid);
    auto* a = static_cast<TColumn*>(columns.Add());
    a->SetDisplayName("A");
    auto* b = static_cast<TColumn*>(columns.Add());
    b->SetDisplayName("B");
    auto* c = static_cast<TColumn*>(columns.Insert(0));
    c->SetDisplayName("C");
    EXPECT_EQ(Titles(columns), "C,A,B");
    // IDs follow the order of creation, not position: A, B and C have 0, 1 and 2 although C stands
    // first.
    EXPECT_EQ(c->ID(), 2);
    EXPECT_EQ(columns.FindItemID(1), b);
    EXPECT_EQ(columns.FindItemID(7), nullptr);
    EXPECT_EQ(columns.GetOwner(), &grid);
    EXPECT_EQ(b->GetOwner(), &columns);

    // Moving B to the front shifts the others back, from C, A, B to B, C, A.
    b->SetIndex(0);
    EXPECT_EQ(Titles(columns), "B,C,A");
    EXPECT_EQ(a->GetIndex(), 2);
    delete c;  // an item freed on its own leaves the collection
    EXPECT_EQ(Titles(columns), "B,A");
    columns.Delete(0);
    EXPECT_EQ(Titles(columns), "A");
    EXPECT_THROW(columns.Items(1), EListError);
    EXPECT_EQ(columns.Add()->ID(), 3);  // IDs are never reused
    EXPECT_EQ(columns.Items(1)->GetDisplayName(), "TColumn");
}

TEST(Collection, UpdatesArriveOncePerOutermostUpdate)
{
    TColumns columns(nullptr);
    auto* a = static_cast<TColumn*>(columns.Add());
    a->SetDisplayName("A");
    // Adding an item reports the whole collection; renaming one reports just that item.
    EXPECT_EQ(columns.FUpdates, (std::vector<AnsiString>{"all", "A"}));

    columns.FUpdates.clear();
    columns.BeginUpdate();
    columns.Add();
    a->SetDisplayName("A2");
    columns.BeginUpdate();
    columns.Delete(1);
    // Closing the inner update sends nothing. The outer one then sends a single "all" for the add,
    // the rename and the delete together.
    columns.EndUpdate();
    EXPECT_TRUE(columns.FUpdates.empty());
    columns.EndUpdate();
    EXPECT_EQ(columns.FUpdates, (std::vector<AnsiString>{"all"}));
}

TEST(Collection, AssignCopiesItemsThroughTheirAssign)
{
    TColumns source(nullptr);
    static_cast<TColumn*>(source.Add())->SetDisplayName("X");
    static_cast<TColumn*>(source.Add())->SetDisplayName("Y");
    TColumns target(nullptr);
    // This untitled item must be gone after the assignment, which replaces the contents instead of
    // adding to them.
    target.Add();
    target.FUpdates.clear();
    target.Assign(&source);
    EXPECT_EQ(Titles(target), "X,Y");
    EXPECT_EQ(target.FUpdates, (std::vector<AnsiString>{"all"}));
    TStringList notACollection;
    EXPECT_THROW(target.Assign(&notACollection), EConvertError);
    // A source of the wrong type is refused with the items still in place.
    EXPECT_EQ(Titles(target), "X,Y");
}

TEST(Set, IncludesExcludesAndCombines)
{
    TComponentState state{csLoading, csReading};
    EXPECT_TRUE(state.Contains(csReading));
    state -= csReading;
    state += csDesigning;
    EXPECT_EQ(state, (TComponentState{csLoading, csDesigning}));
    // The product is the intersection: only csDesigning is in both sets.
    EXPECT_EQ((state * TComponentState{csDesigning, csWriting}), TComponentState{csDesigning});
    EXPECT_TRUE((state - state).Empty());
}

TEST(Hex, BytesBecomeUpperCaseDigitPairsAndComeBackUntilTheFirstPairThatIsNoHex)
{
    const char bytes[] = {'\x00', '\x7f', '\xa5', '\xff'};
    // Eight digits and a zeroed ninth byte, which ends the string for EXPECT_STREQ.
    char text[9] = {};
    BinToHex(bytes, text, 4);
    EXPECT_STREQ(text, "007FA5FF");

    // The buffer size counts bytes, not digits: a size of 2 takes four digits of "0A0B0C". The
    // first case gives its length explicitly because its bytes begin with a zero, which would
    // otherwise end the string.
    struct Case {
        const char* text;
        int bufSize;
        AnsiString bytes;
    } cases[] = {
        {"007fA5FF", 4, AnsiString("\x00\x7f\xa5\xff", 4)},
        {"0A0B0C", 2, "\x0a\x0b"},     // never past the buffer
        {"0A0G0C", 3, "\x0a"},         // stops at the pair with a non-digit
        {"0A0", 3, "\x0a"},            // an odd digit at the end is not a byte
        {"", 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char buffer[8] = {};
        const int count = HexToBin(c.text, buffer, c.bufSize);
        // Compares just the bytes HexToBin says it wrote, so an early stop shows as a shorter
        // result.
        EXPECT_EQ(AnsiString(buffer, static_cast<size_t>(count)), c.bytes);
    }
}
