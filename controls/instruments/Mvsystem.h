// Non-visual components of the Mv library: a shared store of bitmaps the bitmap controls take their
// pictures from (and are told when it changes), and a string list as a component with change events.
#pragma once

#include "controls/instruments/Mvclasses.h"
#include "controls/instruments/Mvcontrols.h"

#include <memory>

class TMvBitmapList : public TMvSharedComponent {
public:
    explicit TMvBitmapList(TComponent* owner);
    ~TMvBitmapList() override;

    TMvBitmaps* GetBitmaps() const { return FBitmaps.get(); }
    void SetBitmaps(TMvBitmaps* value) { FBitmaps->Assign(value); }
    // The list's own bitmap at index (not a copy); none outside the list.
    TBitmap* GetBitmap(int index) const;

    TNotifyEvent OnChange;

protected:
    virtual void Changed();

private:
    void BitmapsChanged(TObject* sender);

    std::unique_ptr<TMvBitmaps> FBitmaps;
};

class TMvStringList : public TMvComponent {
public:
    explicit TMvStringList(TComponent* owner);
    ~TMvStringList() override;

    TStrings* GetStrings() const { return FStrings.get(); }
    void SetStrings(TStrings* value) { FStrings->Assign(value); }
    bool GetSorted() const { return FStrings->GetSorted(); }
    void SetSorted(bool value) { FStrings->SetSorted(value); }
    int GetCount() const { return FStrings->GetCount(); }

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    virtual void Change();
    virtual void Changing();

private:
    std::unique_ptr<TStringList> FStrings;
};

// Links a bitmap control to a bitmap list: the control hears of every change of the list's bitmaps and
// forgets a list that is freed. Each control keeps one and forwards its Notification.
class TMvBitmapListLink {
public:
    TMvBitmapListLink(TComponent* client, TNotifyEvent changed);
    ~TMvBitmapListLink();
    TMvBitmapList* GetList() const { return FList; }
    // Unlinks from the old list (if any) and links into value (which may be none).
    void SetList(TMvBitmapList* value);
    // The list's bitmap at index; none without a list or outside it.
    TBitmap* GetBitmap(int index) const { return FList ? FList->GetBitmap(index) : nullptr; }
    // Call from the client's Notification: a list being freed is forgotten. True when it was ours.
    bool Removed(TComponent* component, TOperation operation);

private:
    TComponent* FClient;
    TMvChangeLink FLink;
    TMvBitmapList* FList = nullptr;
};
