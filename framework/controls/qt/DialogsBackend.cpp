// The dialogs on Qt Widgets: QMessageBox, QFileDialog, QColorDialog, QFontDialog, QPrintDialog and
// QPageSetupDialog, with the framework's properties copied in before and out after a confirmed dialog;
// the find and replace dialog is a small QDialog of our own whose buttons press the framework dialog's.
#include "framework/controls/qt/DialogsBackend.h"

#include "framework/core/TextCodec.h"

#include "framework/controls/Printers.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// File names, folders, printer and font names: the system's own bytes (UTF-8).
QString ToQ(const AnsiString& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
AnsiString FromQ(const QString& text) { return text.toUtf8().toStdString(); }

// Texts a person reads or types (captions, messages, search texts): 8-bit text in the process code page.
QString TextToQ(const AnsiString& text)
{
    const WideString wide = AnsiToWide(text);
    return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}
AnsiString TextFromQ(const QString& text) { return WideToAnsi(text.toStdU16String()); }
// A dialog's title: the wide one while it is set, else the 8-bit one.
QString TitleToQ(const AnsiString& title, const WideString& wideTitle)
{
    if (wideTitle.empty())
        return TextToQ(title);
    return QString::fromUtf16(wideTitle.data(), static_cast<qsizetype>(wideTitle.size()));
}

QColor ToQColor(TColor color)
{
    const Integer rgb = ColorToRGB(color);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

TColor FromQColor(const QColor& color) { return color.red() | (color.green() << 8) | (color.blue() << 16); }

// "Text files (*.txt)|*.txt;*.log|All files|*" -> {"Text files (*.txt) (*.txt *.log)", "All files (*)"}.
QStringList ToQtFilters(const AnsiString& filter)
{
    const QStringList parts = ToQ(filter).split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        filters << parts[i] + " (" + patterns.simplified() + ")";
    }
    return filters;
}

// Icons and type names from a file's name and kind alone. The toolkit's own provider reads a file
// whose name does not tell its type, to guess it from its content; a database among the files shown
// would be opened and closed by this process, and closing any descriptor of a file drops every POSIX
// lock the process holds on it: the database's connection would lose its locks, and another process
// would take the database for unused (checkpoint and remove its journal) while it is written.
class TNameOnlyIconProvider : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QAbstractFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isDir())
            return icon(Folder);
        const QMimeType type = QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        QIcon byType = QIcon::fromTheme(type.iconName());
        if (byType.isNull())
            byType = QIcon::fromTheme(type.genericIconName());
        return byType.isNull() ? icon(File) : byType;
    }
    QString type(const QFileInfo& info) const override
    {
        if (info.isDir())
            return QAbstractFileIconProvider::type(info);
        return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension).comment();
    }
};

// A file dialog of the toolkit's own (a desktop's dialog runs code of its own in this process, which
// reads files to tell their types), that learns nothing of a file from its content.
void KeepFilesUnread(QFileDialog& box)
{
    static TNameOnlyIconProvider provider;
    box.setOption(QFileDialog::DontUseNativeDialog, true);
    box.setIconProvider(&provider);
}

}  // namespace

bool DialogsBackend::CanShowDialogs()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != "offscreen" && platform != "minimal";
}

int DialogsBackend::ShowMessageBox(const AnsiString& caption, const AnsiString& text, TMsgDlgType type,
                                   const std::vector<TMsgDlgBtn>& buttons, TMsgDlgBtn defaultButton, int escapeResult,
                                   int x, int y)
{
    QMessageBox box;
    box.setWindowTitle(TextToQ(caption));
    box.setText(TextToQ(text));
    switch (type) {
    case mtWarning: box.setIcon(QMessageBox::Warning); break;
    case mtError: box.setIcon(QMessageBox::Critical); break;
    case mtInformation: box.setIcon(QMessageBox::Information); break;
    case mtConfirmation: box.setIcon(QMessageBox::Question); break;
    case mtCustom: box.setIcon(QMessageBox::NoIcon); break;
    }
    std::vector<std::pair<QAbstractButton*, int>> results;
    for (TMsgDlgBtn button : buttons) {
        // Help has no help system to open here; the button is left out rather than closing the box.
        if (button == mbHelp)
            continue;
        QPushButton* pushButton = box.addButton(TextToQ(MsgDlgButtonCaption(button)), QMessageBox::ActionRole);
        results.emplace_back(pushButton, MsgDlgButtonResult(button));
        if (button == defaultButton)
            box.setDefaultButton(pushButton);
        if (MsgDlgButtonResult(button) == escapeResult)
            box.setEscapeButton(pushButton);
    }
    if (x >= 0 || y >= 0) {
        box.adjustSize();
        box.move(x >= 0 ? x : box.x(), y >= 0 ? y : box.y());
    }
    box.exec();
    for (const auto& [button, result] : results)
        if (box.clickedButton() == button)
            return result;
    return escapeResult;
}

bool DialogsBackend::ShowFileDialog(TOpenDialog& dialog, bool save)
{
    QFileDialog box;
    KeepFilesUnread(box);
    box.setWindowTitle(TitleToQ(dialog.GetTitle(), dialog.GetWideTitle()));
    box.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    const TOpenOptions options = dialog.GetOptions();
    if (save)
        box.setFileMode(QFileDialog::AnyFile);
    else
        box.setFileMode(options.Contains(ofAllowMultiSelect) ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    // Overwrite and existence checks are the framework's own, so a script meets the same questions.
    box.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!dialog.GetInitialDir().empty())
        box.setDirectory(ToQ(dialog.GetInitialDir()));
    const QStringList filters = ToQtFilters(dialog.GetFilter());
    if (!filters.isEmpty()) {
        box.setNameFilters(filters);
        const int index = dialog.GetFilterIndex() - 1;
        if (index >= 0 && index < filters.size())
            box.selectNameFilter(filters[index]);
    }
    if (!dialog.GetDefaultExt().empty())
        box.setDefaultSuffix(ToQ(dialog.GetDefaultExt()));
    if (!dialog.GetFileName().empty())
        box.selectFile(ToQ(dialog.GetFileName()));
    if (box.exec() != QDialog::Accepted)
        return false;
    std::vector<AnsiString> files;
    for (const QString& file : box.selectedFiles())
        files.push_back(FromQ(file));
    dialog.SetChosenFiles(files, static_cast<int>(filters.indexOf(box.selectedNameFilter())) + 1);
    return !files.empty();
}

bool DialogsBackend::ShowFolderDialog(TFolderDialog& dialog)
{
    QFileDialog box;
    KeepFilesUnread(box);
    box.setWindowTitle(TitleToQ(dialog.GetTitle(), dialog.GetWideTitle()));
    box.setFileMode(QFileDialog::Directory);
    box.setOption(QFileDialog::ShowDirsOnly, true);
    const AnsiString start = dialog.GetDirectory().empty() ? dialog.GetRoot() : dialog.GetDirectory();
    if (!start.empty())
        box.setDirectory(ToQ(start));
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
        return false;
    dialog.SetDirectory(FromQ(box.selectedFiles().first()));
    return true;
}

bool DialogsBackend::ShowColorDialog(TColorDialog& dialog)
{
    QColorDialog box(ToQColor(dialog.GetColor()));
    TStrings* custom = dialog.GetCustomColors();
    for (int i = 0; i < custom->GetCount() && i < QColorDialog::customCount(); ++i) {
        const AnsiString entry = custom->Get(i);
        const auto equals = entry.find('=');
        if (equals == AnsiString::npos)
            continue;
        const int value = StrToIntDef("$" + entry.substr(equals + 1), -1);
        if (value >= 0)
            QColorDialog::setCustomColor(i, ToQColor(value));
    }
    if (box.exec() != QDialog::Accepted)
        return false;
    dialog.SetColor(FromQColor(box.selectedColor()));
    custom->Clear();
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        custom->Add(AnsiString("Color") + static_cast<char>('A' + i) + "=" + IntToHex(FromQColor(QColorDialog::customColor(i)), 6));
    return true;
}

bool DialogsBackend::ShowFontDialog(TFontDialog& dialog)
{
    TFont* font = dialog.GetFont();
    QFont initial(ToQ(font->GetName()));
    initial.setPointSize(std::max(1, font->GetSize()));
    initial.setBold(font->GetStyle().Contains(fsBold));
    initial.setItalic(font->GetStyle().Contains(fsItalic));
    initial.setUnderline(font->GetStyle().Contains(fsUnderline));
    initial.setStrikeOut(font->GetStyle().Contains(fsStrikeOut));
    QFontDialog box(initial);
    if (dialog.GetOptions().Contains(fdFixedPitchOnly))
        box.setOption(QFontDialog::MonospacedFonts, true);
    if (box.exec() != QDialog::Accepted)
        return false;
    const QFont chosen = box.selectedFont();
    int size = chosen.pointSize();
    if (dialog.GetOptions().Contains(fdLimitSize)) {
        if (dialog.GetMinFontSize() > 0)
            size = std::max(size, dialog.GetMinFontSize());
        if (dialog.GetMaxFontSize() > 0)
            size = std::min(size, dialog.GetMaxFontSize());
    }
    font->SetName(FromQ(chosen.family()));
    font->SetSize(size);
    TFontStyles style;
    if (chosen.bold())
        style += fsBold;
    if (chosen.italic())
        style += fsItalic;
    if (chosen.underline())
        style += fsUnderline;
    if (chosen.strikeOut())
        style += fsStrikeOut;
    font->SetStyle(style);
    return true;
}

namespace {

// Points the Qt printer at the framework's printer of that index: the PDF printer or a CUPS queue.
void SelectPrinter(QPrinter& printer, TPrinter* framework, int index)
{
    const AnsiString chosenName = framework->GetPrinters()->Get(index);
    // The dialog proposes the document's title as the PDF file's name, in the folder of the file
    // chosen last; an untitled document, the file chosen last.
    printer.setDocName(ToQ(framework->GetTitle()));
    if (chosenName == TPrinter::PdfPrinterName) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        if (!framework->GetFileName().empty()) {
            const QFileInfo last(ToQ(framework->GetFileName()));
            printer.setOutputFileName(framework->GetTitle().empty()
                                          ? last.filePath()
                                          : last.dir().filePath(ToQ(framework->GetTitle()) + ".pdf"));
        }
    } else
        printer.setPrinterName(ToQ(chosenName));
}

} // namespace

bool DialogsBackend::ShowPrintDialog(TPrintDialog& dialog)
{
    TPrinter* framework = Printer();
    QPrinter printer;
    SelectPrinter(printer, framework, dialog.GetPrinterIndex());
    printer.setCopyCount(dialog.GetCopies());
    printer.setCollateCopies(dialog.GetCollate());
    if (dialog.GetMaxPage() > 0)
        printer.setFromTo(dialog.GetFromPage(), dialog.GetToPage());
    QPrintDialog box(&printer);
    QAbstractPrintDialog::PrintDialogOptions options;
    if (dialog.GetOptions().Contains(poPageNums))
        options |= QAbstractPrintDialog::PrintPageRange;
    if (dialog.GetOptions().Contains(poSelection))
        options |= QAbstractPrintDialog::PrintSelection;
    if (dialog.GetOptions().Contains(poPrintToFile) && !dialog.GetOptions().Contains(poDisablePrintToFile))
        options |= QAbstractPrintDialog::PrintToFile;
    options |= QAbstractPrintDialog::PrintCollateCopies;
    box.setOptions(options);
    if (dialog.GetMaxPage() > 0)
        box.setMinMax(dialog.GetMinPage(), dialog.GetMaxPage());
    if (box.exec() != QDialog::Accepted)
        return false;
    const int index = printer.outputFormat() == QPrinter::PdfFormat
                          ? framework->GetPrinters()->GetCount() - 1
                          : framework->GetPrinters()->IndexOf(FromQ(printer.printerName()));
    if (index >= 0)
        dialog.SetPrinterIndex(index);
    dialog.SetCopies(printer.copyCount());
    dialog.SetCollate(printer.collateCopies());
    switch (box.printRange()) {
    case QAbstractPrintDialog::PageRange:
        dialog.SetPrintRange(prPageNums);
        dialog.SetFromPage(printer.fromPage());
        dialog.SetToPage(printer.toPage());
        break;
    case QAbstractPrintDialog::Selection: dialog.SetPrintRange(prSelection); break;
    default: dialog.SetPrintRange(prAllPages); break;
    }
    dialog.SetPrintToFile(printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty());
    if (dialog.GetPrintToFile())
        framework->SetFileName(FromQ(printer.outputFileName()));
    return true;
}

bool DialogsBackend::ShowPrinterSetupDialog(TPrinterSetupDialog& dialog)
{
    TPrinter* framework = Printer();
    QPrinter printer;
    SelectPrinter(printer, framework, dialog.GetPrinterIndex());
    printer.setPageOrientation(dialog.GetOrientation() == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPageSetupDialog box(&printer);
    if (box.exec() != QDialog::Accepted)
        return false;
    dialog.SetOrientation(printer.pageLayout().orientation() == QPageLayout::Landscape ? poLandscape : poPortrait);
    return true;
}

bool DialogsBackend::ShowFindDialog(TFindDialog& dialog, bool replace)
{
    const TFindOptions options = dialog.GetOptions();
    auto* replaceDialog = dynamic_cast<TReplaceDialog*>(&dialog);
    QDialog box;
    box.setWindowTitle(replace ? "Replace" : "Find");
    auto* grid = new QGridLayout;
    auto* findEdit = new QLineEdit(TextToQ(dialog.GetFindText()));
    grid->addWidget(new QLabel("Fi&nd what:"), 0, 0);
    grid->addWidget(findEdit, 0, 1);
    QLineEdit* replaceEdit = nullptr;
    if (replace && replaceDialog) {
        replaceEdit = new QLineEdit(TextToQ(replaceDialog->GetReplaceText()));
        grid->addWidget(new QLabel("Re&place with:"), 1, 0);
        grid->addWidget(replaceEdit, 1, 1);
    }
    auto* wholeWord = new QCheckBox("Match &whole word only");
    wholeWord->setChecked(options.Contains(frWholeWord));
    wholeWord->setVisible(!options.Contains(frHideWholeWord));
    wholeWord->setEnabled(!options.Contains(frDisableWholeWord));
    auto* matchCase = new QCheckBox("Match &case");
    matchCase->setChecked(options.Contains(frMatchCase));
    matchCase->setVisible(!options.Contains(frHideMatchCase));
    matchCase->setEnabled(!options.Contains(frDisableMatchCase));
    auto* checks = new QVBoxLayout;
    checks->addWidget(wholeWord);
    checks->addWidget(matchCase);
    // The replace dialog always searches down, as its buttons walk the text from the caret onwards.
    auto* direction = new QGroupBox("Direction");
    auto* up = new QRadioButton("&Up");
    auto* down = new QRadioButton("&Down");
    (options.Contains(frDown) ? down : up)->setChecked(true);
    auto* directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(up);
    directionLayout->addWidget(down);
    direction->setVisible(!replace && !options.Contains(frHideUpDown));
    direction->setEnabled(!options.Contains(frDisableUpDown));
    auto* lower = new QHBoxLayout;
    lower->addLayout(checks);
    lower->addWidget(direction);
    grid->addLayout(lower, 2, 0, 1, 2);

    auto* buttons = new QVBoxLayout;
    auto* findNext = new QPushButton("&Find Next");
    findNext->setDefault(true);
    buttons->addWidget(findNext);
    QPushButton* replaceOne = nullptr;
    QPushButton* replaceAll = nullptr;
    if (replace) {
        replaceOne = new QPushButton("&Replace");
        replaceAll = new QPushButton("Replace &All");
        buttons->addWidget(replaceOne);
        buttons->addWidget(replaceAll);
    }
    auto* cancel = new QPushButton("Cancel");
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(&box);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    bool pressed = false;
    // The framework dialog takes the fields before each press, so its handler sees what is on screen.
    auto takeFields = [&] {
        dialog.SetFindText(TextFromQ(findEdit->text()));
        if (replaceEdit && replaceDialog)
            replaceDialog->SetReplaceText(TextFromQ(replaceEdit->text()));
        TFindOptions current = dialog.GetOptions();
        current -= frWholeWord;
        current -= frMatchCase;
        current -= frDown;
        if (wholeWord->isChecked())
            current += frWholeWord;
        if (matchCase->isChecked())
            current += frMatchCase;
        if (replace || down->isChecked())
            current += frDown;
        dialog.SetOptions(current);
        pressed = true;
    };
    QObject::connect(findNext, &QPushButton::clicked, [&] { takeFields(); dialog.PressFindNext(); });
    if (replaceOne)
        QObject::connect(replaceOne, &QPushButton::clicked, [&] { takeFields(); dialog.PressReplace(); });
    if (replaceAll)
        QObject::connect(replaceAll, &QPushButton::clicked, [&] { takeFields(); dialog.PressReplaceAll(); });
    QObject::connect(cancel, &QPushButton::clicked, &box, &QDialog::reject);
    box.exec();
    return pressed;
}
