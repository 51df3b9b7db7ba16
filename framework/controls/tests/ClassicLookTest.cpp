// One look: the toolkit's widgets in the classic face of the system-colour table, text drawn aliased in
// the controls' own fonts, and focus visible on every kind of control that can take it.
#include "framework/controls/StdCtrls.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/StdExtCtrls.h"
#include "framework/controls/qt/ClassicLook.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyleFactory>

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace {

struct LookFixture : ::testing::Test {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);

    LookFixture() { Form->SetBounds(0, 0, 400, 300); }

    template <typename T>
    T* Make(int left, int top, int width, int height)
    {
        auto* control = new T(Form.get());
        control->SetParent(Form.get());
        control->SetBounds(left, top, width, height);
        return control;
    }

    // The control as the form's picture shows it (a toolkit widget is drawn by its parent's picture).
    std::unique_ptr<TBitmap> Picture(TControl* control)
    {
        ProcessPendingMessages();
        std::unique_ptr<TBitmap> whole = RenderToImage(Form.get());
        const TRect insets = Form->GetNonClientInsets();
        const TRect r = control->GetBoundsRect();
        auto part = std::make_unique<TBitmap>();
        part->SetPixelFormat(pf32bit);
        part->SetSize(r.Width(), r.Height());
        part->GetCanvas()->CopyRect(Rect(0, 0, r.Width(), r.Height()), whole->GetCanvas(),
                                    Rect(insets.Left + r.Left, insets.Top + r.Top, insets.Left + r.Right, insets.Top + r.Bottom));
        return part;
    }

    static int Differing(TBitmap* a, TBitmap* b)
    {
        int count = 0;
        for (int y = 0; y < a->GetHeight(); ++y)
            for (int x = 0; x < a->GetWidth(); ++x)
                count += PixelOf(a, x, y) != PixelOf(b, x, y);
        return count;
    }
};

} // namespace

TEST_F(LookFixture, NativePartsTakeTheClassicColoursAndAliasedText)
{
    auto* list = Make<TListBox>(10, 10, 120, 80);
    list->GetItems()->Add("Komora 1");
    list->GetItems()->Add("Комора 2");
    list->SetItemIndex(0);
    auto* check = Make<TCheckBox>(150, 10, 120, 20);
    check->SetCaption("Alarm");
    auto* edit = Make<TEdit>(150, 40, 120, 21);
    edit->SetText("Šarža 42");
    Form->Show();
    Form->SetActiveControl(edit);

    std::unique_ptr<TBitmap> picture = Picture(list);
    // The selected row is navy with white text, the rest of the list white with black text, and
    // nothing in between: the text is aliased.
    std::set<TColor> colours;
    for (int y = 2; y < list->GetItemHeight() * 2; ++y)
        for (int x = 4; x < 100; ++x)
            colours.insert(PixelOf(picture.get(), x, y));
    EXPECT_EQ(colours, (std::set<TColor>{ColorToRGB(clHighlight), ColorToRGB(clHighlightText), ColorToRGB(clWindowText)}));

    // The check box's square is white inside a sunken grey-and-black frame, readable on the grey face.
    picture = Picture(check);
    const int middle = check->GetHeight() / 2;
    bool white = false, shadow = false;
    for (int x = 0; x < 16; ++x) {
        white = white || PixelOf(picture.get(), x, middle) == ColorToRGB(clWindow);
        shadow = shadow || PixelOf(picture.get(), x, middle) == ColorToRGB(clBtnShadow);
    }
    EXPECT_TRUE(white && shadow);
    EXPECT_EQ(PixelOf(picture.get(), check->GetWidth() - 2, 1), ColorToRGB(clBtnFace));

    picture = Picture(edit);
    colours.clear();
    for (int y = 3; y < edit->GetHeight() - 3; ++y)
        for (int x = 3; x < edit->GetWidth() - 3; ++x)
            colours.insert(PixelOf(picture.get(), x, y));
    colours.erase(ColorToRGB(clWindow));
    colours.erase(ColorToRGB(clWindowText));
    // Only the selection colours may be left (an edit shows its text selected when focused).
    colours.erase(ColorToRGB(clHighlight));
    colours.erase(ColorToRGB(clHighlightText));
    EXPECT_TRUE(colours.empty()) << colours.size() << " colours between text and background";
}

// A focused control shows it: the focused radio button of a group, a scroll bar and a default button
// all look different from the same control without the focus.
TEST_F(LookFixture, FocusIsVisibleOnRadioGroupsScrollBarsAndDefaultButtons)
{
    auto* group = Make<TRadioGroup>(10, 10, 150, 90);
    group->GetItems()->Add("Celsius");
    group->GetItems()->Add("Kelvin");
    group->SetItemIndex(0);
    auto* bar = Make<TScrollBar>(10, 120, 150, 17);
    auto* button = Make<TButton>(200, 10, 75, 25);
    button->SetCaption("OK");
    button->SetDefault(true);
    auto* other = Make<TEdit>(200, 60, 100, 21);
    Form->Show();

    struct Case { const char* what; TWinControl* focus; TControl* picture; } cases[] = {
        {"radio group", group->GetButton(0), group},   // tabbing into a group focuses its checked button
        {"scroll bar", bar, bar},
        {"default button", button, button},
    };
    for (const Case& c : cases) {
        Form->SetActiveControl(other);
        std::unique_ptr<TBitmap> plain = Picture(c.picture);
        Form->SetActiveControl(c.focus);
        std::unique_ptr<TBitmap> focused = Picture(c.picture);
        EXPECT_GT(Differing(plain.get(), focused.get()), 10) << c.what;
    }
}

namespace {

// Notes the desktop's notifications a control hears.
template <typename Base>
class TDesktopListener : public Base {
public:
    explicit TDesktopListener(TComponent* owner) : Base(owner) {}
    std::vector<Cardinal> Heard;

protected:
    void WndProc(TMessage& message) override
    {
        if (message.Msg == WM_THEMECHANGED || message.Msg == CM_SYSFONTCHANGED || message.Msg == CM_SYSCOLORCHANGE)
            Heard.push_back(message.Msg);
        Base::WndProc(message);
    }
};

}  // namespace

TEST_F(LookFixture, WindowsAndWindowlessControlsHearOnceOfANewDesktopThemeStylePaletteOrFont)
{
    auto* windowed = Make<TDesktopListener<TCustomControl>>(10, 10, 50, 50);
    auto* windowless = Make<TDesktopListener<TGraphicControl>>(70, 10, 50, 50);
    Form->HandleNeeded();
    windowed->HandleNeeded();
    ProcessPendingMessages();
    const QFont font = QApplication::font();
    const struct {
        const char* what;
        std::function<void()> change, undo;
        Cardinal told;
    } cases[] = {
        {"theme", [] { ChangeDesktopTheme(); }, [] {}, WM_THEMECHANGED},
        {"style", [] { QApplication::setStyle(QStyleFactory::create("Fusion")); },
         [] {
             QApplication::setStyle(QStyleFactory::create("Windows"));
             QApplication::setPalette(ClassicPalette());
         },
         WM_THEMECHANGED},
        {"palette",
         [] {
             QPalette dark = ClassicPalette();
             dark.setColor(QPalette::Window, Qt::darkGray);
             QApplication::setPalette(dark);
         },
         [] { QApplication::setPalette(ClassicPalette()); }, CM_SYSCOLORCHANGE},
        {"font",
         [&] {
             QFont larger = font;
             if (font.pixelSize() > 0)
                 larger.setPixelSize(font.pixelSize() + 4);
             else
                 larger.setPointSizeF(font.pointSizeF() + 3);
             QApplication::setFont(larger);
         },
         [&] { QApplication::setFont(font); }, CM_SYSFONTCHANGED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        windowed->Heard.clear();
        windowless->Heard.clear();
        c.change();
        EXPECT_TRUE(windowed->Heard.empty()) << "told while the toolkit was still telling its widgets";
        ProcessPendingMessages();
        EXPECT_EQ(windowed->Heard, std::vector<Cardinal>{c.told});
        EXPECT_EQ(windowless->Heard, std::vector<Cardinal>{c.told});
        c.undo();
        ProcessPendingMessages();
    }
}
