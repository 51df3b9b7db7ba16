// Pictures of cell markup, their cache and container, and the picture control.
// Decoding goes through the framework's readers. A GIF is read block by block, every length checked
// against the bytes present, and only its current frame is decoded, at the frame's own size; a frame cut
// short is not a frame, so a damaged file never makes the picture read past its bytes.
#include "grid/support/Picturecontainer.h"

#include "framework/core/SysUtils.h"
#include "framework/graphics/Resources.h"

#include <algorithm>
#include <climits>
#include <new>

namespace {

// Serves both a failed allocation and a file above MaxFileBytes.
constexpr char MsgNoMemory[] = "Could not allocate memory for image";
constexpr char MsgInvalidFormat[] = "Could not load image. Invalid format";
// The largest image file taken; a larger one is refused as memory the picture could not have.
constexpr size_t MaxFileBytes = 256u << 20;

// A size at 96 pixels per inch in another resolution. The resolution is anybody's to set: the size stays
// within 0 .. INT_MAX whatever it is.
int ScaleFrom96(int pixels, int pixelsPerInch)
{
    // The product is formed in 64 bits, as two large ints would overflow before the division. The
    // division truncates: 100 pixels at 120 per inch give 125, and 33 give 41 (41.25). A negative
    // resolution ends at 0.
    const Int64 scaled = static_cast<Int64>(pixels) * pixelsPerInch / 96;
    return static_cast<int>(std::clamp<Int64>(scaled, 0, INT_MAX));
}

// Reads from the stream's current position until Read returns nothing, so the size need not be
// known beforehand.
std::vector<Byte> ReadAll(TStream* stream)
{
    std::vector<Byte> bytes;
    Byte chunk[65536];
    for (;;) {
        const int got = stream->Read(chunk, sizeof chunk);
        if (got <= 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + got);
        // Tested after the append: a file of exactly the limit passes, and at most one chunk more
        // is held before the throw. The limit also keeps the length within int for the casts made
        // later on these bytes.
        if (bytes.size() > MaxFileBytes)
            throw EInvalidGraphic(MsgNoMemory);
    }
    return bytes;
}

}  // namespace

// ---- THTMLPicture -----------------------------------------------------------------------------------

THTMLPicture::THTMLPicture() = default;

THTMLPicture::~THTMLPicture()
{
    // Takes the dying picture out of its cache so that no slot keeps a dangling pointer. When the
    // cache itself does the deleting, Notify has already cleared FCache and this is skipped.
    if (FCache)
        FCache->Forget(this);
}

// Frames are numbered from 1. A count of -1 means not counted yet, and FNextCount of -1 tells Step
// to fetch the first delay.
void THTMLPicture::ResetAnimation()
{
    FFrame = 1;
    FFrameCount = -1;
    FNextCount = -1;
    FTimerCount = -1;
}

// Copies the file bytes and decodes them anew, so the two pictures share nothing afterwards. A
// null source empties the picture without calling Changed; a caller that shows it must repaint by
// itself, as SetHTMLPicture does.
void THTMLPicture::Assign(TPersistent* source)
{
    if (source == this)
        return;
    ResetAnimation();
    if (source == nullptr) {
        FData.clear();
        FEmpty = true;
        FGraphic.reset();
        FGif = TGifStructure();
        FGifRead = false;
        return;
    }
    if (auto* picture = dynamic_cast<THTMLPicture*>(source)) {
        SetBytes(picture->FData);
        FEmpty = picture->FEmpty;
        if (!FEmpty)
            LoadPicture();
        Changed();
    }
}

// Drops everything derived from the old bytes but neither decodes nor touches FEmpty. Callers set
// FEmpty and then call LoadPicture.
void THTMLPicture::SetBytes(std::vector<Byte> bytes)
{
    // New bytes are a new file: its animation starts over, and a frame count of the old file never
    // stands for the new one.
    ResetAnimation();
    FData = std::move(bytes);
    FGif = TGifStructure();
    FGifRead = false;
    FGraphic.reset();
}

bool THTMLPicture::IsGIFFile() const
{
    // The length test comes first so that the four reads stay inside the data. The comparison
    // stops at the 8, which accepts GIF87a and GIF89a alike.
    return FData.size() > 4 && FData[0] == 'G' && FData[1] == 'I' && FData[2] == 'F' && FData[3] == '8';
}

// Turns FData into FGraphic; of a GIF only frame FFrame is decoded. On failure FGraphic is left
// null and EInvalidGraphic is raised, while FData and FEmpty keep their values, so drawing code
// must test FGraphic as well.
void THTMLPicture::LoadPicture()
{
    FGraphic.reset();
    FFrameXPos = FFrameYPos = 0;
    // Zero makes GetMaxWidth and GetMaxHeight fall back to the graphic's own size, which is what a
    // picture other than a GIF needs.
    FMaxWidth = FMaxHeight = 0;
    try {
        if (FData.empty())
            throw EInvalidGraphic(MsgInvalidFormat);
        if (IsGIFFile()) {
            // The block structure is read once for each set of bytes and reused at every frame
            // change. GetFrameCount may have stored an empty structure after a failed read; the
            // zero count below then rejects the file.
            if (!FGifRead) {
                FGif = ReadGifStructure(FData.data(), FData.size());
                FGifRead = true;
            }
            const int count = static_cast<int>(FGif.Frames.size());
            if (count == 0)
                throw EInvalidGraphic(MsgInvalidFormat);
            // FFrame counts from 1 while the vector and DecodeGifFrame count from 0, hence the two
            // subtractions. With 3 frames, a FFrame of 5 becomes 3 and index 2.
            FFrame = std::clamp(FFrame, 1, count);
            const TGifFrameInfo& frame = FGif.Frames[static_cast<size_t>(FFrame - 1)];
            auto bitmap = std::make_unique<TBitmap>();
            DecodeGifFrame(FData.data(), FData.size(), FGif, FFrame - 1, *bitmap);
            // Filled in only after the frame has decoded, so a failed frame leaves the sizes and
            // offsets at zero. The screen is the whole picture area; the frame may be a smaller
            // rectangle placed at Left and Top.
            FMaxWidth = FGif.ScreenWidth;
            FMaxHeight = FGif.ScreenHeight;
            FFrameXPos = frame.Left;
            FFrameYPos = frame.Top;
            FFrameTransp = frame.Transparent;
            FFrameDisposal = frame.Disposal;
            FGraphic = std::move(bitmap);
            return;
        }
        std::unique_ptr<TGraphic> graphic =
            CreateGraphicForSignature(FData.data(), static_cast<int>(std::min<size_t>(FData.size(), 16)));
        if (!graphic)
            throw EInvalidGraphic(MsgInvalidFormat);
        TMemoryStream stream;
        stream.WriteBuffer(FData.data(), static_cast<int>(FData.size()));
        // Writing leaves the position at the end; without the rewind the reader would find no
        // data.
        stream.SetPosition(0);
        graphic->LoadFromStream(&stream);
        // A reader may return without raising and still hold no image; that counts as a bad file
        // too.
        if (graphic->GetEmpty())
            throw EInvalidGraphic(MsgInvalidFormat);
        FGraphic = std::move(graphic);
    } catch (const std::bad_alloc&) {
        FGraphic.reset();
        throw EInvalidGraphic(MsgNoMemory);
    } catch (const EOutOfResources&) {
        // Must stay ahead of the general handler, or running out of resources would be reported as
        // a bad format.
        FGraphic.reset();
        throw EInvalidGraphic(MsgNoMemory);
    } catch (const Exception&) {
        // Every reader's own complaint comes out as the one message the picture gives for a bad file.
        FGraphic.reset();
        throw EInvalidGraphic(MsgInvalidFormat);
    }
}

void THTMLPicture::LoadFromStream(TStream* stream)
{
    if (!stream)
        return;
    // ReadAll finishes before SetBytes begins, so an error while reading leaves the current
    // picture as it was. A decoding error comes later: the new bytes are then already in place,
    // Changed is not called and the exception reaches the caller.
    SetBytes(ReadAll(stream));
    FEmpty = false;
    LoadPicture();
    Changed();
}

// Same steps as LoadFromStream but without the call to Changed.
void THTMLPicture::ReadData(TStream* stream)
{
    if (!stream)
        return;
    SetBytes(ReadAll(stream));
    FEmpty = false;
    LoadPicture();
}

// Does not pass on a failure: a file that cannot be opened, read or decoded leaves an empty
// picture, which the caller can tell from FEmpty.
void THTMLPicture::LoadFromFile(const AnsiString& fileName)
{
    // Taken before loading, because LoadFromStream clears FEmpty before decoding can fail.
    const bool hadPicture = !FEmpty;
    try {
        TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
        LoadFromStream(&stream);
    } catch (const Exception&) {
        SetBytes({});
        FEmpty = true;
        // The picture shown so far is gone: whoever shows it must know, as no error tells them.
        if (hadPicture)
            Changed();
    }
}

// Writes the file bytes as they were loaded, not the decoded image, so a GIF keeps all its frames.
// An empty picture writes nothing.
void THTMLPicture::SaveToStream(TStream* stream)
{
    if (!FData.empty())
        stream->WriteBuffer(FData.data(), static_cast<int>(FData.size()));
}

void THTMLPicture::WriteData(TStream* stream)
{
    SaveToStream(stream);
}

void THTMLPicture::LoadFromResourceName(HINSTANCE, const AnsiString& name)
{
    std::vector<Byte> bytes;
    // An unknown name leaves the current picture untouched and raises nothing. A resource that
    // exists but holds no bytes goes on to LoadFromStream and raises the invalid format error.
    if (!FindDataResource(name, bytes))
        return;
    TMemoryStream stream;
    if (!bytes.empty())
        stream.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
    stream.SetPosition(0);
    LoadFromStream(&stream);
}

void THTMLPicture::LoadFromResourceID(HINSTANCE instance, int id)
{
    // A numeric id becomes a name with a hash sign, so 101 is looked up as "#101".
    LoadFromResourceName(instance, "#" + IntToStr(id));
}

void THTMLPicture::LoadFromURL(const AnsiString& url)
{
    const AnsiString upper = UpperCase(url);
    if (upper.rfind("RES://", 0) == 0) {
        FID = url;
        LoadFromResourceName(0, url.substr(6));
        return;
    }
    if (upper.rfind("FILE://", 0) == 0) {
        FID = url;
        LoadFromFile(url.substr(7));
        return;
    }
    // Nothing on this platform fetches other URLs: the picture remembers what it was asked for.
    if (!FAsynch) {
        FURL = url;
        FID = url;
    } else if (!FBusy) {
        // FID is not changed here, and while FBusy is set further requests are ignored.
        FURL = url;
        FBusy = true;
    }
}

int THTMLPicture::GetWidth() const
{
    return FGraphic ? ScaleFrom96(FGraphic->GetWidth(), FLogPixX) : 0;
}

int THTMLPicture::GetHeight() const
{
    return FGraphic ? ScaleFrom96(FGraphic->GetHeight(), FLogPixY) : 0;
}

int THTMLPicture::GetMaxWidth() const
{
    return FMaxWidth != 0 ? FMaxWidth : GetWidth();
}

int THTMLPicture::GetMaxHeight() const
{
    return FMaxHeight != 0 ? FMaxHeight : GetHeight();
}

// Without Stretch only the top left corner of the rectangle counts. The size comes from the
// resolution of the canvas, so 100 pixels become 150 at 144 per inch and may reach past the
// rectangle.
void THTMLPicture::DrawOn(TCanvas* canvas, const TRect& rect)
{
    if (FEmpty || !FGraphic)
        return;
    if (FStretch) {
        FGraphic->DrawOn(canvas, rect);
        return;
    }
    const HDC dc = canvas->GetHandle();
    const int width = ScaleFrom96(FGraphic->GetWidth(), GetDeviceCaps(dc, LOGPIXELSX));
    const int height = ScaleFrom96(FGraphic->GetHeight(), GetDeviceCaps(dc, LOGPIXELSY));
    FGraphic->DrawOn(canvas, Rect(rect.Left, rect.Top, rect.Left + width, rect.Top + height));
}

// Gives -1 for data that is not a GIF and 0 for a GIF without a readable frame. The count is kept
// until ResetAnimation.
int THTMLPicture::GetFrameCount()
{
    if (FFrameCount != -1)
        return FFrameCount;
    if (!IsGIFFile())
        return -1;
    if (!FGifRead) {
        try {
            FGif = ReadGifStructure(FData.data(), FData.size());
        } catch (const EInvalidGraphic&) {
            FGif = TGifStructure();
        }
        // Set after a failed read too, so a damaged file is not parsed again on every timer tick.
        FGifRead = true;
    }
    FFrameCount = static_cast<int>(FGif.Frames.size());
    return FFrameCount;
}

int THTMLPicture::GetFrameTime(int n)
{
    // GetFrameCount has to run first: it fills FFrameCount and FGif, which the rest relies on. A
    // valid n also sets FFrameTransp and FFrameDisposal to those of frame n, even if another frame
    // is showing.
    if (GetFrameCount() < 1 || n < 1 || n > FFrameCount)
        return -1;
    const TGifFrameInfo& frame = FGif.Frames[static_cast<size_t>(n - 1)];
    FFrameTransp = frame.Transparent;
    FFrameDisposal = frame.Disposal;
    return frame.Delay;
}

void THTMLPicture::SetFrame(int n)
{
    const int count = GetFrameCount();
    // With 4 frames, 9 becomes 4 and 0 becomes 1. Without a frame count the number is stored as
    // given.
    FFrame = count >= 1 ? std::clamp(n, 1, count) : n;
    if (!FData.empty()) {
        LoadPicture();
        if (OnFrameChange)
            OnFrameChange(this);
    }
}

// Moves only the number, wrapping from the last frame to 1; the caller must call LoadPicture to
// see the new frame.
void THTMLPicture::FrameNext()
{
    FFrame = FFrame < GetFrameCount() ? FFrame + 1 : 1;
}

void THTMLPicture::FramePrev()
{
    // The maximum keeps the frame at 1 when the count is 0 or -1.
    FFrame = FFrame > 1 ? FFrame - 1 : std::max(1, GetFrameCount());
}

// One timer tick: advances at most one frame and returns true if the frame number moved, which
// tells the caller to repaint.
bool THTMLPicture::Step()
{
    if (GetFrameCount() < 2 || FEmpty)
        return false;
    if (FNextCount == -1)
        FNextCount = GetFrameTime(FFrame);
    bool changed = false;
    // FTimerCount starts at -1 and grows by one per call. With a first delay of 20 the frame
    // changes on the fourth call, when the counter is 2.
    if (FTimerCount * 10 >= FNextCount) {
        FrameNext();
        // Animation runs from a timer while cells paint: a frame that cannot be decoded shows nothing
        // instead of raising out of the tick.
        try {
            LoadPicture();
        } catch (const EInvalidGraphic&) {
        }
        // Adds to the previous due time instead of restarting from now, so a late tick does not
        // shift the later ones. After 20, a next delay of 30 falls due at 50, three calls on.
        FNextCount += GetFrameTime(FFrame);
        changed = true;
    }
    ++FTimerCount;
    return changed;
}

void THTMLPicture::DownLoadError(const AnsiString& err)
{
    if (OnDownLoadError)
        OnDownLoadError(this, err);
}

void THTMLPicture::DownLoadComplete()
{
    if (OnDownLoadComplete)
        OnDownLoadComplete(this);
}

// With no handler set, cancel keeps the value the caller gave it.
void THTMLPicture::DownLoadCancel(bool& cancel)
{
    if (OnDownLoadCancel)
        OnDownLoadCancel(this, cancel);
}

void THTMLPicture::DownLoadProgress(Cardinal dwSize, Cardinal dwTotSize)
{
    if (OnDownLoadProgress)
        OnDownLoadProgress(this, dwSize, dwTotSize);
}

// ---- THTMLPictureCache ------------------------------------------------------------------------------

THTMLPictureCache::~THTMLPictureCache()
{
    // Must happen here: once the base destructor runs, virtual calls no longer reach the Notify
    // below, and the pictures would not be freed.
    Clear();
}

// The same picture may sit in several slots, so IndexOf decides whether the last one has gone. An
// extracted picture is only unlinked and passes to whoever extracted it.
void THTMLPictureCache::Notify(void* ptr, TListNotification action)
{
    auto* picture = static_cast<THTMLPicture*>(ptr);
    switch (action) {
    case lnAdded: picture->FCache = this; break;
    case lnExtracted:
        if (IndexOf(picture) < 0)
            picture->FCache = nullptr;
        break;
    case lnDeleted:
        // The cache owns its pictures: one that leaves the list is freed (once, when its last slot goes).
        if (IndexOf(picture) < 0) {
            // Cleared before the delete, or the destructor would call Forget on a list that is in
            // the middle of a change.
            picture->FCache = nullptr;
            delete picture;
        }
        break;
    }
}

// The cache owns the new picture; the caller must not delete the returned pointer.
THTMLPicture* THTMLPictureCache::AddPicture()
{
    auto* picture = new THTMLPicture();
    TList::Add(picture);
    return picture;
}

// Returns the first picture whose FID equals the key exactly, case included; null slots are
// skipped.
THTMLPicture* THTMLPictureCache::FindPicture(const AnsiString& key) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetPicture(i) && GetPicture(i)->FID == key)
            return GetPicture(i);
    return nullptr;
}

THTMLPicture* THTMLPictureCache::GetPicture(int index) const
{
    return static_cast<THTMLPicture*>(TList::Get(index));
}

void THTMLPictureCache::SetPicture(int index, THTMLPicture* picture)
{
    if (picture != GetPicture(index))
        TList::Put(index, picture);
}

void THTMLPictureCache::ClearPictures()
{
    Clear();
}

void THTMLPictureCache::Forget(THTMLPicture* picture)
{
    // Loops because the picture may hold several slots. Extract is used since the picture is
    // already being destroyed, and the deleted notice would free it a second time.
    while (IndexOf(picture) >= 0)
        Extract(picture);
}

bool THTMLPictureCache::Animate()
{
    bool changed = false;
    // Does not stop at the first change, as every picture needs its tick to stay on time.
    for (int i = 0; i < Count(); ++i)
        if (GetPicture(i) && GetPicture(i)->Step())
            changed = true;
    return changed;
}

// ---- Picture container ------------------------------------------------------------------------------

TPictureItem::TPictureItem(TCollection* collection)
    : TCollectionItem(collection), FPicture(std::make_unique<THTMLPicture>())
{
}

TPictureItem::~TPictureItem() = default;

void TPictureItem::Assign(TPersistent* source)
{
    if (auto* item = dynamic_cast<TPictureItem*>(source)) {
        // Copies into the existing picture object, so pointers taken from GetPicture stay valid.
        // If decoding raises, the name and tag are still the old ones.
        FPicture->Assign(item->FPicture.get());
        FName = item->FName;
        FTag = item->FTag;
        return;
    }
    TCollectionItem::Assign(source);
}

// Copies the value; the caller keeps ownership, and null empties the item's picture.
void TPictureItem::SetPicture(THTMLPicture* value)
{
    FPicture->Assign(value);
}

TPictureCollection::TPictureCollection(TPictureContainer* owner)
    : TCollection(CollectionItemClass<TPictureItem>()), FOwner(owner)
{
}

TPersistent* TPictureCollection::GetOwner() const
{
    return FOwner;
}

TPictureItem* TPictureCollection::Add()
{
    // The cast holds because the constructor gave the base class TPictureItem as the item class.
    return static_cast<TPictureItem*>(TCollection::Add());
}

TPictureItem* TPictureCollection::Insert(int index)
{
    return static_cast<TPictureItem*>(TCollection::Insert(index));
}

TPictureItem* TPictureCollection::Items(int index) const
{
    return static_cast<TPictureItem*>(TCollection::Items(index));
}

bool TPictureCollection::Animate()
{
    bool changed = false;
    // No null test is needed, as each item creates its picture in its constructor.
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->GetPicture()->Step())
            changed = true;
    return changed;
}

TPictureContainer::TPictureContainer(TComponent* owner)
    : TComponent(owner), FItems(std::make_unique<TPictureCollection>(this))
{
}

TPictureContainer::~TPictureContainer() = default;

void TPictureContainer::SetItems(TPictureCollection* value)
{
    FItems->Assign(value);
}

AnsiString TPictureContainer::GetVersion() const
{
    constexpr Cardinal VersionNumber = 0x01000000;
    return IntToStr((VersionNumber >> 24) & 0xFF) + "." + IntToStr((VersionNumber >> 16) & 0xFF) + "."
           + IntToStr((VersionNumber >> 8) & 0xFF) + "." + IntToStr(VersionNumber & 0xFF);
}

// Ignores case, unlike the cache's search. With duplicate names the first item wins, and the
// returned picture still belongs to it.
THTMLPicture* TPictureContainer::FindPicture(const AnsiString& name)
{
    const AnsiString wanted = UpperCase(name);
    for (int i = 0; i < FItems->Count(); ++i)
        if (UpperCase(FItems->Items(i)->GetName()) == wanted)
            return FItems->Items(i)->GetPicture();
    return nullptr;
}

// ---- THTMLImage -------------------------------------------------------------------------------------

THTMLImage::THTMLImage(TComponent* owner)
    : TGraphicControl(owner), FHTMLPicture(std::make_unique<THTMLPicture>())
{
    SetBounds(GetLeft(), GetTop(), 100, 100);
    FHTMLPicture->OnChange = [this](TObject*) { Invalidate(); };
    // The download events are passed on with the control as sender. Each handler is tested when
    // the event fires, so it may be assigned after construction.
    FHTMLPicture->OnDownLoadError = [this](TObject*, const AnsiString& err) {
        if (OnDownLoadError)
            OnDownLoadError(this, err);
    };
    FHTMLPicture->OnDownLoadComplete = [this](TObject*) {
        if (OnDownLoadComplete)
            OnDownLoadComplete(this);
    };
    FHTMLPicture->OnDownLoadCancel = [this](TObject*, bool& cancel) {
        if (OnDownLoadCancel)
            OnDownLoadCancel(this, cancel);
    };
    FHTMLPicture->OnDownLoadProgress = [this](TObject*, Cardinal size, Cardinal total) {
        if (OnDownLoadProgress)
            OnDownLoadProgress(this, size, total);
    };
}

THTMLImage::~THTMLImage() = default;

void THTMLImage::SetHTMLPicture(THTMLPicture* value)
{
    FHTMLPicture->Assign(value);
    // Needed for a null value, as Assign then empties the picture without a change notice.
    Invalidate();
}

void THTMLImage::SetPicturePosition(TPicturePosition value)
{
    if (FPicturePosition == value)
        return;
    FPicturePosition = value;
    Invalidate();
}

void THTMLImage::Loaded()
{
    TGraphicControl::Loaded();
    // Gives the picture the resolution of the canvas, so that the sizes Paint reads for placing it
    // agree with the size DrawOn draws.
    const HDC dc = GetCanvas()->GetHandle();
    FHTMLPicture->SetLogPixX(GetDeviceCaps(dc, LOGPIXELSX));
    FHTMLPicture->SetLogPixY(GetDeviceCaps(dc, LOGPIXELSY));
}

void THTMLImage::Paint()
{
    THTMLPicture* picture = FHTMLPicture.get();
    if (picture->GetEmpty())
        return;
    TCanvas* canvas = GetCanvas();
    const int pw = picture->GetWidth();
    const int ph = picture->GetHeight();
    const int w = GetWidth();
    const int h = GetHeight();
    // The maximum with 0 pins an oversized picture to the left or top edge. In a control 100 wide,
    // a centred picture of 60 starts at 20 and one of 140 at 0.
    switch (FPicturePosition) {
    case bpTopLeft: canvas->Draw(0, 0, picture); break;
    case bpTopRight: canvas->Draw(std::max(0, w - pw), 0, picture); break;
    case bpBottomLeft: canvas->Draw(0, std::max(0, h - ph), picture); break;
    case bpBottomRight: canvas->Draw(std::max(0, w - pw), std::max(0, h - ph), picture); break;
    case bpCenter: canvas->Draw(std::max(0, w - pw) / 2, std::max(0, h - ph) / 2, picture); break;
    case bpTiled:
        // A size of 0 would keep the loops from ever advancing. It occurs when the picture is not
        // empty but its current frame failed to decode.
        if (pw > 0 && ph > 0)
            for (int y = 0; y < h; y += ph)
                for (int x = 0; x < w; x += pw)
                    canvas->Draw(x, y, picture);
        break;
    case bpStretched: {
        // The picture draws itself stretched only with its Stretch flag on.
        const bool stretch = picture->GetStretch();
        // The flag belongs to the picture and is visible to others, so its earlier value is put
        // back after drawing.
        picture->SetStretch(true);
        canvas->StretchDraw(Rect(0, 0, w, h), picture);
        picture->SetStretch(stretch);
        break;
    }
    }
}
