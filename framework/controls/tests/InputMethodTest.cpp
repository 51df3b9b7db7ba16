// Text committed by the desktop's input method reaches the focused control as wide characters.
#include "framework/controls/StdCtrls.h"
#include "framework/controls/qt/WindowBackend.h"
#include "framework/testing/TestKit.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QWidget>

#include <gtest/gtest.h>

TEST(InputMethod, CommittedTextReachesTheFocusedEditWhole)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    edit->SetBounds(10, 10, 200, 22);
    form.Show();
    edit->SetFocus();
    ASSERT_NE(form.Backend(), nullptr);
    QInputMethodEvent composing(QString::fromUtf16(u"ж"), {});
    QCoreApplication::sendEvent(form.Backend()->Widget(), &composing);
    EXPECT_EQ(edit->GetWideText(), u"");   // still being composed: nothing typed yet
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf16(u"Ђурђ😀"));
    QCoreApplication::sendEvent(form.Backend()->Widget(), &commit);
    EXPECT_EQ(edit->GetWideText(), u"Ђурђ😀");
}
