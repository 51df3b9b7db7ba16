// Pictures of cell markup: each format from files and streams, GIF frames and their timing, the cache
// and the container, damaged files, and a fuzz run over mutated files.
#include "grid/support/Picturecontainer.h"

#include "grid/support/tests/PictureFiles.h"

#include "framework/controls/Forms.h"
#include "framework/graphics/Resources.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

using namespace picturefiles;

namespace {

// Drives pictures from bytes built in memory through loading, frame stepping and drawing, then
// through the cache, the container and the image control that use them. Most checks follow one
// path: make a file image, load it by stream, file or URL, and read back sizes, frame data or a
// drawn pixel. Stream loads report bad data by an exception with the text below, while file loads
// leave the picture empty instead. The files written on the way share one temporary directory and
// are overwritten when a name is used again.
const char InvalidFormat[] = "Could not load image. Invalid format";

std::string TempPath(const std::string& name)
{
    return ::testing::TempDir() + "pic23_" + name;
}

// The target starts white and is larger than the pictures whose colours are tested, so a white
// result means that nothing was painted at that point. Drawing goes through the canvas at (0, 0),
// which also shows whether a frame's own offset is applied.
TColor PixelAfterDraw(THTMLPicture& picture, int x, int y)
{
    TBitmap target;
    target.SetSize(32, 32);
    target.GetCanvas()->GetBrush()->SetColor(clWhite);
    target.GetCanvas()->FillRect(Rect(0, 0, 32, 32));
    target.GetCanvas()->Draw(0, 0, &picture);
    return target.GetCanvas()->GetPixels(x, y);
}

struct TFormatCase {
    const char* Name;
    Bytes Data;
    int Width, Height;
    TColor Color;
};

// Each case is filled with a single colour, so one pixel is enough to check decoding. The GIF's
// colour index 2 is green in the global palette, which equals clLime, and the icon's 0xFF00FF00 is
// the same green with full alpha.
std::vector<TFormatCase> FormatCases()
{
    return {
        {"bmp", MakeBmp(7, 5, clRed), 7, 5, clRed},
        {"jpg", MakeJpeg(8, 6, clBlue), 8, 6, clBlue},
        {"gif", MakeGif(9, 4, {{0, 0, 9, 4, 0, 2}}), 9, 4, clLime},
        {"ico", MakeIco(16, 16, 0xFF00FF00u), 16, 16, clLime},
    };
}

// JPEG is lossy, so colours are compared channel by channel with a tolerance of 8: 0xF7 still
// matches 0xFF, 0xF6 does not. The loop stops after three bytes, so the top byte of a TColor is
// not compared.
bool Near(TColor a, TColor b)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(((a >> shift) & 0xFF) - ((b >> shift) & 0xFF)) > 8)
            return false;
    return true;
}

}  // namespace

TEST(HTMLPicture, EachFormatLoadsFromAFileAndFromAStream)
{
    for (const TFormatCase& c : FormatCases()) {
        SCOPED_TRACE(c.Name);
        const std::string path = TempPath(std::string("picture.") + c.Name);
        WriteFile(path, c.Data);

        THTMLPicture fromFile;
        int changes = 0;
        fromFile.OnChange = [&](TObject*) { ++changes; };
        fromFile.LoadFromFile(path);
        EXPECT_FALSE(fromFile.GetEmpty());
        // One load tells of one change, even though it replaces both the bytes and the decoded
        // image.
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(fromFile.GetWidth(), c.Width);
        EXPECT_EQ(fromFile.GetHeight(), c.Height);
        EXPECT_TRUE(Near(PixelAfterDraw(fromFile, 1, 1), c.Color)) << std::hex << PixelAfterDraw(fromFile, 1, 1);
        // The point diagonally past the last pixel must stay white, which shows that the picture
        // is drawn at its own size and not stretched over the target.
        EXPECT_EQ(PixelAfterDraw(fromFile, c.Width, c.Height), clWhite);

        THTMLPicture fromStream;
        LoadBytes(fromStream, c.Data);
        EXPECT_EQ(fromStream.GetWidth(), c.Width);
        // -1 marks a format without frames, which differs from a GIF that holds a single frame and
        // answers 1.
        EXPECT_EQ(fromStream.GetFrameCount(), std::string(c.Name) == "gif" ? 1 : -1);

        // The bytes are kept as they came and written back unchanged.
        TMemoryStream saved;
        fromStream.SaveToStream(&saved);
        EXPECT_EQ(StreamBytes(saved), c.Data);
    }
}

TEST(HTMLPicture, AGifShowsEachFrameAtItsOffsetWithItsDelay)
{
    THTMLPicture picture;
    LoadBytes(picture, ThreeFrameGif());
    ASSERT_TRUE(picture.IsGIFFile());
    EXPECT_EQ(picture.GetFrameCount(), 3);
    EXPECT_EQ(picture.GetFrameTime(1), 10);
    EXPECT_EQ(picture.GetFrameTime(2), 20);
    EXPECT_EQ(picture.GetFrameTime(3), 30);
    EXPECT_EQ(picture.GetFrameTime(4), -1);
    // Frames are numbered from 1, so 0 is as far out of range as 4, and both give -1 instead of an
    // error.
    EXPECT_EQ(picture.GetFrameTime(0), -1);
    // 16 is the width of the GIF's screen and also the right edge of the third frame, 8 + 8. The
    // maximum stays apart from GetWidth, which follows the current frame.
    EXPECT_EQ(picture.GetMaxWidth(), 16);
    EXPECT_EQ(picture.GetMaxHeight(), 16);
    // Frame 1: red, 4 x 4 at (0, 0).
    EXPECT_EQ(picture.GetWidth(), 4);
    EXPECT_EQ(PixelAfterDraw(picture, 0, 0), clRed);

    int frameChanges = 0;
    picture.OnFrameChange = [&](TObject*) { ++frameChanges; };
    picture.SetFrame(2);
    EXPECT_EQ(frameChanges, 1);
    EXPECT_EQ(picture.GetFrame(), 2);
    EXPECT_EQ(picture.GetWidth(), 6);
    EXPECT_EQ(picture.GetHeight(), 5);
    EXPECT_EQ(picture.GetFrameXPos(), 2);
    EXPECT_EQ(picture.GetFrameYPos(), 3);
    // Frame 2 lies at (2, 3), yet its first pixel is drawn at (0, 0): Draw does not add the
    // offset, so whoever composes an animation has to add the frame position.
    EXPECT_EQ(PixelAfterDraw(picture, 0, 0), clLime);
    // The flag comes from the frame's transparent index 0. Its pixels have index 2, so none of
    // them is actually transparent and the colour check above still holds.
    EXPECT_TRUE(picture.GetFrameTransp());
    // The disposal method sits in bits 2-4 of the packed byte.
    EXPECT_EQ(picture.GetFrameDisposal(), 2);

    // A frame number past the last selects the last frame instead of failing.
    picture.SetFrame(9);
    EXPECT_EQ(picture.GetFrame(), 3);
    EXPECT_EQ(PixelAfterDraw(picture, 0, 0), clBlue);
    EXPECT_EQ(picture.GetFrameDisposal(), 3);

    // Stepping wraps at both ends: next from frame 3 gives 1, and previous from 1 gives 3.
    picture.FrameNext();
    EXPECT_EQ(picture.GetFrame(), 1);
    picture.FramePrev();
    EXPECT_EQ(picture.GetFrame(), 3);
}

// Delays are in hundredths of a second. After the first change, the gaps between changes are 2, 3,
// 1, 2, 3 and 1 calls, so a call stands for ten hundredths: frame 2 with delay 20 is held for two
// calls, frame 3 with 30 for three. The first change is the exception and comes on call 3,
// although frame 1 has a delay of 10.
TEST(HTMLPicture, StepMovesOnByEachFramesDelay)
{
    THTMLPicture picture;
    LoadBytes(picture, ThreeFrameGif());
    std::vector<int> changedOn, frames;
    for (int call = 1; call <= 15; ++call)
        if (picture.Step()) {
            changedOn.push_back(call);
            frames.push_back(picture.GetFrame());
        }
    EXPECT_EQ(changedOn, (std::vector<int>{3, 5, 8, 9, 11, 14, 15}));
    EXPECT_EQ(frames, (std::vector<int>{2, 3, 1, 2, 3, 1, 2}));
    EXPECT_EQ(picture.GetWidth(), 6);   // frame 2 is decoded

    THTMLPicture jpeg;
    LoadBytes(jpeg, MakeJpeg(4, 4, clRed));
    EXPECT_EQ(jpeg.GetFrameCount(), -1);
    for (int call = 0; call < 20; ++call)
        EXPECT_FALSE(jpeg.Step());
}

TEST(HTMLPicture, DamagedFilesAreRefusedWithTheMessage)
{
    // Offsets used below: 6 bytes of signature and 7 of screen description, 12 of palette, 8 of
    // graphic control, then the 10-byte image descriptor from 33 to 42. Its width and height start
    // at 38, and the LZW code size is at 43. The bytes 0x60, 0xEA are 60000 with the low byte
    // first.
    const Bytes gif = ThreeFrameGif();
    // A BMP has a 14-byte file header before its info header, which puts the width at 18 and the
    // bits per pixel at 28. Four bytes of 0xFF make the width -1.
    const Bytes bmp = MakeBmp(8, 8, clRed);
    // An icon file has a 6-byte header and 16 bytes per directory entry, so with one image the
    // data starts at 22, and the entry's offset field is at 6 + 12 = 18.
    const Bytes ico = MakeIco(16, 16, 0xFFFF0000u);
    const Bytes jpg = MakeJpeg(16, 16, clRed);
    // Needs n to be no larger than the size of the file, since the end iterator is computed
    // without a check.
    auto cut = [](const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + static_cast<long>(n)); };
    // Takes the bytes by value, so the shared seed stays intact for later cases. It overwrites in
    // place and keeps the length; the patch has to end inside the file.
    auto patched = [](Bytes b, size_t at, std::initializer_list<Byte> bytes) {
        for (Byte v : bytes)
            b[at++] = v;
        return b;
    };
    struct Case {
        const char* Name;
        Bytes Data;
    } cases[] = {
        {"empty", {}},
        {"gif header only", cut(gif, 6)},
        {"gif cut in the colour table", cut(gif, 16)},
        {"gif cut in the first frame header", cut(gif, 13 + 12 + 8 + 5)},
        {"gif frame of 60000 x 60000 pixels", patched(gif, 38, {0x60, 0xEA, 0x60, 0xEA})},
        {"gif first frame with a broken code stream", patched(gif, 13 + 12 + 8 + 10, {8, 0xFF, 0xFF})},
        {"bmp cut in the header", cut(bmp, 20)},
        {"bmp cut in the pixels", cut(bmp, bmp.size() - 10)},
        {"bmp with 7 bits per pixel", patched(bmp, 28, {7, 0})},
        {"bmp of negative width", patched(bmp, 18, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"ico cut in the directory", cut(ico, 10)},
        {"ico image beyond the file", patched(ico, 18, {0xFF, 0xFF, 0, 0})},
        {"ico cut in the pixels", cut(ico, 22 + 40 + 100)},
        {"jpeg cut short", cut(jpg, jpg.size() / 2)},
        {"jpeg without its markers", patched(jpg, 2, {0, 0, 0, 0})},
        {"metafile", {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        THTMLPicture picture;
        try {
            LoadBytes(picture, c.Data);
            // Reached only if the load did not throw, so a damaged file that is accepted is
            // reported as a failure.
            ADD_FAILURE() << "loaded";
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), InvalidFormat);
        }
        // A refused load must leave nothing half decoded behind: the size is 0 and drawing paints
        // nothing.
        EXPECT_EQ(picture.GetWidth(), 0);
        EXPECT_EQ(PixelAfterDraw(picture, 0, 0), clWhite);

        const std::string path = TempPath("damaged.bin");
        WriteFile(path, c.Data);
        THTMLPicture fromFile;
        // The same bytes that throw from a stream are swallowed when they come from a file, so
        // callers of LoadFromFile have to look at GetEmpty.
        EXPECT_NO_THROW(fromFile.LoadFromFile(path));
        EXPECT_TRUE(fromFile.GetEmpty());
    }
}

TEST(HTMLPicture, AGifCutInsideALaterFrameKeepsTheFramesBeforeIt)
{
    const Bytes gif = ThreeFrameGif();
    THTMLPicture picture;
    // The last frame has 64 pixels, written as 97 codes of 3 bits, which makes 37 bytes. Cutting
    // 20 bytes removes the trailer, the block terminator and 18 code bytes, so the third frame is
    // begun but incomplete and must not be counted.
    LoadBytes(picture, Bytes(gif.begin(), gif.end() - 20));
    EXPECT_EQ(picture.GetFrameCount(), 2);
    EXPECT_EQ(picture.GetFrameTime(3), -1);
    picture.SetFrame(2);
    EXPECT_EQ(picture.GetWidth(), 6);
}

TEST(HTMLPicture, ANewFileStartsAtItsFirstFrame)
{
    THTMLPicture picture;
    LoadBytes(picture, ThreeFrameGif());
    // Frame 3 does not exist in the next file, so a frame number carried over would point past its
    // two frames.
    picture.SetFrame(3);
    LoadBytes(picture, MakeGif(8, 8, {{0, 0, 2, 2, 5, 1}, {0, 0, 3, 3, 5, 2}}));
    EXPECT_EQ(picture.GetFrame(), 1);
    EXPECT_EQ(picture.GetFrameCount(), 2);
    EXPECT_EQ(picture.GetWidth(), 2);
}

TEST(HTMLPicture, URLsLoadFilesAndResourcesAndRememberTheRest)
{
    const std::string path = TempPath("url.bmp");
    WriteFile(path, MakeBmp(3, 2, clRed));
    RegisterDataResource("PIC23_LOGO", MakeBmp(5, 4, clBlue));

    THTMLPicture file;
    file.LoadFromURL("file://" + path);
    EXPECT_EQ(file.GetWidth(), 3);
    EXPECT_EQ(file.GetID(), "file://" + path);

    THTMLPicture missing;
    // A missing file is not an error, just as with LoadFromFile.
    EXPECT_NO_THROW(missing.LoadFromURL("FILE://" + TempPath("no such file.bmp")));
    EXPECT_TRUE(missing.GetEmpty());

    THTMLPicture resource;
    resource.LoadFromURL("RES://PIC23_LOGO");
    EXPECT_EQ(resource.GetWidth(), 5);
    RegisterDataResource("PIC23_BAD", {'x', 'y'});
    THTMLPicture badResource;
    // Resources behave differently from files here: undecodable resource data throws.
    EXPECT_THROW(badResource.LoadFromURL("res://PIC23_BAD"), EInvalidGraphic);

    THTMLPicture web;
    // With asynchronous loading off, a web address is only remembered: the picture stays empty but
    // can still be identified by its URL.
    web.SetAsynch(false);
    web.LoadFromURL("http://example.org/a.gif");
    EXPECT_TRUE(web.GetEmpty());
    EXPECT_EQ(web.GetURL(), "http://example.org/a.gif");
    EXPECT_EQ(web.GetID(), "http://example.org/a.gif");

    THTMLPicture asynch;
    asynch.LoadFromURL("http://example.org/a.gif");
    // The first address makes the picture busy, and a second one given meanwhile is ignored, so
    // the URL stays that of a.gif.
    asynch.LoadFromURL("http://example.org/b.gif");
    EXPECT_TRUE(asynch.GetBusy());
    EXPECT_EQ(asynch.GetURL(), "http://example.org/a.gif");
    EXPECT_EQ(asynch.GetID(), "");
}

// A file that cannot be read or decoded empties a picture without an error: the change is still told, so
// a control showing the picture does not go on showing the one that is gone.
TEST(HTMLPicture, AFailedFileLoadTellsThatThePictureIsGone)
{
    const std::string damaged = TempPath("told.gif");
    WriteFile(damaged, {'G', 'I', 'F', '8', '9', 'a', 1});
    for (const std::string& path : {TempPath("no such picture.bmp"), damaged}) {
        SCOPED_TRACE(path);
        THTMLPicture picture;
        // Loaded before the handler is attached, so the count below covers just the failed loads.
        LoadBytes(picture, MakeBmp(4, 4, clRed));
        int changes = 0;
        picture.OnChange = [&](TObject*) { ++changes; };
        picture.LoadFromFile(path);
        EXPECT_TRUE(picture.GetEmpty());
        EXPECT_EQ(changes, 1);
        // An empty picture that stays empty has nothing to tell.
        picture.LoadFromFile(path);
        EXPECT_EQ(changes, 1);
    }
}

TEST(HTMLPicture, AssignCopiesTheBytesAndStartsAtTheFirstFrame)
{
    THTMLPicture source;
    LoadBytes(source, ThreeFrameGif());
    source.SetFrame(3);
    THTMLPicture copy;
    copy.Assign(&source);
    // The copy does not take over the source's position at frame 3.
    EXPECT_EQ(copy.GetFrame(), 1);
    EXPECT_EQ(copy.GetWidth(), 4);
    // Assigning null is allowed and empties the picture.
    copy.Assign(nullptr);
    EXPECT_TRUE(copy.GetEmpty());
    EXPECT_EQ(copy.GetWidth(), 0);
}

// The resolution a picture is measured in can be set to anything: its size follows it within 0 .. INT_MAX.
TEST(HTMLPicture, SizeFollowsTheResolutionWithinTheIntRange)
{
    THTMLPicture picture;
    LoadBytes(picture, MakeBmp(100, 120, clRed));
    struct Case {
        int PixelsPerInch, Width, Height;
    } cases[] = {
        {192, 200, 240}, {96, 100, 120}, {0, 0, 0}, {-96, 0, 0}, {INT_MIN, 0, 0}, {INT_MAX, INT_MAX, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.PixelsPerInch);
        picture.SetLogPixX(c.PixelsPerInch);
        picture.SetLogPixY(c.PixelsPerInch);
        EXPECT_EQ(picture.GetWidth(), c.Width);
        EXPECT_EQ(picture.GetHeight(), c.Height);
        EXPECT_EQ(picture.GetMaxWidth(), c.Width);
    }
}

TEST(HTMLPictureCache, GivesTheSamePictureForTheSameKeyAndForgetsFreedOnes)
{
    const std::string path = TempPath("cache.gif");
    WriteFile(path, ThreeFrameGif());
    const AnsiString key = "FILE://" + path;
    THTMLPictureCache cache;
    THTMLPicture* first = cache.AddPicture();
    first->LoadFromURL(key);
    THTMLPicture* other = cache.AddPicture();
    other->LoadFromURL("RES://NONE");
    EXPECT_EQ(cache.FindPicture(key), first);
    // Asked twice on purpose: a lookup must not change what the next one finds.
    EXPECT_EQ(cache.FindPicture(key), first);
    EXPECT_EQ(cache.FindPicture("file://" + path), nullptr);   // keys compare exactly
    EXPECT_EQ(cache.Count(), 2);

    // Three animation ticks move the GIF to its second frame.
    EXPECT_FALSE(cache.Animate());
    EXPECT_FALSE(cache.Animate());
    // Animate answers true on the tick that changes a frame, matching the third call of Step for a
    // freshly loaded GIF.
    EXPECT_TRUE(cache.Animate());

    // The picture is deleted directly and not through the cache, which must then drop its entry,
    // or the lookups below would reach a freed object.
    delete first;
    EXPECT_EQ(cache.Count(), 1);
    EXPECT_EQ(cache.FindPicture(key), nullptr);
    EXPECT_EQ(cache.GetPicture(0), other);

    // One handed back by Extract is the caller's; one deleted from the list is freed by the cache.
    THTMLPicture* extracted = cache.AddPicture();
    EXPECT_EQ(cache.Extract(extracted), extracted);
    // This must come after Extract, which has taken the picture off the list; the count of 1
    // further down confirms that no entry is left.
    delete extracted;
    cache.AddPicture();
    cache.Delete(cache.Count() - 1);
    EXPECT_EQ(cache.Count(), 1);

    cache.ClearPictures();
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_EQ(cache.FindPicture("RES://NONE"), nullptr);
}

TEST(PictureContainer, FindsPicturesByNameWithoutRegardToCase)
{
    TPictureContainer container(nullptr);
    TPictureItem* logo = container.GetItems()->Add();
    logo->SetName("Logo");
    THTMLPicture bmp;
    LoadBytes(bmp, MakeBmp(6, 6, clRed));
    logo->SetPicture(&bmp);
    // Inserting in front moves the logo to index 1. The item pointer taken earlier stays usable,
    // and the lookup goes by name and not by position.
    container.GetItems()->Insert(0)->SetName("Other");

    EXPECT_EQ(container.FindPicture("LOGO"), logo->GetPicture());
    EXPECT_EQ(container.FindPicture("logo"), logo->GetPicture());
    // The item keeps a picture of its own with the same contents, so the local one can go away
    // independently.
    EXPECT_NE(logo->GetPicture(), &bmp);
    EXPECT_EQ(logo->GetPicture()->GetWidth(), 6);
    EXPECT_EQ(container.FindPicture("missing"), nullptr);
    EXPECT_EQ(container.GetItems()->GetOwner(), &container);

    EXPECT_EQ(container.GetVersion(), "1.0.0.0");
    // Setting the version is accepted but has no effect.
    container.SetVersion("9.9.9.9");
    EXPECT_EQ(container.GetVersion(), "1.0.0.0");
}

// Mutated GIF, BMP and ICO files must each load or be refused with the picture's error; the sanitizers
// of the test build catch any read outside the bytes.
TEST(HTMLPicture, MutatedFilesLoadOrAreRefused)
{
    const Bytes seeds[] = {
        ThreeFrameGif(),
        MakeGif(5, 5, {{1, 1, 3, 3, 4, 1, 0, 1}}),
        MakeBmp(6, 3, clRed),
        MakeIco(8, 8, 0x80FF0000u),
    };
    // A fixed seed makes a failing round come back when the same build runs again.
    std::mt19937 random(2323);
    // The zero case avoids a division by zero in the remainder; otherwise the result is 0 to n -
    // 1.
    auto below = [&](size_t n) { return n == 0 ? size_t{0} : static_cast<size_t>(random() % n); };
    int loaded = 0, refused = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes data = seeds[round % 4];
        const int mutations = 1 + static_cast<int>(below(4));
        // A cut may leave no bytes at all. The loop then ends, because the other mutations index
        // into the data.
        for (int m = 0; m < mutations && !data.empty(); ++m) {
            switch (below(5)) {
            case 0: data[below(data.size())] = static_cast<Byte>(random()); break;
            case 1: data[below(data.size())] ^= static_cast<Byte>(1u << below(8)); break;
            case 2: data.resize(below(data.size())); break;
            case 3: data.insert(data.begin() + static_cast<long>(below(data.size())), static_cast<Byte>(random())); break;
            default: {
                // Header fields are where sizes live: make one of the first 40 bytes extreme.
                const size_t at = below(std::min<size_t>(40, data.size()));
                data[at] = (random() & 1) ? 0xFF : 0x00;
                break;
            }
            }
        }
        THTMLPicture picture;
        // Only the picture's own exception is caught; another type escapes and fails the test.
        try {
            LoadBytes(picture, data);
            ++loaded;
            // Six steps take an undamaged three-frame GIF to its third frame, with changes on
            // calls 3 and 5, so later frames are decoded too and not just the first.
            for (int tick = 0; tick < 6; ++tick)
                picture.Step();
            PixelAfterDraw(picture, 0, 0);
        } catch (const EInvalidGraphic& e) {
            ++refused;
            EXPECT_EQ(e.Message(), InvalidFormat) << "round " << round;
        }
    }
    // Both roads were taken often enough for the run to mean something.
    EXPECT_GT(loaded, 300);
    EXPECT_GT(refused, 300);
}

TEST(HTMLImage, PlacesThePictureByPosition)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 200);
    form.SetColor(clWhite);
    form.Show();
    auto* image = new THTMLImage(&form);
    EXPECT_EQ(image->GetWidth(), 100);
    EXPECT_EQ(image->GetHeight(), 100);
    image->SetParent(&form);
    image->SetBounds(0, 0, 20, 10);
    THTMLPicture picture;
    LoadBytes(picture, MakeBmp(4, 4, clRed));
    image->SetHTMLPicture(&picture);

    // The image is 20 x 10 and the picture 4 x 4, so bottom right starts at (16, 6) and centre at
    // (8, 3). Red is a point inside the placed picture and White one just outside it. Tiled and
    // stretched cover the far corner as well, and -1 says that there is no white point to test.
    struct Case {
        TPicturePosition Position;
        TPoint Red, White;
    } cases[] = {
        {bpTopLeft, {0, 0}, {4, 4}},
        {bpTopRight, {16, 0}, {15, 0}},
        {bpBottomLeft, {0, 6}, {0, 5}},
        {bpBottomRight, {19, 9}, {15, 5}},
        {bpCenter, {8, 3}, {7, 3}},
        {bpTiled, {19, 9}, {-1, -1}},
        {bpStretched, {19, 9}, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Position));
        image->SetPicturePosition(c.Position);
        std::unique_ptr<TBitmap> shown = RenderToImage(image);
        EXPECT_EQ(PixelOf(shown.get(), c.Red.X, c.Red.Y), clRed);
        if (c.White.X >= 0) {
            EXPECT_EQ(PixelOf(shown.get(), c.White.X, c.White.Y), clWhite);
        }
    }
}
