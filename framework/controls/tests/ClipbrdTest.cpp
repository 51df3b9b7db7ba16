// The clipboard: formats registered by name, byte buffers, Open/Close entries, HTML and rich text, and
// text exchanged with another program (xclip) on a private X server.
#include "framework/controls/Clipbrd.h"

#include "framework/controls/OleDrag.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

std::vector<Byte> BytesOf(const std::string& text) { return std::vector<Byte>(text.begin(), text.end()); }

}  // namespace

TEST(Clipboard, FormatsRegisteredByNameKeepTheirNumber)
{
    const UINT cells = RegisterClipboardFormat("Test Grid Cells");
    EXPECT_GE(cells, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormat("TEST GRID CELLS"), cells);
    EXPECT_NE(RegisterClipboardFormat("Grid Column"), cells);
    EXPECT_EQ(GetClipboardFormatName(cells), "Test Grid Cells");
    EXPECT_EQ(RegisterClipboardFormat(""), 0u);
    EXPECT_EQ(GetClipboardFormatName(CF_TEXT), "");
    EXPECT_EQ(GetClipboardFormatName(0xFFFF), "");
}

TEST(Clipboard, ACustomFormatRoundTripsBesideTheText)
{
    TClipboard clipboard;
    const UINT cells = RegisterClipboardFormat("Grid Cells Binary");
    const std::string binary("\x01\x00\x02\xff\x00tail", 9);
    clipboard.Open();
    clipboard.SetAsText("a\tb\r\nc\td\r\n");
    clipboard.SetBuffer(cells, binary.data(), static_cast<int>(binary.size()));
    clipboard.Close();

    EXPECT_TRUE(clipboard.HasFormat(CF_TEXT));
    EXPECT_TRUE(clipboard.HasFormat(cells));
    EXPECT_EQ(clipboard.GetBuffer(cells), BytesOf(binary));
    EXPECT_EQ(clipboard.GetAsText(), "a\tb\r\nc\td\r\n");
    EXPECT_EQ(clipboard.GetFormats(0), CF_TEXT);
    bool listed = false;
    for (int i = 0; i < clipboard.GetFormatCount(); ++i)
        listed = listed || clipboard.GetFormats(i) == cells;
    EXPECT_TRUE(listed);

    // Outside Open every put replaces the whole content.
    clipboard.SetAsText("only text");
    EXPECT_FALSE(clipboard.HasFormat(cells));
    EXPECT_TRUE(clipboard.GetBuffer(cells).empty());
    clipboard.Clear();
    EXPECT_FALSE(clipboard.HasFormat(CF_TEXT));
    EXPECT_EQ(clipboard.GetAsText(), "");
}

TEST(Clipboard, TextFormatsConvertBetweenEightBitAndUtf16)
{
    TClipboard clipboard;
    const std::u16string wide = u"Komora \u0161est";
    std::string utf16le;
    for (char16_t unit : wide + u'\0') {
        utf16le.push_back(static_cast<char>(unit & 0xFF));
        utf16le.push_back(static_cast<char>(unit >> 8));
    }
    clipboard.SetBuffer(CF_UNICODETEXT, utf16le.data(), static_cast<int>(utf16le.size()));
    EXPECT_EQ(clipboard.GetAsWideText(), wide);
    EXPECT_EQ(clipboard.GetAsText(), "Komora \xC5\xA1" "est");
    const std::vector<Byte> ansi = clipboard.GetBuffer(CF_TEXT);
    ASSERT_FALSE(ansi.empty());
    EXPECT_EQ(ansi.back(), 0) << "CF_TEXT ends with a NUL";
    EXPECT_EQ(clipboard.GetBuffer(CF_UNICODETEXT), BytesOf(utf16le));

    char small[5];
    EXPECT_EQ(clipboard.GetTextBuf(small, sizeof small), 4);
    EXPECT_STREQ(small, "Komo");
    EXPECT_THROW(clipboard.SetBuffer(0x7777, "x", 1), EInvalidOperation) << "unregistered format";
    EXPECT_THROW(clipboard.SetBuffer(CF_TEXT, nullptr, 4), EInvalidOperation);
}

TEST(Clipboard, EightBitTextIsInTheAnsiCodePage)
{
    // Under Windows-1251 the 8-bit text of the clipboard is 1251 both ways, whichever road it takes.
    const int previous = GetACP();
    SetAnsiCodePage(1251);
    TClipboard clipboard;
    const char cyrillic[] = "\xCF\xE5\x9E 7";   // "Пећ 7"
    for (const UINT format : {CF_TEXT, CF_OEMTEXT}) {
        clipboard.SetBuffer(format, cyrillic, sizeof cyrillic);
        EXPECT_EQ(clipboard.GetAsWideText(), u"Пећ 7") << format;
    }
    clipboard.SetAsText("\xCF\xE5\x9E 8");
    EXPECT_EQ(clipboard.GetAsWideText(), u"Пећ 8");
    clipboard.SetAsWideText(u"Пећ 9 \U0001F525");
    EXPECT_EQ(clipboard.GetAsText(), "\xCF\xE5\x9E 9 ?");
    EXPECT_EQ(clipboard.GetBuffer(CF_TEXT), BytesOf(std::string("\xCF\xE5\x9E 9 ?", 7) + '\0'));
    char buffer[4];
    EXPECT_EQ(clipboard.GetTextBuf(buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "\xCF\xE5\x9E");
    TDataObject dropped;
    dropped.SetText("\xCF\xE5\x9E");
    EXPECT_EQ(dropped.GetText(), "\xCF\xE5\x9E");
    SetAnsiCodePage(previous);
}

TEST(Clipboard, HtmlAndRichTextAreOfferedInTheirCommonForms)
{
    TClipboard clipboard;
    const UINT html = RegisterClipboardFormat("HTML Format");
    const UINT rtf = RegisterClipboardFormat("Rich Text Format");
    const std::string fragment = "<table><tr><td>1</td></tr></table>";
    const std::string body = "<html><body><!--StartFragment-->" + fragment + "<!--EndFragment--></body></html>";
    const std::string header = Format("Version:1.0\r\nStartHTML:%.8d\r\nEndHTML:%.8d\r\nStartFragment:%.8d\r\nEndFragment:%.8d\r\n",
                                      {97, 97 + static_cast<int>(body.size()), 97 + 32, 97 + 32 + static_cast<int>(fragment.size())});
    ASSERT_EQ(header.size(), 97u);
    const std::string description = header + body;
    const std::string richText = std::string("{\\rtf1 bold}") + '\0';
    clipboard.Open();
    clipboard.SetBuffer(html, description.data(), static_cast<int>(description.size()));
    clipboard.SetBuffer(rtf, richText.data(), static_cast<int>(richText.size()));
    clipboard.Close();
    EXPECT_EQ(clipboard.GetBuffer(html), BytesOf(description));
    EXPECT_EQ(clipboard.GetBuffer(rtf), BytesOf(richText));

    // A description whose offsets point outside the data gives no HTML, and nothing beyond it is read.
    const std::string hostile = "Version:1.0\r\nStartHTML:99999999\r\nEndHTML:99999999\r\n";
    clipboard.SetBuffer(html, hostile.data(), static_cast<int>(hostile.size()));
    EXPECT_EQ(clipboard.GetBuffer(html), BytesOf(hostile));
}

// --- with another program ------------------------------------------------------------------------------

namespace {

// A private X server on a free display, for as long as the object lives.
class TPrivateXServer {
public:
    TPrivateXServer()
    {
        for (int display = 90 + static_cast<int>(QCoreApplication::applicationPid() % 100); display < 400; ++display) {
            if (QFile::exists(QString("/tmp/.X11-unix/X%1").arg(display)) || QFile::exists(QString("/tmp/.X%1-lock").arg(display)))
                continue;
            FServer.start("Xvfb", {QString(":%1").arg(display), "-nolisten", "tcp", "-screen", "0", "640x480x24"});
            if (!FServer.waitForStarted(5000))
                return;
            // The server is ready once its socket exists; it may also lose a race for the display and end.
            for (int i = 0; i < 100 && FServer.state() == QProcess::Running; ++i) {
                if (QFile::exists(QString("/tmp/.X11-unix/X%1").arg(display))) {
                    FDisplay = QString(":%1").arg(display);
                    return;
                }
                FServer.waitForFinished(50);
            }
            FServer.kill();
            FServer.waitForFinished(2000);
        }
    }
    ~TPrivateXServer()
    {
        if (FServer.state() != QProcess::NotRunning) {
            FServer.terminate();
            if (!FServer.waitForFinished(5000)) {
                FServer.kill();
                FServer.waitForFinished(2000);
            }
        }
    }
    const QString& Display() const { return FDisplay; }

private:
    QProcess FServer;
    QString FDisplay;
};

QProcessEnvironment ChildEnvironment(const QString& display, const char* role)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("VD_CLIPBOARD_CHILD", role);
    return env;
}

}  // namespace

// The other side of the exchange: this test program started again on the private X server with
// VD_CLIPBOARD_CHILD set plays that role before any test runs, then ends.
class TClipboardChildRole : public testing::Environment {
public:
    void SetUp() override
    {
        const char* role = std::getenv("VD_CLIPBOARD_CHILD");
        if (!role)
            return;
        if (std::strcmp(role, "own") == 0) {
            // Own the clipboard and serve it until the parent ends this process.
            Clipboard()->SetAsText("Chamber 3: 71.5 \xC2\xB0" "C");
            // Let the claim reach the X server before the other side is told to read.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
            std::cout << "READY" << std::endl;
            for (int i = 0; i < 600; ++i) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                QThread::msleep(50);
            }
        } else {
            // Wait for the other program's text to arrive, then print it. xclip takes the selection
            // from a process it forks after its own exit, so on a loaded machine the text can come
            // seconds later: wait on the clock, not on a count of passes that may each take no time.
            AnsiString text;
            QElapsedTimer waited;
            waited.start();
            while (text.empty() && waited.elapsed() < 15000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                text = Clipboard()->GetAsText();
                if (text.empty())
                    QThread::msleep(50);
            }
            std::cout << "TEXT[" << text << "]" << std::endl;
        }
        std::cout.flush();
        std::_Exit(0);
    }
};

[[maybe_unused]] testing::Environment* const ClipboardChildRole = testing::AddGlobalTestEnvironment(new TClipboardChildRole);

TEST(Clipboard, TextReachesAndComesFromAnotherProgram)
{
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xclip").isEmpty())
        GTEST_SKIP() << "Xvfb or xclip is not installed: the exchange with another program cannot be tried";
    TPrivateXServer server;
    ASSERT_FALSE(server.Display().isEmpty()) << "Xvfb did not start on a free display";
    const QString self = QCoreApplication::applicationFilePath();

    // This program's text read by xclip.
    QProcess owner;
    owner.setProcessEnvironment(ChildEnvironment(server.Display(), "own"));
    owner.start(self, {"--gtest_filter=Clipboard.FormatsRegisteredByNameKeepTheirNumber"});
    ASSERT_TRUE(owner.waitForStarted(10000));
    QByteArray ownerOutput;
    while (!ownerOutput.contains("READY") && owner.waitForReadyRead(20000))
        ownerOutput += owner.readAllStandardOutput();
    ASSERT_TRUE(ownerOutput.contains("READY")) << ownerOutput.toStdString() << owner.readAllStandardError().toStdString();
    QProcess reader;
    QProcessEnvironment xEnv = QProcessEnvironment::systemEnvironment();
    xEnv.insert("DISPLAY", server.Display());
    reader.setProcessEnvironment(xEnv);
    // On a loaded machine the owner's claim can reach the server after it said READY: ask again until the
    // deadline rather than once.
    std::string read;
    QElapsedTimer readFor;
    readFor.start();
    do {
        reader.start("xclip", {"-selection", "clipboard", "-o"});
        ASSERT_TRUE(reader.waitForFinished(20000));
        read = reader.readAllStandardOutput().toStdString();
        if (read.empty())
            QThread::msleep(100);
    } while (read.empty() && readFor.elapsed() < 30000);
    EXPECT_EQ(read, "Chamber 3: 71.5 \xC2\xB0" "C");
    owner.kill();
    owner.waitForFinished(5000);

    // xclip's text read by this program.
    QProcess writer;
    writer.setProcessEnvironment(xEnv);
    writer.start("xclip", {"-selection", "clipboard", "-i"});
    ASSERT_TRUE(writer.waitForStarted(10000));
    writer.write("from another program");
    writer.closeWriteChannel();
    ASSERT_TRUE(writer.waitForFinished(20000));   // xclip serves the selection from a process of its own
    // Each reader waits for the text on the clock; a reader that saw the clipboard before xclip's server
    // was up may keep what it saw, so a fresh one tries again until the deadline.
    QByteArray childOutput;
    QElapsedTimer childFor;
    childFor.start();
    do {
        QProcess child;
        child.setProcessEnvironment(ChildEnvironment(server.Display(), "read"));
        child.start(self, {"--gtest_filter=Clipboard.FormatsRegisteredByNameKeepTheirNumber"});
        ASSERT_TRUE(child.waitForFinished(60000));
        childOutput = child.readAllStandardOutput();
    } while (!childOutput.contains("TEXT[from another program]") && childFor.elapsed() < 60000);
    EXPECT_TRUE(childOutput.contains("TEXT[from another program]")) << childOutput.toStdString();
}
