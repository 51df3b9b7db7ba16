// The dataset framework: cursor, editing states, events in the framework's order, fields and links.

#include "framework/data/DB.h"

#include "framework/core/TextCodec.h"
#include "framework/controls/Mask.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const SDataSetClosed = "Cannot perform this operation on a closed dataset";
const char* const SDataSetOpen = "Cannot perform this operation on an open dataset";
const char* const SNotEditing = "Dataset not in edit or insert mode";
const char* const SDataSetReadOnly = "Cannot modify a read-only dataset";
const char* const SDataSetEmpty = "Cannot perform this operation on an empty dataset";
const char* const SRecordNotFound = "Record not found";

AnsiString Quoted(const AnsiString& name)
{
    return "'" + name + "'";
}

std::vector<AnsiString> SplitFieldNames(const AnsiString& names)
{
    std::vector<AnsiString> result;
    size_t start = 0;
    while (start <= names.size()) {
        size_t end = names.find(';', start);
        if (end == AnsiString::npos)
            end = names.size();
        const AnsiString name = Trim(names.substr(start, end - start));
        if (!name.empty())
            result.push_back(name);
        start = end + 1;
    }
    return result;
}

// Cuts 8-bit text to at most maxBytes bytes; in UTF-8 never inside a character.
AnsiString CutAnsi(const AnsiString& text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    size_t end = maxBytes;
    if (GetACP() == 65001)
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
    return text.substr(0, end);
}

bool IsBlank(const TDbValue& value)
{
    return value.Kind() == TDbValueKind::Text && Trim(value.AsString()).empty();
}

} // namespace

void DatabaseError(const AnsiString& message, TComponent* component)
{
    if (component != nullptr && !component->GetName().empty())
        throw EDatabaseError(component->GetName() + ": " + message);
    throw EDatabaseError(message);
}

// =============================================================================================
// TField

TField::TField(TComponent* owner) : TField(owner, ftUnknown)
{
}

TField::TField(TComponent* owner, TFieldType dataType) : TComponent(owner), FDataType(dataType)
{
}

TField::~TField()
{
    if (FLookupDataSet != nullptr)
        FLookupDataSet->RemoveFreeNotification(this);
    if (FDataSet != nullptr)
        FDataSet->RemoveField(this);
}

void TField::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == FLookupDataSet)
        FLookupDataSet = nullptr;
}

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
    FSize = std::max(0, size);
}

int TField::GetIndex() const
{
    return FDataSet != nullptr ? FDataSet->FFields->IndexOf(this) : -1;
}

void TField::SetIndex(int index)
{
    if (FDataSet == nullptr)
        return;
    auto& list = FDataSet->FFields->FList;
    const int current = GetIndex();
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (index == current)
        return;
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
    return !FReadOnly && FFieldKind == fkData && FDataSet != nullptr && FDataSet->GetCanModify();
}

void TField::SetLookupDataSet(TDataSet* dataSet)
{
    if (dataSet == FLookupDataSet)
        return;
    if (FDataSet != nullptr)
        FDataSet->CheckInactive();
    if (FLookupDataSet != nullptr)
        FLookupDataSet->RemoveFreeNotification(this);
    FLookupDataSet = dataSet;
    if (FLookupDataSet != nullptr)
        FLookupDataSet->FreeNotification(this);
}

TDbValue TField::GetValue() const
{
    if (FDataSet == nullptr || !FDataSet->GetActive())
        DatabaseError(SDataSetClosed, FDataSet != nullptr ? static_cast<TComponent*>(FDataSet) : nullptr);
    if (FFieldKind == fkLookup)
        return LookupValue();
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

TDbValue TField::LookupValue() const
{
    if (FLookupDataSet == nullptr || !FLookupDataSet->GetActive())
        return TDbValue();
    TDbValues keys;
    for (TField* keyField : FDataSet->FieldList(FKeyFields)) {
        keys.push_back(keyField->GetValue());
        if (keys.back().IsNull())
            return TDbValue();
    }
    return FLookupDataSet->Lookup(FLookupKeyFields, keys, FLookupResultField);
}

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
    if (value.Kind() == TDbValueKind::Text &&
        (FDataType == ftWideString || FDataType == ftMemo || FDataType == ftString))
        return value.AsWideString();
    return AnsiToWide(FormatValue(value, tmAsString));
}

void TField::SetAsWideString(const WideString& value)
{
    if (FDataType == ftWideString || FDataType == ftMemo || FDataType == ftString)
        SetValue(TDbValue::Wide(value));
    else
        SetAsString(WideToAnsi(value));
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

AnsiString TField::FormatValue(const TDbValue& value, TFieldTextMode) const
{
    return value.AsString();
}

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
    if (mode == tmDisplayText && !GetEditMask().empty())
        return WideToAnsi(FormatMaskTextW(AnsiToWide(GetEditMask()), value.AsWideString()));
    return value.AsString();
}

TDbValue TStringField::ConvertForStorage(const TDbValue& value) const
{
    if (value.IsNull())
        return value;
    const AnsiString text = value.AsString();
    return TDbValue(GetSize() > 0 ? CutAnsi(text, static_cast<size_t>(GetSize())) : text);
}

int TStringField::DefaultDisplayWidth() const
{
    return GetSize() > 0 ? GetSize() : 20;
}

TWideStringField::TWideStringField(TComponent* owner) : TStringField(owner, ftWideString)
{
}

TDbValue TWideStringField::ConvertForStorage(const TDbValue& value) const
{
    if (value.IsNull())
        return value;
    const AnsiString text = value.AsUtf8();
    // UTF-8 never has fewer bytes than UTF-16 code units, so short texts need no count.
    if (GetSize() > 0 && text.size() > static_cast<size_t>(GetSize())) {
        WideString wide = Utf8ToWide(text);
        if (wide.size() > static_cast<size_t>(GetSize())) {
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

TIntegerField::TIntegerField(TComponent* owner, TFieldType dataType, Int64 typeMin, Int64 typeMax)
    : TNumericField(owner, dataType), FTypeMin(typeMin), FTypeMax(typeMax)
{
}

AnsiString TIntegerField::FormatValue(const TDbValue& value, TFieldTextMode mode) const
{
    const AnsiString& format = mode == tmDisplayText ? FDisplayFormat : FEditFormat;
    if (mode == tmAsString || format.empty())
        return IntToStr(value.AsInteger());
    return FormatFloat(format, static_cast<double>(value.AsInteger()));
}

TDbValue TIntegerField::ConvertForStorage(const TDbValue& value) const
{
    if (value.IsNull() || IsBlank(value))
        return TDbValue();
    Int64 number = 0;
    if (value.Kind() == TDbValueKind::Text) {
        number = StrToInt64(Trim(value.AsString()));
    } else if (value.Kind() == TDbValueKind::Float || value.Kind() == TDbValueKind::DateTime) {
        const double f = value.AsFloat();
        if (!std::isfinite(f) || f < static_cast<double>(FTypeMin) - 0.5 || f > static_cast<double>(FTypeMax) + 0.5)
            RangeError(f, static_cast<double>(FTypeMin), static_cast<double>(FTypeMax));
        number = std::llround(f);
    } else {
        number = value.AsInteger();
    }
    Int64 min = FTypeMin;
    Int64 max = FTypeMax;
    if (FMinValue != 0 || FMaxValue != 0) {
        min = std::max<Int64>(min, FMinValue);
        max = std::min<Int64>(max, FMaxValue);
    }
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
    SetReadOnly(true);
}

TLargeintField::TLargeintField(TComponent* owner) : TIntegerField(owner, ftLargeint, INT64_MIN, INT64_MAX)
{
}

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
    FPrecision = std::clamp(precision, 2, 15);
}

AnsiString TFloatField::FormatValue(const TDbValue& value, TFieldTextMode mode) const
{
    const double number = value.AsFloat();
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
    if (!std::isfinite(number))
        DatabaseError("Invalid floating point value for field '" + GetDisplayLabel() + "'");
    return TDbValue(number);
}

TBooleanField::TBooleanField(TComponent* owner) : TField(owner, ftBoolean)
{
}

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
    return value.AsBoolean() ? FTrueText : FFalseText;
}

TDbValue TBooleanField::ConvertForStorage(const TDbValue& value) const
{
    if (value.IsNull() || IsBlank(value))
        return TDbValue();
    if (value.Kind() == TDbValueKind::Text) {
        const AnsiString text = Trim(value.AsString());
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
        if (!TryIsoTextToDateTime(text, dateTime) && !TryStrToDateTime(text, dateTime))
            throw EConvertError("'" + text + "' is not a valid date and time");
        return TDbValue::DateTime(dateTime);
    }
    if (value.Kind() == TDbValueKind::Boolean)
        throw EConvertError("A boolean value is not a valid date and time");
    return TDbValue::DateTime(value.AsFloat());
}

AnsiString TDateField::FormatValue(const TDbValue& value, TFieldTextMode mode) const
{
    if (mode == tmDisplayText && !GetDisplayFormat().empty())
        return TDateTimeField::FormatValue(value, mode);
    return DateToStr(value.AsDateTime());
}

AnsiString TTimeField::FormatValue(const TDbValue& value, TFieldTextMode mode) const
{
    if (mode == tmDisplayText && !GetDisplayFormat().empty())
        return TDateTimeField::FormatValue(value, mode);
    return TimeToStr(value.AsDateTime());
}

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

TField* TFields::FindField(const AnsiString& name) const
{
    for (TField* field : FList)
        if (SameText(field->GetFieldName(), name))
            return field;
    return nullptr;
}

TField* TFields::FieldByName(const AnsiString& name) const
{
    TField* field = FindField(name);
    if (field == nullptr)
        DatabaseError("Field " + Quoted(name) + " not found", FDataSet);
    return field;
}

int TFields::IndexOf(const TField* field) const
{
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i] == field)
            return static_cast<int>(i);
    return -1;
}

// =============================================================================================
// TDataSet

TDataSet::TDataSet(TComponent* owner) : TComponent(owner), FFields(std::make_unique<TFields>(this))
{
}

TDataSet::~TDataSet()
{
    DoClose(true);
    while (!FDataSources.empty())
        FDataSources.back()->SetDataSet(nullptr);
    // Fields declared by the program stay with their owner; they only forget this dataset.
    for (TField* field : FFields->FList)
        field->FDataSet = nullptr;
    FFields->FList.clear();
}

void TDataSet::CallEvent(const TDataSetNotifyEvent& event)
{
    if (event)
        event(this);
}

void TDataSet::CheckActive() const
{
    if (FState == dsInactive)
        DatabaseError(SDataSetClosed, const_cast<TDataSet*>(this));
}

void TDataSet::CheckInactive() const
{
    if (FState != dsInactive)
        DatabaseError(SDataSetOpen, const_cast<TDataSet*>(this));
}

void TDataSet::SetState(TDataSetState state)
{
    if (state == FState)
        return;
    FState = state;
    DataEvent(deUpdateState);
}

void TDataSet::SetActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

void TDataSet::Open()
{
    if (GetActive())
        return;
    CallEvent(BeforeOpen);
    DoOpen();
    CallEvent(AfterOpen);
    if (!IsEmpty())
        DoAfterScroll();
}

void TDataSet::DoOpen()
{
    FRecords.clear();
    FNextId = 0;
    try {
        InternalOpen();
        BindFields();
    } catch (...) {
        FRecords.clear();
        UnbindFields();
        InternalClose();
        throw;
    }
    FCurrent = FRecords.empty() ? -1 : 0;
    FBof = true;
    FEof = FRecords.empty();
    FModified = false;
    FInsertIndex = -1;
    FDisplayRecord = -1;
    SetState(dsBrowse);
}

void TDataSet::Close()
{
    if (!GetActive())
        return;
    CallEvent(BeforeClose);
    DoClose(false);
    CallEvent(AfterClose);
}

void TDataSet::DoClose(bool fromDestructor)
{
    if (FState == dsInactive)
        return;
    // An unposted edit is dropped with the records, as closing a cursor does.
    FInsertIndex = -1;
    FModified = false;
    FDisplayRecord = -1;
    if (fromDestructor)
        FState = dsInactive;
    else
        SetState(dsInactive);
    InternalClose();
    FRecords.clear();
    FEditRecord = TRecord();
    FOriginalRecord = TRecord();
    UnbindFields();
    FCurrent = -1;
    FBof = true;
    FEof = true;
}

void TDataSet::SetFieldDefs(std::vector<TFieldDef> defs)
{
    FFieldDefs = std::move(defs);
    FDataSlots = static_cast<int>(FFieldDefs.size());
}

void TDataSet::AddRecord(TDbValues values)
{
    values.resize(FFieldDefs.size());
    TRecord record;
    record.Id = FNextId++;
    record.Values = std::move(values);
    FRecords.push_back(std::move(record));
}

void TDataSet::AddField(TField* field)
{
    FFields->FList.push_back(field);
    field->FDataSet = this;
}

void TDataSet::RemoveField(TField* field)
{
    // A field that goes while the dataset is open takes the open cursor with it.
    if (GetActive() && !field->FDefaultField)
        DoClose(GetComponentState().Contains(csDestroying));
    auto& list = FFields->FList;
    list.erase(std::remove(list.begin(), list.end(), field), list.end());
    field->FDataSet = nullptr;
}

void TDataSet::BindFields()
{
    bool persistent = false;
    for (TField* field : FFields->FList)
        persistent = persistent || !field->FDefaultField;

    if (!persistent) {
        for (size_t i = 0; i < FFieldDefs.size(); ++i) {
            const TFieldDef& def = FFieldDefs[i];
            if (def.Hidden)
                continue;
            TField* field = CreateFieldOfType(def.DataType == ftUnknown ? ftWideString : def.DataType, this);
            field->FDefaultField = true;
            field->FFieldName = def.Name;
            field->FSize = def.Size;
            if (def.ReadOnly)
                field->FReadOnly = true;
            field->FSlot = static_cast<int>(i);
            AddField(field);
        }
        FCalcSlots = 0;
        return;
    }

    int calcSlots = 0;
    for (TField* field : FFields->FList) {
        field->FSlot = -1;
        switch (field->FFieldKind) {
        case fkData: {
            for (size_t i = 0; i < FFieldDefs.size(); ++i) {
                if (SameText(FFieldDefs[i].Name, field->FFieldName)) {
                    field->FSlot = static_cast<int>(i);
                    if (field->FSize == 0)
                        field->FSize = FFieldDefs[i].Size;
                    break;
                }
            }
            if (field->FSlot < 0)
                DatabaseError("Field " + Quoted(field->FFieldName) + " not found", this);
            break;
        }
        case fkCalculated:
            field->FSlot = calcSlots++;
            break;
        case fkLookup: {
            if (field->FLookupDataSet == nullptr || field->FKeyFields.empty() || field->FLookupKeyFields.empty() ||
                field->FLookupResultField.empty() || field->FLookupDataSet == this)
                DatabaseError("Lookup information for field " + Quoted(field->FFieldName) + " is incomplete", this);
            FieldList(field->FKeyFields);
            field->FLookupDataSet->Open();
            field->FLookupDataSet->FieldList(field->FLookupKeyFields);
            field->FLookupDataSet->FieldList(field->FLookupResultField);
            break;
        }
        }
    }
    FCalcSlots = calcSlots;
}

void TDataSet::UnbindFields()
{
    std::vector<TField*> defaults;
    for (TField* field : FFields->FList) {
        field->FSlot = -1;
        if (field->FDefaultField)
            defaults.push_back(field);
    }
    for (TField* field : defaults)
        delete field;
}

std::vector<TField*> TDataSet::FieldList(const AnsiString& names) const
{
    std::vector<TField*> result;
    for (const AnsiString& name : SplitFieldNames(names))
        result.push_back(FieldByName(name));
    if (result.empty())
        DatabaseError("No field names given", const_cast<TDataSet*>(this));
    return result;
}

// ---------------------------------------------------------------------------------------------
// Navigation

int TDataSet::GetRecordCount() const
{
    return static_cast<int>(FRecords.size());
}

int TDataSet::GetRecNo() const
{
    if (FState == dsInsert || FCurrent < 0)
        return 0;
    return FCurrent + 1;
}

bool TDataSet::IsEmpty() const
{
    return FRecords.empty() && FState != dsInsert;
}

void TDataSet::DoBeforeScroll()
{
    CallEvent(BeforeScroll);
}

void TDataSet::DoAfterScroll()
{
    CallEvent(AfterScroll);
}

void TDataSet::ScrollTo(int index, bool bof, bool eof)
{
    const int distance = index - FCurrent;
    FCurrent = index;
    FBof = bof;
    FEof = eof;
    DataEvent(deDataSetScroll, nullptr, distance);
}

void TDataSet::First()
{
    CheckActive();
    CheckBrowseMode();
    DoBeforeScroll();
    ScrollTo(FRecords.empty() ? -1 : 0, true, FRecords.empty());
    DoAfterScroll();
}

void TDataSet::Last()
{
    CheckActive();
    CheckBrowseMode();
    DoBeforeScroll();
    ScrollTo(static_cast<int>(FRecords.size()) - 1, FRecords.empty(), true);
    DoAfterScroll();
}

void TDataSet::Next()
{
    MoveBy(1);
}

void TDataSet::Prior()
{
    MoveBy(-1);
}

int TDataSet::MoveBy(int distance)
{
    CheckActive();
    CheckBrowseMode();
    DoBeforeScroll();
    if ((distance > 0 && !FEof) || (distance < 0 && !FBof)) {
        const int count = static_cast<int>(FRecords.size());
        int target = FCurrent + distance;
        bool bof = false;
        bool eof = false;
        if (target >= count) {
            target = count - 1;
            eof = true;
        }
        if (target < 0) {
            target = count > 0 ? 0 : -1;
            bof = true;
        }
        const int moved = target - FCurrent;
        ScrollTo(target, bof, eof);
        DoAfterScroll();
        return moved;
    }
    return 0;
}

void TDataSet::SetRecNo(int recNo)
{
    CheckActive();
    CheckBrowseMode();
    if (recNo < 1 || recNo > static_cast<int>(FRecords.size()) || recNo - 1 == FCurrent)
        return;
    DoBeforeScroll();
    ScrollTo(recNo - 1, false, false);
    DoAfterScroll();
}

void TDataSet::SetCurrent(int index)
{
    DoBeforeScroll();
    ScrollTo(index, false, false);
    DoAfterScroll();
}

// ---------------------------------------------------------------------------------------------
// Editing

bool TDataSet::GetCanModify() const
{
    return EngineCanModify();
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    DataEvent(deCheckBrowseMode);
    if (FState == dsEdit || FState == dsInsert) {
        UpdateRecord();
        if (FModified)
            Post();
        else
            Cancel();
    }
}

void TDataSet::UpdateRecord()
{
    if (FState != dsEdit && FState != dsInsert)
        DatabaseError(SNotEditing, this);
    DataEvent(deUpdateRecord);
}

void TDataSet::Edit()
{
    CheckActive();
    if (FState == dsEdit || FState == dsInsert)
        return;
    if (FRecords.empty()) {
        Insert();
        return;
    }
    if (!GetCanModify())
        DatabaseError(SDataSetReadOnly, this);
    CallEvent(BeforeEdit);
    FEditRecord = FRecords[static_cast<size_t>(FCurrent)];
    FOriginalRecord = FEditRecord;
    FModified = false;
    SetState(dsEdit);
    DataEvent(deRecordChange);
    CallEvent(AfterEdit);
}

void TDataSet::Insert()
{
    CheckActive();
    CheckBrowseMode();
    if (!GetCanModify())
        DatabaseError(SDataSetReadOnly, this);
    CallEvent(BeforeInsert);
    DoBeforeScroll();
    FInsertIndex = FCurrent < 0 ? 0 : FCurrent;
    InitNewRecord();
}

void TDataSet::Append()
{
    CheckActive();
    CheckBrowseMode();
    if (!GetCanModify())
        DatabaseError(SDataSetReadOnly, this);
    CallEvent(BeforeInsert);
    DoBeforeScroll();
    FInsertIndex = static_cast<int>(FRecords.size());
    InitNewRecord();
}

void TDataSet::InitNewRecord()
{
    FEditRecord = TRecord();
    FEditRecord.Id = FNextId++;
    FEditRecord.Values.assign(FFieldDefs.size(), TDbValue());
    FOriginalRecord = FEditRecord;
    FModified = false;
    SetState(dsInsert);
    try {
        for (TField* field : FFields->FList)
            if (field->FFieldKind == fkData && !field->FDefaultExpression.empty())
                FEditRecord.Values[static_cast<size_t>(field->FSlot)] =
                    field->ConvertForStorage(TDbValue(field->FDefaultExpression));
        CallEvent(OnNewRecord);
    } catch (...) {
        // The new record is dropped and the cursor is back where it was.
        FInsertIndex = -1;
        FEditRecord = TRecord();
        FBof = FBof || FRecords.empty();
        FEof = FEof || FRecords.empty();
        SetState(dsBrowse);
        DataEvent(deDataSetChange);
        throw;
    }
    // Values set while the record was being initialised do not make it modified.
    FModified = false;
    FBof = false;
    FEof = false;
    DataEvent(deDataSetChange);
    CallEvent(AfterInsert);
    DoAfterScroll();
}

bool TDataSet::RunWithErrorEvent(const std::function<void()>& operation, const TDataSetErrorEvent& errorEvent)
{
    for (;;) {
        try {
            operation();
            return true;
        } catch (EDatabaseError& error) {
            TDataAction action = daFail;
            if (errorEvent)
                errorEvent(this, error, action);
            if (action == daFail)
                throw;
            if (action == daAbort)
                Abort();
        }
    }
}

void TDataSet::CheckRequiredFields()
{
    for (TField* field : FFields->FList) {
        if (field->FRequired && !field->FReadOnly && field->FFieldKind == fkData &&
            FEditRecord.Values[static_cast<size_t>(field->FSlot)].IsNull()) {
            field->FocusControl();
            DatabaseError("Field " + Quoted(field->GetDisplayLabel()) + " must have a value");
        }
    }
}

void TDataSet::Post()
{
    CheckActive();
    if (FState != dsEdit && FState != dsInsert)
        return;
    UpdateRecord();
    DataEvent(deCheckBrowseMode);
    CallEvent(BeforePost);
    const bool inserting = FState == dsInsert;
    RunWithErrorEvent(
        [&] {
            CheckRequiredFields();
            TRecord written = FEditRecord;
            InternalPost(written, FOriginalRecord, inserting);
            FEditRecord = std::move(written);
        },
        OnPostError);
    FEditRecord.Calculated = false;
    if (inserting) {
        const int index = std::clamp(FInsertIndex, 0, static_cast<int>(FRecords.size()));
        FRecords.insert(FRecords.begin() + index, FEditRecord);
        FCurrent = index;
    } else {
        FRecords[static_cast<size_t>(FCurrent)] = FEditRecord;
    }
    FInsertIndex = -1;
    FModified = false;
    FEditRecord = TRecord();
    FOriginalRecord = TRecord();
    FBof = false;
    FEof = false;
    SetState(dsBrowse);
    DataEvent(deDataSetChange);
    RecordChangeDone(inserting ? rcInserted : rcUpdated);
    CallEvent(AfterPost);
}

void TDataSet::Cancel()
{
    CheckActive();
    if (FState != dsEdit && FState != dsInsert)
        return;
    DataEvent(deCheckBrowseMode);
    CallEvent(BeforeCancel);
    const bool inserting = FState == dsInsert;
    FInsertIndex = -1;
    FModified = false;
    FEditRecord = TRecord();
    FOriginalRecord = TRecord();
    if (FRecords.empty()) {
        FBof = true;
        FEof = true;
    }
    SetState(dsBrowse);
    DataEvent(deDataSetChange);
    RecordChangeDone(inserting ? rcInsertUndone : rcUpdateUndone);
    CallEvent(AfterCancel);
}

void TDataSet::Delete()
{
    CheckActive();
    if (FState == dsInsert) {
        Cancel();
        return;
    }
    if (FRecords.empty())
        DatabaseError(SDataSetEmpty, this);
    DataEvent(deCheckBrowseMode);
    if (!GetCanModify())
        DatabaseError(SDataSetReadOnly, this);
    CallEvent(BeforeDelete);
    DoBeforeScroll();
    RunWithErrorEvent([&] { InternalDelete(FRecords[static_cast<size_t>(FCurrent)]); }, OnDeleteError);
    FRecords.erase(FRecords.begin() + FCurrent);
    if (FCurrent >= static_cast<int>(FRecords.size()))
        FCurrent = static_cast<int>(FRecords.size()) - 1;
    FBof = FRecords.empty();
    FEof = FRecords.empty();
    FModified = false;
    FEditRecord = TRecord();
    FOriginalRecord = TRecord();
    SetState(dsBrowse);
    DataEvent(deDataSetChange);
    RecordChangeDone(rcDeleted);
    CallEvent(AfterDelete);
    DoAfterScroll();
}

void TDataSet::InternalPost(TRecord&, const TRecord&, bool)
{
    DatabaseError(SDataSetReadOnly, this);
}

void TDataSet::InternalDelete(const TRecord&)
{
    DatabaseError(SDataSetReadOnly, this);
}

// ---------------------------------------------------------------------------------------------
// Field values

const TDataSet::TRecord* TDataSet::RecordAt(int virtualIndex) const
{
    if (virtualIndex < 0)
        return nullptr;
    if (FState == dsInsert) {
        if (virtualIndex == FInsertIndex)
            return &FEditRecord;
        if (virtualIndex > FInsertIndex)
            --virtualIndex;
    } else if (FState == dsEdit && virtualIndex == FCurrent) {
        return &FEditRecord;
    }
    if (virtualIndex >= static_cast<int>(FRecords.size()))
        return nullptr;
    return &FRecords[static_cast<size_t>(virtualIndex)];
}

const TDataSet::TRecord* TDataSet::ActiveRecordData() const
{
    if (FState == dsCalcFields)
        return FCalcRecord;
    if (FDisplayRecord >= 0)
        return RecordAt(FDisplayRecord);
    if (FState == dsEdit || FState == dsInsert)
        return &FEditRecord;
    if (FCurrent >= 0 && FCurrent < static_cast<int>(FRecords.size()))
        return &FRecords[static_cast<size_t>(FCurrent)];
    return nullptr;
}

void TDataSet::Calculate(TRecord& record)
{
    record.Calculated = true;
    record.CalcValues.assign(static_cast<size_t>(FCalcSlots), TDbValue());
    if (!OnCalcFields || FCalcSlots == 0 || !FAutoCalcFields)
        return;
    const TDataSetState saved = FState;
    const TRecord* savedRecord = FCalcRecord;
    FState = dsCalcFields;
    FCalcRecord = &record;
    try {
        OnCalcFields(this);
    } catch (...) {
        FState = saved;
        FCalcRecord = savedRecord;
        throw;
    }
    FState = saved;
    FCalcRecord = savedRecord;
}

TDbValue TDataSet::GetFieldValue(const TField* field) const
{
    const TRecord* record = ActiveRecordData();
    if (record == nullptr || field->FSlot < 0)
        return TDbValue();
    if (field->FFieldKind == fkCalculated) {
        if (!record->Calculated)
            const_cast<TDataSet*>(this)->Calculate(const_cast<TRecord&>(*record));
        const auto slot = static_cast<size_t>(field->FSlot);
        return slot < record->CalcValues.size() ? record->CalcValues[slot] : TDbValue();
    }
    const auto slot = static_cast<size_t>(field->FSlot);
    return slot < record->Values.size() ? record->Values[slot] : TDbValue();
}

void TDataSet::SetFieldValue(TField* field, const TDbValue& value)
{
    if (FState == dsCalcFields) {
        if (field->FFieldKind != fkCalculated)
            DatabaseError("Field " + Quoted(field->GetDisplayLabel()) + " cannot be modified");
        auto* record = const_cast<TRecord*>(FCalcRecord);
        record->CalcValues[static_cast<size_t>(field->FSlot)] = field->ConvertForStorage(value);
        return;
    }
    if (FState != dsEdit && FState != dsInsert)
        DatabaseError(SNotEditing, this);
    field->CheckCanModify();
    if (field->FFieldKind != fkData)
        DatabaseError("Field " + Quoted(field->GetDisplayLabel()) + " cannot be modified");
    const TDbValue stored = field->ConvertForStorage(value);
    TDbValue& slot = FEditRecord.Values[static_cast<size_t>(field->FSlot)];
    const TDbValue previous = slot;
    slot = stored;
    if (field->OnValidate) {
        try {
            field->OnValidate(field);
        } catch (...) {
            slot = previous;
            throw;
        }
    }
    FEditRecord.Calculated = false;
    FModified = true;
    DataEvent(deFieldChange, field);
    if (field->OnChange)
        field->OnChange(field);
}

// ---------------------------------------------------------------------------------------------
// Searching and bookmarks

bool TDataSet::KeysMatch(const std::vector<TField*>& fields, const TDbValues& values, TLocateOptions options,
                         const TRecord& record) const
{
    for (size_t i = 0; i < fields.size(); ++i) {
        const TField* field = fields[i];
        const TDbValue& key = i < values.size() ? values[i] : TDbValue();
        if (field->FFieldKind != fkData)
            DatabaseError("Field " + Quoted(field->FFieldName) + " cannot be used as a search key",
                          const_cast<TDataSet*>(this));
        const TDbValue& stored = record.Values[static_cast<size_t>(field->FSlot)];
        if (key.IsNull() || stored.IsNull()) {
            if (key.IsNull() != stored.IsNull())
                return false;
            continue;
        }
        try {
            switch (field->FDataType) {
            case ftString:
            case ftWideString:
            case ftMemo:
            case ftUnknown: {
                AnsiString text = stored.AsString();
                const AnsiString wanted = key.AsString();
                if (options.Contains(loPartialKey))
                    text = CutAnsi(text, wanted.size());
                const bool same = options.Contains(loCaseInsensitive)
                                      ? WideCompareText(AnsiToWide(text), AnsiToWide(wanted)) == 0
                                      : text == wanted;
                if (!same)
                    return false;
                break;
            }
            case ftFloat:
                if (stored.AsFloat() != key.AsFloat())
                    return false;
                break;
            case ftDateTime:
                // Stored date-times carry milliseconds; compare at that resolution.
                if (std::llround(stored.AsDateTime() * MSecsPerDay) != std::llround(key.AsDateTime() * MSecsPerDay))
                    return false;
                break;
            case ftBoolean:
                if (stored.AsBoolean() != key.AsBoolean())
                    return false;
                break;
            default:
                if (stored.AsInteger() != key.AsInteger())
                    return false;
                break;
            }
        } catch (const EConvertError&) {
            // A key that cannot be read as the field's type matches nothing.
            return false;
        }
    }
    return true;
}

int TDataSet::FindRecord(const AnsiString& keyFields, const TDbValues& keyValues, TLocateOptions options) const
{
    CheckActive();
    const std::vector<TField*> fields = FieldList(keyFields);
    if (keyValues.size() != fields.size())
        DatabaseError("The number of key values does not match the key fields", const_cast<TDataSet*>(this));
    for (size_t i = 0; i < FRecords.size(); ++i)
        if (KeysMatch(fields, keyValues, options, FRecords[i]))
            return static_cast<int>(i);
    return -1;
}

bool TDataSet::Locate(const AnsiString& keyFields, const TDbValues& keyValues, TLocateOptions options)
{
    CheckActive();
    CheckBrowseMode();
    const int index = FindRecord(keyFields, keyValues, options);
    if (index < 0)
        return false;
    SetCurrent(index);
    return true;
}

bool TDataSet::Locate(const AnsiString& keyFields, const TDbValue& keyValue, TLocateOptions options)
{
    return Locate(keyFields, TDbValues{keyValue}, options);
}

TDbValue TDataSet::Lookup(const AnsiString& keyFields, const TDbValues& keyValues, const AnsiString& resultFields)
{
    const int index = FindRecord(keyFields, keyValues, {});
    if (index < 0)
        return TDbValue();
    TField* result = FieldList(resultFields).front();
    const int savedDisplay = FDisplayRecord;
    const TDataSetState savedState = FState;
    // Read the found record through the field, so that conversions and calculated values apply.
    FDisplayRecord = -1;
    FState = dsCalcFields;
    const TRecord* savedCalc = FCalcRecord;
    FCalcRecord = &FRecords[static_cast<size_t>(index)];
    TDbValue value;
    try {
        value = result->FFieldKind == fkLookup ? TDbValue() : GetFieldValue(result);
    } catch (...) {
        FState = savedState;
        FCalcRecord = savedCalc;
        FDisplayRecord = savedDisplay;
        throw;
    }
    FState = savedState;
    FCalcRecord = savedCalc;
    FDisplayRecord = savedDisplay;
    return value;
}

TDbValue TDataSet::Lookup(const AnsiString& keyFields, const TDbValue& keyValue, const AnsiString& resultFields)
{
    return Lookup(keyFields, TDbValues{keyValue}, resultFields);
}

TBookmark TDataSet::GetBookmark() const
{
    if (FState == dsInactive || FState == dsInsert || FCurrent < 0)
        return TBookmark();
    return TBookmark{FRecords[static_cast<size_t>(FCurrent)].Id};
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const
{
    if (bookmark.IsNull() || FState == dsInactive)
        return false;
    return std::any_of(FRecords.begin(), FRecords.end(), [&](const TRecord& r) { return r.Id == bookmark.Id; });
}

void TDataSet::GotoBookmark(const TBookmark& bookmark)
{
    CheckActive();
    CheckBrowseMode();
    for (size_t i = 0; i < FRecords.size(); ++i) {
        if (FRecords[i].Id == bookmark.Id && !bookmark.IsNull()) {
            SetCurrent(static_cast<int>(i));
            return;
        }
    }
    DatabaseError(SRecordNotFound, this);
}

int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const
{
    auto position = [&](const TBookmark& bookmark) {
        if (bookmark.IsNull())
            return -1;
        for (size_t i = 0; i < FRecords.size(); ++i)
            if (FRecords[i].Id == bookmark.Id)
                return static_cast<int>(i);
        return -1;
    };
    const int pa = position(a);
    const int pb = position(b);
    return pa < pb ? -1 : (pa > pb ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Refresh

void TDataSet::Refresh()
{
    CheckActive();
    CheckBrowseMode();
    InternalRefresh();
}

void TDataSet::InternalRefresh()
{
    ReloadRecords({});
}

void TDataSet::ReloadRecords(const std::vector<int>& keyColumns)
{
    TDbValues keys;
    if (FCurrent >= 0)
        for (int column : keyColumns)
            keys.push_back(FRecords[static_cast<size_t>(FCurrent)].Values[static_cast<size_t>(column)]);
    const int oldIndex = FCurrent;
    const std::vector<TFieldDef> oldDefs = FFieldDefs;

    InternalClose();
    FRecords.clear();
    try {
        InternalOpen();
    } catch (...) {
        DoClose(false);
        throw;
    }
    bool sameLayout = FFieldDefs.size() == oldDefs.size();
    for (size_t i = 0; sameLayout && i < oldDefs.size(); ++i)
        sameLayout = SameText(oldDefs[i].Name, FFieldDefs[i].Name);
    if (!sameLayout) {
        DoClose(false);
        DatabaseError("The columns of the dataset changed while it was open; it has been closed", this);
    }

    int index = -1;
    if (!keys.empty()) {
        for (size_t i = 0; i < FRecords.size() && index < 0; ++i) {
            bool same = true;
            for (size_t k = 0; k < keyColumns.size() && same; ++k)
                same = FRecords[i].Values[static_cast<size_t>(keyColumns[k])] == keys[k] ||
                       FRecords[i].Values[static_cast<size_t>(keyColumns[k])].AsString() == keys[k].AsString();
            if (same)
                index = static_cast<int>(i);
        }
    }
    if (index < 0)
        index = std::min(oldIndex, static_cast<int>(FRecords.size()) - 1);
    if (index < 0 && !FRecords.empty())
        index = 0;
    FCurrent = index;
    FBof = FRecords.empty();
    FEof = FRecords.empty();
    DataEvent(deDataSetChange);
}

void TDataSet::RequeryRecords()
{
    ReloadRecords({});
    First();
}

// ---------------------------------------------------------------------------------------------
// Data events

void TDataSet::DisableControls()
{
    ++FDisableCount;
}

void TDataSet::EnableControls()
{
    if (FDisableCount == 0)
        return;
    if (--FDisableCount > 0)
        return;
    const bool stateChange = FPendingStateChange;
    const bool dataChange = FPendingDataChange;
    FPendingStateChange = false;
    FPendingDataChange = false;
    if (stateChange)
        DataEvent(deUpdateState);
    if (dataChange || stateChange)
        DataEvent(deDataSetChange);
}

void TDataSet::DataEvent(TDataEvent event, TField* field, int scrollDistance)
{
    if (FDisableCount > 0) {
        if (event == deUpdateState)
            FPendingStateChange = true;
        else if (event != deUpdateRecord && event != deCheckBrowseMode && event != deFocusControl)
            FPendingDataChange = true;
        return;
    }
    // A source may leave (or join) while handling the event: iterate over a copy.
    const std::vector<TDataSource*> sources = FDataSources;
    for (TDataSource* source : sources)
        if (std::find(FDataSources.begin(), FDataSources.end(), source) != FDataSources.end())
            source->DataEvent(event, field, scrollDistance);
}

int TDataSet::VirtualCount() const
{
    return static_cast<int>(FRecords.size()) + (FState == dsInsert ? 1 : 0);
}

int TDataSet::VirtualCurrent() const
{
    return FState == dsInsert ? FInsertIndex : FCurrent;
}

void TDataSet::SetDisplayRecord(int virtualIndex)
{
    FDisplayRecord = virtualIndex == VirtualCurrent() ? -1 : virtualIndex;
}

// =============================================================================================
// TDataSource

TDataSource::TDataSource(TComponent* owner) : TComponent(owner)
{
}

TDataSource::~TDataSource()
{
    SetDataSet(nullptr);
    while (!FDataLinks.empty())
        FDataLinks.back()->SetDataSource(nullptr);
}

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == FDataSet)
        return;
    if (FDataSet != nullptr) {
        auto& sources = FDataSet->FDataSources;
        sources.erase(std::remove(sources.begin(), sources.end(), this), sources.end());
    }
    FDataSet = dataSet;
    if (FDataSet != nullptr)
        FDataSet->FDataSources.push_back(this);
    UpdateState();
}

void TDataSource::SetEnabled(bool enabled)
{
    if (enabled == FEnabled)
        return;
    FEnabled = enabled;
    UpdateState();
}

void TDataSource::Edit()
{
    if (FAutoEdit && FDataSet != nullptr && FDataSet->GetState() == dsBrowse)
        FDataSet->Edit();
}

void TDataSource::UpdateState()
{
    const TDataSetState state = FEnabled && FDataSet != nullptr ? FDataSet->GetState() : dsInactive;
    if (state == FState) {
        for (TDataLink* link : std::vector<TDataLink*>(FDataLinks))
            link->UpdateActiveAndEditing();
        return;
    }
    const TDataSetState prior = FState;
    FState = state;
    for (TDataLink* link : std::vector<TDataLink*>(FDataLinks))
        link->DataEvent(deUpdateState, nullptr, 0);
    if (GetComponentState().Contains(csDestroying))
        return;
    if (OnStateChange)
        OnStateChange(this);
    // Controls that only listen for data changes learn of the newly opened data this way.
    if (prior == dsInactive && OnDataChange)
        OnDataChange(this, nullptr);
}

void TDataSource::DataEvent(TDataEvent event, TField* field, int scrollDistance)
{
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    if (!FEnabled || FState == dsInactive)
        return;
    if (event == deUpdateRecord && OnUpdateData)
        OnUpdateData(this);
    for (TDataLink* link : std::vector<TDataLink*>(FDataLinks))
        link->DataEvent(event, field, scrollDistance);
    switch (event) {
    case deFieldChange:
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        if (OnDataChange)
            OnDataChange(this, event == deFieldChange ? field : nullptr);
        break;
    default:
        break;
    }
}

// =============================================================================================
// TDataLink

TDataLink::TDataLink() = default;

TDataLink::~TDataLink()
{
    if (FDataSource != nullptr) {
        auto& links = FDataSource->FDataLinks;
        links.erase(std::remove(links.begin(), links.end(), this), links.end());
    }
}

void TDataLink::SetDataSource(TDataSource* dataSource)
{
    if (dataSource == FDataSource)
        return;
    if (FDataSource != nullptr) {
        auto& links = FDataSource->FDataLinks;
        links.erase(std::remove(links.begin(), links.end(), this), links.end());
    }
    FDataSource = dataSource;
    if (FDataSource != nullptr)
        FDataSource->FDataLinks.push_back(this);
    UpdateActiveAndEditing();
}

TDataSet* TDataLink::GetDataSet() const
{
    return FDataSource != nullptr ? FDataSource->GetDataSet() : nullptr;
}

void TDataLink::SetReadOnly(bool readOnly)
{
    if (readOnly == FReadOnly)
        return;
    FReadOnly = readOnly;
    UpdateActiveAndEditing();
}

void TDataLink::UpdateActiveAndEditing()
{
    const bool active = FDataSource != nullptr && FDataSource->GetState() != dsInactive;
    const bool editing = active && !FReadOnly &&
                         (FDataSource->GetState() == dsEdit || FDataSource->GetState() == dsInsert);
    if (active != FActive) {
        FActive = active;
        FFirstRecord = 0;
        if (active)
            AdjustWindow();
        ActiveChanged();
    }
    if (editing != FEditing) {
        FEditing = editing;
        EditingChanged();
    }
}

void TDataLink::SetBufferCount(int count)
{
    count = std::max(1, count);
    if (count == FBufferCount)
        return;
    FBufferCount = count;
    if (FActive) {
        AdjustWindow();
        DataSetChanged();
    }
}

int TDataLink::AdjustWindow()
{
    TDataSet* dataSet = GetDataSet();
    if (dataSet == nullptr || !FActive)
        return 0;
    const int old = FFirstRecord;
    const int current = dataSet->VirtualCurrent();
    const int count = dataSet->VirtualCount();
    if (current < 0) {
        FFirstRecord = 0;
    } else if (current < FFirstRecord) {
        FFirstRecord = current;
    } else if (current >= FFirstRecord + FBufferCount) {
        FFirstRecord = current - FBufferCount + 1;
    }
    // Keep the window filled when records were removed at its end.
    if (FFirstRecord + FBufferCount > count)
        FFirstRecord = std::max(0, std::min(FFirstRecord, count - FBufferCount));
    if (current >= 0 && current < FFirstRecord)
        FFirstRecord = current;
    return FFirstRecord - old;
}

int TDataLink::GetActiveRecord() const
{
    TDataSet* dataSet = GetDataSet();
    if (dataSet == nullptr || !FActive)
        return 0;
    if (dataSet->FDisplayRecord >= 0)
        return dataSet->FDisplayRecord - FFirstRecord;
    return std::max(0, dataSet->VirtualCurrent() - FFirstRecord);
}

void TDataLink::SetActiveRecord(int index)
{
    TDataSet* dataSet = GetDataSet();
    if (dataSet != nullptr && FActive)
        dataSet->SetDisplayRecord(FFirstRecord + index);
}

int TDataLink::GetRecordCount() const
{
    TDataSet* dataSet = GetDataSet();
    if (dataSet == nullptr || !FActive)
        return 0;
    return std::clamp(dataSet->VirtualCount() - FFirstRecord, 0, FBufferCount);
}

bool TDataLink::Edit()
{
    if (!FReadOnly && FDataSource != nullptr)
        FDataSource->Edit();
    UpdateActiveAndEditing();
    return FEditing;
}

void TDataLink::UpdateRecord()
{
    FUpdating = true;
    try {
        UpdateData();
    } catch (...) {
        FUpdating = false;
        throw;
    }
    FUpdating = false;
}

void TDataLink::DataEvent(TDataEvent event, TField* field, int /*scrollDistance*/)
{
    switch (event) {
    case deUpdateState:
        UpdateActiveAndEditing();
        break;
    case deFieldChange:
    case deRecordChange:
        if (!FUpdating)
            RecordChanged(field);
        break;
    case deDataSetChange:
        AdjustWindow();
        DataSetChanged();
        break;
    case deDataSetScroll:
        DataSetScrolled(AdjustWindow());
        break;
    case deLayoutChange:
        AdjustWindow();
        LayoutChanged();
        break;
    case deUpdateRecord:
        UpdateRecord();
        break;
    case deCheckBrowseMode:
        CheckBrowseMode();
        break;
    case deFocusControl:
        FocusControl(field);
        break;
    }
}

bool TField::IsValidChar(WideChar) const { return true; }

bool TNumericField::IsValidChar(WideChar ch) const { return (ch >= u'0' && ch <= u'9') || ch == u'+' || ch == u'-'; }

bool TFloatField::IsValidChar(WideChar ch) const
{
    return TNumericField::IsValidChar(ch) || ch == static_cast<WideChar>(static_cast<unsigned char>(GetFormatSettings().DecimalSeparator))
           || ch == u'E' || ch == u'e';
}
