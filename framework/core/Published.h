// The published-property table: one description per class of the properties a form stream holds for
// it, walked by the stream's writer and reader and by anything else that needs the list (checks,
// copying, inspection). C++ has no run-time type information to find a class's published properties,
// so each class lists them in its DefineProperties, one line per property, base class first:
//
//     void TKilnGauge::DefineProperties(TFiler* filer)
//     {
//         TGaugeBase::DefineProperties(filer);          // the base class's rows come first
//         TPublished<TKilnGauge> p(filer, this);
//         p.Int("Limit", &TKilnGauge::GetLimit, &TKilnGauge::SetLimit, 100);        // declared default 100
//         p.Enum("Kind", &TKilnGauge::GetKind, &TKilnGauge::SetKind, KindNames, gkRound);
//         p.Str("Title", &TKilnGauge::GetTitle, &TKilnGauge::SetTitle, TPropStored::Always());
//         p.Object("Scale", FScale);                    // the owned object's own rows, as "Scale.<name>"
//     }
//
// The same lines serve three filers:
// - a TWriter writes each property whose value differs from its published default (or, when the
//   writer has an ancestor, from the ancestor's value of the same property); TPropStored::Always()
//   writes every value, TPropStored::When(f) asks f. Strings, lists, binary values and collections
//   count an empty value as the default.
// - a TReader sets the property it is reading back through the row's setter, so a value outside a
//   property's range meets the setter's own rule; a value of another type or an identifier the property
//   does not know raises EReadError "Invalid property value", and a name no row has raises
//   "Property <name> does not exist" (TReader::ReadProperties).
// - a TPropertyCollector (PublishedProperties(object)) gathers the rows themselves: name, kind, stored
//   rule, enumeration names and bound getter and setter, nested objects' rows under dotted names.
//
// The stream form of every kind is the one the form stream has always used (integers in the fewest
// bytes, identifiers for enumerations and named integers such as colours, lists of identifiers for sets,
// binary blocks for pictures, lists of strings), so streams written before a class had a table still
// read. Hand-written DefineProperty calls stay for values a class stores its own way; they go to the
// writer and reader as before and are not rows of the table. Events are not streamed: there are no
// method names to store.
//
// Any folder can describe its classes this way: the core kinds are here, colours, pictures, fonts, pens
// and brushes in framework/graphics/GraphicsPublished.h.
#pragma once

#include "framework/core/Filer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

// When a property's value is written.
class TPropStored {
public:
    // The published default: a value equal to it is not written (strings, lists, pictures and
    // collections: an empty one is not).
    TPropStored(Int64 declaredDefault) : FKind(kDefault), FDefault(declaredDefault) {}
    // A floating-point published default (a NaN default: a NaN is not written).
    static TPropStored Number(double declaredDefault)
    {
        TPropStored result(kDefault);
        result.FNumber = declaredDefault;
        result.FHasNumber = true;
        return result;
    }
    // No published default: every value is written.
    static TPropStored Always() { return TPropStored(kAlways); }
    // The object decides.
    static TPropStored When(std::function<bool()> stored)
    {
        TPropStored result(kWhen);
        result.FWhen = std::move(stored);
        return result;
    }

    bool IsDefault() const { return FKind == kDefault; }
    bool IsAlways() const { return FKind == kAlways; }
    Int64 Default() const { return FDefault; }
    double NumberDefault() const { return FHasNumber ? FNumber : static_cast<double>(FDefault); }

    // For a property whose value would be v.
    bool Stores(Int64 v) const { return FKind == kAlways || (FKind == kWhen ? FWhen() : v != FDefault); }
    bool StoresNumber(double v) const
    {
        if (FKind != kDefault)
            return Stores(0);
        const double d = NumberDefault();
        return !(v == d || (v != v && d != d));
    }
    // For a string, a picture, a list or a collection.
    bool StoresEmptiable(bool empty) const { return FKind == kAlways || (FKind == kWhen ? FWhen() : !empty); }

private:
    enum Kind { kDefault, kAlways, kWhen };
    explicit TPropStored(Kind kind) : FKind(kind) {}
    Kind FKind;
    Int64 FDefault = 0;
    double FNumber = 0;
    bool FHasNumber = false;
    std::function<bool()> FWhen;
};

// The names of an enumeration's values, indexed by value, spelled as the published identifiers.
using TEnumNames = std::span<const char* const>;

// Identifiers for some values of an integer property (colours: "clRed"); the other values are
// written as integers. Both forms are read.
struct TIdentMap {
    bool (*ToIdent)(Int64 value, AnsiString& ident);
    bool (*FromIdent)(const AnsiString& ident, Int64& value);
};

enum class TPropKind {
    Integer,      // GetInt/SetInt; Idents names some values
    Boolean,      // GetInt/SetInt as 0 and 1
    Enumeration,  // GetInt/SetInt as the value's index in Names
    Set,          // GetInt/SetInt as bits (bit i: Names[i])
    String,       // GetText/SetText, 8-bit
    WideString,   // GetWide/SetWide
    Float,        // GetFloat/SetFloat
    Binary,       // GetText/SetText as the bytes of the value's own stream form (empty: none)
    Strings,      // List, read into the list itself
    Reference,    // GetRef/SetRef: another component of the owner, by its name
    Collection    // Items: each item's own rows, item by item
};

// One row of a class's table, bound to one object.
struct TPropInfo {
    AnsiString Name;            // dotted for a nested object's property ("Font.Color")
    TPropKind Kind = TPropKind::Integer;
    TPropStored Stored = 0;
    TEnumNames Names;
    const TIdentMap* Idents = nullptr;
    std::function<Int64()> GetInt;
    std::function<void(Int64)> SetInt;
    std::function<double()> GetFloat;
    std::function<void(double)> SetFloat;
    std::function<AnsiString()> GetText;
    std::function<void(const AnsiString&)> SetText;
    std::function<WideString()> GetWide;
    std::function<void(const WideString&)> SetWide;
    TStrings* List = nullptr;
    std::function<TComponent*()> GetRef;
    std::function<void(TComponent*)> SetRef;
    TCollection* Items = nullptr;
    // Collection: the rows of one item, for an item class that does not list them in its own
    // DefineProperties (none: the item's DefineProperties).
    std::function<void(TFiler* filer, TCollectionItem* item)> ItemRows;
    // Binary: a value other than the empty one that the property takes (for checks that set every row).
    std::function<AnsiString()> Sample;
};

using TPropTable = std::vector<TPropInfo>;

// The rows of object's table (its DefineProperties' rows, base class first, nested objects' rows under
// dotted names). Hand-written DefineProperty calls are not rows.
TPropTable PublishedProperties(TPersistent* object);
// The row named name in table, null when none.
const TPropInfo* FindPublished(const TPropTable& table, const AnsiString& name);
// Whether two rows of the same kind hold equal values (collections: item by item).
bool SamePublishedValue(const TPropInfo& a, const TPropInfo& b);
// Whether the row's value would be written by a writer without an ancestor.
bool PublishedValueStored(const TPropInfo& row);

// The filer PublishedProperties passes to DefineProperties.
class TPropertyCollector : public TFiler {
public:
    TPropertyCollector() : TFiler(nullptr) {}
    void DefineProperty(const AnsiString&, const TReaderProc&, const TWriterProc&, bool) override {}
    void DefineBinaryProperty(const AnsiString&, const TStreamProc&, const TStreamProc&, bool) override {}
    void Add(TPropInfo row) { FRows.push_back(std::move(row)); }
    TPropTable Take() { return std::move(FRows); }

private:
    TPropTable FRows;
};

// Hands an owned object's properties to the outer filer under "prefix." (a nested object's
// DefineProperties, hand-written lines included).
class TPrefixFiler : public TFiler {
public:
    TPrefixFiler(TFiler* outer, AnsiString prefix);
    void DefineProperty(const AnsiString& name, const TReaderProc& readData, const TWriterProc& writeData,
                        bool hasData) override;
    void DefineBinaryProperty(const AnsiString& name, const TStreamProc& readData, const TStreamProc& writeData,
                              bool hasData) override;
    TFiler* Outer() const { return FOuter; }
    const AnsiString& Prefix() const { return FPrefix; }

private:
    TFiler* FOuter;
    AnsiString FPrefix;
};

// Adds rows for one object through a filer (not bound to a class; TPublished<T> binds member functions).
class TPublisher {
public:
    explicit TPublisher(TFiler* filer);
    TFiler* Filer() const { return FOuter; }
    // The row, by the filer's role: collected, written when stored, or read when it is the property
    // being read. The name is given without the nested object's prefix.
    void Add(TPropInfo row);
    // An owned object's own DefineProperties, under "name." (nested ones compose: "Bevel.Inner.Color").
    void Object(const AnsiString& name, TPersistent* value);

private:
    void Define(const TPropInfo& row);
    const TPropInfo* AncestorRow(const AnsiString& name);
    TFiler* FOuter;                 // the filer given
    TFiler* FFiler;                 // the writer, reader or collector under the prefix filers
    AnsiString FPrefix;             // the nested objects' names, dotted
    TPropertyCollector* FCollector = nullptr;
    TReader* FReader = nullptr;
    TWriter* FWriter = nullptr;
    std::unique_ptr<TPropTable> FAncestor;   // the ancestor's table, built on first use
};

namespace PublishedDetail {
// The setter's value type is the getter's result type.
template <class T, class G>
using Value = std::decay_t<std::invoke_result_t<G, T*>>;

// A stored integer brought into the property's own type: a number the type cannot hold is held at the
// type's ends first, so the setter sees the nearest value and applies its own range.
template <class V>
V FromStored(Int64 v)
{
    if constexpr (std::is_enum_v<V>)
        return static_cast<V>(v);
    else if constexpr (std::is_unsigned_v<V> && sizeof(V) == 4)
        return static_cast<V>(static_cast<std::uint32_t>(v));   // written as its 32-bit pattern
    else {
        using L = std::numeric_limits<V>;
        if (v < static_cast<Int64>(L::min()))
            return L::min();
        if (v > static_cast<Int64>(L::max()))
            return L::max();
        return static_cast<V>(v);
    }
}
template <class S>
struct SetElement;
template <class E>
struct SetElement<TSet<E>> {
    using type = E;
};
}  // namespace PublishedDetail

// TPublisher bound to one object of class T: getters are const member functions (or callables taking
// the object), setters member functions (or callables taking the object and the value).
template <class T>
class TPublished {
public:
    TPublished(TFiler* filer, T* object) : FPublisher(filer), FObject(object) {}
    TPublisher& Publisher() { return FPublisher; }

    template <class G, class S>
    TPublished& Int(const AnsiString& name, G get, S set, const TPropStored& stored)
    {
        return IntIdent(name, get, set, nullptr, stored);
    }
    // An integer some of whose values are written as identifiers (idents null: none).
    template <class G, class S>
    TPublished& IntIdent(const AnsiString& name, G get, S set, const TIdentMap* idents, const TPropStored& stored)
    {
        using V = PublishedDetail::Value<T, G>;
        TPropInfo row = Row(name, TPropKind::Integer, stored);
        row.Idents = idents;
        T* o = FObject;
        row.GetInt = [o, get] { return static_cast<Int64>(std::invoke(get, o)); };
        row.SetInt = [o, set](Int64 v) { std::invoke(set, o, PublishedDetail::FromStored<V>(v)); };
        FPublisher.Add(std::move(row));
        return *this;
    }
    template <class G, class S>
    TPublished& Bool(const AnsiString& name, G get, S set, const TPropStored& stored)
    {
        TPropInfo row = Row(name, TPropKind::Boolean, stored);
        T* o = FObject;
        row.GetInt = [o, get] { return static_cast<Int64>(static_cast<bool>(std::invoke(get, o))); };
        row.SetInt = [o, set](Int64 v) { std::invoke(set, o, v != 0); };
        FPublisher.Add(std::move(row));
        return *this;
    }
    template <class G, class S>
    TPublished& Enum(const AnsiString& name, G get, S set, TEnumNames names, const TPropStored& stored)
    {
        using V = PublishedDetail::Value<T, G>;
        TPropInfo row = Row(name, TPropKind::Enumeration, stored);
        row.Names = names;
        T* o = FObject;
        row.GetInt = [o, get] { return static_cast<Int64>(std::invoke(get, o)); };
        row.SetInt = [o, set](Int64 v) { std::invoke(set, o, static_cast<V>(v)); };
        FPublisher.Add(std::move(row));
        return *this;
    }
    // G returns a TSet<E>; stored by the bits of its elements.
    template <class G, class S>
    TPublished& Set(const AnsiString& name, G get, S set, TEnumNames names, const TPropStored& stored)
    {
        using V = PublishedDetail::Value<T, G>;
        using E = typename PublishedDetail::SetElement<V>::type;
        TPropInfo row = Row(name, TPropKind::Set, stored);
        row.Names = names;
        T* o = FObject;
        row.GetInt = [o, get, names] {
            const V value = std::invoke(get, o);
            UInt64 bits = 0;
            for (size_t i = 0; i < names.size() && i < 64; ++i)
                if (value.Contains(static_cast<E>(i)))
                    bits |= UInt64(1) << i;
            return static_cast<Int64>(bits);
        };
        row.SetInt = [o, set, names](Int64 v) {
            V value;
            for (size_t i = 0; i < names.size() && i < 64; ++i)
                if (static_cast<UInt64>(v) & (UInt64(1) << i))
                    value.Include(static_cast<E>(i));
            std::invoke(set, o, value);
        };
        FPublisher.Add(std::move(row));
        return *this;
    }
    template <class G, class S>
    TPublished& Str(const AnsiString& name, G get, S set, const TPropStored& stored = 0)
    {
        TPropInfo row = Row(name, TPropKind::String, stored);
        T* o = FObject;
        row.GetText = [o, get] { return AnsiString(std::invoke(get, o)); };
        row.SetText = [o, set](const AnsiString& v) { std::invoke(set, o, v); };
        FPublisher.Add(std::move(row));
        return *this;
    }
    template <class G, class S>
    TPublished& Wide(const AnsiString& name, G get, S set, const TPropStored& stored = 0)
    {
        TPropInfo row = Row(name, TPropKind::WideString, stored);
        T* o = FObject;
        row.GetWide = [o, get] { return WideString(std::invoke(get, o)); };
        row.SetWide = [o, set](const WideString& v) { std::invoke(set, o, v); };
        FPublisher.Add(std::move(row));
        return *this;
    }
    // A value equal to declaredDefault is not written (a NaN default: a NaN is not).
    template <class G, class S>
    TPublished& Float(const AnsiString& name, G get, S set, double declaredDefault)
    {
        return Float(name, get, set, TPropStored::Number(declaredDefault));
    }
    template <class G, class S>
    TPublished& Float(const AnsiString& name, G get, S set, const TPropStored& stored)
    {
        using V = PublishedDetail::Value<T, G>;
        TPropInfo row = Row(name, TPropKind::Float, stored);
        T* o = FObject;
        row.GetFloat = [o, get] { return static_cast<double>(std::invoke(get, o)); };
        row.SetFloat = [o, set](double v) { std::invoke(set, o, static_cast<V>(v)); };
        FPublisher.Add(std::move(row));
        return *this;
    }
    // As a list of strings, read into the list itself.
    TPublished& Strings(const AnsiString& name, TStrings* list, const TPropStored& stored = 0)
    {
        TPropInfo row = Row(name, TPropKind::Strings, stored);
        row.List = list;
        FPublisher.Add(std::move(row));
        return *this;
    }
    // Another component, by its name (none, or one without a name, is not written). It is looked for
    // among the components of the read component's owner; a name none of them has, or a component of
    // another class than the setter takes, raises EReadError. G returns a C*, S takes one.
    template <class G, class S>
    TPublished& Ref(const AnsiString& name, G get, S set)
    {
        using C = std::remove_pointer_t<PublishedDetail::Value<T, G>>;
        TPropInfo row = Row(name, TPropKind::Reference, 0);
        T* o = FObject;
        row.GetRef = [o, get]() -> TComponent* { return std::invoke(get, o); };
        row.SetRef = [o, set](TComponent* v) {
            C* target = dynamic_cast<C*>(v);
            if (v && !target)
                throw EReadError("Invalid property value");
            std::invoke(set, o, target);
        };
        FPublisher.Add(std::move(row));
        return *this;
    }
    // An owned collection: each item writes and reads its own DefineProperties. Reading replaces the
    // items.
    TPublished& Collection(const AnsiString& name, TCollection* items, const TPropStored& stored = 0)
    {
        TPropInfo row = Row(name, TPropKind::Collection, stored);
        row.Items = items;
        FPublisher.Add(std::move(row));
        return *this;
    }
    // As above, for items whose class does not list its rows itself: itemRows lists them for one item
    // (I: the item class).
    template <class I>
    TPublished& Collection(const AnsiString& name, TCollection* items, void (*itemRows)(TFiler*, I*),
                           const TPropStored& stored = 0)
    {
        TPropInfo row = Row(name, TPropKind::Collection, stored);
        row.Items = items;
        row.ItemRows = [itemRows](TFiler* filer, TCollectionItem* item) { itemRows(filer, static_cast<I*>(item)); };
        FPublisher.Add(std::move(row));
        return *this;
    }
    TPublished& Object(const AnsiString& name, TPersistent* value)
    {
        FPublisher.Object(name, value);
        return *this;
    }
    // A row built elsewhere (kinds of other layers: colours, pictures).
    TPublished& Add(TPropInfo row)
    {
        FPublisher.Add(std::move(row));
        return *this;
    }

protected:
    T* Obj() const { return FObject; }
    static TPropInfo Row(const AnsiString& name, TPropKind kind, const TPropStored& stored)
    {
        TPropInfo row;
        row.Name = name;
        row.Kind = kind;
        row.Stored = stored;
        return row;
    }

private:
    TPublisher FPublisher;
    T* FObject;
};
