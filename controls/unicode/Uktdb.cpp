// Wide field functions and the kit's field classes.
#include "controls/unicode/Uktdb.h"

#include "controls/unicode/Uktsysutils.h"
#include "framework/controls/Mask.h"
#include "framework/core/Filer.h"
#include "framework/core/Published.h"

// Reads and writes the text of database fields in UTF-16, whatever class the field has. The free
// functions choose a road: a field with IWideStringField answers for itself, the framework's wide
// and memo fields use TField's wide access, and the rest go through 8-bit text. Behind the
// interface, shared functions apply the text events and the edit mask around the field's value.
// The encoded text fields keep their text as bytes, and their reads and writes meet in Decode and
// Encode, which both follow the current encoding mode and code page.
const Word UktStringFieldCodePageEnumMap[fcpVietnamese + 1] = {0,    874,  932,  936,  950,  949,  1250, 1251,
                                                               1252, 1253, 1254, 1255, 1256, 1257, 1258};

namespace {

IWideStringField* WideInterface(const TField* field)
{
    // Null when the field does not implement the interface. The const_cast lets const callers ask
    // too, so they must not change the field through the result unless they may.
    return dynamic_cast<IWideStringField*>(const_cast<TField*>(field));
}

IWideStringField* RequireWideInterface(const TField* field)
{
    IWideStringField* result = WideInterface(field);
    if (result == nullptr)
        throw EUktInternalError("Assertion failure (Uktdb)");
    return result;
}

// Wide and memo fields hold their text in full; their 8-bit text would lose what the ANSI page lacks.
bool HoldsWideValue(const TField* field)
{
    return dynamic_cast<const TWideStringField*>(field) != nullptr || dynamic_cast<const TMemoField*>(field) != nullptr;
}

// Being noreturn, it lets Decode and Encode end after a switch without a default and still return
// a value on each road.
[[noreturn]] void UnexpectedEncodingMode()
{
    throw EUktInternalError("Internal Error: Unexpected EncodingMode");
}

}  // namespace

TFieldClass GetUktFieldClass(TFieldClass fieldClass)
{
    // Compares exact classes: one derived from a listed class, or one not listed such as
    // TMemoField, comes back unchanged.
    if (fieldClass == FieldClassOf<TDateTimeField>())
        return FieldClassOf<TUktDateTimeField>();
    if (fieldClass == FieldClassOf<TDateField>())
        return FieldClassOf<TUktDateField>();
    if (fieldClass == FieldClassOf<TTimeField>())
        return FieldClassOf<TUktTimeField>();
    if (fieldClass == FieldClassOf<TWideStringField>())
        return FieldClassOf<TUktWideStringField>();
    if (fieldClass == FieldClassOf<TStringField>())
        return FieldClassOf<TUktStringField>();
    return fieldClass;
}

void RegisterUktFields()
{
    RegisterFields({FieldClassOf<TUktDateTimeField>()});
    RegisterFields({FieldClassOf<TUktDateField>()});
    RegisterFields({FieldClassOf<TUktTimeField>()});
    RegisterFields({FieldClassOf<TUktWideStringField>()});
    RegisterFields({FieldClassOf<TUktStringField>()});
    RegisterFields({FieldClassOf<TUktMemoField>()});
}

WideString GetWideDisplayName(TField* field)
{
    return UktAnsiToWide(field->GetDisplayLabel());
}

WideString GetWideDisplayLabel(TField* field)
{
    return UktAnsiToWide(field->GetDisplayLabel());
}

void SetWideDisplayLabel(TField* field, const WideString& value)
{
    // The framework keeps the label in 8 bits, so it reads back as the ANSI page could hold it.
    field->SetDisplayLabel(UktWideToAnsi(value));
}

WideString GetAsWideString(TField* field)
{
    // The interface is asked first, since a field that has it may also be a wide or memo field,
    // and the plain road would pass by its own decoding.
    if (IWideStringField* wide = WideInterface(field))
        return wide->GetAsWideString();
    // Null reads as empty text. The qualified call takes TField's own version even where a
    // descendant overrides it.
    if (HoldsWideValue(field))
        return field->IsNull() ? WideString() : field->TField::GetAsWideString();
    return UktAnsiToWide(field->GetAsString());
}

void SetAsWideString(TField* field, const WideString& value)
{
    // Takes the same roads in the same order as GetAsWideString, so a value is read back the way
    // it was written.
    if (IWideStringField* wide = WideInterface(field))
        wide->SetAsWideString(value);
    else if (HoldsWideValue(field))
        field->TField::SetAsWideString(value);
    else
        field->SetAsString(UktWideToAnsi(value));
}

WideString GetWideDisplayText(TField* field)
{
    if (IWideStringField* wide = WideInterface(field))
        return wide->GetWideDisplayText();
    // An object field's text is made of its members' texts, which keep every character.
    if (dynamic_cast<TObjectField*>(field) != nullptr && !field->OnGetText)
        return field->GetAsWideString();
    // A field with an OnGetText handler skips this road and the one above, because reading the
    // value directly would pass the handler by; it takes the framework's 8-bit text.
    if (HoldsWideValue(field) && !field->OnGetText) {
        const WideString value = GetAsWideString(field);
        return field->GetEditMask().empty() ? value : FormatMaskTextW(UktAnsiToWide(field->GetEditMask()), value);
    }
    return UktAnsiToWide(field->GetDisplayText());
}

WideString GetWideText(TField* field)
{
    if (IWideStringField* wide = WideInterface(field))
        return wide->GetWideEditText();
    // Text for editing is the bare value, with no edit mask laid over it.
    if (HoldsWideValue(field) && !field->OnGetText)
        return GetAsWideString(field);
    if (dynamic_cast<TObjectField*>(field) != nullptr && !field->OnGetText)
        return field->GetAsWideString();
    return UktAnsiToWide(field->GetText());
}

void SetWideText(TField* field, const WideString& value)
{
    // With OnSetText assigned the value goes through the 8-bit SetText, so that the handler is not
    // bypassed.
    if (IWideStringField* wide = WideInterface(field))
        wide->SetWideEditText(value);
    else if (HoldsWideValue(field) && !field->OnSetText)
        SetAsWideString(field, value);
    else
        field->SetText(UktWideToAnsi(value));
}

WideString UktWideStringField_GetWideDisplayText(const TField* field, const TFieldGetWideTextEvent& onGetText,
                                                 bool doDisplayText)
{
    RequireWideInterface(field);
    WideString result;
    // The wide event wins over the 8-bit one, and the field's own text comes last. The result
    // starts empty, so a wide handler that assigns nothing yields empty text.
    if (onGetText)
        onGetText(const_cast<TField*>(field), result, doDisplayText);
    else if (field->OnGetText)
        result = UktAnsiToWide(doDisplayText ? field->GetDisplayText() : field->GetText());
    else
        result = UktWideStringField_GetWideText(field, doDisplayText);
    return result;
}

WideString UktWideStringField_GetWideEditText(const TField* field, const TFieldGetWideTextEvent& onGetText)
{
    return UktWideStringField_GetWideDisplayText(field, onGetText, false);
}

void UktWideStringField_SetWideEditText(TField* field, const TFieldSetWideTextEvent& onSetText, const WideString& value)
{
    RequireWideInterface(field);
    // Same precedence as for reading: wide event, 8-bit event, then the value itself.
    if (onSetText)
        onSetText(field, value);
    else if (field->OnSetText)
        field->SetText(UktWideToAnsi(value));
    else
        UktWideStringField_SetWideText(field, value);
}

WideString UktWideStringField_GetWideText(const TField* field, bool doDisplayText)
{
    // Asks the field through the interface, so an encoded field hands over decoded text.
    const WideString value = RequireWideInterface(field)->GetAsWideString();
    // The mask is for display; edit text returns the value untouched.
    if (doDisplayText && !field->GetEditMask().empty())
        return UktAnsiToWide(FormatMaskText(field->GetEditMask(), UktWideToAnsi(value)));
    return value;
}

void UktWideStringField_SetWideText(TField* field, const WideString& value)
{
    RequireWideInterface(field)->SetAsWideString(value);
}

// ---------------------------------------------------------------------------------------------
// Date and time fields

void TUktDateTimeField::SetAsString(const AnsiString& value)
{
    // Empty text is left to the base class and does not reach the kit's parser, which would have
    // no date to read. The date and time fields below divide the work the same way.
    if (value.empty())
        TDateTimeField::SetAsString(value);
    else
        SetAsDateTime(UktStrToDateTime(UktAnsiToWide(value)));
}

void TUktDateField::SetAsString(const AnsiString& value)
{
    if (value.empty())
        TDateField::SetAsString(value);
    else
        SetAsDateTime(UktStrToDate(UktAnsiToWide(value)));
}

void TUktTimeField::SetAsString(const AnsiString& value)
{
    if (value.empty())
        TTimeField::SetAsString(value);
    else
        SetAsDateTime(UktStrToTime(UktAnsiToWide(value)));
}

// ---------------------------------------------------------------------------------------------
// Wide-string field

WideString TUktWideStringField::GetAsWideString() const
{
    // Null and empty text look the same here; a caller that must tell them apart has to test
    // IsNull.
    return IsNull() ? WideString() : TField::GetAsWideString();
}

void TUktWideStringField::SetAsWideString(const WideString& value)
{
    TField::SetAsWideString(value);
}

// ---------------------------------------------------------------------------------------------
// Encoded text fields

AnsiString EncodeSafeCodePageString(const WideString& value, Cardinal codePage)
{
    // Escapes the code page's bytes so that 0x80 is the sole byte above 0x7F in the result. In
    // page 1252 "é" is 0xE9 and is stored as 0x80 0x69, while the euro sign, 0x80, is stored
    // doubled. ASCII stays as it is, and the result can be twice as long as the input.
    const AnsiString bytes = WideStringToStringEx(value, codePage);
    AnsiString result;
    result.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            result += c;
        } else if (b == 0x80) {
            result += '\x80';
            result += '\x80';
        } else {
            // The second byte lies between 0x01 and 0x7F, so it can be confused neither with the
            // doubled 0x80 nor with a terminating zero.
            result += '\x80';
            result += static_cast<char>(b - 0x80);
        }
    }
    return result;
}

WideString DecodeSafeCodePageString(const AnsiString& bytes, Cardinal codePage)
{
    // All bytes are restored before the conversion to UTF-16, because a character of a multi-byte
    // page may be spread over several escaped pairs.
    AnsiString decoded;
    decoded.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // Bytes other than the marker are copied as they are, so high bytes stored without
        // escaping still come through.
        if (b != 0x80) {
            decoded += bytes[i];
        } else if (i + 1 >= bytes.size()) {
            // A marker at the very end has no partner and is kept as the byte 0x80.
            decoded += '\x80';
        } else {
            // Moving the index on consumes the pair; otherwise the second 0x80 of a doubled one
            // would be taken for a new marker. 0x80 0x69 gives back 0xE9.
            const auto n = static_cast<unsigned char>(bytes[++i]);
            decoded += n == 0x80 ? '\x80' : static_cast<char>((n + 0x80) % 256);
        }
    }
    return StringToWideStringEx(decoded, codePage);
}

template <class TBase>
TUktEncodedTextField<TBase>::TUktEncodedTextField(TComponent* owner) : TUktWideTextField<TBase>(owner)
{
    // Also named as the default of EncodingMode in DefineProperties; the two must stay in step.
    FEncodingMode = emUTF8;
    FFixedCodePage = UktStringFieldCodePageEnumMap[fcpLatinWestern];
}

template <class TBase>
TUktStringFieldCodePageEnum TUktEncodedTextField<TBase>::GetFixedCodePageEnum() const
{
    // A page found in the table gives its position, so 1251 gives 7. A page that is not there,
    // such as 437, gives fcpOther.
    for (int i = fcpOther; i <= fcpVietnamese; ++i)
        if (UktStringFieldCodePageEnumMap[i] == FFixedCodePage)
            return static_cast<TUktStringFieldCodePageEnum>(i);
    return fcpOther;
}

template <class TBase>
void TUktEncodedTextField<TBase>::SetFixedCodePageEnum(TUktStringFieldCodePageEnum value)
{
    // fcpOther stands for no particular page and its table entry is 0. Ignoring it keeps a page
    // such as 437 when the enum value is read and written back.
    if (value != fcpOther)
        FFixedCodePage = UktStringFieldCodePageEnumMap[value];
}

template <class TBase>
WideString TUktEncodedTextField<TBase>::Decode(const AnsiString& bytes) const
{
    switch (FEncodingMode) {
    case emNone: return UktAnsiToWide(bytes);
    case emUTF8: return UTF8ToWideString(bytes);
    case emUTF7:
        // Bytes that raise an error as UTF-7 are read as ANSI text, so the field still shows
        // something.
        try {
            return UTF7ToWideString(bytes);
        } catch (const Exception&) {
            return UktAnsiToWide(bytes);
        }
    case emFixedCodePage: return StringToWideStringEx(bytes, FFixedCodePage);
    case emFixedCodePage_Safe: return DecodeSafeCodePageString(bytes, FFixedCodePage);
    }
    UnexpectedEncodingMode();
}

template <class TBase>
AnsiString TUktEncodedTextField<TBase>::Encode(const WideString& value) const
{
    // Must stay the inverse of Decode for each mode; a new mode needs a case in both.
    switch (FEncodingMode) {
    case emNone: return UktWideToAnsi(value);
    case emUTF8: return WideStringToUTF8(value);
    case emUTF7: return WideStringToUTF7(value);
    case emFixedCodePage: return WideStringToStringEx(value, FFixedCodePage);
    case emFixedCodePage_Safe: return EncodeSafeCodePageString(value, FFixedCodePage);
    }
    UnexpectedEncodingMode();
}

template <class TBase>
WideString TUktEncodedTextField<TBase>::GetAsWideString() const
{
    // The stored bytes themselves: the 8-bit texts of the base class run through FormatValue, which decodes.
    const TDbValue stored = this->GetValue();
    return Decode(stored.IsNull() ? AnsiString() : stored.AsString());
}

template <class TBase>
void TUktEncodedTextField<TBase>::SetAsWideString(const WideString& value)
{
    // The base class is named on purpose: this class's SetAsString would encode the bytes again
    // and call back here without end.
    TBase::SetAsString(Encode(value));
}

template <class TBase>
AnsiString TUktEncodedTextField<TBase>::GetAsString() const
{
    return FEncodingMode == emNone ? TBase::GetAsString() : UktWideToAnsi(GetAsWideString());
}

template <class TBase>
void TUktEncodedTextField<TBase>::SetAsString(const AnsiString& value)
{
    // Outside emNone the 8-bit input is ANSI text, not stored bytes. In emUTF8 on a 1252 system
    // the byte 0xE9 is stored as 0xC3 0xA9.
    if (FEncodingMode == emNone)
        TBase::SetAsString(value);
    else
        SetAsWideString(UktAnsiToWide(value));
}

template <class TBase>
TDbValue TUktEncodedTextField<TBase>::GetAsVariant() const
{
    // Raw access hands out the stored value undecoded, and SetAsVariant stores it the same way.
    if (FRawVariantAccess)
        return this->GetValue();
    // Tested before decoding, since GetAsWideString turns Null into empty text and the difference
    // would be lost.
    if (this->IsNull())
        return TDbValue::Null();
    return TDbValue::Wide(GetAsWideString());
}

template <class TBase>
void TUktEncodedTextField<TBase>::SetAsVariant(const TDbValue& value)
{
    // A Null clears the field in every mode, as the framework's variant road does; it is no empty text.
    if (FRawVariantAccess || value.IsNull())
        this->SetValue(value);
    else
        SetAsWideString(value.AsWideString());
}

template <class TBase>
AnsiString TUktEncodedTextField<TBase>::FormatValue(const TDbValue& value, TFieldTextMode mode) const
{
    // The 8-bit texts (DisplayText, Text) show the decoded text, as AsString does.
    if (FEncodingMode == emNone)
        return TBase::FormatValue(value, mode);
    // Decodes the value passed in, not the field's current one. The mask is laid over the decoded
    // text, because in the stored bytes a UTF-8 "é" would take two of its positions.
    const AnsiString text = UktWideToAnsi(Decode(value.AsString()));
    if (mode == tmDisplayText && !this->GetEditMask().empty())
        return FormatMaskText(this->GetEditMask(), text);
    return text;
}

namespace {

// The names stand in the order of the mode values, so a new mode needs its name at the matching
// place.
const char* const EncodingModeNames[] = {"emNone", "emUTF8", "emUTF7", "emFixedCodePage", "emFixedCodePage_Safe"};

} // namespace

template <class TBase>
void TUktEncodedTextField<TBase>::DefineProperties(TFiler* filer)
{
    TUktWideTextField<TBase>::DefineProperties(filer);
    using TField = TUktEncodedTextField<TBase>;
    // From here on TField means this template's own class, as the alias above hides the
    // framework's TField.
    TPublished<TField> p(filer, this);
    p.Enum(
        "EncodingMode",
        [](const TField* field) {
            // A mode past the last one has no name in the array and is refused before it is looked
            // up.
            if (field->GetEncodingMode() > emFixedCodePage_Safe)
                UnexpectedEncodingMode();
            return field->GetEncodingMode();
        },
        &TField::SetEncodingMode, EncodingModeNames, emUTF8);
    // A code page outside a Word is refused, not cut to fit.
    p.Int(
        "FixedCodePage", [](const TField* field) { return static_cast<int>(field->GetFixedCodePage()); },
        [](TField* field, int codePage) {
            // A plain cast would turn 66788 into 1252 without a word.
            if (codePage < 0 || codePage > 0xFFFF)
                throw EReadError("Invalid property value");
            field->SetFixedCodePage(static_cast<Word>(codePage));
        },
        TPropStored::When([this] { return IsFixedCodePageStored(); }));
    p.Bool("RawVariantAccess", &TField::GetRawVariantAccess, &TField::SetRawVariantAccess, false);
}

// The template's bodies are in a source file, so other files can link just these two instances;
// another base class needs its own line here.
template class TUktEncodedTextField<TStringField>;
template class TUktEncodedTextField<TMemoField>;
