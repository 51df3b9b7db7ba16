// The dialogs on Qt Widgets: QMessageBox, QFileDialog, QColorDialog, QFontDialog and QPrintDialog, with
// the framework's properties copied in before and out after a confirmed dialog.
#include "framework/controls/qt/DialogsBackend.h"

#include "framework/controls/Printers.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace {

QString ToQ(const AnsiString& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
AnsiString FromQ(const QString& text) { return text.toUtf8().toStdString(); }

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
    box.setWindowTitle(ToQ(caption));
    box.setText(ToQ(text));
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
        QPushButton* pushButton = box.addButton(ToQ(MsgDlgButtonCaption(button)), QMessageBox::ActionRole);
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
    box.setWindowTitle(ToQ(dialog.GetTitle()));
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

bool DialogsBackend::ShowPrintDialog(TPrintDialog& dialog)
{
    TPrinter* framework = Printer();
    QPrinter printer;
    const AnsiString chosenName = framework->GetPrinters()->Get(dialog.GetPrinterIndex());
    if (chosenName == TPrinter::PdfPrinterName)
        printer.setOutputFormat(QPrinter::PdfFormat);
    else
        printer.setPrinterName(ToQ(chosenName));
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
