// The dataset framework's links: TDataSource between a dataset and its data links, and TDataLink.

#include "framework/data/DB.h"

#include <algorithm>

// =============================================================================================
// TDataSource

TDataSource::TDataSource(TComponent* owner) : TComponent(owner)
{
}

// Dropping the data set first takes the state to dsInactive while the links are still attached, so
// they are told before they are let go.
TDataSource::~TDataSource()
{
    SetDataSet(nullptr);
    // SetDataSource(nullptr) erases the link from FDataLinks, which is what ends this loop. A
    // fixed link may also be released this way.
    while (!FDataLinks.empty())
        FDataLinks.back()->SetDataSource(nullptr);
}

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    // The source and the data set point at each other, so the old set forgets this source before
    // FDataSet changes. UpdateState comes last because it reads the state of the new set.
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
    // A disabled source, or one without a data set, counts as dsInactive whatever the data set
    // itself is doing.
    const TDataSetState state = FEnabled && FDataSet != nullptr ? FDataSet->GetState() : dsInactive;
    if (state == FState) {
        // The loop walks a copy, so a link that attaches or detaches in its handler does not
        // invalidate the iteration.
        for (TDataLink* link : std::vector<TDataLink*>(FDataLinks))
            link->UpdateActiveAndEditing();
        return;
    }
    const TDataSetState prior = FState;
    // The new state is stored before the links hear of it, because UpdateActiveAndEditing asks the
    // source for its state.
    FState = state;
    for (TDataLink* link : std::vector<TDataLink*>(FDataLinks))
        link->DataEvent(deUpdateState, nullptr, 0);
    // During destruction the links have been told by now, but the source's own event handlers are
    // left out.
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
    // This event is handled ahead of the activity test below, since it is the one that can bring
    // the source out of dsInactive.
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    if (!FEnabled || FState == dsInactive)
        return;
    // The source's handler runs before the links write their pending data.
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
        // The field is passed on for deFieldChange alone; with the other events nullptr tells the
        // handler not to look at a single field.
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

// The link erases itself directly instead of calling SetDataSource, so no ActiveChanged or
// EditingChanged is raised from a half-destroyed object.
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
    // Letting go of the source (it or the control goes) is always allowed.
    if (FDataSourceFixed && dataSource != nullptr)
        DatabaseError("The data source of this link cannot be changed");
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

// Editing implies active, so a read-only link or one on an inactive source never counts as
// editing. Both flags are stored before their callback runs, and AdjustWindow needs FActive
// already set because it does nothing on an inactive link.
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

// Moves the link's window of FBufferCount records just far enough to hold the current one, and
// returns the shift, negative when it moves up. With 5 rows starting at 0 and record 7 of 20
// current, the window starts at 3 and the result is 3.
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

// While the data set has a display record set, that one is reported relative to this link's
// window, the reverse of the sum in SetActiveRecord. Otherwise the current record counts.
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
    // Near the end fewer rows than the buffer are filled: 12 records with the window at 10 and 5
    // rows give 2.
    return std::clamp(dataSet->VirtualCount() - FFirstRecord, 0, FBufferCount);
}

bool TDataLink::Edit()
{
    if (!FReadOnly && FDataSource != nullptr)
        FDataSource->Edit();
    // The source may decline, for instance without FAutoEdit, so the flags are worked out afresh
    // and the result says whether editing is really on.
    UpdateActiveAndEditing();
    return FEditing;
}

void TDataLink::UpdateRecord()
{
    // While the flag is set, DataEvent holds back RecordChanged, so field changes raised by
    // UpdateData do not refresh the link halfway through. It is cleared on an exception too, or
    // later changes would be ignored.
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
        // The distance sent with the event is ignored; what counts is how far this link's own
        // window moved, which depends on its buffer count.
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
