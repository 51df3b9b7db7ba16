// The dataset framework: TDataSet with its cursor, editing states and events, the TField family,
// TDataSource and TDataLink. Engines come in through derived datasets (see ADODB.h); the records
// of an open dataset are held in memory, as a static cursor keeps them.
#pragma once

#include "framework/core/Classes.h"
#include "framework/core/SysUtils.h"
#include "framework/data/DbValue.h"

#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

class TDataSet;
class TDataSource;
class TDataLink;
class TField;
class TFields;
class TObjectField;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields };
enum TFieldKind { fkData, fkCalculated, fkLookup };
enum TDataEvent {
    deFieldChange,
    deRecordChange,
    deDataSetChange,
    deDataSetScroll,
    deLayoutChange,
    deUpdateRecord,
    deUpdateState,
    deCheckBrowseMode,
    deFocusControl
};
enum TDataAction { daFail, daAbort, daRetry };
enum TLocateOption { loCaseInsensitive, loPartialKey };
// The forms a field's value is written as: AsString, the edit text, the display text.
enum TFieldTextMode { tmAsString, tmEditText, tmDisplayText };
// What a completed post, delete or cancel did to the record.
enum TRecordChange { rcInserted, rcUpdated, rcDeleted, rcInsertUndone, rcUpdateUndone };
using TLocateOptions = TSet<TLocateOption>;

// Raises EDatabaseError with the message, naming the component when one is given ("Name: message").
[[noreturn]] void DatabaseError(const AnsiString& message, TComponent* component = nullptr);

using TDataSetNotifyEvent = std::function<void(TDataSet* dataSet)>;
using TDataSetErrorEvent = std::function<void(TDataSet* dataSet, EDatabaseError& error, TDataAction& action)>;
using TFieldNotifyEvent = std::function<void(TField* sender)>;
using TFieldGetTextEvent = std::function<void(TField* sender, AnsiString& text, bool displayText)>;
using TFieldSetTextEvent = std::function<void(TField* sender, const AnsiString& text)>;
using TDataChangeEvent = std::function<void(TObject* sender, TField* field)>;

// A field class as a value: its type and its maker.
struct TFieldClass {
    const std::type_info* Type = nullptr;
    TField* (*Create)(TComponent* owner) = nullptr;
    friend bool operator==(const TFieldClass& a, const TFieldClass& b) { return *a.Type == *b.Type; }
};
template <class T>
TFieldClass FieldClassOf()
{
    return TFieldClass{&typeid(T), [](TComponent* owner) -> TField* { return new T(owner); }};
}

// Field classes offered to a design environment, which installs RegisterFieldsProc to take them. A running
// program has none: RegisterFields then raises EDatabaseError "Invalid field registration".
using TRegisterFieldsProc = std::function<void(const std::vector<TFieldClass>& fieldClasses)>;
extern TRegisterFieldsProc RegisterFieldsProc;
void RegisterFields(const std::vector<TFieldClass>& fieldClasses);

// A position in a dataset that survives scrolling, editing and deleting other records.
struct TBookmark {
    Int64 Id = -1;
    bool IsNull() const { return Id < 0; }
    friend bool operator==(const TBookmark&, const TBookmark&) = default;
};

// ---------------------------------------------------------------------------------------------
// Fields

class TField : public TComponent {
public:
    explicit TField(TComponent* owner);
    ~TField() override;

    TDataSet* GetDataSet() const { return FDataSet; }
    // Fields can join a dataset only while it is closed.
    void SetDataSet(TDataSet* dataSet);
    const AnsiString& GetFieldName() const { return FFieldName; }
    void SetFieldName(const AnsiString& name);
    // The object field this field is a member of (nullptr for one of the dataset's own fields).
    TObjectField* GetParentField() const { return FParentField; }
    // The name that finds the field from the dataset: "Address.City" for a member of a structured
    // field, "Readings[1]" for an element of an array, the field name for a field of the dataset.
    AnsiString GetFullName() const;
    TFieldType GetDataType() const { return FDataType; }
    TFieldKind GetFieldKind() const { return FFieldKind; }
    void SetFieldKind(TFieldKind kind);
    int GetSize() const { return FSize; }
    void SetSize(int size);
    // Whether a data-aware control lets a typed character in: any character, for a number only what a
    // number can hold (digits and signs, and for a float the decimal separator and exponent).
    virtual bool IsValidChar(WideChar ch) const;
    // The position among the dataset's fields (a member's: among its object field's fields).
    int GetIndex() const;
    void SetIndex(int index);

    AnsiString GetDisplayLabel() const { return FDisplayLabel.empty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const AnsiString& label);
    int GetDisplayWidth() const;
    void SetDisplayWidth(int width);
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool visible);
    // The mask an edit of the field takes ("pattern;save literals;blank", see Mask.h); a text field's
    // display text is the value laid out by it.
    const AnsiString& GetEditMask() const { return FEditMask; }
    void SetEditMask(const AnsiString& mask);
    bool GetRequired() const { return FRequired; }
    void SetRequired(bool required) { FRequired = required; }
    // Where a control shows the value: numbers to the right, everything else to the left, unless set.
    // A change tells the dataset's links, so a bound edit lines its text up anew.
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment alignment);
    // The value a new record starts with (as text, converted like AsString).
    const AnsiString& GetDefaultExpression() const { return FDefaultExpression; }
    void SetDefaultExpression(const AnsiString& expression) { FDefaultExpression = expression; }
    // True when the field can take a value now: not read-only, a data field, the dataset editable.
    bool GetCanModify() const;

    // Lookup fields: KeyFields of this dataset are looked up in LookupDataSet's LookupKeyFields and
    // LookupResultField is shown. Several key fields are separated by ";".
    TDataSet* GetLookupDataSet() const { return FLookupDataSet; }
    void SetLookupDataSet(TDataSet* dataSet);
    const AnsiString& GetLookupKeyFields() const { return FLookupKeyFields; }
    void SetLookupKeyFields(const AnsiString& fields) { FLookupKeyFields = fields; }
    const AnsiString& GetLookupResultField() const { return FLookupResultField; }
    void SetLookupResultField(const AnsiString& field) { FLookupResultField = field; }
    const AnsiString& GetKeyFields() const { return FKeyFields; }
    void SetKeyFields(const AnsiString& fields) { FKeyFields = fields; }
    bool GetLookup() const { return FFieldKind == fkLookup; }

    // The value of the active record. Conversions that cannot be made raise EConvertError.
    // An object field's value is the text of its members' values ("(Main street 4, Springfield)"
    // for a structure, "[12, 14]" for an array), null when every member is null; it is read-only.
    TDbValue GetValue() const;
    void SetValue(const TDbValue& value);
    bool IsNull() const;
    void Clear() { SetValue(TDbValue()); }

    virtual AnsiString GetAsString() const;
    virtual void SetAsString(const AnsiString& value);
    // The text of a text field keeps every character, whatever the ANSI code page; other fields give
    // their AsString text.
    WideString GetAsWideString() const;
    void SetAsWideString(const WideString& value);
    virtual int GetAsInteger() const;
    virtual void SetAsInteger(int value);
    virtual double GetAsFloat() const;
    virtual void SetAsFloat(double value);
    virtual bool GetAsBoolean() const;
    virtual void SetAsBoolean(bool value);
    virtual TDateTime GetAsDateTime() const;
    virtual void SetAsDateTime(TDateTime value);

    // The text shown (DisplayText) and the text edited (Text); OnGetText and OnSetText replace them.
    AnsiString GetDisplayText() const;
    AnsiString GetText() const;
    void SetText(const AnsiString& text);

    void FocusControl();

    TFieldNotifyEvent OnChange;
    TFieldNotifyEvent OnValidate;
    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;

protected:
    friend class TDataSet;
    friend class TFields;
    friend class TObjectField;

    TField(TComponent* owner, TFieldType dataType);
    void SetDataType(TFieldType dataType) { FDataType = dataType; }
    // The text of a non-null value in one of its forms.
    virtual AnsiString FormatValue(const TDbValue& value, TFieldTextMode mode) const;
    // The stored form of a value given to the field (range checks, truncation, conversions).
    virtual TDbValue ConvertForStorage(const TDbValue& value) const;
    virtual int DefaultDisplayWidth() const { return 10; }
    [[noreturn]] void RangeError(double value, double min, double max) const;
    // Tells the dataset's links that the way the field is shown changed.
    void LayoutChanged();
    void Notification(TComponent* component, TOperation operation) override;

private:
    TDbValue LookupValue() const;
    void CheckCanModify() const;

    TDataSet* FDataSet = nullptr;
    AnsiString FFieldName;
    TFieldType FDataType = ftUnknown;
    TFieldKind FFieldKind = fkData;
    int FSize = 0;
    AnsiString FDisplayLabel;
    AnsiString FEditMask;
    int FDisplayWidth = -1;
    bool FReadOnly = false;
    bool FVisible = true;
    bool FRequired = false;
    TAlignment FAlignment = taLeftJustify;
    AnsiString FDefaultExpression;
    TDataSet* FLookupDataSet = nullptr;
    AnsiString FLookupKeyFields;
    AnsiString FLookupResultField;
    AnsiString FKeyFields;
    // Where the dataset keeps this field's value in a record (data or calculated slot).
    int FSlot = -1;
    // Created by the dataset for a column (freed when it closes), not declared by the program.
    bool FDefaultField = false;
    TObjectField* FParentField = nullptr;
};

class TStringField : public TField {
public:
    // Text longer than Size is cut to Size characters (Size 0: no limit).
    explicit TStringField(TComponent* owner);
    // "True"/"Yes"/"T"/"Y"/"1" and their opposites, ignoring case.
    bool GetAsBoolean() const override;

protected:
    TStringField(TComponent* owner, TFieldType dataType);
    AnsiString FormatValue(const TDbValue& value, TFieldTextMode mode) const override;
    TDbValue ConvertForStorage(const TDbValue& value) const override;
    int DefaultDisplayWidth() const override;
};

// Text of Size UTF-16 code units. The value keeps every character (it never passes through the ANSI
// code page); AsString gives its ANSI conversion, AsWideString the text itself.
class TWideStringField : public TStringField {
public:
    explicit TWideStringField(TComponent* owner);

protected:
    TDbValue ConvertForStorage(const TDbValue& value) const override;
};

// A text column without a size: the value is the database's text, kept whole like a wide string's.
class TMemoField : public TStringField {
public:
    explicit TMemoField(TComponent* owner);

protected:
    TDbValue ConvertForStorage(const TDbValue& value) const override;
};

class TNumericField : public TField {
public:
    const AnsiString& GetDisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const AnsiString& format);
    const AnsiString& GetEditFormat() const { return FEditFormat; }
    void SetEditFormat(const AnsiString& format) { FEditFormat = format; }
    bool IsValidChar(WideChar ch) const override;

protected:
    TNumericField(TComponent* owner, TFieldType dataType) : TField(owner, dataType) { SetAlignment(taRightJustify); }

    AnsiString FDisplayFormat;
    AnsiString FEditFormat;
};

class TIntegerField : public TNumericField {
public:
    explicit TIntegerField(TComponent* owner);
    // A value outside MinValue..MaxValue (when either is set) raises EDatabaseError; so does one
    // outside the type's own range.
    int GetMinValue() const { return FMinValue; }
    void SetMinValue(int value) { FMinValue = value; }
    int GetMaxValue() const { return FMaxValue; }
    void SetMaxValue(int value) { FMaxValue = value; }

protected:
    TIntegerField(TComponent* owner, TFieldType dataType, Int64 typeMin, Int64 typeMax);
    AnsiString FormatValue(const TDbValue& value, TFieldTextMode mode) const override;
    TDbValue ConvertForStorage(const TDbValue& value) const override;

private:
    Int64 FTypeMin;
    Int64 FTypeMax;
    int FMinValue = 0;
    int FMaxValue = 0;
};

class TSmallintField : public TIntegerField {
public:
    explicit TSmallintField(TComponent* owner);
};

class TWordField : public TIntegerField {
public:
    explicit TWordField(TComponent* owner);
};

// Read-only: the engine numbers new records.
class TAutoIncField : public TIntegerField {
public:
    explicit TAutoIncField(TComponent* owner);
};

class TLargeintField : public TIntegerField {
public:
    explicit TLargeintField(TComponent* owner);
    Int64 GetAsLargeInt() const;
    void SetAsLargeInt(Int64 value);
};

class TFloatField : public TNumericField {
public:
    explicit TFloatField(TComponent* owner);
    // Significant digits of the default text (15).
    int GetPrecision() const { return FPrecision; }
    void SetPrecision(int precision);
    bool IsValidChar(WideChar ch) const override;

protected:
    AnsiString FormatValue(const TDbValue& value, TFieldTextMode mode) const override;
    TDbValue ConvertForStorage(const TDbValue& value) const override;

private:
    int FPrecision = 15;
};

class TBooleanField : public TField {
public:
    explicit TBooleanField(TComponent* owner);
    // "TrueText;FalseText" ("True;False" by default); also what SetAsString accepts.
    const AnsiString& GetDisplayValues() const { return FDisplayValues; }
    void SetDisplayValues(const AnsiString& values);

protected:
    AnsiString FormatValue(const TDbValue& value, TFieldTextMode mode) const override;
    TDbValue ConvertForStorage(const TDbValue& value) const override;
    int DefaultDisplayWidth() const override { return 5; }

private:
    AnsiString FDisplayValues = "True;False";
    AnsiString FTrueText = "True";
    AnsiString FFalseText = "False";
};

class TDateTimeField : public TField {
public:
    explicit TDateTimeField(TComponent* owner);
    // A FormatDateTime pattern; empty shows the short date and the long time (no date for a pure time).
    const AnsiString& GetDisplayFormat() const { return FDisplayFormat; }
    // Text is taken in the database's ISO form or the locale's form (StrToDateTime).
    void SetDisplayFormat(const AnsiString& format);

protected:
    AnsiString FormatValue(const TDbValue& value, TFieldTextMode mode) const override;
    TDbValue ConvertForStorage(const TDbValue& value) const override;
    int DefaultDisplayWidth() const override { return 18; }

private:
    AnsiString FDisplayFormat;
};

// A date without a time of day, and a time of day without a date: the same value as a date-time field,
// shown as the short date or the long time until a DisplayFormat is set.
class TDateField : public TDateTimeField {
public:
    using TDateTimeField::TDateTimeField;

protected:
    AnsiString FormatValue(const TDbValue& value, TFieldTextMode mode) const override;
};

class TTimeField : public TDateTimeField {
public:
    using TDateTimeField::TDateTimeField;

protected:
    AnsiString FormatValue(const TDbValue& value, TFieldTextMode mode) const override;
};

// A field whose value is made of fields of its own (the members of a structure, the elements of an
// array). A dataset with ObjectView makes them from columns named with the members' paths; the
// members read and write the columns, the object field itself is read-only.
class TObjectField : public TField {
public:
    ~TObjectField() override;
    TFields* GetFields() const { return FFields.get(); }
    int GetFieldCount() const;

protected:
    TObjectField(TComponent* owner, TFieldType dataType);
    // The members' widths with room for the separators, at most 40 characters.
    int DefaultDisplayWidth() const override;

private:
    friend class TField;
    friend class TDataSet;
    // Takes the member into Fields (the field frees its members).
    void AddMember(TField* member);
    // The members' texts in parentheses (a structure) or brackets (an array); null when all are null.
    TDbValue ComposedValue() const;

    std::unique_ptr<TFields> FFields;
};

// A structure: its members are named fields ("Address" with "City" and "Street").
class TADTField : public TObjectField {
public:
    explicit TADTField(TComponent* owner);
};

// An array: its elements are named after it with their position ("Readings[0]", "Readings[1]").
class TArrayField : public TObjectField {
public:
    explicit TArrayField(TComponent* owner);
};

// Makes the field object of a type (nullptr for ftUnknown).
TField* CreateFieldOfType(TFieldType dataType, TComponent* owner);

// The fields of a dataset in their order.
class TFields {
public:
    explicit TFields(TDataSet* dataSet) : FDataSet(dataSet) {}

    int GetCount() const { return static_cast<int>(FList.size()); }
    int Count() const { return GetCount(); }
    // EListError "List index out of bounds (%d)" outside 0 .. Count - 1.
    TField* GetField(int index) const;
    TField* operator[](int index) const { return GetField(index); }
    // By name, ignoring case; a member of an object field also by its full name ("Address.City").
    // Null when none.
    TField* FindField(const AnsiString& name) const;
    // EDatabaseError "Field 'name' not found" when none.
    TField* FieldByName(const AnsiString& name) const;
    int IndexOf(const TField* field) const;
    TDataSet* GetDataSet() const { return FDataSet; }

private:
    friend class TDataSet;
    friend class TField;
    friend class TObjectField;

    TDataSet* FDataSet;
    std::vector<TField*> FList;
};

// ---------------------------------------------------------------------------------------------
// Datasets

// One column as the engine describes it, from which a default field is made.
struct TFieldDef {
    AnsiString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;
    bool ReadOnly = false;
    // Carried for the engine's bookkeeping (a row identity); no default field is made for it.
    bool Hidden = false;
};

class TDataSet : public TComponent {
public:
    explicit TDataSet(TComponent* owner);
    ~TDataSet() override;

    void Open();
    void Close();
    bool GetActive() const { return FState != dsInactive; }
    void SetActive(bool active);
    TDataSetState GetState() const { return FState; }

    void First();
    void Last();
    void Next();
    void Prior();
    // Moves by distance records (negative: backwards); returns how far it actually moved.
    int MoveBy(int distance);
    bool GetEof() const { return FEof; }
    bool GetBof() const { return FBof; }
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    int GetRecordCount() const;
    int RecordCount() const { return GetRecordCount(); }
    // 1-based position of the current record; 0 when there is none (or while inserting a new one).
    int GetRecNo() const;
    void SetRecNo(int recNo);
    bool IsEmpty() const;

    TFields* GetFields() const { return FFields.get(); }
    int GetFieldCount() const { return FFields->GetCount(); }
    TField* FieldByName(const AnsiString& name) const { return FFields->FieldByName(name); }
    TField* FindField(const AnsiString& name) const { return FFields->FindField(name); }
    // The columns the engine offers (known while open, and after one open).
    const std::vector<TFieldDef>& GetFieldDefs() const { return FFieldDefs; }
    // With ObjectView the fields made for the columns (not declared ones) group the columns named with
    // a path: "Address.City" and "Address.Street" become the members City and Street of one structure
    // field Address, "Readings[0]" and "Readings[1]" the elements of one array field Readings, nested
    // as deep as the names go. Off (the default), every column is a field of its own. Set while closed.
    bool GetObjectView() const { return FObjectView; }
    void SetObjectView(bool value);

    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    // Puts the dataset into browse state: a modified record is posted, an unmodified one cancelled.
    void CheckBrowseMode();
    // Data links write their controls' pending values into the fields.
    void UpdateRecord();
    bool GetModified() const { return FModified; }
    bool GetCanModify() const;

    // Reads the records again from the engine, staying on the current record when it still exists.
    void Refresh();

    // Moves to the first record whose key fields (separated by ";") match the values.
    bool Locate(const AnsiString& keyFields, const TDbValues& keyValues, TLocateOptions options = {});
    bool Locate(const AnsiString& keyFields, const TDbValue& keyValue, TLocateOptions options = {});
    // The result fields' value (one field; the first of several) of the first record matching the
    // keys, without moving; null when none matches.
    TDbValue Lookup(const AnsiString& keyFields, const TDbValues& keyValues, const AnsiString& resultFields);
    TDbValue Lookup(const AnsiString& keyFields, const TDbValue& keyValue, const AnsiString& resultFields);

    TBookmark GetBookmark() const;
    void GotoBookmark(const TBookmark& bookmark);
    void FreeBookmark(TBookmark& bookmark) { bookmark = TBookmark(); }
    bool BookmarkValid(const TBookmark& bookmark) const;
    // Negative, zero or positive by the records' order; null bookmarks sort first.
    int CompareBookmarks(const TBookmark& a, const TBookmark& b) const;

    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

    // Calculated fields are filled by OnCalcFields whenever a record is read.
    bool GetAutoCalcFields() const { return FAutoCalcFields; }
    void SetAutoCalcFields(bool value) { FAutoCalcFields = value; }

    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent OnNewRecord, OnCalcFields;
    TDataSetErrorEvent OnPostError, OnDeleteError;

protected:
    friend class TField;
    friend class TFields;
    friend class TDataSource;
    friend class TDataLink;

    // One record: the data values in column order, the calculated values, and an identity that
    // bookmarks refer to.
    struct TRecord {
        Int64 Id = -1;
        TDbValues Values;
        TDbValues CalcValues;
        bool Calculated = false;
    };

    // What a derived dataset supplies.
    // Reads the records: call SetFieldDefs first, then AddRecord for each record.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() {}
    // Writes a new record (inserted true) or a changed one to the engine. The record may be updated
    // with what the engine assigned (an auto-increment key, defaults). `original` is the record
    // before the edit (empty values when inserting).
    virtual void InternalPost(TRecord& record, const TRecord& original, bool inserted);
    virtual void InternalDelete(const TRecord& record);
    // Whether the engine lets records be changed at all.
    virtual bool EngineCanModify() const { return false; }
    // After a post, a delete or a cancel, for engines that report record changes.
    virtual void RecordChangeDone(TRecordChange /*change*/) {}
    // Reads the records again (Refresh); the default keeps the position by record number.
    virtual void InternalRefresh();

    void SetFieldDefs(std::vector<TFieldDef> defs);
    void AddRecord(TDbValues values);
    void CheckActive() const;
    void CheckInactive() const;
    void DataEvent(TDataEvent event, TField* field = nullptr, int scrollDistance = 0);
    // Re-runs InternalOpen without the open and close events, keeping the position on the record
    // with the same values in the columns keyColumns when it is still there (else by number).
    void ReloadRecords(const std::vector<int>& keyColumns);
    // Reads the records again and goes to the first one (no open or close events).
    void RequeryRecords();

    // Closes without the close events; quiet (no notifications) when the dataset is being destroyed.
    // A derived dataset calls it from its own destructor, while its InternalClose still exists.
    void DoClose(bool fromDestructor);

private:
    void SetState(TDataSetState state);
    void DoOpen();
    void BindFields();
    void CreateDefaultFields();
    void UnbindFields();
    // The fields that hold a column or a calculated value: the dataset's fields with the members of
    // object fields in their place.
    std::vector<TField*> ValueFields() const;
    void AddField(TField* field);
    void RemoveField(TField* field);
    void DoBeforeScroll();
    void DoAfterScroll();
    void InitNewRecord();
    void CheckRequiredFields();
    void Calculate(TRecord& record);
    void CallEvent(const TDataSetNotifyEvent& event);
    bool RunWithErrorEvent(const std::function<void()>& operation, const TDataSetErrorEvent& errorEvent);
    void SetCurrent(int index);

    // The record fields read from: the edit buffer, the record a data link points at, or the current.
    const TRecord* ActiveRecordData() const;
    const TRecord* RecordAt(int virtualIndex) const;
    void SetFieldValue(TField* field, const TDbValue& value);
    TDbValue GetFieldValue(const TField* field) const;
    bool KeysMatch(const std::vector<TField*>& fields, const TDbValues& values, TLocateOptions options,
                   const TRecord& record) const;
    int FindRecord(const AnsiString& keyFields, const TDbValues& keyValues, TLocateOptions options) const;
    std::vector<TField*> FieldList(const AnsiString& names) const;

    // Records in the window of a data link: virtual index (counting an inserted record) to record.
    int VirtualCount() const;
    int VirtualCurrent() const;
    void SetDisplayRecord(int virtualIndex);
    void ScrollTo(int index, bool bof, bool eof);

    std::unique_ptr<TFields> FFields;
    std::vector<TFieldDef> FFieldDefs;
    std::vector<TRecord> FRecords;
    std::vector<TDataSource*> FDataSources;
    Int64 FNextId = 0;
    TDataSetState FState = dsInactive;
    int FCurrent = -1;
    bool FBof = true;
    bool FEof = true;
    bool FModified = false;
    bool FAutoCalcFields = true;
    bool FObjectView = false;
    TRecord FEditRecord;
    TRecord FOriginalRecord;
    int FInsertIndex = -1;
    int FDisplayRecord = -1;  // virtual index set through a data link's ActiveRecord, -1 none
    const TRecord* FCalcRecord = nullptr;
    int FDisableCount = 0;
    bool FPendingStateChange = false;
    bool FPendingDataChange = false;
    bool FInEvent = false;
    int FCalcSlots = 0;
    int FDataSlots = 0;
};

// ---------------------------------------------------------------------------------------------
// Data sources and data links

class TDataSource : public TComponent {
public:
    explicit TDataSource(TComponent* owner);
    ~TDataSource() override;

    TDataSet* GetDataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* dataSet);
    // The dataset's state; dsInactive when there is none or the source is disabled.
    TDataSetState GetState() const { return FState; }
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool enabled);
    bool GetAutoEdit() const { return FAutoEdit; }
    void SetAutoEdit(bool autoEdit) { FAutoEdit = autoEdit; }
    // Puts the dataset into edit state when AutoEdit allows and it is browsing.
    void Edit();

    TDataChangeEvent OnDataChange;
    TNotifyEvent OnStateChange;
    TNotifyEvent OnUpdateData;

private:
    friend class TDataSet;
    friend class TDataLink;

    void DataEvent(TDataEvent event, TField* field, int scrollDistance);
    void UpdateState();

    TDataSet* FDataSet = nullptr;
    bool FEnabled = true;
    bool FAutoEdit = true;
    TDataSetState FState = dsInactive;
    std::vector<TDataLink*> FDataLinks;
};

// What a data-aware control holds: it follows one data source and is told of every change.
class TDataLink : public TPersistent {
public:
    TDataLink();
    ~TDataLink() override;

    TDataSource* GetDataSource() const { return FDataSource; }
    // A link whose data source is fixed refuses another one (EDatabaseError "The data source of this
    // link cannot be changed"), though it lets go of its own: its control is fed by its container.
    void SetDataSource(TDataSource* dataSource);
    bool GetDataSourceFixed() const { return FDataSourceFixed; }
    void SetDataSourceFixed(bool value) { FDataSourceFixed = value; }
    TDataSet* GetDataSet() const;
    // The data source is enabled and its dataset open.
    bool GetActive() const { return FActive; }
    // The dataset is in edit or insert state (and the link is not read-only).
    bool GetEditing() const { return FEditing; }
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly);

    // The link's window of records: BufferCount records starting at its first record; ActiveRecord
    // is the current record's place in it. Setting ActiveRecord lets the fields read that record
    // until it is set back.
    int GetBufferCount() const { return FBufferCount; }
    void SetBufferCount(int count);
    int GetActiveRecord() const;
    void SetActiveRecord(int index);
    // Records in the window (at most BufferCount).
    int GetRecordCount() const;

    // Puts the dataset into edit state through the data source; true when it is editing.
    bool Edit();
    // Asks the control for its pending value (UpdateData), as posting does.
    void UpdateRecord();

protected:
    virtual void ActiveChanged() {}
    virtual void CheckBrowseMode() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int /*distance*/) { DataSetChanged(); }
    virtual void EditingChanged() {}
    virtual void FocusControl(TField* /*field*/) {}
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField* /*field*/) {}
    virtual void UpdateData() {}

private:
    bool FDataSourceFixed = false;
    friend class TDataSource;
    friend class TDataSet;

    void DataEvent(TDataEvent event, TField* field, int scrollDistance);
    void UpdateActiveAndEditing();
    // Keeps the current record inside the window; returns how far the window moved.
    int AdjustWindow();

    TDataSource* FDataSource = nullptr;
    bool FActive = false;
    bool FEditing = false;
    bool FReadOnly = false;
    bool FUpdating = false;
    int FBufferCount = 1;
    int FFirstRecord = 0;
};
