// Value objects of the Mv controls: change reports, ranges, assignment, the bitmap-list stream and the
// integer list.

#include "controls/instruments/Mvclasses.h"

#include "framework/core/Filer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Count only adds up and is never reset, so each check in the tests below gives the running total.
// The handler captures this, so the counter must stay in place for as long as the handler can be
// called.
struct TReportCounter {
    int Count = 0;
    TNotifyEvent Handler() { return [this](TObject*) { ++Count; }; }
};

// Returns the whole stream whatever its position was: the size comes from GetSize and the position
// is set back to 0 first. The stream is left at its end. The read is skipped for an empty stream,
// where data() may be null.
std::vector<Byte> Bytes(TMemoryStream& stream)
{
    std::vector<Byte> out(static_cast<std::size_t>(stream.GetSize()));
    stream.SetPosition(0);
    if (!out.empty())
        stream.ReadBuffer(out.data(), static_cast<int>(out.size()));
    return out;
}

// Rect's right and bottom edges are exclusive, so filling 0, 0, w, h colours each pixel of the new
// bitmap. The caller owns the result.
std::unique_ptr<TBitmap> MakeBitmap(int w, int h, TColor color)
{
    auto b = std::make_unique<TBitmap>();
    b->SetSize(w, h);
    b->GetCanvas()->GetBrush()->SetColor(color);
    b->GetCanvas()->FillRect(Rect(0, 0, w, h));
    return b;
}

}  // namespace

TEST(MvPersistent, ReportsOnlyRealChangesAndOnceForAnUpdate)
{
    TMvTextOutline outline;
    TReportCounter reports;
    outline.OnChange = reports.Handler();
    outline.SetColor(clNavy);   // the current value
    EXPECT_EQ(reports.Count, 0);
    outline.SetColor(clRed);
    EXPECT_EQ(reports.Count, 1);
    // Three real changes inside the update are held back and reach the handler as one report when
    // EndUpdate brings the count to 0.
    outline.BeginUpdate();
    outline.SetWidth(3);
    outline.SetVisible(false);
    outline.SetColor(clBlue);
    EXPECT_EQ(reports.Count, 1);
    outline.EndUpdate();
    EXPECT_EQ(reports.Count, 2);
    outline.EndUpdate();   // unmatched: the count stays at 0 and reports still come
    outline.SetWidth(4);
    // The total goes from 2 to 4: one report for the unmatched EndUpdate and one for the width
    // going from 3 to 4.
    EXPECT_EQ(reports.Count, 4);
}

TEST(MvMinMax, ClampsThePositionAndRefusesAnEmptyRange)
{
    TMvMinMax range;
    TReportCounter reports;
    // Set before the handler is connected, so this change is not counted. It leaves the position
    // above the maximum of 40 that follows.
    range.SetPosition(50);
    range.OnChange = reports.Handler();
    // The new maximum pulls the position from 50 down to 40, and both changes come as a single
    // report.
    range.SetMaxValue(40);
    EXPECT_EQ(range.GetMaxValue(), 40);
    EXPECT_EQ(range.GetPosition(), 40);
    EXPECT_EQ(reports.Count, 1);
    range.SetMinValue(40);   // not below the maximum
    EXPECT_EQ(range.GetMinValue(), 0);
    range.SetPosition(500);
    EXPECT_EQ(range.GetPosition(), 40);
    range.SetPosition(-5);
    EXPECT_EQ(range.GetPosition(), 0);
    // Of the three calls since the last count only one reports. The refused minimum changes
    // nothing, 500 is clamped to the 40 already held, and -5 is clamped to 0, which is a real
    // change.
    EXPECT_EQ(reports.Count, 2);
    range.SetMinValue(10);   // drags the position along with one report
    EXPECT_EQ(range.GetPosition(), 10);
    EXPECT_EQ(reports.Count, 3);
}

TEST(MvMinMax, AssignmentCopiesTheSourceWhateverTheOldRange)
{
    // Ranges above, below and inside the non-negative numbers, so that a copy made through the
    // clamping rules of the target's old range would show up as a wrong bound or position.
    struct Case { int min, max, pos; } sources[] = {{200, 300, 250}, {-300, -200, -250}, {5, 6, 6}};
    for (const Case& c : sources) {
        TMvMinMax source;
        // A minimum is refused unless it lies below the maximum, so the bounds are set in three
        // steps. For -300..-200 the minimum drops to -300 before the maximum drops to -200. For
        // 200..300 the minimum stays 0 here, the maximum becomes 300, and only then can the
        // minimum rise to 200. The position comes last because it is clamped to the range.
        source.SetMinValue(std::min(c.min, 0));
        source.SetMaxValue(c.max);
        source.SetMinValue(c.min);
        source.SetPosition(c.pos);
        TMvMinMax target;
        TReportCounter reports;
        target.OnChange = reports.Handler();
        target.Assign(&source);
        EXPECT_EQ(target.GetMinValue(), c.min);
        EXPECT_EQ(target.GetMaxValue(), c.max);
        EXPECT_EQ(target.GetPosition(), c.pos);
        // Three values change, but the assignment groups them into one report.
        EXPECT_EQ(reports.Count, 1);
    }
}

TEST(MvValueClasses, AssignCopiesTheSameClassAndRefusesOthers)
{
    TMvRect a, b;
    a.SetBounds(1, 2, 3, 4);
    TReportCounter reports;
    b.OnChange = reports.Handler();
    b.Assign(&a);
    // SetBounds takes left, top, width and height, while the rectangle holds edges: right is 1 + 3
    // = 4 and bottom is 2 + 4 = 6.
    EXPECT_EQ(b.GetBoundsRect(), Rect(1, 2, 4, 6));
    EXPECT_EQ(reports.Count, 1);

    TMvPaletteEx p, q;
    p.SetLow1(clRed);
    p.SetHigh1(clBlue);
    p.SetLow2(clYellow);
    p.SetHigh2(clWhite);
    q.Assign(&p);
    EXPECT_EQ(q.GetLow1(), clRed);
    EXPECT_EQ(q.GetHigh1(), clBlue);
    EXPECT_EQ(q.GetLow2(), clYellow);
    EXPECT_EQ(q.GetHigh2(), clWhite);

    TMvBevel bevel;
    // Caught by hand rather than with EXPECT_THROW because the text matters: it names the source's
    // class first and then the target's.
    try {
        bevel.Assign(&a);
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TMvRect to a TMvBevel");
    }
    EXPECT_THROW(bevel.Assign(nullptr), EConvertError);

    // The bitmap list follows other rules than the bevel: a source of another class is ignored
    // without an error, and a null source empties the list. Adding null still makes an entry,
    // which gives the list something to keep or lose.
    TMvBitmaps list;
    list.Add(nullptr);
    list.Assign(&a);   // ignored
    EXPECT_EQ(list.GetCount(), 1);
    list.Assign(nullptr);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(MvRect, BoundsAtTheIntegerLimitsStayWithinTheIntRange)
{
    // An edge beyond the int range is held at its end; a rectangle spanning more than the range keeps
    // the widest width there is.
    struct Case {
        TRect In;
        Integer Width, Height;
        TRect Out;
    };
    // In the first row the true width is 2^32 - 1, held at INT_MAX, so the right edge reads back
    // as INT_MIN + INT_MAX = -1. In the second the width is held at INT_MIN, and INT_MAX + INT_MIN
    // is again -1. The third row is an ordinary rectangle that comes back unchanged.
    const Case cases[] = {
        {Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), INT_MAX, INT_MAX, Rect(INT_MIN, INT_MIN, -1, -1)},
        {Rect(INT_MAX, 0, INT_MIN, 10), INT_MIN, 10, Rect(INT_MAX, 0, -1, 10)},
        {Rect(5, 6, 25, 46), 20, 40, Rect(5, 6, 25, 46)},
    };
    for (const Case& c : cases) {
        TMvRect r;
        r.SetBoundsRect(c.In);
        EXPECT_EQ(r.GetWidth(), c.Width);
        EXPECT_EQ(r.GetHeight(), c.Height);
        EXPECT_EQ(r.GetBoundsRect(), c.Out);
    }
    TMvRect far;
    // Here the sums leave the range instead of the widths: INT_MAX + INT_MAX is held at INT_MAX,
    // and INT_MIN + INT_MIN at INT_MIN.
    far.SetBounds(INT_MAX, INT_MIN, INT_MAX, INT_MIN);
    EXPECT_EQ(far.GetBoundsRect(), Rect(INT_MAX, INT_MIN, INT_MAX, INT_MIN));
}

TEST(MvBevel, DefaultShrinksByFourAndPaintsTheRings)
{
    TMvBevel bevel;
    TRect r = Rect(0, 0, 20, 20);
    // GetVisibleArea shrinks the rectangle it is given, so r has to be set afresh before each
    // call. An invisible bevel leaves it alone.
    bevel.GetVisibleArea(r);
    EXPECT_EQ(r, Rect(4, 4, 16, 16));
    bevel.SetVisible(false);
    r = Rect(0, 0, 20, 20);
    bevel.GetVisibleArea(r);
    EXPECT_EQ(r, Rect(0, 0, 20, 20));

    bevel.SetVisible(true);
    auto b = MakeBitmap(20, 20, clRed);
    r = Rect(0, 0, 20, 20);
    // Paint shrinks r just as GetVisibleArea does. From the left edge inwards, columns 0 to 3 hold
    // the outline, the outer ring, the inner ring and the inner space, one pixel each, which makes
    // the four pixels lost on each side.
    bevel.Paint(b->GetCanvas(), r);
    EXPECT_EQ(r, Rect(4, 4, 16, 16));
    EXPECT_EQ(b->GetCanvas()->GetPixels(0, 5), clBlack);                        // outline
    EXPECT_EQ(b->GetCanvas()->GetPixels(1, 5), ColorToRGB(clBtnHighlight));     // raised outer ring
    // Column 18 is the outer ring on the right, one pixel in from the outline at 19. A raised ring
    // is light on the left and dark on the right.
    EXPECT_EQ(b->GetCanvas()->GetPixels(18, 5), ColorToRGB(clBtnShadow));
    EXPECT_EQ(b->GetCanvas()->GetPixels(2, 5), ColorToRGB(clBtnShadow));        // lowered inner ring
    EXPECT_EQ(b->GetCanvas()->GetPixels(3, 5), ColorToRGB(clBtnFace));          // inner space
    EXPECT_EQ(b->GetCanvas()->GetPixels(4, 5), clRed);
}

TEST(MvPalette, ToBMPRecoloursEachPixelOnce)
{
    auto b = MakeBitmap(3, 1, clGray);
    b->GetCanvas()->SetPixels(1, 0, clSilver);
    b->GetCanvas()->SetPixels(2, 0, clBlue);
    TMvPalette palette;
    palette.SetLow(clSilver);   // the low colour becomes the old high colour: not changed twice
    palette.SetHigh(clRed);
    // The last two arguments are the old low and high colours. Recolouring in two passes over the
    // bitmap would turn pixel 0 from gray to silver and then to red, so each pixel must be matched
    // against its original colour. Blue matches neither and stays.
    palette.ToBMP(b.get(), clGray, clSilver);
    EXPECT_EQ(b->GetCanvas()->GetPixels(0, 0), clSilver);
    EXPECT_EQ(b->GetCanvas()->GetPixels(1, 0), clRed);
    EXPECT_EQ(b->GetCanvas()->GetPixels(2, 0), clBlue);
    // The colours are also reached by sign: -1 gives the low one and 1 the high one.
    EXPECT_EQ(palette.GetColors(-1), clSilver);
    EXPECT_EQ(palette.GetColors(1), clRed);
}

TEST(MvBitmaps, StreamFormatRoundTripsAndAppends)
{
    TMvBitmaps list;
    TMemoryStream empty;
    list.SaveToStream(&empty);
    // An empty list still writes its eight-byte header: four fixed bytes that loading checks, then
    // the count as a four-byte integer, low byte first.
    EXPECT_EQ(Bytes(empty), (std::vector<Byte>{0x62, 0x54, 0x35, 0x00, 0, 0, 0, 0}));
    EXPECT_FALSE(list.HasStoredData());

    auto red = MakeBitmap(2, 3, clRed);
    auto blue = MakeBitmap(4, 1, clBlue);
    list.Add(red.get());
    list.Add(blue.get());
    TMemoryStream stream;
    list.SaveToStream(&stream);
    TMvBitmaps loaded;
    TReportCounter reports;
    loaded.OnChange = reports.Handler();
    // Saving and loading both move the position, so the stream is rewound before each load.
    // Loading appends, so two loads of red and blue give red, blue, red, blue; index 2 is
    // therefore the second red and index 3 the second blue.
    stream.SetPosition(0);
    loaded.LoadFromStream(&stream);
    stream.SetPosition(0);
    loaded.LoadFromStream(&stream);
    ASSERT_EQ(loaded.GetCount(), 4);
    EXPECT_EQ(loaded.GetBitmap(3)->GetWidth(), 4);
    EXPECT_EQ(loaded.GetBitmap(2)->GetCanvas()->GetPixels(1, 2), clRed);
}

TEST(MvBitmaps, BadStreamsRaiseAndKeepWhatWasRead)
{
    TMvBitmaps list;
    TMemoryStream wrong;
    // Differs from a good header only in the third byte, which is enough for the stream to be
    // refused before its count is used.
    const Byte bytes[] = {0x62, 0x54, 0x36, 0x00, 1, 0, 0, 0};
    wrong.WriteBuffer(bytes, sizeof bytes);
    wrong.SetPosition(0);
    try {
        list.LoadFromStream(&wrong);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Invalid file format");
    }

    // One good image, then a count that promises a million more.
    TMvBitmaps source;
    auto red = MakeBitmap(2, 2, clRed);
    source.Add(red.get());
    TMemoryStream stream;
    source.SaveToStream(&stream);
    const Integer huge = 1000000;
    // The count sits at offset 4, right after the fixed bytes, so only the promise changes and the
    // one image behind it stays readable.
    stream.SetPosition(4);
    stream.WriteBuffer(&huge, 4);
    stream.SetPosition(0);
    EXPECT_THROW(list.LoadFromStream(&stream), Exception);
    // The refused stream above added nothing, and the image read before this stream ran out is
    // kept, which makes one entry. Index 1 then equals the count and is out of bounds.
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_THROW(list.GetBitmap(1), EListError);
}

TEST(MvIntList, GrowsInStepsAndChecksEveryIndex)
{
    TMvIntList list;
    std::vector<int> capacities;
    for (int i = 0; i < 95; ++i) {
        list.Add(i * 10);
        // Notes a capacity only when it differs from the last one, so the vector holds the growth
        // steps rather than 95 values.
        if (capacities.empty() || capacities.back() != list.GetCapacity())
            capacities.push_back(list.GetCapacity());
    }
    // The steps are 4 up to a capacity of 12, then 16 up to 76, then 19, a quarter of 76, which
    // gives 95. The loop adds exactly 95 values, so the last block ends up full.
    EXPECT_EQ(capacities, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95}));
    EXPECT_EQ(list.GetItem(94), 940);
    try {
        list.Delete(-1);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "TMvIntList index out of bounds");
    }
    EXPECT_EQ(list.GetCount(), 95);
    EXPECT_THROW(list.GetItem(95), Exception);
    list.Delete(0);
    EXPECT_EQ(list.GetItem(0), 10);
    try {
        // After the deletion the list holds 94 values, so a capacity of 3 would cut some off and
        // is refused.
        list.SetCapacity(3);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "TMvIntList Capacity overrun");
    }
    try {
        list.SetCount(-1);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "TMvIntList Count overrun");
    }
    // Raising the count from 94 to 100 creates entries that were never added; they read as 0.
    list.SetCount(100);
    EXPECT_EQ(list.GetItem(99), 0);
}

TEST(MvCollection, ItemsJoinAndLeaveAndUpdatesAreGrouped)
{
    // Update is the collection's hook for changes in its items; the override counts the calls.
    struct TCounting : TMvCollection {
        int Updates = 0;
        void Update(TMvCollectionItem*) override { ++Updates; }
    } collection;
    // The constructor enters the item in the collection at the end, so a has index 0 and b index
    // 1.
    auto* a = new TMvCollectionItem(&collection);
    auto* b = new TMvCollectionItem(&collection);
    EXPECT_EQ(b->GetIndex(), 1);
    EXPECT_EQ(collection.GetItem(0), a);
    a->Changed(false);
    EXPECT_EQ(collection.Updates, 1);
    collection.BeginUpdate();
    // Held back while the update is open: the one call to Update comes from EndUpdate.
    a->Changed(true);
    collection.EndUpdate();
    EXPECT_EQ(collection.Updates, 2);
    // A deleted item takes itself out of the collection, so no dangling pointer stays in the list.
    delete a;
    EXPECT_EQ(collection.GetCount(), 1);
    // Leaving the collection also hands ownership back, which is why b has to be deleted here
    // while the last item is not.
    b->SetCollection(nullptr);
    EXPECT_EQ(collection.GetCount(), 0);
    delete b;
    new TMvCollectionItem(&collection);   // freed by the collection
}

TEST(MvBitmaps, AnEmptyEntrySurvivesTheStream)
{
    TMvBitmaps list;
    TBitmap empty;
    // A bitmap without a size must still take up an entry in the stream; if it were skipped or
    // misread, red would not come back at index 1.
    list.Add(&empty);
    auto red = MakeBitmap(1, 1, clRed);
    list.Add(red.get());
    TMemoryStream stream;
    list.SaveToStream(&stream);
    stream.SetPosition(0);
    TMvBitmaps loaded;
    loaded.LoadFromStream(&stream);
    ASSERT_EQ(loaded.GetCount(), 2);
    EXPECT_TRUE(loaded.GetBitmap(0)->GetEmpty());
    EXPECT_EQ(loaded.GetBitmap(1)->GetCanvas()->GetPixels(0, 0), clRed);
}

TEST(MvBitmaps, ListOperationsCopyReorderAndReportEachChange)
{
    // Three different widths, so that the list's order can be read off as a row of numbers.
    auto red = MakeBitmap(1, 1, clRed);
    auto blue = MakeBitmap(2, 1, clBlue);
    auto lime = MakeBitmap(3, 1, clLime);
    TMvBitmaps list;
    TReportCounter reports;
    list.OnChange = reports.Handler();
    EXPECT_EQ(list.Add(red.get()), 0);
    EXPECT_EQ(list.Add(blue.get()), 1);
    list.Insert(0, lime.get());   // lime, red, blue
    EXPECT_EQ(reports.Count, 3);
    // IndexOf compares objects, not pictures: the caller's bitmap is not found, while the list's
    // own copy is.
    EXPECT_EQ(list.IndexOf(red.get()), -1) << "the list holds copies";
    EXPECT_EQ(list.IndexOf(list.GetBitmap(1)), 1);
    auto widths = [&] {
        std::vector<int> w;
        for (int i = 0; i < list.GetCount(); ++i)
            w.push_back(list.GetBitmap(i)->GetWidth());
        return w;
    };
    EXPECT_EQ(widths(), (std::vector<int>{3, 1, 2}));
    list.Exchange(0, 2);
    EXPECT_EQ(widths(), (std::vector<int>{2, 1, 3}));
    // The entry is taken out first and then put in at the target index: {2, 1, 3} becomes {1, 3}
    // and then {1, 3, 2}.
    list.Move(0, 2);
    EXPECT_EQ(widths(), (std::vector<int>{1, 3, 2}));
    list.SetBitmap(0, blue.get());
    EXPECT_EQ(widths(), (std::vector<int>{2, 3, 2}));
    list.Delete(1);
    EXPECT_EQ(widths(), (std::vector<int>{2, 2}));
    // Three reports from filling the list, then one each for Exchange, Move, SetBitmap and Delete.
    EXPECT_EQ(reports.Count, 7);
    // The list holds two entries, and each call has one index outside its bounds. It must raise
    // before touching anything, so the count and the reports stay as they were.
    for (auto bad : std::initializer_list<std::function<void()>>{
             [&] { list.Delete(2); }, [&] { list.Exchange(0, -1); }, [&] { list.Move(5, 0); },
             [&] { list.Insert(3, red.get()); }, [&] { list.SetBitmap(-1, red.get()); }}) {
        EXPECT_THROW(bad(), EListError);
    }
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(reports.Count, 7);
    // Clearing the target before copying would destroy the source here, so the check covers a
    // pixel as well as the widths.
    list.Assign(&list);   // onto itself: nothing changes
    EXPECT_EQ(widths(), (std::vector<int>{2, 2}));
    EXPECT_EQ(list.GetBitmap(1)->GetCanvas()->GetPixels(1, 0), clBlue);
    EXPECT_EQ(reports.Count, 7);
    list.Clear();
    EXPECT_EQ(reports.Count, 8) << "a clear reports once";
}

TEST(MvBitmaps, FilesAndFormDataRoundTrip)
{
    TMvBitmaps list;
    auto red = MakeBitmap(2, 2, clRed);
    list.Add(red.get());
    // A name of its own, so test programs running side by side never share the file.
    const AnsiString path = (std::filesystem::temp_directory_path() /
                             ("vd_mvbitmaps_" + std::to_string(std::random_device{}()) + ".bin"))
                                .string();
    list.SaveToFile(path);
    TMvBitmaps loaded;
    // An entry put in beforehand, so that appending gives 2 where replacing would give 1.
    loaded.Add(red.get());
    loaded.LoadFromFile(path);   // appends
    EXPECT_EQ(loaded.GetCount(), 2);
    std::filesystem::remove(path);

    // The form's binary property replaces the list rather than appending, and reports once.
    TMemoryStream data;
    list.WriteData(&data);
    data.SetPosition(0);
    TReportCounter reports;
    loaded.OnChange = reports.Handler();
    loaded.ReadData(&data);
    EXPECT_EQ(loaded.GetCount(), 1);
    EXPECT_EQ(reports.Count, 1);
    EXPECT_EQ(loaded.GetBitmap(0)->GetCanvas()->GetPixels(1, 1), clRed);

    // The same through the component stream's filer, as the property "Bitmaps".
    TMemoryStream form;
    // The writer is a temporary and is gone at the end of this statement, before the stream is
    // rewound for the reader.
    TWriter(&form).WriteProperties(&list);
    form.SetPosition(0);
    TMvBitmaps streamed;
    TReader(&form).ReadProperties(&streamed);
    ASSERT_EQ(streamed.GetCount(), 1);
    EXPECT_EQ(streamed.GetBitmap(0)->GetCanvas()->GetPixels(1, 1), clRed);
}

TEST(MvBitmaps, AnImageHeaderPromisingMorePixelsThanTheStreamHoldsIsRefused)
{
    // One good image, then a BMP header that claims 60000 x 60000 pixels followed by nothing.
    TMvBitmaps source;
    auto red = MakeBitmap(2, 2, clRed);
    source.Add(red.get());
    source.Add(red.get());
    TMemoryStream stream;
    source.SaveToStream(&stream);
    // Both entries hold the same picture and so take equal space after the eight-byte header; the
    // second begins halfway through the rest.
    const Int64 secondImage = 8 + (stream.GetSize() - 8) / 2;
    const Integer huge = 60000;
    // In a BMP the width is at offset 18 and the height at 22, so the two writes in a row replace
    // both. Their product, 3,600,000,000, is more than a signed 32-bit integer can hold.
    stream.SetPosition(secondImage + 18);
    stream.WriteBuffer(&huge, 4);
    stream.WriteBuffer(&huge, 4);
    // The two BMP headers take 14 + 40 = 54 bytes, so the stream now ends where the second image's
    // pixels would start.
    stream.SetSize(secondImage + 54);
    stream.SetPosition(0);
    TMvBitmaps list;
    EXPECT_THROW(list.LoadFromStream(&stream), Exception);
    EXPECT_EQ(list.GetCount(), 1);   // the image read before it stays
}

TEST(MvGlyphs, SettingTheBitmapAlwaysReportsAndKeepsTheOwnedObject)
{
    TMvGlyphs glyphs;
    EXPECT_EQ(glyphs.GetNumGlyphs(), 2);
    TReportCounter reports;
    glyphs.OnChange = reports.Handler();
    // Kept to show that later calls change the contents of this one object and never replace it.
    TBitmap* owned = glyphs.GetBitmap();
    auto strip = MakeBitmap(8, 4, clRed);
    glyphs.SetBitmap(strip.get());
    glyphs.SetBitmap(strip.get());   // the same picture again still reports
    EXPECT_EQ(reports.Count, 2);
    EXPECT_EQ(owned->GetWidth(), 8);
    glyphs.SetBitmap(nullptr);
    EXPECT_EQ(glyphs.GetBitmap(), owned);   // emptied in place: a holder keeps a live object
    EXPECT_TRUE(owned->GetEmpty());
    glyphs.SetNumGlyphs(2);
    // The third report comes from emptying the bitmap; setting the glyph count to the 2 it already
    // has adds none.
    EXPECT_EQ(reports.Count, 3);
    TMvGlyphs copy;
    glyphs.SetBitmap(strip.get());
    glyphs.SetNumGlyphs(4);
    copy.Assign(&glyphs);
    EXPECT_EQ(copy.GetNumGlyphs(), 4);
    EXPECT_EQ(copy.GetBitmap()->GetWidth(), 8);
}

TEST(MvFont3D, CopiesOfTextInRectanglesUpToTheIntegerLimitsLandWhereExactArithmeticPutsThem)
{
    // Text at the top-left of its rectangle: its copies stand at the rectangle's corner moved by the
    // depths, however far the rectangle reaches; one reaching to INT_MIN puts them all off the canvas.
    struct Case {
        const char* what;
        // The second rectangle has an ordinary size and serves as the reference. In the first case
        // it shares the top-left corner; in the second it lies wholly off the canvas, so both
        // bitmaps must stay white.
        TRect rect, same;
    } cases[] = {
        {"up to INT_MAX", Rect(0, 0, INT_MAX, INT_MAX), Rect(0, 0, 100, 100)},
        {"the whole range", Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), Rect(-1000, -1000, -900, -900)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMvFont3D font;
        font.SetStyle(f3dRaised);
        font.SetHighlightColor(clRed);
        font.SetShadowColor(clBlue);
        font.SetShadowDepth(2);
        auto limit = MakeBitmap(40, 40, clWhite), same = MakeBitmap(40, 40, clWhite);
        font.Paint(limit->GetCanvas(), c.rect, "H", DT_LEFT | DT_TOP);
        font.Paint(same->GetCanvas(), c.same, "H", DT_LEFT | DT_TOP);
        // Compares all 1600 pixels. ASSERT stops at the first difference instead of listing each
        // one.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(limit->GetCanvas()->GetPixels(x, y), same->GetCanvas()->GetPixels(x, y)) << x << "," << y;
    }
}

TEST(MvFont3D, RaisedAndSunkenTextPutTheirCopiesOnOppositeSides)
{
    // The highlight copy lies up-left of the shadow copy for raised text and down-right for sunken
    // text; the face is drawn last in the canvas font's own colour, which stays the font colour.
    struct Case { TMvFont3DStyle style; int highlightMinusShadow; } cases[] = {
        {f3dRaised, -6}, {f3dSunken, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.style));
        auto surface = MakeBitmap(80, 80, clWhite);
        TCanvas* canvas = surface->GetCanvas();
        canvas->GetFont()->SetSize(40);
        canvas->GetFont()->SetStyle(TFontStyles{fsBold});
        canvas->GetFont()->SetColor(clBlack);
        TMvFont3D font;
        font.SetStyle(c.style);
        font.SetHighlightColor(clRed);
        font.SetShadowColor(clBlue);
        font.SetHighlightDepth(3);
        font.SetShadowDepth(3);
        font.Paint(canvas, Rect(10, 5, 70, 75), "I", DT_LEFT | DT_TOP);
        EXPECT_EQ(canvas->GetFont()->GetColor(), clBlack);
        // The starting value 1000 lies outside the 80-pixel bitmap and means "none found". The
        // left edge of the right-hand copy stays visible although the face is drawn over it,
        // because that copy is also moved down and shows below the letter.
        int minRed = 1000, minBlue = 1000, black = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x) {
                const TColor p = canvas->GetPixels(x, y);
                if (p == clRed)
                    minRed = std::min(minRed, x);
                if (p == clBlue)
                    minBlue = std::min(minBlue, x);
                black += p == clBlack;
            }
        // Both colours must have been found before their edges are compared; otherwise the
        // difference would be worked out from the starting value.
        ASSERT_LT(minRed, 1000);
        ASSERT_LT(minBlue, 1000);
        EXPECT_EQ(minRed - minBlue, c.highlightMinusShadow);
        EXPECT_GT(black, 0);
    }
}
