// The binary node records a form keeps for a Unicode tree view ("Utf8Data"): read into a tree's
// nodes; nodes that were read write records that read back and write again byte for byte.
#include "fuzz/FuzzTarget.h"

#include "controls/unicode/Uktcomctrls.h"
#include "framework/controls/Forms.h"

VD_FUZZ_TARGET(tree_node_stream)
{
    static TForm* form = [] {
        auto* made = new TForm(nullptr);
        made->SetBounds(0, 0, 300, 200);
        return made;
    }();
    static TUktTreeView* tree = [] {
        auto* made = new TUktTreeView(form);
        made->SetParent(form);
        made->SetBounds(0, 0, 280, 180);
        return made;
    }();
    TUktTreeNodes* nodes = tree->Items();
    try {
        TStringStream in(AnsiString(reinterpret_cast<const char*>(data), size));
        nodes->ReadData(&in);
    } catch (const Exception&) {
        return 0;
    }
    TStringStream first;
    nodes->WriteData(&first);
    try {
        TStringStream again(first.DataString());
        nodes->ReadData(&again);
    } catch (const Exception&) {
        __builtin_trap();
    }
    TStringStream second;
    nodes->WriteData(&second);
    if (second.DataString() != first.DataString())
        __builtin_trap();
    return 0;
}
