// The report options dialog: the range rule, the date pickers feeding the time pickers, the series'
// names and colours kept in the settings, and the colour dialog on a double-clicked cell.

#include "app/Genizvestaj.h"

#include "app/Main.h"
#include "language/Ulanguage.h"
#include "controls/unicode/Uktcomctrls.h"
#include "framework/controls/ComCtrls.h"
#include "framework/core/TextCodec.h"
#include "framework/system/Registry.h"
#include "framework/testing/DialogScript.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

TDateTime At(int day, int hour, int minute)
{
    return EncodeDate(2026, 3, day) + EncodeTime(hour, minute, 0, 0);
}

class GenIzvestaj : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetActiveLanguage(0);
        TRegistry registry;
        registry.OpenKey(SettingsKey(), true);
        for (const char* name : {"Boja1", "Boja2", "Boja3", "Naziv1", "Naziv2", "Naziv3"})
            registry.DeleteValue(name);
        ReportStart = At(2, 10, 0);
        ReportEnd = At(3, 18, 30);
    }

    static AnsiString StoredString(const AnsiString& name)
    {
        TRegistry registry;
        registry.OpenKey(SettingsKey(), true);
        return registry.ValueExists(name) ? registry.ReadString(name) : AnsiString("<missing>");
    }
    static int StoredInteger(const AnsiString& name)
    {
        TRegistry registry;
        registry.OpenKey(SettingsKey(), true);
        return registry.ValueExists(name) ? registry.ReadInteger(name) : -1;
    }
};

TEST_F(GenIzvestaj, AStartNotBeforeTheEndKeepsTheDialogOpenWithTheFocusOnTheStartDate)
{
    TGenIzvestajForm form(nullptr);
    struct Case {
        TDateTime Start, End;
        bool Accepted;
    } cases[] = {
        {At(3, 18, 30), At(3, 18, 30), false},   // equal
        {At(3, 18, 31), At(3, 18, 30), false},   // the end before the start
        {At(4, 10, 0), At(3, 18, 30), false},    // a day later
        {At(3, 18, 29), At(3, 18, 30), true},
        {At(1, 0, 0), At(1, 6, 0), true},        // outside the charge: the report shows what is there
    };
    std::vector<TDateTime> shownStart;
    TUiScript script;
    script.OnModal([&](TCustomForm*) {
        shownStart.push_back(form.StartTime->GetDateTime());
        for (const Case& c : cases) {
            SCOPED_TRACE(FormatDateTime("dd.mm hh:nn", c.Start));
            form.SetActiveControl(form.Button1);
            form.StartTime->SetDateTime(c.Start);
            form.EndTime->SetDateTime(c.End);
            form.Button1->Click();
            EXPECT_EQ(form.GetModalResult(), c.Accepted ? mrGraphicReport : mrNone);
            EXPECT_EQ(form.GetActiveControl() == form.StartDate, !c.Accepted);
            // The range is taken whether accepted or not.
            EXPECT_EQ(ReportStart, c.Start);
            EXPECT_EQ(ReportEnd, c.End);
            form.SetModalResult(mrNone);
        }
        form.Button3->Click();
    });
    EXPECT_EQ(form.ShowModal(), mrTextReport);
    EXPECT_EQ(shownStart, std::vector<TDateTime>{At(2, 10, 0)});
}

TEST_F(GenIzvestaj, CancelLeavesTheRangeAsItWas)
{
    TGenIzvestajForm form(nullptr);
    TUiScript script;
    script.OnModal([&](TCustomForm*) {
        form.StartTime->SetDateTime(At(2, 11, 0));
        form.Button2->Click();
    });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(ReportStart, At(2, 10, 0));
    EXPECT_EQ(ReportEnd, At(3, 18, 30));
}

TEST_F(GenIzvestaj, ADateChosenOnADatePickerMovesOnlyTheDateOfItsTimePicker)
{
    TGenIzvestajForm form(nullptr);
    TUiScript script;
    script.OnModal([&](TCustomForm*) {
        // Only the time changed: the date stays the one the dialog opened with.
        form.StartTime->SetTime(EncodeTime(7, 15, 0, 0));
        // One day on through the date pickers' keys.
        form.StartDate->SetSelectedField(0);
        SendKeyTo(form.StartDate, VK_UP);
        form.EndDate->SetSelectedField(0);
        SendKeyTo(form.EndDate, VK_UP);
        form.Button1->Click();
        if (form.GetModalResult() == mrNone)
            form.Button2->Click();
    });
    EXPECT_EQ(form.ShowModal(), mrGraphicReport);
    EXPECT_DOUBLE_EQ(ReportStart, At(3, 7, 15));
    EXPECT_DOUBLE_EQ(ReportEnd, At(4, 18, 30));
}

TEST_F(GenIzvestaj, ThePickersHoldTheChargesWholeSecondsSoATypedTimeHasNoHiddenMilliseconds)
{
    // A charge's times carry milliseconds; the pickers show seconds. What they hold is what they show,
    // widened to the charge's whole seconds, so a time typed over them has no hidden part.
    ReportStart = At(2, 10, 0) + 800 / MSecsPerDay;
    ReportEnd = At(3, 18, 30) + 300 / MSecsPerDay;
    TGenIzvestajForm form(nullptr);
    TUiScript script;
    script.OnModal([&](TCustomForm*) {
        EXPECT_EQ(FormatDateTime("hh:nn:ss.zzz", form.StartTime->GetDateTime()), "10:00:00.000");
        EXPECT_EQ(FormatDateTime("hh:nn:ss.zzz", form.EndTime->GetDateTime()), "18:30:01.000");
        form.Button3->Click();
        if (form.GetModalResult() == mrNone)
            form.Button2->Click();
    });
    EXPECT_EQ(form.ShowModal(), mrTextReport);
    EXPECT_EQ(FormatDateTime("dd hh:nn:ss.zzz", ReportStart), "02 10:00:00.000");
    EXPECT_EQ(FormatDateTime("dd hh:nn:ss.zzz", ReportEnd), "03 18:30:01.000");
}

TEST_F(GenIzvestaj, TheTemperatureRangeAndGridSwitchesStartAtTheirDesignValues)
{
    TGenIzvestajForm form(nullptr);
    EXPECT_EQ(form.TMin->GetPosition(), 0);
    EXPECT_EQ(form.TMax->GetPosition(), 100);
    EXPECT_EQ(form.TMaxEdit->GetText(), WideString(u"100"));
    form.TMax->SetPosition(20000);
    form.TMin->SetPosition(-5000);
    EXPECT_EQ(form.TMax->GetPosition(), 9999);
    EXPECT_EQ(form.TMin->GetPosition(), -999);
    EXPECT_TRUE(form.HzGrid->GetChecked());
    EXPECT_TRUE(form.MvGrid->GetChecked());
}

TEST_F(GenIzvestaj, AFirstRunGivesThreeColouredSeriesNamedInTheLanguageAndEveryCloseWritesTheColours)
{
    {
        TGenIzvestajForm form(nullptr);
        // Rows are set point, air, wood: the order the report builder reads them in.
        EXPECT_EQ(AnsiToWide(form.SondGrid->GetCellEx(0, 1)), SKStrSetPointTemperature);
        EXPECT_EQ(AnsiToWide(form.SondGrid->GetCellEx(0, 2)), SKStrAirTemperature);
        EXPECT_EQ(AnsiToWide(form.SondGrid->GetCellEx(0, 3)), SKStrWoodTemperature);
        // Told apart on paper: set point red, air blue, wood green.
        EXPECT_EQ(form.SondGrid->GetColors(1, 1), clRed);
        EXPECT_EQ(form.SondGrid->GetColors(1, 2), clBlue);
        EXPECT_EQ(form.SondGrid->GetColors(1, 3), clGreen);
        EXPECT_EQ(StoredInteger("Boja1"), -1) << "reading writes nothing";

        TUiScript script;
        script.AnswerModal(mrCancel);
        EXPECT_EQ(form.ShowModal(), mrCancel);
        EXPECT_EQ(AnsiToWide(form.SondGrid->GetCellEx(0, 0)), StrNazivOpis);
        EXPECT_EQ(AnsiToWide(form.SondGrid->GetCellEx(1, 0)), StrBoja);
        // The headers are the column grid's two items' too.
        ASSERT_EQ(form.SondGrid->GetColumns()->Count(), 2);
        EXPECT_EQ(AnsiToWide(form.SondGrid->GetColumns()->Items(1)->GetHeader()), StrBoja);
    }
    EXPECT_EQ(StoredInteger("Boja1"), int(clRed));
    EXPECT_EQ(StoredInteger("Boja2"), int(clBlue));
    EXPECT_EQ(StoredInteger("Boja3"), int(clGreen));
    // The language's names are not stored: the next start names the series in its own language.
    EXPECT_EQ(StoredString("Naziv1"), "<missing>");
    EXPECT_EQ(StoredString("Naziv2"), "<missing>");
    EXPECT_EQ(StoredString("Naziv3"), "<missing>");
}

TEST_F(GenIzvestaj, SeriesNamedByTheLanguageFollowTheLanguageShownAndANameStoredByHandStays)
{
    {
        TRegistry registry;
        registry.OpenKey(SettingsKey(), true);
        registry.WriteString("Naziv1", "Set Point");  // what a first run of earlier versions stored
        registry.WriteString("Naziv3", "Hrast");
    }
    TGenIzvestajForm form(nullptr);
    EXPECT_EQ(AnsiToWide(form.SondGrid->GetCellEx(0, 1)), SKStrSetPointTemperature);
    EXPECT_EQ(form.SondGrid->GetCellEx(0, 3), "Hrast");
    // The operator picks another language while the program runs: the texts change under the form.
    const WideString kept[3] = {SKStrSetPointTemperature, SKStrAirTemperature, SKStrWoodTemperature};
    SKStrSetPointTemperature = u"Set point";
    SKStrAirTemperature = u"Air temperature";
    SKStrWoodTemperature = u"Wood temperature";
    TUiScript script;
    script.AnswerModal(mrCancel);
    form.ShowModal();
    EXPECT_EQ(form.SondGrid->GetCellEx(0, 1), "Set point");
    EXPECT_EQ(form.SondGrid->GetCellEx(0, 2), "Air temperature");
    EXPECT_EQ(form.SondGrid->GetCellEx(0, 3), "Hrast");
    SKStrSetPointTemperature = kept[0];
    SKStrAirTemperature = kept[1];
    SKStrWoodTemperature = kept[2];
    EXPECT_EQ(StoredString("Naziv1"), "<missing>");
    EXPECT_EQ(StoredString("Naziv3"), "Hrast");
    // The built-in language names them in Serbian.
    EXPECT_EQ(SKStrAirTemperature, u"Temperatura vazduha");
}

TEST_F(GenIzvestaj, TheTemperatureRangeIsTypedAsWholeNumbersAndANonNumberKeepsTheDialogOpen)
{
    TGenIzvestajForm form(nullptr);
    struct Case {
        const char* what;
        WideString typedMin, typedMax;   // typed key by key over the whole text
        WideString shownMin, shownMax;   // what the edits hold then
        bool accepted;
        int min, max;
    } cases[] = {
        {"numbers", u"-20", u"150", u"-20", u"150", true, -20, 150},
        {"letters are refused as typed", u"1a5", u"x9y0", u"15", u"90", true, 15, 90},
        {"a minus only in front", u"2-5", u"80", u"25", u"80", true, 25, 80},
        {"an empty edit", u"", u"80", u"", u"80", false, 25, 80},
        {"outside the range", u"10", u"12345", u"10", u"12345", false, 10, 80},
        // An axis whose top is not above its bottom would draw an empty chart.
        {"a maximum below the minimum", u"90", u"40", u"90", u"40", false, 90, 40},
        {"a maximum equal to the minimum", u"50", u"50", u"50", u"50", false, 50, 50},
        {"a range of one degree", u"-1", u"0", u"-1", u"0", true, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TUiScript script;
        bool keptOpen = false;
        script.OnModal([&](TCustomForm*) {
            for (auto [edit, text] : {std::pair{form.TMinEdit, c.typedMin}, std::pair{form.TMaxEdit, c.typedMax}}) {
                edit->SetFocus();
                edit->SelectAll();
                SendKey(VK_DELETE);
                TypeText(text);
            }
            EXPECT_EQ(form.TMinEdit->GetText(), c.shownMin);
            EXPECT_EQ(form.TMaxEdit->GetText(), c.shownMax);
            form.Button3->Click();
            keptOpen = form.GetModalResult() == mrNone;
            if (keptOpen) {
                EXPECT_TRUE(form.TMinEdit->Focused() || form.TMaxEdit->Focused());
                form.Button2->Click();
            }
        });
        EXPECT_EQ(form.ShowModal(), c.accepted ? mrTextReport : mrCancel);
        EXPECT_EQ(keptOpen, !c.accepted);
        EXPECT_EQ(form.TMin->GetPosition(), c.min);
        EXPECT_EQ(form.TMax->GetPosition(), c.max);
    }
}

TEST_F(GenIzvestaj, ALanguagesLongerButtonCaptionsFitTheirButtonsSideBySide)
{
    StrBGenerisiGraficki = u"&Сформировать графический отчёт";
    StrBGenerisiTekstualni = u"Сформировать &текстовый отчёт";
    StrBOtkazi = u"&Отменить и закрыть";
    TGenIzvestajForm form(nullptr);
    TUiScript script;
    script.OnModal([&](TCustomForm*) {
        // Measured as the buttons show their wide captions.
        TCanvas* canvas = form.GetCanvas();
        int previousRight = 0;
        for (TUktButton* button : {form.Button1, form.Button3, form.Button2}) {
            WideString caption = button->GetCaption();
            caption.erase(std::remove(caption.begin(), caption.end(), u'&'), caption.end());
            canvas->GetFont()->Assign(button->GetFont());
            EXPECT_GE(button->GetWidth(), canvas->TextWidth(caption) + 8) << WideToUtf8(caption);
            EXPECT_GT(button->GetLeft(), previousRight);
            previousRight = button->GetLeft() + button->GetWidth();
        }
        EXPECT_LT(previousRight, form.GetClientWidth());
        // The group boxes span the widened dialog as they span the design's.
        for (TUktGroupBox* group : {form.GroupBox3, form.GroupBox2, form.GroupBox1})
            EXPECT_EQ(group->GetLeft() + group->GetWidth(), form.GetClientWidth() - 8) << group->GetName();
        form.Button2->Click();
    });
    form.ShowModal();
    SetActiveLanguage(0);
}

TEST_F(GenIzvestaj, ALanguagesLongerLabelsKeepClearOfTheirEditsAndTheNextLanguageGetsItsOwnWidth)
{
    // The Cyrillic texts in bold are wider than the design's places.
    StrMinVrednost = u"Мин. вредност:";
    StrMaxVrednost = u"Макс. вредност:";
    StrBGenerisiGraficki = u"&Сформировать графический отчёт";
    StrBGenerisiTekstualni = u"Сформировать &текстовый отчёт";
    StrBOtkazi = u"&Отменить и закрыть";
    TGenIzvestajForm form(nullptr);
    auto textRight = [&form](TUktLabel* label) {
        TCanvas* canvas = form.GetCanvas();
        canvas->GetFont()->Assign(label->GetFont());
        return label->GetLeft() + canvas->TextWidth(label->GetCaption());
    };
    TUiScript script;
    script.OnModal([&](TCustomForm*) {
        EXPECT_LT(textRight(form.Label7), form.TMinEdit->GetLeft());
        EXPECT_LT(form.TMin->GetLeft() + form.TMin->GetWidth(), form.Label6->GetLeft());
        EXPECT_LT(textRight(form.Label6), form.TMaxEdit->GetLeft());
        EXPECT_EQ(form.TMax->GetLeft(), form.TMaxEdit->GetLeft() + form.TMaxEdit->GetWidth());
        EXPECT_LE(form.TMax->GetLeft() + form.TMax->GetWidth(), form.GroupBox2->GetWidth());
        form.Button2->Click();
    });
    form.ShowModal();

    // Back to the built-in texts: the first showing lays the row and the buttons out for them.
    SetActiveLanguage(0);
    script.OnModal([&](TCustomForm*) {
        EXPECT_EQ(form.TMinEdit->GetLeft(), 112);
        EXPECT_EQ(form.TMaxEdit->GetLeft(), 350);
        EXPECT_EQ(form.Button2->GetLeft() + form.Button2->GetWidth(), form.GetClientWidth() - 8);
        for (TUktGroupBox* group : {form.GroupBox3, form.GroupBox2, form.GroupBox1})
            EXPECT_EQ(group->GetLeft() + group->GetWidth(), form.GetClientWidth() - 8) << group->GetName();
        form.Button2->Click();
    });
    form.ShowModal();
}

TEST_F(GenIzvestaj, EverySeriesColourShowsWhateverRowIsSelected)
{
    TGenIzvestajForm form(nullptr);
    TUiScript script;
    script.OnModal([&](TCustomForm*) {
        // As the dialog opens (the first row selected), then with the focus in the grid on each row's
        // colour.
        for (int selected : {0, 1, 2, 3}) {
            SCOPED_TRACE(selected);
            if (selected > 0) {
                form.SondGrid->SetFocus();
                form.SondGrid->SetCol(1);
                form.SondGrid->SetRow(selected);
            }
            std::unique_ptr<TBitmap> picture = RenderToImage(form.SondGrid);
            for (int row = 1; row <= 3; ++row) {
                const TRect r = form.SondGrid->CellRect(1, row);
                EXPECT_EQ(PixelOf(picture.get(), r.Left + 20, (r.Top + r.Bottom) / 2), form.SondGrid->GetColors(1, row))
                    << "row " << row;
            }
        }
        form.Button2->Click();
    });
    form.ShowModal();
}

TEST_F(GenIzvestaj, StoredNamesAndColoursComeBackAndAColourPickedOnACellIsKept)
{
    {
        TRegistry registry;
        registry.OpenKey(SettingsKey(), true);
        registry.WriteInteger("Boja1", 0x0000FF);
        registry.WriteString("Naziv3", WideToAnsi(u"Temperatura drveta (°C) – буква"));
    }
    TGenIzvestajForm form(nullptr);
    EXPECT_EQ(form.SondGrid->GetColors(1, 1), TColor(0x0000FF));
    EXPECT_EQ(AnsiToWide(form.SondGrid->GetCellEx(0, 3)), WideString(u"Temperatura drveta (°C) – буква"));
    EXPECT_EQ(AnsiToWide(form.SondGrid->GetCellEx(0, 2)), SKStrAirTemperature);

    TDialogScript dialogs;
    TUiScript script;
    script.OnModal([&](TCustomForm*) {
        // The middle of a cell, a little to the right of its left edge.
        auto inCell = [&](int col, int row) {
            const TRect r = form.SondGrid->CellRect(col, row);
            return TPoint{r.Left + 20, (r.Top + r.Bottom) / 2};
        };
        // The colour cell of row 2 through a real double click; a cancelled dialog changes nothing.
        dialogs.ChooseColor(TColor(0x00C000));
        SendDblClick(form.SondGrid, inCell(1, 2).X, inCell(1, 2).Y);
        dialogs.Answer(mrCancel);
        SendDblClick(form.SondGrid, inCell(1, 3).X, inCell(1, 3).Y);
        // A name cell takes a colour too, but only column 1 is a series colour.
        dialogs.ChooseColor(TColor(0xFF0000));
        SendDblClick(form.SondGrid, inCell(0, 1).X, inCell(0, 1).Y);
        // A header cell as well.
        dialogs.ChooseColor(TColor(0x808000));
        SendDblClick(form.SondGrid, inCell(1, 0).X, inCell(1, 0).Y);
        std::unique_ptr<TBitmap> picture = RenderToImage(form.SondGrid);
        EXPECT_EQ(PixelOf(picture.get(), inCell(1, 2).X + 2, inCell(1, 2).Y), TColor(0x00C000));
        EXPECT_EQ(PixelOf(picture.get(), inCell(1, 1).X + 2, inCell(1, 1).Y), TColor(0x0000FF));
        form.Button2->Click();
    });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(dialogs.Shown().size(), 4u);
    EXPECT_EQ(form.SondGrid->GetColors(1, 2), TColor(0x00C000));
    EXPECT_EQ(form.SondGrid->GetColors(1, 3), clGreen) << "a cancelled dialog keeps the row's default";
    EXPECT_EQ(form.SondGrid->GetColors(0, 1), TColor(0xFF0000));
    EXPECT_EQ(form.SondGrid->GetColors(1, 0), TColor(0x808000));

    EXPECT_EQ(StoredInteger("Boja1"), 0x0000FF);
    EXPECT_EQ(StoredInteger("Boja2"), 0x00C000);
    EXPECT_EQ(StoredInteger("Boja3"), int(clGreen));
    EXPECT_EQ(StoredString("Naziv3"), WideToAnsi(u"Temperatura drveta (°C) – буква"));

    TGenIzvestajForm again(nullptr);
    EXPECT_EQ(again.SondGrid->GetColors(1, 2), TColor(0x00C000));
    EXPECT_EQ(AnsiToWide(again.SondGrid->GetCellEx(0, 3)), WideString(u"Temperatura drveta (°C) – буква"));
}

}  // namespace
