#include "framework/core/Classes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A component that records what it is told, in one journal shared by a test's components.
class TProbe : public TComponent {
public:
    TProbe(TComponent* owner, const AnsiString& name, std::vector<AnsiString>* journal)
        : TComponent(owner), FJournal(journal)
    {
        SetName(name);
    }
    ~TProbe() override
    {
        if (FJournal != nullptr)
            FJournal->push_back("free " + GetName());
    }

    void Notification(TComponent* component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        if (FJournal != nullptr && component != this)
            FJournal->push_back(GetName() + (operation == opInsert ? " +" : " -") + component->GetName());
        if (operation == opRemove && component == FPartner)
            FPartner = nullptr;
    }

    void Destroying() override
    {
        // Still the whole object here: the derived name and journal are reachable.
        if (FJournal != nullptr && !ComponentState().Contains(csDestroying))
            FJournal->push_back("destroying " + GetName());
        TComponent::Destroying();
    }

    void SetPartner(TComponent* partner)
    {
        FPartner = partner;
        if (partner != nullptr)
            partner->FreeNotification(this);
    }

    TComponent* FPartner = nullptr;
    std::vector<AnsiString>* FJournal;
};

using Journal = std::vector<AnsiString>;

}  // namespace

TEST(Component, OwnerFreesItsComponentsLastInsertedFirst)
{
    Journal journal;
    auto* owner = new TProbe(nullptr, "Owner", &journal);
    new TProbe(owner, "A", &journal);
    new TProbe(owner, "B", &journal);
    auto* c = new TProbe(owner, "C", &journal);
    new TProbe(c, "CChild", &journal);
    EXPECT_EQ(owner->ComponentCount(), 3);
    EXPECT_EQ(owner->Components(2), c);
    EXPECT_EQ(c->ComponentIndex(), 2);
    EXPECT_EQ(owner->FindComponent("b")->GetName(), "B");
    EXPECT_EQ(owner->FindComponent("CChild"), nullptr);  // only the owner's own components

    journal.clear();
    delete owner;
    // The whole tree learns first that it is being destroyed; then each destructor runs before those
    // of its components.
    EXPECT_EQ(journal, (Journal{"destroying Owner", "destroying A", "destroying B", "destroying C", "destroying CChild",
                                "free Owner", "free C", "free CChild", "free B", "free A"}));
}

TEST(Component, InsertionAndRemovalAreAnnouncedToTheOwnerAndItsComponents)
{
    Journal journal;
    TProbe owner(nullptr, "Owner", &journal);
    new TProbe(&owner, "A", &journal);
    journal.clear();
    auto* b = new TProbe(&owner, "", &journal);
    b->SetName("B");
    EXPECT_EQ(journal, (Journal{"A +", "Owner +"}));  // told before the name was given

    journal.clear();
    delete b;  // deleted directly: it leaves its owner, which tells its components
    EXPECT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(owner.FindComponent("B"), nullptr);
    EXPECT_EQ(journal, (Journal{"destroying B", "free B", "A -B", "Owner -B"}));
}

TEST(Component, FreeNotificationReachesThePartnerBeforeAnythingIsFreed)
{
    Journal journal;
    auto form = std::make_unique<TProbe>(nullptr, "Form", &journal);
    auto* source = new TProbe(form.get(), "Source", &journal);
    new TProbe(source, "Inner", &journal);
    TProbe watcher(nullptr, "Watcher", &journal);
    TProbe otherWatcher(nullptr, "Other", &journal);
    watcher.SetPartner(source);
    otherWatcher.SetPartner(source);
    EXPECT_TRUE(source->ComponentState().Contains(csFreeNotification));

    journal.clear();
    form.reset();  // the owner frees Source
    EXPECT_EQ(watcher.FPartner, nullptr);
    EXPECT_EQ(otherWatcher.FPartner, nullptr);
    // When the owner frees Source, its partners hear of it (the latest first) before Source's own
    // destructor and its component's run.
    EXPECT_EQ(journal, (Journal{"destroying Form", "destroying Source", "destroying Inner", "free Form",
                                "Other -Source", "Watcher -Source", "free Source", "free Inner"}));

    // The pairing is mutual and ends with either side.
    journal.clear();
    auto* a = new TProbe(nullptr, "A", &journal);
    auto* b = new TProbe(nullptr, "B", &journal);
    a->SetPartner(b);
    delete a;
    b->FJournal = nullptr;
    delete b;  // must not tell the freed A anything
    EXPECT_EQ(journal, (Journal{"destroying A", "B -A", "free A"}));
}

TEST(Component, RemovedFreeNotificationIsNotSent)
{
    Journal journal;
    auto* source = new TProbe(nullptr, "Source", &journal);
    TProbe watcher(nullptr, "Watcher", &journal);
    watcher.SetPartner(source);
    source->RemoveFreeNotification(&watcher);
    delete source;
    EXPECT_EQ(watcher.FPartner, source);  // stale on purpose: nobody told it
    EXPECT_EQ(journal, (Journal{"destroying Source", "free Source"}));
}

namespace {

// Frees the component it watches, or itself, when told that its partner goes.
class TChainReaction : public TComponent {
public:
    using TComponent::TComponent;

    void Notification(TComponent* component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        if (operation != opRemove || component != FPartner)
            return;
        FPartner = nullptr;
        if (FVictim != nullptr) {
            TComponent* victim = FVictim;
            FVictim = nullptr;
            delete victim;
        }
        if (FFreeSelf)
            delete this;
    }

    void Watch(TComponent* partner)
    {
        FPartner = partner;
        partner->FreeNotification(this);
    }

    TComponent* FPartner = nullptr;
    TComponent* FVictim = nullptr;
    bool FFreeSelf = false;
};

}  // namespace

TEST(Component, ComponentsThatFreeEachOtherInNotificationStaySound)
{
    // While an owner frees its components (the last inserted first), the watcher of c frees c's
    // sibling a, which the owner has not reached yet; b, paired with a, frees itself when a goes.
    // Leaks or a second free would show under the sanitizers.
    auto* owner = new TComponent(nullptr);
    auto* a = new TChainReaction(owner);
    auto* c = new TChainReaction(owner);
    auto* w = new TChainReaction(nullptr);
    w->Watch(c);
    w->FVictim = a;
    w->FFreeSelf = true;
    auto* b = new TChainReaction(nullptr);
    b->Watch(a);
    b->FFreeSelf = true;
    delete owner;

    // Three components watching one source, each freeing the next one on the list.
    auto* source = new TComponent(nullptr);
    std::vector<TChainReaction*> watchers;
    for (int i = 0; i < 3; ++i) {
        watchers.push_back(new TChainReaction(nullptr));
        watchers.back()->Watch(source);
    }
    watchers[2]->FVictim = watchers[1];
    watchers[0]->FFreeSelf = true;
    delete source;
    EXPECT_EQ(watchers[2]->FPartner, nullptr);
    delete watchers[2];

    // A component freeing its sibling while the owner announces a removal.
    auto* parent = new TComponent(nullptr);
    auto* first = new TChainReaction(parent);
    auto* second = new TChainReaction(parent);
    auto* third = new TComponent(parent);
    second->FPartner = third;
    second->FVictim = first;
    delete third;
    EXPECT_EQ(parent->ComponentCount(), 1);
    EXPECT_EQ(parent->Components(0), second);
    delete parent;
}

TEST(Component, NamesAreIdentifiersUniqueAmongSiblings)
{
    TComponent owner(nullptr);
    auto* a = new TComponent(&owner);
    auto* b = new TComponent(&owner);
    a->SetName("Button1");
    try {
        b->SetName("BUTTON1");
        FAIL() << "a duplicate name was taken";
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), "A component named BUTTON1 already exists");
    }
    for (const char* bad : {"1st", "has space", "a-b"}) {
        SCOPED_TRACE(bad);
        try {
            b->SetName(bad);
            FAIL() << "an invalid name was taken";
        } catch (const EComponentError& e) {
            EXPECT_EQ(e.Message(), AnsiString("Component name \"") + bad + "\" is not a valid identifier");
        }
    }
    EXPECT_EQ(b->GetName(), "");
    a->SetName("BUTTON1");  // the same component may change the case of its own name
    EXPECT_EQ(a->GetName(), "BUTTON1");
    b->SetName("_Edit2");
    b->SetName("");
    EXPECT_EQ(owner.FindComponent(""), nullptr);

    // Moving a component to an owner that already has its name is refused and changes nothing.
    TComponent other(nullptr);
    auto* twin = new TComponent(&other);
    twin->SetName("Button1");
    EXPECT_THROW(owner.InsertComponent(twin), EComponentError);
    EXPECT_EQ(twin->Owner(), &other);
    twin->SetName("Button2");
    owner.InsertComponent(twin);
    EXPECT_EQ(twin->Owner(), &owner);
    EXPECT_EQ(other.ComponentCount(), 0);
}

TEST(Component, StateFlagsFollowDesigningLoadingAndDestruction)
{
    TComponent owner(nullptr);
    auto* child = new TComponent(&owner);
    owner.SetDesigning(true);
    EXPECT_TRUE(child->ComponentState().Contains(csDesigning));
    auto* late = new TComponent(&owner);
    EXPECT_TRUE(late->ComponentState().Contains(csDesigning));  // takes the owner's design state
    owner.SetDesigning(false, false);
    EXPECT_FALSE(owner.ComponentState().Contains(csDesigning));
    EXPECT_TRUE(child->ComponentState().Contains(csDesigning));

    child->IncludeComponentState(csLoading);
    child->Loaded();
    EXPECT_FALSE(child->ComponentState().Contains(csLoading));

    child->SetComponentIndex(5);  // clamped to the last place
    EXPECT_EQ(owner.Components(1), child);
    EXPECT_THROW(owner.Components(2), EListError);

    // csDestroying is visible to the owned components while the owner goes.
    struct TSpy : TComponent {
        using TComponent::TComponent;
        ~TSpy() override { *FSeen = Owner() == nullptr && ComponentState().Contains(csDestroying); }
        bool* FSeen = nullptr;
    };
    bool seen = false;
    auto* parent = new TComponent(nullptr);
    (new TSpy(parent))->FSeen = &seen;
    delete parent;
    EXPECT_TRUE(seen);
}

TEST(Persistent, AssignWithoutSupportRaisesConvertError)
{
    TStringList list;
    TComponent component(nullptr);
    try {
        component.Assign(&list);
        FAIL() << "assigned";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TStringList to a TComponent");
    }
    try {
        list.Assign(nullptr);
        FAIL() << "assigned";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a nil to a TStringList");
    }
}
