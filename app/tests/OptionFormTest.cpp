// The Communication dialog: filled from the link settings, copied back on OK, the hidden time-out
// rows, and a gateway port the connection cannot use.

#include "app/MainLink.h"
#include "app/OptionForm.h"
#include "language/Ulanguage.h"
#include "bus/LinkSettings.h"
#include "controls/unicode/Uktcomctrls.h"
#include "controls/unicode/Uktstdctrls.h"
#include "framework/controls/Mask.h"
#include "framework/testing/TestKit.h"

#include "AppTestSupport.h"

namespace {

// Sets the link globals to values that differ from those TearDown puts back, so a control that was
// filled from a default instead of the current setting shows up. The globals outlive each test,
// hence the reset. Messages records the texts the dialog reports, which the tests compare
// afterwards.
class OptionFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ConnectionType = 1;
        CommPort = "COM1";
        TcpIpAddress = "gateway.local";
        TcpPort = 5020;
        BaudRate = 2;
        TimeOutCom = 80;
        TimeOutTCP = 2500;
    }
    void TearDown() override
    {
        ConnectionType = 0;
        TcpIpAddress = "localhost";
        TcpPort = 9099;
        BaudRate = 0;
        TimeOutCom = 50;
        TimeOutTCP = 5000;
    }
    TMessageRecorder Messages;
};

// Follows the whole round trip: the constructor fills the controls from the globals, the scripted
// step edits them while ShowModal runs, and OK copies them back. Values the script leaves alone,
// such as the port 5020, must survive the trip unchanged.
TEST_F(OptionFormTest, OkCopiesTheControlsIntoTheLinkSettings)
{
    TOptionForm form(nullptr);
    // ConnectionType 1 appears as the TCP button; choosing the serial button below has to turn it
    // into 0.
    EXPECT_TRUE(form.TcpPortRB->GetChecked());
    EXPECT_EQ(form.HostAddressEdit->GetText(), u"gateway.local");
    EXPECT_EQ(form.BRates->GetItemIndex(), 2);
    EXPECT_EQ(form.UDTOC->GetPosition(), 80);
    EXPECT_EQ(form.UDTOT->GetPosition(), 2500);

    TUiScript script;
    script.OnModal([&form](TCustomForm*) {
        EXPECT_FALSE(form.TimeOutComEdit->GetVisible());
        // A double-click on the form toggles the time-out controls, so the second call hides them
        // again and the rest of the script runs with them hidden.
        form.FormDblClick(&form);
        EXPECT_TRUE(form.UDTOT->GetVisible());
        form.FormDblClick(&form);
        EXPECT_FALSE(form.UDTOT->GetVisible());
        form.SerialPortRB->SetChecked(true);
        // Index -1 means that nothing is selected, so there is no item text to copy into CommPort.
        form.Comms->SetItemIndex(-1);
        form.BRates->SetItemIndex(6);  // the item reading 28800
        form.HostAddressEdit->SetText(u"10.0.0.7");
        form.UDTOC->SetPosition(120);
        form.OKBtn->Click();
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(form.Label2->GetCaption(), StrOpcijeHPort);
    EXPECT_EQ(ConnectionType.load(), 0);
    EXPECT_EQ(BaudRate, 6);
    EXPECT_EQ(BaudRates[BaudRate], 38400);
    EXPECT_EQ(TcpIpAddress, "10.0.0.7");
    EXPECT_EQ(TcpPort, 5020);
    EXPECT_EQ(TimeOutCom.load(), 120);  // hidden, yet saved
    EXPECT_EQ(TimeOutTCP.load(), 2500);
    EXPECT_EQ(CommPort, "COM1");  // no port chosen: the stored one stays
}

// OK refuses the port by leaving the modal result at mrNone, which keeps ShowModal running, so one
// script step can try three values in turn. 99999 is above 65535, the highest TCP port, and "00"
// is zero; 4001 is accepted and closes the dialog.
TEST_F(OptionFormTest, AnUnusableGatewayPortKeepsTheDialogOpen)
{
    TOptionForm form(nullptr);
    TUiScript script;
    script.OnModal([&form](TCustomForm*) {
        form.HostPortEdit->SetText("99999");
        form.OKBtn->Click();
        EXPECT_EQ(form.GetModalResult(), mrNone);
        form.HostPortEdit->SetText("00");
        form.OKBtn->Click();
        EXPECT_EQ(form.GetModalResult(), mrNone);
        form.HostPortEdit->SetText("4001");
        form.OKBtn->Click();
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(TcpPort, 4001);
    // The message says what a port must be, not only which one was refused.
    EXPECT_EQ(Messages.Texts(), (std::vector<WideString>{StrLosPort + u" " + StrOpcijeHPort + u" 99999",
                                                         StrLosPort + u" " + StrOpcijeHPort + u" 00"}));
}

TEST_F(OptionFormTest, AnEmptyGatewayHostKeepsTheDialogOpenAndKeepsTheStoredHost)
{
    TOptionForm form(nullptr);
    TUiScript script;
    script.OnModal([&form](TCustomForm*) {
        for (const char16_t* host : {u"", u"   "}) {
            form.HostAddressEdit->SetText(host);
            form.OKBtn->Click();
            EXPECT_EQ(form.GetModalResult(), mrNone) << "host \"" << WideToAnsi(host) << "\"";
        }
        form.HostAddressEdit->SetText(u" 10.0.0.7 ");
        form.OKBtn->Click();
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(Messages.Texts(), (std::vector<WideString>{StrLosHost, StrLosHost}));
    EXPECT_EQ(TcpIpAddress, "10.0.0.7");
}

} // namespace

namespace {

TEST_F(OptionFormTest, TheCommunicationCommandShowsTheDialogAndCancelKeepsTheSettings)
{
    TUiScript script;
    script.OnModal([](TCustomForm* form) {
        // OptionForm points to the dialog only while it is shown; after the command it must be
        // null again.
        EXPECT_EQ(form, OptionForm);
        OptionForm->HostAddressEdit->SetText(u"elsewhere");
        OptionForm->CancelBtn->Click();
    });
    RunCommunicationCommand("\\Software\\VapordeckTests\\OptionFormCommand\\", [] { return ShowOptionForm(nullptr); });
    EXPECT_EQ(OptionForm, nullptr);
    EXPECT_EQ(TcpIpAddress, "gateway.local");
    // Proves that the dialog really opened: a command that did nothing would also leave the host
    // unchanged and OptionForm null.
    EXPECT_EQ(script.PendingModalAnswers(), 0);
}

TEST_F(OptionFormTest, ALanguagesLongerSpeedLabelKeepsClearOfTheSpeedList)
{
    // The label text is a global shared with other tests, so it is saved here and put back before
    // the last check.
    const WideString saved = StrOpcijeBrzinaKom;
    StrOpcijeBrzinaKom = u"Брзина комуникације:";  // Cyrillic in bold is wider than the design's place
    TOptionForm form(nullptr);
    form.FormShow(&form);
    TCanvas* canvas = form.GetCanvas();
    // TextWidth measures with the canvas's own font, so the label's font has to be copied first or
    // the width would belong to another typeface.
    canvas->GetFont()->Assign(form.Label5->GetFont());
    EXPECT_LT(form.Label5->GetLeft() + canvas->TextWidth(form.Label5->GetCaption()), form.BRates->GetLeft());
    // Moving the list to the right must not push it past the frame, so its right edge is held
    // against that of Bevel1.
    EXPECT_LE(form.BRates->GetLeft() + form.BRates->GetWidth(), form.Bevel1->GetLeft() + form.Bevel1->GetWidth());
    StrOpcijeBrzinaKom = saved;
    form.FormShow(&form);
    // Showing the form again with the shorter text brings the list back to 144, so the shift is
    // worked out afresh each time and does not add up.
    EXPECT_EQ(form.BRates->GetLeft(), 144);
}

} // namespace
