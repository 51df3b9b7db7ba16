// The dataset framework's fields: TField with its typed descendants, the field factory and TFields.

#include "framework/data/DB.h"
#include "framework/data/DBInternal.h"

#include "framework/core/TextCodec.h"
#include "framework/controls/Mask.h"

#include <algorithm>
#include <cmath>

using namespace DBInternal;

namespace {

// Numeric, boolean and date fields store such text as null, so emptying an edit control clears the
// value instead of failing to convert.
bool IsBlank(const TDbValue& value)
{
    return value.Kind() == TDbValueKind::Text && Trim(value.AsString()).empty();
}

}  // namespace

// =============================================================================================
// TField

TField::TField(TComponent* owner) : TField(owner, ftUnknown)
{
}

TField::TField(TComponent* owner, TFieldType dataType) : TComponent(owner), FDataType(dataType)
{
}

// Unregisters from the lookup data set, which would otherwise notify a destroyed field. A member
// of an object field sits in its parent's list, so it is taken out there and the data set's
// RemoveField is skipped.
TField::~TField()
{
    if (FLookupDataSet != nullptr)
        FLookupDataSet->RemoveFreeNotification(this);
    if (FParentField != nullptr) {
        auto& members = FParentField->FFields->FList;
        members.erase(std::remove(members.begin(), members.end(), this), members.end());
        return;
    }
    if (FDataSet != nullptr)
        FDataSet->RemoveField(this);
}

// Builds the path recursively through the parents, so City inside Address gives "Address.City".
// For array elements the std::min keeps substr in range when the element's name is shorter than
// the array's.
AnsiString TField::GetFullName() const
{
    if (FParentField == nullptr)
        return FFieldName;
    // An element's name already holds its array's name: "Readings[1]" under "Rec.Readings".
    if (FParentField->GetDataType() == ftArray)
        return FParentField->GetFullName() + FFieldName.substr(std::min(FFieldName.size(), FParentField->FFieldName.size()));
    return FParentField->GetFullName() + "." + FFieldName;
}

void TField::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // The lookup data set is being freed, so the pointer is dropped and LookupValue yields null
    // from then on.
    if (operation == opRemove && component == FLookupDataSet)
        FLookupDataSet = nullptr;
}

// Both data sets must be closed, and the name must be free in the new one. These checks come
// before the field is moved, so a failed one leaves it where it was.
void TField::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == FDataSet)
        return;
    if (FDataSet != nullptr)
        FDataSet->CheckInactive();
    if (dataSet != nullptr) {
        dataSet->CheckInactive();
        if (!FFieldName.empty() && dataSet->FindField(FFieldName) != nullptr)
            DatabaseError("Duplicate field name " + Quoted(FFieldName), dataSet);
    }
    if (FDataSet != nullptr)
        FDataSet->RemoveField(this);
    if (dataSet != nullptr)
        dataSet->AddField(this);
}

void TField::SetFieldName(const AnsiString& name)
{
    if (name == FFieldName)
        return;
    if (FDataSet != nullptr) {
        FDataSet->CheckInactive();
        TField* other = FDataSet->FindField(name);
        // A match with the field itself is no duplicate, which lets a name change in letter case
        // alone.
        if (other != nullptr && other != this)
            DatabaseError("Duplicate field name " + Quoted(name), FDataSet);
    }
    FFieldName = name;
}

void TField::SetFieldKind(TFieldKind kind)
{
    if (FDataSet != nullptr)
        FDataSet->CheckInactive();
    FFieldKind = kind;
}

void TField::SetSize(int size)
{
    if (FDataSet != nullptr)
        FDataSet->CheckInactive();
    // Negative sizes become 0, which the string fields take as no length limit.
    FSize = std::max(0, size);
}

int TField::GetIndex() const
{
    if (FParentField != nullptr)
        return FParentField->FFields->IndexOf(this);
    return FDataSet != nullptr ? FDataSet->FFields->IndexOf(this) : -1;
}

// Positions count within the parent's members for a nested field, else within the data set.
// Out-of-range values are clamped to the ends.
void TField::SetIndex(int index)
{
    if (FDataSet == nullptr)
        return;
    auto& list = FParentField != nullptr ? FParentField->FFields->FList : FDataSet->FFields->FList;
    const int current = GetIndex();
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (index == current)
        return;
    // The index means the position after removal: moving A to 2 in A, B, C, D first leaves B, C, D
    // and then gives B, C, A, D.
    list.erase(list.begin() + current);
    list.insert(list.begin() + index, this);
    if (FDataSet->GetActive())
        FDataSet->DataEvent(deLayoutChange);
}

void TField::SetDisplayLabel(const AnsiString& label)
{
    if (label == FDisplayLabel)
        return;
    FDisplayLabel = label;
    if (FDataSet != nullptr && FDataSet->GetActive())
        FDataSet->DataEvent(deLayoutChange);
}

int TField::GetDisplayWidth() const
{
    // A negative width means none was set, so the default of the field type applies; assigning a
    // negative width returns to it.
    return FDisplayWidth >= 0 ? FDisplayWidth : DefaultDisplayWidth();
}

void TField::SetDisplayWidth(int width)
{
    if (width == FDisplayWidth)
        return;
    FDisplayWidth = width;
    if (FDataSet != nullptr && FDataSet->GetActive())
        FDataSet->DataEvent(deLayoutChange);
}

void TField::SetVisible(bool visible)
{
    if (visible == FVisible)
        return;
    FVisible = visible;
    if (FDataSet != nullptr && FDataSet->GetActive())
        FDataSet->DataEvent(deLayoutChange);
}

bool TField::GetCanModify() const
{
    // Fields of a kind other than fkData, such as lookup fields, cannot be edited even when the
    // data set can.
    return !FReadOnly && FFieldKind == fkData && FDataSet != nullptr && FDataSet->GetCanModify();
}

void TField::SetLookupDataSet(TDataSet* dataSet)
{
    if (dataSet == FLookupDataSet)
        return;
    if (FDataSet != nullptr)
        FDataSet->CheckInactive();
    // Registration moves along with the pointer: the old set is released and the new one asked to
    // report its destruction, on which Notification relies.
    if (FLookupDataSet != nullptr)
        FLookupDataSet->RemoveFreeNotification(this);
    FLookupDataSet = dataSet;
    if (FLookupDataSet != nullptr)
        FLookupDataSet->FreeNotification(this);
}

// Lookup and object fields have no value of their own to fetch: the first is searched for in
// another data set, the second composed by TObjectField. Others are read from the data set. A
// closed or absent data set raises an error.
TDbValue TField::GetValue() const
{
    if (FDataSet == nullptr || !FDataSet->GetActive())
        DatabaseError(SDataSetClosed, FDataSet != nullptr ? static_cast<TComponent*>(FDataSet) : nullptr);
    if (FFieldKind == fkLookup)
        return LookupValue();
    // The cast is unchecked, so a field with one of these two types has to be a TObjectField.
    if (FDataType == ftADT || FDataType == ftArray)
        return static_cast<const TObjectField*>(this)->ComposedValue();
    return FDataSet->GetFieldValue(this);
}

void TField::SetValue(const TDbValue& value)
{
    if (FDataSet == nullptr || !FDataSet->GetActive())
        DatabaseError(SDataSetClosed, FDataSet != nullptr ? static_cast<TComponent*>(FDataSet) : nullptr);
    FDataSet->SetFieldValue(this, value);
}

bool TField::IsNull() const
{
    return GetValue().IsNull();
}

// Gives null, not an error, when the lookup data set is missing or closed.
TDbValue TField::LookupValue() const
{
    if (FLookupDataSet == nullptr || !FLookupDataSet->GetActive())
        return TDbValue();
    TDbValues keys;
    // Key values are gathered in the order of FKeyFields, which therefore has to match the order
    // of FLookupKeyFields. One null key settles the result as null without a search.
    for (TField* keyField : FDataSet->FieldList(FKeyFields)) {
        keys.push_back(keyField->GetValue());
        if (keys.back().IsNull())
            return TDbValue();
    }
    return FLookupDataSet->Lookup(FLookupKeyFields, keys, FLookupResultField);
}

// Null reads as an empty string. OnGetText plays no part here, unlike in GetDisplayText and
// GetText.
AnsiString TField::GetAsString() const
{
    const TDbValue value = GetValue();
    return value.IsNull() ? AnsiString() : FormatValue(value, tmAsString);
}

void TField::SetAsString(const AnsiString& value)
{
    SetValue(TDbValue(value));
}

WideString TField::GetAsWideString() const
{
    const TDbValue value = GetValue();
    if (value.IsNull())
        return WideString();
    // Text is taken directly as wide characters here. Going through FormatValue and AnsiString
    // could lose characters that the ANSI code page lacks.
    if (value.Kind() == TDbValueKind::Text && (FDataType == ftWideString || FDataType == ftMemo ||
                                               FDataType == ftString || FDataType == ftADT || FDataType == ftArray))
        return value.AsWideString();
    return AnsiToWide(FormatValue(value, tmAsString));
}

void TField::SetAsWideString(const WideString& value)
{
    // The text types take the wide value as it is; the rest go through SetAsString, where ANSI is
    // enough for numbers and dates.
    if (FDataType == ftWideString || FDataType == ftMemo || FDataType == ftString)
        SetValue(TDbValue::Wide(value));
    else
        SetAsString(WideToAnsi(value));
}

void TField::SetAlignment(TAlignment alignment)
{
    if (alignment == FAlignment)
        return;
    FAlignment = alignment;
    // Reported as a change of this field, not of the layout, so links receive RecordChanged and
    // not LayoutChanged.
    if (FDataSet != nullptr && FDataSet->GetActive())
        FDataSet->DataEvent(deFieldChange, this);
}

void TField::SetEditMask(const AnsiString& mask)
{
    if (mask == FEditMask)
        return;
    FEditMask = mask;
    LayoutChanged();
}

int TField::GetAsInteger() const
{
    // The value is read as 64 bits and checked before narrowing, so 3000000000 raises
    // EConvertError instead of wrapping to a negative number.
    const Int64 value = GetValue().AsInteger();
    if (value < INT32_MIN || value > INT32_MAX)
        throw EConvertError("'" + IntToStr(value) + "' is not a valid integer value");
    return static_cast<int>(value);
}

void TField::SetAsInteger(int value)
{
    SetValue(TDbValue(value));
}

double TField::GetAsFloat() const
{
    return GetValue().AsFloat();
}

void TField::SetAsFloat(double value)
{
    SetValue(TDbValue(value));
}

bool TField::GetAsBoolean() const
{
    return GetValue().AsBoolean();
}

void TField::SetAsBoolean(bool value)
{
    SetValue(TDbValue(value));
}

TDateTime TField::GetAsDateTime() const
{
    return GetValue().AsDateTime();
}

void TField::SetAsDateTime(TDateTime value)
{
    SetValue(TDbValue::DateTime(value));
}

AnsiString TField::GetDisplayText() const
{
    // A handler takes over completely: the value is not read first, so it is called for null as
    // well. The last argument is true for display text and false for the edit text asked for by
    // GetText.
    if (OnGetText) {
        AnsiString text;
        OnGetText(const_cast<TField*>(this), text, true);
        return text;
    }
    const TDbValue value = GetValue();
    return value.IsNull() ? AnsiString() : FormatValue(value, tmDisplayText);
}

AnsiString TField::GetText() const
{
    if (OnGetText) {
        AnsiString text;
        OnGetText(const_cast<TField*>(this), text, false);
        return text;
    }
    const TDbValue value = GetValue();
    return value.IsNull() ? AnsiString() : FormatValue(value, tmEditText);
}

void TField::SetText(const AnsiString& text)
{
    // With a handler assigned nothing is stored here; the handler has to set the value itself.
    if (OnSetText)
        OnSetText(this, text);
    else
        SetAsString(text);
}

void TField::FocusControl()
{
    if (FDataSet != nullptr && FDataSet->GetActive())
        FDataSet->DataEvent(deFocusControl, this);
}

// The base class ignores the text mode; descendants override this to tell display, edit and plain
// string text apart.
AnsiString TField::FormatValue(const TDbValue& value, TFieldTextMode) const
{
    return value.AsString();
}

// Descendants override this to check a value and bring it to the field's own type; the base
// accepts it unchanged.
TDbValue TField::ConvertForStorage(const TDbValue& value) const
{
    return value;
}

void TField::RangeError(double value, double min, double max) const
{
    DatabaseError(FloatToStr(value) + " is not a valid value for field " + Quoted(GetDisplayLabel()) +
                  ". The allowed range is " + FloatToStr(min) + " to " + FloatToStr(max));
}

void TField::LayoutChanged()
{
    if (FDataSet != nullptr && FDataSet->GetActive())
        FDataSet->DataEvent(deLayoutChange);
}

// Narrower than GetCanModify: the data set is not consulted, and of the field kinds only fkLookup
// is refused.
void TField::CheckCanModify() const
{
    if (FReadOnly || FFieldKind == fkLookup)
        DatabaseError("Field " + Quoted(GetDisplayLabel()) + " cannot be modified");
}

// ---------------------------------------------------------------------------------------------

TStringField::TStringField(TComponent* owner) : TStringField(owner, ftString)
{
}

TStringField::TStringField(TComponent* owner, TFieldType dataType) : TField(owner, dataType)
{
}

// Accepts a fixed set of words, ignoring case and outer spaces. Null and blank text read as false,
// and other text raises EConvertError.
bool TStringField::GetAsBoolean() const
{
    const AnsiString text = Trim(GetAsString());
    if (text.empty())
        return false;
    for (const char* yes : {"True", "Yes", "T", "Y", "1"})
        if (SameText(text, yes))
            return true;
    for (const char* no : {"False", "No", "F", "N", "0"})
        if (SameText(text, no))
            return false;
    throw EConvertError("'" + text + "' is not a valid boolean value");
}

AnsiString TStringField::FormatValue(const TDbValue& value, TFieldTextMode mode) const
{
    // The mask shapes display text alone; edit text and AsString give the value without it.
    if (mode == tmDisplayText && !GetEditMask().empty())
        return WideToAnsi(FormatMaskTextW(AnsiToWide(GetEditMask()), value.AsWideString()));
    return value.AsString();
}

TDbValue TStringField::ConvertForStorage(const TDbValue& value) const
{
    if (value.IsNull())
        return value;
    const AnsiString text = value.AsString();
    // Longer text is cut to the field size without an error; size 0 keeps it whole.
    return TDbValue(GetSize() > 0 ? CutAnsi(text, static_cast<size_t>(GetSize())) : text);
}

int TStringField::DefaultDisplayWidth() const
{
    return GetSize() > 0 ? GetSize() : 20;
}

TWideStringField::TWideStringField(TComponent* owner) : TStringField(owner, ftWideString)
{
}

// Here the size counts UTF-16 code units, not bytes. With size 3, three accented letters take 6
// bytes but 3 units and are kept whole.
TDbValue TWideStringField::ConvertForStorage(const TDbValue& value) const
{
    if (value.IsNull())
        return value;
    const AnsiString text = value.AsUtf8();
    // UTF-8 never has fewer bytes than UTF-16 code units, so short texts need no count.
    if (GetSize() > 0 && text.size() > static_cast<size_t>(GetSize())) {
        WideString wide = Utf8ToWide(text);
        if (wide.size() > static_cast<size_t>(GetSize())) {
            // Example with size 3: "ab" plus a character stored as a surrogate pair has 4 units.
            // Cutting at 3 would leave the first half of the pair, so the cut moves to 2 and "ab"
            // remains.
            size_t cut = static_cast<size_t>(GetSize());
            // Never leave half of a surrogate pair.
            if (wide[cut - 1] >= 0xD800 && wide[cut - 1] <= 0xDBFF)
                --cut;
            wide.resize(cut);
            return TDbValue::Wide(wide);
        }
    }
    return TDbValue::Utf8(text);
}

TMemoField::TMemoField(TComponent* owner) : TStringField(owner, ftMemo)
{
}

// Memo text is stored uncut, whatever the field size; values of other kinds are turned into text
// first.
TDbValue TMemoField::ConvertForStorage(const TDbValue& value) const
{
    if (value.IsNull() || value.Kind() == TDbValueKind::Text)
        return value;
    return TDbValue(value.AsString());
}

// ---------------------------------------------------------------------------------------------

void TNumericField::SetDisplayFormat(const AnsiString& format)
{
    if (format == FDisplayFormat)
        return;
    FDisplayFormat = format;
    LayoutChanged();
}

TIntegerField::TIntegerField(TComponent* owner) : TIntegerField(owner, ftInteger, INT32_MIN, INT32_MAX)
{
}

// The type bounds given here are the outer limits in ConvertForStorage; FMinValue and FMaxValue
// can narrow them but not widen them.
TIntegerField::TIntegerField(TComponent* owner, TFieldType dataType, Int64 typeMin, Int64 typeMax)
    : TNumericField(owner, dataType), FTypeMin(typeMin), FTypeMax(typeMax)
{
}

AnsiString TIntegerField::FormatValue(const TDbValue& value, TFieldTextMode mode) const
{
    const AnsiString& format = mode == tmDisplayText ? FDisplayFormat : FEditFormat;
    // Plain string text ignores both formats, so AsString gives bare digits whatever the display
    // looks like.
    if (mode == tmAsString || format.empty())
        return IntToStr(value.AsInteger());
    return FormatFloat(format, static_cast<double>(value.AsInteger()));
}

// Turns text, floating point and integer input into one 64-bit number and then checks the range
// once for all of them. Null and blank text are stored as null and skip the check.
TDbValue TIntegerField::ConvertForStorage(const TDbValue& value) const
{
    if (value.IsNull() || IsBlank(value))
        return TDbValue();
    Int64 number = 0;
    if (value.Kind() == TDbValueKind::Text) {
        number = StrToInt64(Trim(value.AsString()));
    } else if (value.Kind() == TDbValueKind::Float || value.Kind() == TDbValueKind::DateTime) {
        const double f = value.AsFloat();
        // NaN and infinities have to be stopped before llround. The half unit leaves room for
        // rounding: in a smallint field 32767.4 passes and becomes 32767, while 32767.5 passes
        // here, rounds to 32768 and fails the check below.
        if (!std::isfinite(f) || f < static_cast<double>(FTypeMin) - 0.5 || f > static_cast<double>(FTypeMax) + 0.5)
            RangeError(f, static_cast<double>(FTypeMin), static_cast<double>(FTypeMax));
        // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
        number = std::llround(f);
    } else {
        number = value.AsInteger();
    }
    Int64 min = FTypeMin;
    Int64 max = FTypeMax;
    // Both limits at 0 mean that none are set. Once one differs from 0 both count, so a minimum of
    // -10 with a maximum of 0 allows -10 to 0.
    if (FMinValue != 0 || FMaxValue != 0) {
        min = std::max<Int64>(min, FMinValue);
        max = std::min<Int64>(max, FMaxValue);
    }
    // The message is built from the integers, as RangeError works with doubles and could not show
    // large 64-bit values exactly.
    if (number < min || number > max)
        DatabaseError(IntToStr(number) + " is not a valid value for field '" + GetDisplayLabel() +
                      "'. The allowed range is " + IntToStr(min) + " to " + IntToStr(max));
    return TDbValue(static_cast<long long>(number));
}

TSmallintField::TSmallintField(TComponent* owner) : TIntegerField(owner, ftSmallint, -32768, 32767)
{
}

TWordField::TWordField(TComponent* owner) : TIntegerField(owner, ftWord, 0, 65535)
{
}

TAutoIncField::TAutoIncField(TComponent* owner) : TIntegerField(owner, ftAutoInc, INT32_MIN, INT32_MAX)
{
    // Read-only from the start, so GetCanModify gives false and CheckCanModify raises an error
    // unless the property is changed later.
    SetReadOnly(true);
}

TLargeintField::TLargeintField(TComponent* owner) : TIntegerField(owner, ftLargeint, INT64_MIN, INT64_MAX)
{
}

// Reads the full 64 bits, without the 32-bit limit that GetAsInteger puts on the result.
Int64 TLargeintField::GetAsLargeInt() const
{
    return GetValue().AsInteger();
}

void TLargeintField::SetAsLargeInt(Int64 value)
{
    SetValue(TDbValue(static_cast<long long>(value)));
}

TFloatField::TFloatField(TComponent* owner) : TNumericField(owner, ftFloat)
{
}

void TFloatField::SetPrecision(int precision)
{
    // Beyond 15 significant digits a double no longer holds every decimal number faithfully. The
    // precision shows only in display and edit text that has no format of its own.
    FPrecision = std::clamp(precision, 2, 15);
}

AnsiString TFloatField::FormatValue(const TDbValue& value, TFieldTextMode mode) const
{
    const double number = value.AsFloat();
    // AsString bypasses formats and precision, so code reading it does not depend on how the field
    // is shown.
    if (mode == tmAsString)
        return FloatToStr(number);
    const AnsiString& format = mode == tmDisplayText ? FDisplayFormat : FEditFormat;
    if (format.empty())
        return FloatToStrF(number, ffGeneral, FPrecision, 0);
    return FormatFloat(format, number);
}

TDbValue TFloatField::ConvertForStorage(const TDbValue& value) const
{
    if (value.IsNull() || IsBlank(value))
        return TDbValue();
    const double number =
        value.Kind() == TDbValueKind::Text ? StrToFloat(Trim(value.AsString())) : value.AsFloat();
    // Infinity and NaN are refused here, before they can reach the record.
    if (!std::isfinite(number))
        DatabaseError("Invalid floating point value for field '" + GetDisplayLabel() + "'");
    return TDbValue(number);
}

TBooleanField::TBooleanField(TComponent* owner) : TField(owner, ftBoolean)
{
}

// Splits at the first semicolon, so "Yes;No" gives "Yes" for true and "No" for false. A missing
// semicolon or an empty half is refused before anything is changed, leaving the old texts in
// place.
void TBooleanField::SetDisplayValues(const AnsiString& values)
{
    const size_t separator = values.find(';');
    if (separator == AnsiString::npos || separator == 0 || separator + 1 == values.size())
        DatabaseError("Invalid format for Boolean display values '" + values + "'");
    FDisplayValues = values;
    FTrueText = values.substr(0, separator);
    FFalseText = values.substr(separator + 1);
    LayoutChanged();
}

AnsiString TBooleanField::FormatValue(const TDbValue& value, TFieldTextMode) const
{
    // The same two words serve display, edit and string text, and ConvertForStorage accepts them
    // back.
    return value.AsBoolean() ? FTrueText : FFalseText;
}

TDbValue TBooleanField::ConvertForStorage(const TDbValue& value) const
{
    if (value.IsNull() || IsBlank(value))
        return TDbValue();
    if (value.Kind() == TDbValueKind::Text) {
        const AnsiString text = Trim(value.AsString());
        // The field's own words are tried first, but "True" and "False" stay valid input whatever
        // the display values are. Comparison ignores case.
        if (SameText(text, FTrueText) || SameText(text, "True"))
            return TDbValue(true);
        if (SameText(text, FFalseText) || SameText(text, "False"))
            return TDbValue(false);
        DatabaseError("'" + text + "' is not a valid boolean value for field '" + GetDisplayLabel() + "'");
    }
    return TDbValue(value.AsBoolean());
}

TDateTimeField::TDateTimeField(TComponent* owner) : TField(owner, ftDateTime)
{
}

void TDateTimeField::SetDisplayFormat(const AnsiString& format)
{
    if (format == FDisplayFormat)
        return;
    FDisplayFormat = format;
    LayoutChanged();
}

AnsiString TDateTimeField::FormatValue(const TDbValue& value, TFieldTextMode mode) const
{
    const TDateTime dateTime = value.AsDateTime();
    // The format shapes display text alone; edit and string text use the general date and time
    // format, which ConvertForStorage can parse again.
    if (mode == tmDisplayText && !FDisplayFormat.empty())
        return FormatDateTime(FDisplayFormat, dateTime);
    return DateTimeToStr(dateTime);
}

TDbValue TDateTimeField::ConvertForStorage(const TDbValue& value) const
{
    if (value.IsNull() || IsBlank(value))
        return TDbValue();
    if (value.Kind() == TDbValueKind::Text) {
        const AnsiString text = Trim(value.AsString());
        TDateTime dateTime = 0;
        // ISO text is tried before the local format, so its reading does not hang on regional
        // settings. When both fail, the error quotes the trimmed text.
        if (!TryIsoTextToDateTime(text, dateTime) && !TryStrToDateTime(text, dateTime))
            throw EConvertError("'" + text + "' is not a valid date and time");
        return TDbValue::DateTime(dateTime);
    }
    // Refused outright, or true and false would be taken as a number of days. Numbers are accepted
    // below, in TDateTime's sense of whole days plus a fraction for the time.
    if (value.Kind() == TDbValueKind::Boolean)
        throw EConvertError("A boolean value is not a valid date and time");
    return TDbValue::DateTime(value.AsFloat());
}

AnsiString TDateField::FormatValue(const TDbValue& value, TFieldTextMode mode) const
{
    // An explicit display format may show the time part as well; without one the text holds the
    // date alone.
    if (mode == tmDisplayText && !GetDisplayFormat().empty())
        return TDateTimeField::FormatValue(value, mode);
    return DateToStr(value.AsDateTime());
}

AnsiString TTimeField::FormatValue(const TDbValue& value, TFieldTextMode mode) const
{
    // As in TDateField, the format wins for display; otherwise the time alone is written.
    if (mode == tmDisplayText && !GetDisplayFormat().empty())
        return TDateTimeField::FormatValue(value, mode);
    return TimeToStr(value.AsDateTime());
}

// Returns nullptr for ftUnknown, so callers have to test the result. A new field type needs its
// own case here, or it ends up as nullptr too.
TField* CreateFieldOfType(TFieldType dataType, TComponent* owner)
{
    switch (dataType) {
    case ftString:
        return new TStringField(owner);
    case ftWideString:
        return new TWideStringField(owner);
    case ftMemo:
        return new TMemoField(owner);
    case ftSmallint:
        return new TSmallintField(owner);
    case ftWord:
        return new TWordField(owner);
    case ftInteger:
        return new TIntegerField(owner);
    case ftAutoInc:
        return new TAutoIncField(owner);
    case ftLargeint:
        return new TLargeintField(owner);
    case ftFloat:
        return new TFloatField(owner);
    case ftBoolean:
        return new TBooleanField(owner);
    case ftDateTime:
        return new TDateTimeField(owner);
    case ftADT:
        return new TADTField(owner);
    case ftArray:
        return new TArrayField(owner);
    case ftUnknown:
        break;
    }
    return nullptr;
}

// =============================================================================================
// TFields

TField* TFields::GetField(int index) const
{
    if (index < 0 || index >= GetCount())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return FList[static_cast<size_t>(index)];
}

// Direct names are tried first, so a field whose own name looks like a path wins over a nested
// member. Names compare without regard to case, and nullptr means not found.
TField* TFields::FindField(const AnsiString& name) const
{
    for (TField* field : FList)
        if (SameText(field->GetFieldName(), name))
            return field;
    // A member by its path: "Address.City" is City in Address; "Readings[1]" (an element, named so
    // itself) and "Readings[1].Value" are looked for among the elements of Readings.
    for (TField* field : FList) {
        auto* object = dynamic_cast<TObjectField*>(field);
        const AnsiString& prefix = field->GetFieldName();
        // The length test demands at least one character after the separator, which also keeps the
        // index below in range: "Address." is skipped for the field Address.
        if (object == nullptr || name.size() <= prefix.size() + 1 || !SameText(name.substr(0, prefix.size()), prefix))
            continue;
        TField* member = nullptr;
        // After a dot the rest is searched among the members. After a bracket the whole name goes
        // down: "Readings[1].Value" meets the element "Readings[1]" there, whose dot then leads to
        // "Value".
        if (name[prefix.size()] == '.')
            member = object->GetFields()->FindField(name.substr(prefix.size() + 1));
        else if (name[prefix.size()] == '[')
            member = object->GetFields()->FindField(name);
        // A miss in one object field does not end the search; the remaining fields are still
        // tried.
        if (member != nullptr)
            return member;
    }
    return nullptr;
}

// For callers that need the field to exist: a miss raises an error naming it, where FindField
// gives nullptr.
TField* TFields::FieldByName(const AnsiString& name) const
{
    TField* field = FindField(name);
    if (field == nullptr)
        DatabaseError("Field " + Quoted(name) + " not found", FDataSet);
    return field;
}

int TFields::IndexOf(const TField* field) const
{
    // Compares pointers, not names, and gives -1 for a field outside this list.
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i] == field)
            return static_cast<int>(i);
    return -1;
}

bool TField::IsValidChar(WideChar) const { return true; }

// Judges one character, not the text around it: "1-2" gets through here and fails later, when
// ConvertForStorage parses it.
bool TNumericField::IsValidChar(WideChar ch) const { return (ch >= u'0' && ch <= u'9') || ch == u'+' || ch == u'-'; }

bool TFloatField::IsValidChar(WideChar ch) const
{
    // The separator goes through unsigned char first, so one above 0x7F is not sign-extended into
    // a different wide character. The letter E admits exponents such as 1E5.
    return TNumericField::IsValidChar(ch) || ch == static_cast<WideChar>(static_cast<unsigned char>(GetFormatSettings().DecimalSeparator))
           || ch == u'E' || ch == u'e';
}
