// The dataset framework: cursor, editing states, events in the framework's order. Fields are in
// DBFields.cpp, the data source and data links in DBDataSource.cpp.

#include "framework/data/DB.h"
#include "framework/data/DBInternal.h"

#include "framework/core/TextCodec.h"
#include "framework/controls/Mask.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const SDataSetOpen = "Cannot perform this operation on an open dataset";
const char* const SNotEditing = "Dataset not in edit or insert mode";
const char* const SDataSetReadOnly = "Cannot modify a read-only dataset";
const char* const SDataSetEmpty = "Cannot perform this operation on an empty dataset";
const char* const SRecordNotFound = "Record not found";

// Splits a list such as "A; B;;" into A and B: names are trimmed and empty ones are skipped, so a
// trailing semicolon does no harm.
std::vector<AnsiString> SplitFieldNames(const AnsiString& names)
{
    std::vector<AnsiString> result;
    size_t start = 0;
    // The last name sets end to names.size(), so start becomes size + 1 and the loop ends; start
    // == size is one more pass over an empty name.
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

} // namespace

namespace DBInternal {

AnsiString Quoted(const AnsiString& name)
{
    return "'" + name + "'";
}

// Cuts 8-bit text to at most maxBytes bytes; in UTF-8 never inside a character.
AnsiString CutAnsi(const AnsiString& text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    size_t end = maxBytes;
    // text[end] is the first byte cut off and exists because the text is longer than maxBytes.
    // While it is a UTF-8 continuation byte the cut moves back: for bytes 61 C3 A9 and maxBytes 2,
    // text[2] is A9, so end becomes 1 and only 61 is kept.
    if (GetACP() == 65001)
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
    return text.substr(0, end);
}

}  // namespace DBInternal

using namespace DBInternal;

void DatabaseError(const AnsiString& message, TComponent* component)
{
    // A named component goes in front of the message ("Name: message"); without a component, or
    // with an unnamed one, the message stands alone.
    if (component != nullptr && !component->GetName().empty())
        throw EDatabaseError(component->GetName() + ": " + message);
    throw EDatabaseError(message);
}

// Hook that must be set before RegisterFields is called; while it is empty, RegisterFields raises
// EDatabaseError.
TRegisterFieldsProc RegisterFieldsProc;

void RegisterFields(const std::vector<TFieldClass>& fieldClasses)
{
    if (!RegisterFieldsProc)
        DatabaseError("Invalid field registration");
    RegisterFieldsProc(fieldClasses);
}

// =============================================================================================
// TDataSet

TDataSet::TDataSet(TComponent* owner) : TComponent(owner), FFields(std::make_unique<TFields>(this))
{
}

// Closes without notifying the data sources, then detaches them. The InternalClose reached from
// here is TDataSet's own, because a derived part is already destroyed; a descendant with resources
// of its own has to release them in its destructor.
TDataSet::~TDataSet()
{
    DoClose(true);
    // Relies on SetDataSet(nullptr) taking the source out of FDataSources; otherwise the loop
    // would not end.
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

// Tells the data sources about a real change of state. Code that borrows a state for a moment
// (Calculate, Lookup) or closes from the destructor assigns FState directly to avoid this event.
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

// Opening an open dataset does nothing. A failure in DoOpen skips AfterOpen, and AfterScroll
// follows only when there is a record to stand on.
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

// InternalOpen has to come before BindFields, since fields are matched against the field
// definitions it sets. Record Ids start again at 0, so a bookmark kept from an earlier opening may
// match a different record.
void TDataSet::DoOpen()
{
    FRecords.clear();
    FNextId = 0;
    try {
        InternalOpen();
        BindFields();
    } catch (...) {
        // FState is still dsInactive here and DoClose would return at once, so the cleanup is done
        // step by step before the error goes on.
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
    // The state changes last, so that sources reacting to the event find the records, the fields
    // and the cursor in place.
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

// Shared by Close, the destructor and failed reloads; it fires no BeforeClose or AfterClose. The
// state turns inactive before the records go, so a listener told of the change already sees a
// closed dataset.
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
    // Deletes the default fields, so pointers to them are invalid after a close; persistent fields
    // survive with their slot reset.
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
    // Gives the record exactly one value per field definition: missing values become null and
    // surplus ones are dropped. Code that indexes Values by a field's slot depends on this.
    values.resize(FFieldDefs.size());
    TRecord record;
    // The Id stays with the record when inserts and deletes shift its position; bookmarks hold
    // this Id, not an index.
    record.Id = FNextId++;
    record.Values = std::move(values);
    FRecords.push_back(std::move(record));
}

void TDataSet::AddField(TField* field)
{
    FFields->FList.push_back(field);
    field->FDataSet = this;
}

// Takes the field out of the list without freeing it.
void TDataSet::RemoveField(TField* field)
{
    // A field that goes while the dataset is open takes the open cursor with it.
    if (GetActive() && !field->FDefaultField)
        DoClose(GetComponentState().Contains(csDestroying));
    auto& list = FFields->FList;
    list.erase(std::remove(list.begin(), list.end(), field), list.end());
    field->FDataSet = nullptr;
}

// Connects fields to columns. Without persistent fields a default set is created; a single
// persistent field is enough to prevent that, and columns no field names are then not reachable
// through fields.
void TDataSet::BindFields()
{
    bool persistent = false;
    for (TField* field : FFields->FList)
        persistent = persistent || !field->FDefaultField;

    if (!persistent) {
        CreateDefaultFields();
        FCalcSlots = 0;
        return;
    }

    int calcSlots = 0;
    for (TField* field : FFields->FList) {
        // A slot left from an earlier binding must not survive, as a negative slot is the sign
        // below that no column matched.
        field->FSlot = -1;
        switch (field->FFieldKind) {
        case fkData: {
            for (size_t i = 0; i < FFieldDefs.size(); ++i) {
                // Names are compared ignoring case and the first matching column wins. A field
                // size of 0 is filled in from the column, while a size already set is kept.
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
            // Calculated fields are numbered apart from the columns, as their slot points into
            // CalcValues: two of them get 0 and 1 however many data fields lie between them.
            field->FSlot = calcSlots++;
            break;
        case fkLookup: {
            if (field->FLookupDataSet == nullptr || field->FKeyFields.empty() || field->FLookupKeyFields.empty() ||
                field->FLookupResultField.empty() || field->FLookupDataSet == this)
                DatabaseError("Lookup information for field " + Quoted(field->FFieldName) + " is incomplete", this);
            // The results of these FieldList calls are dropped; they are made so that a wrong name
            // fails while the dataset opens. The lookup dataset must be open before its own field
            // names can be resolved.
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

// A real change requires a closed dataset; setting the present value again passes even while it is
// open.
void TDataSet::SetObjectView(bool value)
{
    if (value == FObjectView)
        return;
    CheckInactive();
    FObjectView = value;
}

std::vector<TField*> TDataSet::ValueFields() const
{
    std::vector<TField*> result;
    // Depth first, members in their object field's place.
    std::function<void(const TFields*)> walk = [&](const TFields* fields) {
        for (TField* field : fields->FList) {
            if (auto* object = dynamic_cast<TObjectField*>(field))
                walk(object->GetFields());
            else
                result.push_back(field);
        }
    };
    // The walk starts at the top-level fields. An object field is replaced by its members, so
    // fields A, O(B, C), D give A, B, C, D.
    walk(FFields.get());
    return result;
}

void TDataSet::UnbindFields()
{
    // Default fields are collected first and deleted after the walk, because a field leaving
    // through RemoveField erases from FList and would upset the loop over it.
    std::vector<TField*> defaults;
    for (TField* field : FFields->FList) {
        field->FSlot = -1;
        if (field->FDefaultField)
            defaults.push_back(field);
    }
    for (TField* field : defaults)
        delete field;
}

// The result has at least one field: a list with no names, such as "" or ";", raises an error.
// Lookup relies on this when it takes the first element.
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

// Counts from 1; 0 means no current record or a new one that is not posted yet.
int TDataSet::GetRecNo() const
{
    if (FState == dsInsert || FCurrent < 0)
        return 0;
    return FCurrent + 1;
}

// A record being inserted counts, so an empty dataset stops being empty as soon as Insert starts.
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

// Common end of cursor moves. The caller passes a valid index (-1 for no record) and both flags;
// the sources get the signed distance, for example -3 for a move from index 4 to 1.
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
    // With no records the index comes out as -1, and both the begin and end flags are set.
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

// Moves by up to distance records and returns how far the cursor really went. With 10 records and
// FCurrent 7, MoveBy(5) aims at 12, stops at 9, sets FEof and returns 2.
int TDataSet::MoveBy(int distance)
{
    CheckActive();
    CheckBrowseMode();
    DoBeforeScroll();
    // FEof is set by a move past the last record, not by landing on it: with 3 records, Next from
    // index 1 reaches 2 with FEof false, and the following Next stays there and sets it. That lets
    // a loop until Eof process the last record. Once the flag is set, a further move that way
    // returns 0 without AfterScroll.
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
    // A number out of range, or that of the current record, is ignored without an error, though a
    // pending edit has already been posted or cancelled above.
    if (recNo < 1 || recNo > static_cast<int>(FRecords.size()) || recNo - 1 == FCurrent)
        return;
    DoBeforeScroll();
    ScrollTo(recNo - 1, false, false);
    DoAfterScroll();
}

// Does no range check: Locate and GotoBookmark pass an index they have just found. Both flags are
// cleared even when the target is the first or last record.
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

// Settles a pending edit before the cursor moves or the records change. Linked controls hand over
// their input in UpdateRecord, which may set FModified, so the choice between Post and Cancel has
// to come after it. If Post raises, the caller stops before moving and the edit stays open.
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

// Does nothing when already editing or inserting, and starts an insert when there are no records.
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
    // Editing works on a copy, so FRecords stays unchanged until Post and Cancel just drops the
    // copy. The second copy keeps the values as they were before the edit, for InternalPost.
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
    // The new record will go before the current one, or to index 0 when there is none. FCurrent
    // itself does not move, which is how Cancel finds the old position again.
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

// Common part of Insert and Append, which have already set FInsertIndex and fired BeforeInsert and
// BeforeScroll.
void TDataSet::InitNewRecord()
{
    FEditRecord = TRecord();
    // The Id is used up even if the insert is cancelled, so two records of one opening do not
    // share one.
    FEditRecord.Id = FNextId++;
    FEditRecord.Values.assign(FFieldDefs.size(), TDbValue());
    FOriginalRecord = FEditRecord;
    FModified = false;
    // The state must be dsInsert before OnNewRecord runs, because SetFieldValue refuses to store
    // values in browse state.
    SetState(dsInsert);
    try {
        // Defaults are converted and written straight into the record, so they trigger neither
        // OnValidate nor OnChange. A default that cannot be converted ends the insert through the
        // handler below.
        for (TField* field : ValueFields())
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

// Runs the operation until it succeeds or the error handler gives up. Without a handler the action
// stays daFail and the error is passed on; an action other than daFail and daAbort tries again,
// with no limit on the number of tries. Exceptions that are not EDatabaseError go straight
// through.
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

// Stops at the first required data field that is null, moves the focus there and raises. Read-only
// fields are exempt, as they cannot be filled in by hand.
void TDataSet::CheckRequiredFields()
{
    for (TField* field : ValueFields()) {
        if (field->FRequired && !field->FReadOnly && field->FFieldKind == fkData &&
            FEditRecord.Values[static_cast<size_t>(field->FSlot)].IsNull()) {
            field->FocusControl();
            DatabaseError("Field " + Quoted(field->GetDisplayLabel()) + " must have a value");
        }
    }
}

// Writes the pending record through InternalPost and then takes it into FRecords. If writing
// fails, the dataset stays in its edit or insert state with the entered values, so the user can
// correct them and post again.
void TDataSet::Post()
{
    CheckActive();
    if (FState != dsEdit && FState != dsInsert)
        return;
    UpdateRecord();
    DataEvent(deCheckBrowseMode);
    // Runs before the check for required fields, so a handler can still fill them in.
    CallEvent(BeforePost);
    const bool inserting = FState == dsInsert;
    RunWithErrorEvent(
        [&] {
            CheckRequiredFields();
            // InternalPost may alter the record it is given. It works on a copy, so a failed
            // attempt leaves FEditRecord as it was for the retry.
            TRecord written = FEditRecord;
            InternalPost(written, FOriginalRecord, inserting);
            FEditRecord = std::move(written);
        },
        OnPostError);
    // The stored values may differ from those entered, so calculated fields are worked out again
    // at the next read.
    FEditRecord.Calculated = false;
    if (inserting) {
        // The clamp keeps the insertion point within the list should the number of records have
        // changed since the insert began.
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
    // The record has to be in FRecords before the state leaves dsInsert, because VirtualCount adds
    // one row for a pending insert. With 5 records, listeners see 6 rows before and after.
    SetState(dsBrowse);
    DataEvent(deDataSetChange);
    RecordChangeDone(inserting ? rcInserted : rcUpdated);
    CallEvent(AfterPost);
}

// Drops the edit copy; FRecords was not touched by the edit. FCurrent still points to the record
// that was current before, also after an insert.
void TDataSet::Cancel()
{
    CheckActive();
    if (FState != dsEdit && FState != dsInsert)
        return;
    DataEvent(deCheckBrowseMode);
    CallEvent(BeforeCancel);
    // Remembered here because SetState below overwrites the state that RecordChangeDone has to be
    // told about.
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

// During an insert this just cancels the new record. During an edit the unposted changes are lost
// together with the record.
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
    // The record leaves FRecords only after InternalDelete has succeeded; if it fails, the list
    // and the cursor stay as they were.
    RunWithErrorEvent([&] { InternalDelete(FRecords[static_cast<size_t>(FCurrent)]); }, OnDeleteError);
    FRecords.erase(FRecords.begin() + FCurrent);
    // The following record moves up into the deleted one's place, so the index usually stays.
    // Deleting the last of 5 (index 4) steps back to 3, and deleting the sole record gives -1.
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

// Default for descendants that cannot write: posting fails as on a read-only dataset.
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
    // A pending insert takes a row of its own and shifts the later ones. With 3 records and
    // FInsertIndex 1, rows 0, 1, 2, 3 are record 0, the new record, record 1 and record 2; row 4
    // gives null.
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
    // The order of these tests decides which record the fields read: the one being calculated or
    // looked up, then the row chosen by SetDisplayRecord, then the edit copy, then the current
    // record. Null means there is none, and the fields read as null.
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
    // Marked before the handler runs, so that reading a calculated field inside OnCalcFields
    // returns its present value instead of starting the calculation again.
    record.Calculated = true;
    // Sized even when no handler will run, so calculated fields then read as null.
    record.CalcValues.assign(static_cast<size_t>(FCalcSlots), TDbValue());
    if (!OnCalcFields || FCalcSlots == 0 || !FAutoCalcFields)
        return;
    const TDataSetState saved = FState;
    const TRecord* savedRecord = FCalcRecord;
    // Under dsCalcFields both reads and writes of fields go to FCalcRecord. The previous state and
    // record are restored afterwards, also on an exception, which lets a calculation run inside a
    // Lookup.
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
    // A field without a slot, such as a lookup field or one not bound, reads as null here.
    if (record == nullptr || field->FSlot < 0)
        return TDbValue();
    if (field->FFieldKind == fkCalculated) {
        // Calculated values are worked out at the first read and kept in the record until an edit
        // or a post clears the mark; the casts allow that from a const method.
        if (!record->Calculated)
            const_cast<TDataSet*>(this)->Calculate(const_cast<TRecord&>(*record));
        const auto slot = static_cast<size_t>(field->FSlot);
        return slot < record->CalcValues.size() ? record->CalcValues[slot] : TDbValue();
    }
    const auto slot = static_cast<size_t>(field->FSlot);
    return slot < record->Values.size() ? record->Values[slot] : TDbValue();
}

// Stores a value in the edit copy, or in the calculated values while OnCalcFields runs. The order
// is conversion, store, OnValidate, data events, then OnChange.
void TDataSet::SetFieldValue(TField* field, const TDbValue& value)
{
    if (FState == dsCalcFields) {
        // Inside OnCalcFields only calculated fields accept values; the record's columns are
        // protected from the handler.
        if (field->FFieldKind != fkCalculated)
            DatabaseError("Field " + Quoted(field->GetDisplayLabel()) + " cannot be modified");
        auto* record = const_cast<TRecord*>(FCalcRecord);
        record->CalcValues[static_cast<size_t>(field->FSlot)] = field->ConvertForStorage(value);
        return;
    }
    if (FState != dsEdit && FState != dsInsert)
        DatabaseError(SNotEditing, this);
    field->CheckCanModify();
    // An object field holds no column of its own: its members take the values.
    if (field->FFieldKind != fkData || field->FSlot < 0)
        DatabaseError("Field " + Quoted(field->GetDisplayLabel()) + " cannot be modified");
    // Converted before the slot is touched, so a value that does not fit raises and leaves the
    // record unchanged.
    const TDbValue stored = field->ConvertForStorage(value);
    TDbValue& slot = FEditRecord.Values[static_cast<size_t>(field->FSlot)];
    const TDbValue previous = slot;
    slot = stored;
    // The handler reads the new value through the field, which is why it is stored first. If the
    // handler raises, the old value returns and the record is not marked as modified.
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
    // An object field's value is made of its members': it changed with them.
    for (TObjectField* parent = field->FParentField; parent != nullptr; parent = parent->FParentField)
        DataEvent(deFieldChange, parent);
    if (field->OnChange)
        field->OnChange(field);
}

// ---------------------------------------------------------------------------------------------
// Searching and bookmarks

bool TDataSet::KeysMatch(const std::vector<TField*>& fields, const TDbValues& values, TLocateOptions options,
                         const TRecord& record) const
{
    // Every field has to match; the first difference ends the comparison.
    for (size_t i = 0; i < fields.size(); ++i) {
        const TField* field = fields[i];
        const TDbValue& key = i < values.size() ? values[i] : TDbValue();
        if (field->FFieldKind != fkData)
            DatabaseError("Field " + Quoted(field->FFieldName) + " cannot be used as a search key",
                          const_cast<TDataSet*>(this));
        const TDbValue& stored = record.Values[static_cast<size_t>(field->FSlot)];
        // A null key matches a null value and nothing else.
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
                // The stored text is cut to the byte length of the key: key "Ab" finds "Abel",
                // since "Abel" is cut to "Ab". An empty key that is not null therefore matches any
                // text that is not null.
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

// Searches from the first record and returns the index of the first match, or -1, without moving
// the cursor. It compares the stored records, so changes not yet posted are not seen.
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

// A pending edit is posted or cancelled before the search, so its result can be found too. Without
// a match the cursor stays put and no scroll events fire.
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

// Reads one value from the first matching record without moving the cursor or ending an edit. Null
// comes back both when nothing matches and when the value found is null.
TDbValue TDataSet::Lookup(const AnsiString& keyFields, const TDbValues& keyValues, const AnsiString& resultFields)
{
    const int index = FindRecord(keyFields, keyValues, {});
    if (index < 0)
        return TDbValue();
    // All names in the list are resolved, but the value of the first one is returned.
    TField* result = FieldList(resultFields).front();
    const int savedDisplay = FDisplayRecord;
    const TDataSetState savedState = FState;
    // Read the found record through the field, so that conversions and calculated values apply.
    FDisplayRecord = -1;
    // Borrowing dsCalcFields makes GetFieldValue read from FCalcRecord. It is assigned directly,
    // so the data sources are not told of a change that lasts for one read.
    FState = dsCalcFields;
    const TRecord* savedCalc = FCalcRecord;
    FCalcRecord = &FRecords[static_cast<size_t>(index)];
    TDbValue value;
    try {
        // A result field that is itself a lookup field gives null, so lookups are not chained.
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

// Gives a null bookmark when closed, during an insert or without a current record.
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

// Orders two bookmarks by the present position of their records. A null bookmark or one whose
// record is gone counts as position -1, so it sorts before the existing records and equals another
// such bookmark.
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
    // Without key columns the cursor is restored by position alone; a descendant that knows the
    // key can pass its columns instead.
    ReloadRecords({});
}

void TDataSet::ReloadRecords(const std::vector<int>& keyColumns)
{
    // The key values of the current record are copied now because the records are about to be
    // cleared.
    TDbValues keys;
    if (FCurrent >= 0)
        for (int column : keyColumns)
            keys.push_back(FRecords[static_cast<size_t>(FCurrent)].Values[static_cast<size_t>(column)]);
    const int oldIndex = FCurrent;
    const std::vector<TFieldDef> oldDefs = FFieldDefs;

    // Closes just the engine side: the state and the field bindings stay, so linked controls do
    // not see the dataset close. Record Ids go on counting, so records added through AddRecord get
    // new ones and older bookmarks no longer match.
    InternalClose();
    FRecords.clear();
    try {
        InternalOpen();
    } catch (...) {
        // Without records the dataset cannot stay open, so it is closed fully before the error
        // goes on.
        DoClose(false);
        throw;
    }
    // The fields keep their slots across the reload, so the same names must come back in the same
    // order; otherwise a field would read another column.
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
            // Comparing the text as well accepts a key that came back in another type, such as the
            // number 5 and the string "5".
            for (size_t k = 0; k < keyColumns.size() && same; ++k)
                same = FRecords[i].Values[static_cast<size_t>(keyColumns[k])] == keys[k] ||
                       FRecords[i].Values[static_cast<size_t>(keyColumns[k])].AsString() == keys[k].AsString();
            if (same)
                index = static_cast<int>(i);
        }
    }
    // When the record is gone or no key was given, the old position is used, limited to the last
    // record: old index 9 with 7 records gives 6.
    if (index < 0)
        index = std::min(oldIndex, static_cast<int>(FRecords.size()) - 1);
    // Covers a dataset that was empty before and has records now.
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
    // Calls nest: each one needs its own EnableControls before events flow again.
    ++FDisableCount;
}

void TDataSet::EnableControls()
{
    if (FDisableCount == 0)
        return;
    if (--FDisableCount > 0)
        return;
    // The flags are copied and cleared before any event goes out, since a handler may disable the
    // controls again and collect new pending changes.
    const bool stateChange = FPendingStateChange;
    const bool dataChange = FPendingDataChange;
    FPendingStateChange = false;
    FPendingDataChange = false;
    if (stateChange)
        DataEvent(deUpdateState);
    // However many changes were held back, the sources get one data change, and after a state
    // change they get it as well.
    if (dataChange || stateChange)
        DataEvent(deDataSetChange);
}

void TDataSet::DataEvent(TDataEvent event, TField* field, int scrollDistance)
{
    // State and data changes are remembered for EnableControls. Requests to write input back, to
    // check browse mode or to set the focus are dropped, so a Post made while disabled does not
    // collect text still waiting in the controls.
    if (FDisableCount > 0) {
        if (event == deUpdateState)
            FPendingStateChange = true;
        else if (event != deUpdateRecord && event != deCheckBrowseMode && event != deFocusControl)
            FPendingDataChange = true;
        return;
    }
    // A source may leave (or join) while handling the event: iterate over a copy.
    const std::vector<TDataSource*> sources = FDataSources;
    // The list is checked again for each source because one that left during the event may no
    // longer exist; one that joined is not told of this event.
    for (TDataSource* source : sources)
        if (std::find(FDataSources.begin(), FDataSources.end(), source) != FDataSources.end())
            source->DataEvent(event, field, scrollDistance);
}

// Number of rows to display; together with VirtualCurrent and RecordAt it counts a pending insert
// as a row at FInsertIndex.
int TDataSet::VirtualCount() const
{
    return static_cast<int>(FRecords.size()) + (FState == dsInsert ? 1 : 0);
}

int TDataSet::VirtualCurrent() const
{
    return FState == dsInsert ? FInsertIndex : FCurrent;
}

// Lets the fields read another row without moving the cursor. The current row is stored as -1,
// which makes ActiveRecordData follow its normal path to the edit copy or the current record.
void TDataSet::SetDisplayRecord(int virtualIndex)
{
    FDisplayRecord = virtualIndex == VirtualCurrent() ? -1 : virtualIndex;
}
