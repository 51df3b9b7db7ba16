// The kit's controls in the form stream.
#include "controls/unicode/Uktstreaming.h"

#include "controls/unicode/Uktcomctrls.h"
#include "controls/unicode/Uktcontrols.h"
#include "controls/unicode/Uktdbctrls.h"
#include "controls/unicode/Uktstdctrls.h"
#include "framework/core/SysUtils.h"

#include <cstdint>

namespace {

// Carries a control's published wide properties to a binary stream and back. For writing,
// UktWriteControl lets UktControl_DefineProperties collect named values in a TUktFiler, and
// UktWriteStreamProperties then puts them out as name, type byte and payload. Reading goes the
// other way: the filer's Properties are filled from the stream first, and the same definition
// routine then applies them to the control. Lists and tree nodes pass through UktDefineNested,
// which keeps them in the same flat list under dotted names. The readers and writers of the single
// values must agree byte for byte.
void WriteBytes(TStream* stream, const void* data, size_t count)
{
    if (count > 0)
        stream->WriteBuffer(data, static_cast<int>(count));
}

void WriteByte(TStream* stream, Byte value) { stream->WriteBuffer(&value, 1); }

// Lengths travel as four bytes, lowest first, whatever the host's byte order: 300 (0x12C) becomes
// 2C 01 00 00.
void WriteLength(TStream* stream, size_t length)
{
    Byte bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<Byte>(static_cast<std::uint32_t>(length) >> (8 * i));
    stream->WriteBuffer(bytes, 4);
}

Byte ReadByte(TStream* stream)
{
    Byte value = 0;
    stream->ReadBuffer(&value, 1);
    return value;
}

// Rebuilds the length WriteLength stored and refuses one larger than the rest of the stream, so
// that a damaged length raises EReadError before the caller allocates a string of that size.
size_t ReadLength(TStream* stream)
{
    Byte bytes[4];
    stream->ReadBuffer(bytes, 4);
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    // A length beyond what the stream still holds cannot be sound.
    if (static_cast<Int64>(value) > stream->GetSize() - stream->GetPosition())
        throw EReadError("Stream read error");
    return value;
}

// The string gets its full size first and is then filled in place, so zero bytes inside the data
// survive.
AnsiString ReadAnsi(TStream* stream, size_t length)
{
    AnsiString text(length, '\0');
    if (length > 0)
        stream->ReadBuffer(text.data(), static_cast<int>(length));
    return text;
}

// Writes the type byte, then the payload in the form ReadValue expects for that type. A list calls
// this method again for its items.
void WriteValue(TStream* stream, const TUktStreamValue& value)
{
    switch (value.Type) {
    case vaString:
        // The length of a vaString is a single byte. Text of 255 bytes still fits; from 256 on it
        // is written as vaLString and also comes back with that type.
        if (value.Text.size() > 255) {
            WriteByte(stream, vaLString);
            WriteLength(stream, value.Text.size());
        } else {
            WriteByte(stream, vaString);
            WriteByte(stream, static_cast<Byte>(value.Text.size()));
        }
        WriteBytes(stream, value.Text.data(), value.Text.size());
        break;
    case vaLString:
    case vaBinary:
        WriteByte(stream, value.Type);
        WriteLength(stream, value.Text.size());
        WriteBytes(stream, value.Text.data(), value.Text.size());
        break;
    case vaWString: {
        WriteByte(stream, vaWString);
        // This length counts 16-bit units, not bytes; the reader doubles it.
        WriteLength(stream, value.WideText.size());
        for (WideChar ch : value.WideText) {
            const Byte bytes[2] = {static_cast<Byte>(ch & 0xFF), static_cast<Byte>(ch >> 8)};
            WriteBytes(stream, bytes, 2);
        }
        break;
    }
    case vaList:
        WriteByte(stream, vaList);
        for (const TUktStreamValue& item : value.Items)
            WriteValue(stream, item);
        // A list carries no item count, so this closing vaNull is what stops the reader's loop.
        WriteByte(stream, vaNull);
        break;
    case vaNull:
        WriteByte(stream, vaNull);
        break;
    default:
        // The kit's values are strings, binary blocks and lists of strings only.
        throw EWriteError("Invalid property value");
    }
}

// The caller has already consumed the type byte. That lets the list loop below look at each item's
// type and recognise the end mark before reading a value.
TUktStreamValue ReadValue(TStream* stream, Byte type)
{
    TUktStreamValue value;
    switch (type) {
    case vaString:
        value.Type = vaString;
        value.Text = ReadAnsi(stream, ReadByte(stream));
        break;
    case vaLString:
    case vaBinary:
        value.Type = static_cast<TUktValueType>(type);
        value.Text = ReadAnsi(stream, ReadLength(stream));
        break;
    case vaWString: {
        value.Type = vaWString;
        const size_t length = ReadLength(stream);
        const AnsiString bytes = ReadAnsi(stream, length * 2);
        // Joins each pair low byte first, so 41 00 gives 0x0041. The casts to Byte keep a char of
        // 0x80 or more from being sign-extended into the upper bits.
        for (size_t i = 0; i < length; ++i)
            value.WideText += static_cast<WideChar>(static_cast<Byte>(bytes[2 * i]) | (static_cast<Byte>(bytes[2 * i + 1]) << 8));
        break;
    }
    case vaList:
        value.Type = vaList;
        // Refusing a list inside a list also limits the recursion to one level, however the stream
        // is made up.
        for (Byte item = ReadByte(stream); item != vaNull; item = ReadByte(stream)) {
            if (item == vaList)
                throw EReadError("Invalid property value");   // the kit's lists hold strings only
            value.Items.push_back(ReadValue(stream, item));
        }
        break;
    default:
        throw EReadError("Invalid property value");
    }
    return value;
}

bool IsTextControl(TControl* control)
{
    return dynamic_cast<TCustomEdit*>(control) != nullptr;
}

} // namespace

// A property "Hint" holding the wide string "A" becomes 04, the four letters, the vaWString byte,
// 01 00 00 00 and 41 00. One zero byte follows the last property.
void UktWriteStreamProperties(TStream* stream, const std::vector<TUktStreamProperty>& properties)
{
    for (const TUktStreamProperty& property : properties) {
        // An empty name would be read as the end mark, and a longer one would not fit its length
        // byte. Properties before the bad one are already in the stream when this raises.
        if (property.Name.empty() || property.Name.size() > 255)
            throw EWriteError("Invalid property name");
        WriteByte(stream, static_cast<Byte>(property.Name.size()));
        WriteBytes(stream, property.Name.data(), property.Name.size());
        WriteValue(stream, property.Value);
    }
    WriteByte(stream, 0);
}

std::vector<TUktStreamProperty> UktReadStreamProperties(TStream* stream)
{
    std::vector<TUktStreamProperty> properties;
    for (Byte length = ReadByte(stream); length != 0; length = ReadByte(stream)) {
        TUktStreamProperty property;
        property.Name = ReadAnsi(stream, length);
        property.Value = ReadValue(stream, ReadByte(stream));
        properties.push_back(std::move(property));
    }
    return properties;
}

// The accessors capture the bare control pointer, so the returned list must not be used after the
// control is destroyed.
std::vector<TUktPublishedProperty> UktControl_PublishedProperties(TControl* control)
{
    std::vector<TUktPublishedProperty> properties{
        {IsTextControl(control) ? "Text" : "Caption", pkWideString, [control] { return UktControl_GetText(control); },
         [control](const WideString& value) { UktControl_SetText(control, value); },
         [control] { return UktControl_IsCaptionStored(control); }, NoDefault},
        {"Hint", pkWideString, [control] { return UktControl_GetHint(control); },
         [control](const WideString& value) { UktControl_SetHint(control, value); },
         [control] { return UktControl_IsHintStored(control); }, NoDefault},
    };
    // An edit's wide password character travels as "PasswordCharW" (its default, none, is not written).
    auto* edit = dynamic_cast<TCustomEdit*>(control);
    // A memo is a TCustomEdit too, hence the explicit exclusion.
    if (edit && !dynamic_cast<TCustomMemo*>(control))
        properties.push_back({"PasswordChar", pkWideChar,
                              [edit] {
                                  // No password character (0) is represented by an empty string,
                                  // and the setter below turns an empty string back into 0. From a
                                  // longer string it takes the first unit.
                                  const WideChar ch = UktCustomEdit_GetPasswordChar(edit);
                                  return ch == 0 ? WideString() : WideString(1, ch);
                              },
                              [edit](const WideString& value) {
                                  UktCustomEdit_SetPasswordChar(edit, value.empty() ? 0 : value[0]);
                              },
                              nullptr, 0});
    if (auto* bar = dynamic_cast<TUktCustomStatusBar*>(control))
        properties.push_back({"SimpleText", pkWideString, [bar] { return bar->GetSimpleText(); },
                              [bar](const WideString& value) { bar->SetSimpleText(value); }, nullptr, NoDefault});
    return properties;
}

namespace {

// A control's wide list under "name.": written when it differs from the same list of the ancestor, a
// control of the same class (none: when it holds entries).
template <class C, class G>
void DefineControlList(TUktFiler* filer, const AnsiString& name, C* control, TControl* ancestor, G list)
{
    TUktStrings* const own = list(control);
    // An ancestor of another class makes this cast null, and the list is then judged as if there
    // were no ancestor.
    auto* inherited = dynamic_cast<C*>(ancestor);
    const bool stored = UktStringsStored(own, inherited ? list(inherited) : nullptr);
    UktDefineNested(filer, name, [own, stored](TUktFiler* nested) { UktStrings_DefineProperties(nested, own, stored); });
}

}  // namespace

// Serves both directions; the filer's Writing decides whether values are taken from the control or
// set on it. The class tests that follow are independent rather than chained, so a control
// matching several of them defines an entry for each.
void UktControl_DefineProperties(TUktFiler* filer, TControl* control, TControl* ancestor)
{
    const std::vector<TUktPublishedProperty> properties = UktControl_PublishedProperties(control);
    if (filer->Writing())
        UktWritePublishedProperties(filer, properties);
    else
        UktReadPublishedProperties(filer, properties);
    UktPersistent_AfterInherited_DefineProperties(filer, properties);
    if (auto* tabs = dynamic_cast<TUktCustomTabControl*>(control))
        DefineControlList(filer, "Tabs", tabs, ancestor, [](TUktCustomTabControl* c) { return c->GetTabs(); });
    if (auto* list = dynamic_cast<TUktCustomListBox*>(control))
        DefineControlList(filer, "Items", list, ancestor, [](TUktCustomListBox* c) { return c->GetItems(); });
    if (auto* combo = dynamic_cast<TUktCustomComboBox*>(control))
        DefineControlList(filer, "Items", combo, ancestor, [](TUktCustomComboBox* c) { return c->GetItems(); });
    if (auto* combo = dynamic_cast<TUktCustomDBComboBox*>(control))
        DefineControlList(filer, "Items", combo, ancestor, [](TUktCustomDBComboBox* c) { return c->GetItems(); });
    if (auto* group = dynamic_cast<TUktCustomRadioGroup*>(control))
        DefineControlList(filer, "Items", group, ancestor, [](TUktCustomRadioGroup* c) { return c->GetItems(); });
    if (auto* group = dynamic_cast<TUktDBRadioGroup*>(control))
        DefineControlList(filer, "Values", group, ancestor, [](TUktDBRadioGroup* c) { return c->GetValues(); });
    if (auto* tree = dynamic_cast<TUktCustomTreeView*>(control)) {
        auto* inherited = dynamic_cast<TUktCustomTreeView*>(ancestor);
        // Unlike the string lists, the tree gets the ancestor's nodes themselves and makes the
        // comparison in its own DefineProperties.
        TUktTreeNodes* const inheritedNodes = inherited ? inherited->Items() : nullptr;
        UktDefineNested(filer, "Items", [tree, inheritedNodes](TUktFiler* nested) {
            tree->Items()->DefineProperties(nested, inheritedNodes);
        });
    }
}

// Runs define over a nested object's properties, stored under "Prefix." in filer.
void UktDefineNested(TUktFiler* filer, const AnsiString& prefix, const std::function<void(TUktFiler*)>& define)
{
    // The nested filer works with bare names: with the prefix "Items", an entry "Items.X" is
    // handed to define as "X". The dot is part of the match, so "ItemsX" is not picked up.
    TUktFiler nested(filer->Writing(), filer->Owner());
    if (!filer->Writing())
        for (const TUktStreamProperty& property : filer->Properties)
            if (property.Name.rfind(prefix + ".", 0) == 0)
                nested.Properties.push_back({property.Name.substr(prefix.size() + 1), property.Value});
    define(&nested);
    for (const AnsiString& name : nested.Defined)
        filer->Defined.push_back(prefix + "." + name);
    // Skipped when reading, since the nested entries are then copies of ones filer already holds
    // and would be duplicated.
    if (filer->Writing())
        for (const TUktStreamProperty& property : nested.Properties)
            filer->Properties.push_back({prefix + "." + property.Name, property.Value});
}

void UktPersistent_DefineWideProperties(TFiler* filer, const std::vector<TUktPublishedProperty>& properties)
{
    // The list is captured by reference, so the callback has to run while the caller's properties
    // still exist.
    UktDefineThroughFiler(filer, nullptr, [&properties](TUktFiler* kitFiler) {
        if (kitFiler->Writing())
            UktWritePublishedProperties(kitFiler, properties);
        else
            UktReadPublishedProperties(kitFiler, properties);
        UktPersistent_AfterInherited_DefineProperties(kitFiler, properties);
    });
}

void UktWriteControl(TStream* stream, TControl* control)
{
    // Everything is collected before the first byte is written, so an exception raised by a getter
    // leaves the stream untouched.
    TUktFiler writer(true, control);
    UktControl_DefineProperties(&writer, control);
    UktWriteStreamProperties(stream, writer.Properties);
}

void UktReadControl(TStream* stream, TControl* control)
{
    TUktFiler reader(false, control);
    // Must come before the define call, which looks for its values in Properties. The stream is
    // parsed to its end mark first, so a damaged one raises before any setter has changed the
    // control.
    reader.Properties = UktReadStreamProperties(stream);
    UktControl_DefineProperties(&reader, control);
}
