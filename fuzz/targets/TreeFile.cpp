// Tree text files, one node a line indented by tabs: read into a tree view; a tree that was read is
// saved and read again into the same shape.
#include "fuzz/FuzzTarget.h"

#include "controls/unicode/Uktcomctrls.h"
#include "framework/controls/Forms.h"
#include "framework/core/TextCodec.h"

namespace {

WideString Shape(TUktTreeView* tree)
{
    WideString result;
    for (TUktTreeNode* node = tree->Items()->GetFirstNode(); node; node = node->GetNext())
        result += WideString(static_cast<size_t>(node->GetLevel()), u'\t') + node->GetText() + u"\n";
    return result;
}

}  // namespace

VD_FUZZ_TARGET(tree_file)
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
    const AnsiString name = FuzzScratchFolder() + "/fuzz-tree.txt";
    WriteFuzzFile(name, data, size);
    const WideString wideName = Utf8ToWide(name);
    tree->Items()->Clear();
    try {
        tree->LoadFromFile(wideName);
    } catch (const Exception&) {
        return 0;
    }
    const WideString shape = Shape(tree);
    try {
        tree->SaveToFile(wideName);
        tree->Items()->Clear();
        tree->LoadFromFile(wideName);
    } catch (const Exception&) {
        __builtin_trap();
    }
    if (Shape(tree) != shape)
        __builtin_trap();
    return 0;
}
