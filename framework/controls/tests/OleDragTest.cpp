// Drag and drop: data objects with clipboard formats and files, and a drop target that receives the
// toolkit's drag events (the road by which drags from this process and from other programs arrive).
#include "framework/controls/OleDrag.h"

#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/qt/WindowBackend.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Logs the calls a drop target receives and keeps copies of the dropped data, so that a test can
// check them after the drag is over.
class TRecordingTarget : public TDropTarget {
public:
    // Returned by DragEnter and Drop but not by DragOver, which works out its effect from the keys
    // and the allowed effects.
    DWORD Answer = DROPEFFECT_COPY;
    std::vector<std::string> Calls;
    AnsiString DroppedText;
    std::vector<Byte> DroppedCells;
    TPoint LastPoint;

    DWORD DragEnter(const TDataObject& data, TShiftState, TPoint point, DWORD allowed) override
    {
        // The allowed effects are logged as a decimal mask: copy (1) and move (2) together give
        // "enter 3".
        Calls.push_back("enter " + std::to_string(allowed) + (data.HasFormat(CF_TEXT) ? " text" : ""));
        LastPoint = point;
        return Answer;
    }
    DWORD DragOver(TShiftState shift, TPoint point, DWORD allowed) override
    {
        Calls.push_back("over");
        LastPoint = point;
        return StandardDropEffect(shift, allowed);
    }
    void DragLeave() override { Calls.push_back("leave"); }
    DWORD Drop(const TDataObject& data, TShiftState, TPoint point, DWORD) override
    {
        Calls.push_back("drop");
        LastPoint = point;
        DroppedText = data.GetText();
        // The format is looked up by name again, which yields the same id wherever that name is
        // registered.
        DroppedCells = data.GetData(RegisterClipboardFormat("Grid Column"));
        return Answer;
    }
};

// Sends a toolkit drag event to the window's widget at a widget point.
template <typename TEvent>
bool Send(QWidget* widget, QEvent::Type, QPoint point, const QMimeData* mime, Qt::DropActions actions,
          Qt::KeyboardModifiers modifiers, Qt::DropAction* action)
{
    // The type argument of the function is unused, since each event class sets its own type. It
    // only makes the calls easier to read.
    TEvent event(point, actions, mime, Qt::LeftButton, modifiers);
    // Delivery is synchronous, so an event on the stack is enough and the widget's answer can be
    // read as soon as this returns.
    QCoreApplication::sendEvent(widget, &event);
    *action = event.dropAction();
    return event.isAccepted();
}

}  // namespace

TEST(DataObject, CarriesFormatsAndFiles)
{
    TDataObject data;
    const UINT column = RegisterClipboardFormat("Grid Column");
    const int index = 3;
    data.SetText("a\tb");
    data.SetData(column, &index, sizeof index);
    EXPECT_TRUE(data.HasFormat(CF_TEXT));
    EXPECT_TRUE(data.HasFormat(column));
    // The int 3 comes back as its raw bytes, lowest byte first. The object stores bytes and does
    // not interpret them.
    EXPECT_EQ(data.GetData(column), (std::vector<Byte>{3, 0, 0, 0}));
    EXPECT_FALSE(data.HasFormat(CF_HDROP));

    // The second path holds a two-byte UTF-8 character. It has to survive the conversion to the
    // wide names of the CF_HDROP block and back.
    data.SetFiles({"/tmp/a.csv", "/tmp/\xC5\xA1.xls"});
    EXPECT_TRUE(data.HasFormat(CF_HDROP));
    EXPECT_EQ(data.GetFiles(), (std::vector<AnsiString>{"/tmp/a.csv", "/tmp/\xC5\xA1.xls"}));
    const std::vector<Byte> dropFiles = data.GetData(CF_HDROP);
    // Stops the test if the block is too short, because the checks below index up to byte 20.
    ASSERT_GT(dropFiles.size(), 20u);
    EXPECT_EQ(dropFiles[0], 20) << "names start after the 20-byte header";
    EXPECT_EQ(dropFiles[16], 1) << "wide names";
    EXPECT_EQ(dropFiles[20], '/');
    EXPECT_EQ(dropFiles[dropFiles.size() - 1], 0);
    // Each wide NUL takes two bytes. The last name's terminator and the empty name after it make
    // four zero bytes, and this is the first of them.
    EXPECT_EQ(dropFiles[dropFiles.size() - 4], 0) << "the list ends with an empty name";
    // A file list goes in through SetFiles. Raw bytes for this format are refused with an
    // exception.
    EXPECT_THROW(data.SetData(CF_HDROP, "x", 1), EInvalidOperation);
}

TEST(DataObject, StandardEffectFollowsCtrlAndWhatIsAllowed)
{
    // Without Ctrl a move is preferred, with copy as the fallback when it is the only choice. Ctrl
    // asks for a copy and does not fall back to a move, so Ctrl with only a move allowed gives
    // none. A link alone also gives none.
    struct Case { TShiftState shift; DWORD allowed, expected; } cases[] = {
        {{}, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_MOVE},
        {{ssCtrl}, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_COPY},
        {{}, DROPEFFECT_COPY, DROPEFFECT_COPY},
        {{ssCtrl}, DROPEFFECT_MOVE, DROPEFFECT_NONE},
        {{}, DROPEFFECT_LINK, DROPEFFECT_NONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StandardDropEffect(c.shift, c.allowed), c.expected) << c.allowed;
}

TEST(DropTarget, ReceivesTheToolkitsDragEvents)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(100, 100, 300, 200);
    form->Show();
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(20, 30, 150, 100);
    // Declared after the form and so destroyed before it, which is why the registrations that
    // refer to it are revoked before the test ends.
    TRecordingTarget target;
    RegisterDragDrop(panel, &target);
    EXPECT_EQ(GetDropTarget(panel), &target);
    // A window holds one registration at a time, and even the same target cannot be registered
    // twice without a revoke in between.
    EXPECT_THROW(RegisterDragDrop(panel, &target), EInvalidOperation);
    QWidget* widget = panel->Backend()->Widget();
    EXPECT_TRUE(widget->acceptDrops());

    QMimeData mime;
    mime.setText("1\t2\r\n");
    // The format name is carried in the MIME type with its space percent-encoded. The length is
    // given because the data contains zero bytes, at which a plain C string would end.
    mime.setData("application/x-vd-format.Grid%20Column", QByteArray("\x02\x00\x00\x00", 4));
    const Qt::DropActions copyOrMove = Qt::CopyAction | Qt::MoveAction;
    Qt::DropAction action = Qt::IgnoreAction;
    const TRect insets = panel->GetNonClientInsets();
    // Toolkit events use widget coordinates, which include the border. Adding the insets makes
    // this the client point 10,12, and the target is expected to get that point in screen
    // coordinates.
    const QPoint at(10 + insets.Left, 12 + insets.Top);

    EXPECT_TRUE(Send<QDragEnterEvent>(widget, QEvent::DragEnter, at, &mime, copyOrMove, Qt::NoModifier, &action));
    // The action comes from the target's answer, which is copy. The move event that follows
    // changes it to a move, because DragOver applies the standard rule with no key held.
    EXPECT_EQ(action, Qt::CopyAction);
    EXPECT_EQ(target.LastPoint, panel->ClientToScreen({10, 12})) << "screen coordinates";
    EXPECT_TRUE(Send<QDragMoveEvent>(widget, QEvent::DragMove, at, &mime, copyOrMove, Qt::NoModifier, &action));
    EXPECT_EQ(action, Qt::MoveAction);
    // An effect the source does not allow is refused whatever the target answers.
    target.Answer = DROPEFFECT_LINK;
    // The target is still called, which accounts for the first "drop" in the list of calls. Only
    // its answer is rejected, as a link is not among the actions offered.
    EXPECT_FALSE(Send<QDropEvent>(widget, QEvent::Drop, at, &mime, copyOrMove, Qt::NoModifier, &action));
    target.Answer = DROPEFFECT_COPY;
    // A second drag.
    Send<QDragEnterEvent>(widget, QEvent::DragEnter, at, &mime, copyOrMove, Qt::NoModifier, &action);
    EXPECT_TRUE(Send<QDropEvent>(widget, QEvent::Drop, at, &mime, copyOrMove, Qt::ControlModifier, &action));
    EXPECT_EQ(target.DroppedText, "1\t2\r\n");
    EXPECT_EQ(target.DroppedCells, (std::vector<Byte>{2, 0, 0, 0}));
    // A drag that leaves again.
    Send<QDragEnterEvent>(widget, QEvent::DragEnter, at, &mime, copyOrMove, Qt::NoModifier, &action);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(widget, &leave);
    // Both drops end their drags without a "leave". Only the third drag, which goes away without
    // dropping, produces one.
    EXPECT_EQ(target.Calls, (std::vector<std::string>{"enter 3 text", "over", "drop", "enter 3 text", "drop", "enter 3 text", "leave"}));

    RevokeDragDrop(panel);
    EXPECT_EQ(GetDropTarget(panel), nullptr);
    EXPECT_FALSE(widget->acceptDrops());
    // Emptied so that an entry found afterwards could only come from the event sent after the
    // revoke.
    target.Calls.clear();
    Send<QDropEvent>(widget, QEvent::Drop, at, &mime, copyOrMove, Qt::NoModifier, &action);
    EXPECT_TRUE(target.Calls.empty());

    // A window freed while registered takes its registration with it.
    auto* other = new TPanel(form.get());
    other->SetParent(form.get());
    RegisterDragDrop(other, &target);
    delete other;
    // The new panel may be placed at the address of the one just freed. An entry left behind under
    // that address would then make this registration throw.
    auto* next = new TPanel(form.get());
    next->SetParent(form.get());
    EXPECT_NO_THROW(RegisterDragDrop(next, &target));
    RevokeDragDrop(next);
}

TEST(DropTarget, NobodyCanDragWithoutADisplay)
{
    TForm form(nullptr);
    TDataObject data;
    data.SetText("x");
    // The missing display shows up as an ordinary result and not as an exception, so a caller can
    // treat it like a drag that had no effect.
    EXPECT_EQ(DoDragDrop(&form, data, DROPEFFECT_COPY), DROPEFFECT_NONE);
}
