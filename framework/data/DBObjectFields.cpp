// Object fields (structures and arrays whose members are fields of their own) and the grouping of a
// dataset's columns into them by the paths in the columns' names.

#include "framework/data/DB.h"
#include "framework/data/DBInternal.h"

#include "framework/core/TextCodec.h"

#include <algorithm>

using namespace DBInternal;

// =============================================================================================
// TObjectField

TObjectField::TObjectField(TComponent* owner, TFieldType dataType)
    : TField(owner, dataType), FFields(std::make_unique<TFields>(nullptr))
{
}

TObjectField::~TObjectField()
{
    // A member leaves the list as it goes.
    while (!FFields->FList.empty())
        delete FFields->FList.back();
}

int TObjectField::GetFieldCount() const
{
    return FFields->GetCount();
}

void TObjectField::AddMember(TField* member)
{
    member->FParentField = this;
    member->FDataSet = GetDataSet();
    FFields->FDataSet = GetDataSet();
    FFields->FList.push_back(member);
}

int TObjectField::DefaultDisplayWidth() const
{
    int width = 2;
    for (TField* member : FFields->FList)
        width += member->GetDisplayWidth() + 2;
    return std::min(width, 40);
}

TDbValue TObjectField::ComposedValue() const
{
    WideString text;
    bool null = true;
    for (TField* member : FFields->FList) {
        if (member != FFields->FList.front())
            text += u", ";
        if (member->IsNull())
            continue;
        null = false;
        switch (member->GetDataType()) {
        case ftString:
        case ftWideString:
        case ftMemo:
        case ftADT:
        case ftArray:
            text += member->GetAsWideString();
            break;
        default:
            text += AnsiToWide(member->GetDisplayText());
            break;
        }
    }
    if (null)
        return TDbValue();
    return TDbValue::Wide(GetDataType() == ftArray ? u"[" + text + u"]" : u"(" + text + u")");
}

TADTField::TADTField(TComponent* owner) : TObjectField(owner, ftADT)
{
}

TArrayField::TArrayField(TComponent* owner) : TObjectField(owner, ftArray)
{
}

// =============================================================================================
// The dataset's default fields

namespace {

struct TPathStep {
    AnsiString Name;
    // "[n]": an element of an array rather than a named member.
    bool Element = false;
};

// The steps of a column name read as a path: "Address.City" is Address, City; "Readings[1]" is
// Readings, [1]. False for a name that is no path (an empty step, a bracket without a number).
bool SplitPath(const AnsiString& name, std::vector<TPathStep>& steps)
{
    steps.clear();
    size_t i = 0;
    auto readName = [&] {
        const size_t start = i;
        while (i < name.size() && name[i] != '.' && name[i] != '[' && name[i] != ']')
            ++i;
        if (i == start)
            return false;
        steps.push_back({name.substr(start, i - start), false});
        return true;
    };
    if (!readName())
        return false;
    while (i < name.size()) {
        if (name[i] == '.') {
            ++i;
            if (!readName())
                return false;
        } else if (name[i] == '[') {
            const size_t start = i++;
            const size_t digits = i;
            while (i < name.size() && name[i] >= '0' && name[i] <= '9')
                ++i;
            if (i == digits || i >= name.size() || name[i] != ']')
                return false;
            ++i;
            steps.push_back({name.substr(start, i - start), true});
        } else {
            return false;
        }
    }
    return true;
}

// A step of the paths with what lies under it: a column (a leaf) or members.
struct TPathNode {
    TPathStep Step;
    int Column = -1;
    std::vector<std::unique_ptr<TPathNode>> Members;
    // Every column under a top-level node, in order: what stays flat when the names do not make one
    // object (a column "Address" beside "Address.City", members mixed with elements).
    std::vector<int> Columns;
    bool Conflict = false;
};

}  // namespace

void TDataSet::CreateDefaultFields()
{
    auto makeLeaf = [&](size_t column, const AnsiString& name) {
        const TFieldDef& def = FFieldDefs[column];
        TField* field = CreateFieldOfType(def.DataType == ftUnknown ? ftWideString : def.DataType, this);
        field->FDefaultField = true;
        field->FFieldName = name;
        field->FSize = def.Size;
        if (def.ReadOnly)
            field->FReadOnly = true;
        field->FSlot = static_cast<int>(column);
        return field;
    };

    if (!FObjectView) {
        for (size_t i = 0; i < FFieldDefs.size(); ++i)
            if (!FFieldDefs[i].Hidden)
                AddField(makeLeaf(i, FFieldDefs[i].Name));
        return;
    }

    TPathNode root;
    std::vector<TPathStep> steps;
    for (size_t i = 0; i < FFieldDefs.size(); ++i) {
        const TFieldDef& def = FFieldDefs[i];
        if (def.Hidden)
            continue;
        if (!SplitPath(def.Name, steps))
            steps = {{def.Name, false}};
        TPathNode* node = &root;
        TPathNode* top = nullptr;
        for (const TPathStep& step : steps) {
            auto found = std::find_if(node->Members.begin(), node->Members.end(), [&](const auto& member) {
                return member->Step.Element == step.Element && SameText(member->Step.Name, step.Name);
            });
            TPathNode* next;
            if (found != node->Members.end()) {
                next = found->get();
            } else {
                // Members and elements do not mix under one name.
                if (node != &root && !node->Members.empty() && node->Members.front()->Step.Element != step.Element)
                    top->Conflict = true;
                node->Members.push_back(std::make_unique<TPathNode>());
                next = node->Members.back().get();
                next->Step = step;
            }
            if (top == nullptr)
                top = next;
            // A column cannot be a leaf and hold members at once.
            if (node->Column >= 0)
                top->Conflict = true;
            node = next;
        }
        if (node->Column >= 0 || !node->Members.empty())
            top->Conflict = true;
        node->Column = static_cast<int>(i);
        top->Columns.push_back(static_cast<int>(i));
    }

    std::function<TField*(const TPathNode&, TObjectField*)> make = [&](const TPathNode& node, TObjectField* parent) {
        const AnsiString name = parent != nullptr && node.Step.Element ? parent->FFieldName + node.Step.Name : node.Step.Name;
        if (node.Members.empty()) {
            TField* field = makeLeaf(static_cast<size_t>(node.Column), name);
            if (parent != nullptr)
                parent->AddMember(field);
            return field;
        }
        TObjectField* object;
        if (node.Members.front()->Step.Element)
            object = new TArrayField(this);
        else
            object = new TADTField(this);
        object->FDefaultField = true;
        object->FFieldName = name;
        object->FReadOnly = true;
        if (parent != nullptr)
            parent->AddMember(object);
        else
            AddField(object);
        for (const auto& member : node.Members)
            make(*member, object);
        return static_cast<TField*>(object);
    };

    for (const auto& top : root.Members) {
        if (top->Conflict || top->Members.empty()) {
            for (int column : top->Columns)
                AddField(makeLeaf(static_cast<size_t>(column), FFieldDefs[static_cast<size_t>(column)].Name));
        } else {
            make(*top, nullptr);
        }
    }
}
