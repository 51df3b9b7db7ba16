// Pictures of cell markup: THTMLPicture keeps the bytes of an image file and decodes them (BMP, JPEG,
// GIF with every frame and its timing, ICO), the picture cache holds the pictures loaded from URLs, the
// picture container holds named pictures, and THTMLImage shows one picture.
#pragma once

#include "framework/controls/Controls.h"
#include "framework/core/Classes.h"
#include "framework/graphics/GifFrames.h"
#include "framework/graphics/Graphics.h"

#include <functional>
#include <memory>
#include <vector>

using TDownloadErrorEvent = std::function<void(TObject* sender, const AnsiString& err)>;
using TDownloadCompleteEvent = std::function<void(TObject* sender)>;
using TDownloadCancelEvent = std::function<void(TObject* sender, bool& cancel)>;
using TDownloadProgressEvent = std::function<void(TObject* sender, Cardinal dwSize, Cardinal dwTotSize)>;

class THTMLPictureCache;

// An image file's bytes and the picture decoded from them. A GIF with more than one frame animates:
// the picture shows its current frame, at the frame's own size, placed at the frame's offset inside
// the GIF's logical screen.
class THTMLPicture : public TGraphic {
public:
    THTMLPicture();
    ~THTMLPicture() override;

    // Resets the animation; copies and decodes another THTMLPicture's bytes; none clears the bytes.
    void Assign(TPersistent* source) override;
    void DrawOn(TCanvas* canvas, const TRect& rect) override;
    bool GetEmpty() const override { return FEmpty; }
    int GetWidth() const override;
    int GetHeight() const override;
    // A picture's size follows its bytes: ignored.
    void SetWidth(int) override {}
    void SetHeight(int) override {}
    // The largest frame: the GIF's logical screen, or the picture's size for other files.
    int GetMaxWidth() const;
    int GetMaxHeight() const;

    // The bytes are copied and decoded; the raised errors are those of decoding. None is ignored.
    void LoadFromStream(TStream* stream) override;
    // Never raises: a file that cannot be read or decoded leaves the picture empty.
    void LoadFromFile(const AnsiString& fileName) override;
    void SaveToStream(TStream* stream) override;
    void ReadData(TStream* stream);
    void WriteData(TStream* stream);
    // The program's data resource of that name, or nothing when there is none.
    void LoadFromResourceName(HINSTANCE instance, const AnsiString& name);
    void LoadFromResourceID(HINSTANCE instance, int id);
    // "RES://name" and "FILE://path" load (the scheme in any case); any other URL is remembered and
    // loads nothing.
    void LoadFromURL(const AnsiString& url);

    bool IsGIFFile() const;
    // The number of frames of a GIF, -1 for other files.
    int GetFrameCount();
    // The delay of frame n (1-based) in hundredths of a second; -1 when there is no such frame.
    int GetFrameTime(int n);
    int GetFrame() const { return FFrame; }
    // Selects and decodes frame n of a GIF (limited to its frames) and fires OnFrameChange.
    void SetFrame(int n);
    void FrameNext();
    void FramePrev();
    // One animation tick of 100 ms: true when the picture moved on to another frame. A frame that
    // cannot be decoded is shown as nothing.
    bool Step();

    int GetFrameXPos() const { return FFrameXPos; }
    int GetFrameYPos() const { return FFrameYPos; }
    bool GetFrameTransp() const { return FFrameTransp; }
    int GetFrameDisposal() const { return FFrameDisposal; }

    bool GetStretch() const { return FStretch; }
    void SetStretch(bool value) { FStretch = value; }
    bool GetAsynch() const { return FAsynch; }
    void SetAsynch(bool value) { FAsynch = value; }
    bool GetBusy() const { return FBusy; }
    AnsiString GetURL() const { return FURL; }
    AnsiString GetID() const { return FID; }
    int GetLogPixX() const { return FLogPixX; }
    void SetLogPixX(int value) { FLogPixX = value; }
    int GetLogPixY() const { return FLogPixY; }
    void SetLogPixY(int value) { FLogPixY = value; }

    void DownLoadError(const AnsiString& err);
    void DownLoadComplete();
    void DownLoadCancel(bool& cancel);
    void DownLoadProgress(Cardinal dwSize, Cardinal dwTotSize);

    TNotifyEvent OnFrameChange;
    TDownloadErrorEvent OnDownLoadError;
    TDownloadCompleteEvent OnDownLoadComplete;
    TDownloadCancelEvent OnDownLoadCancel;
    TDownloadProgressEvent OnDownLoadProgress;

private:
    friend class THTMLPictureCache;

    void SetBytes(std::vector<Byte> bytes);
    void LoadPicture();
    void ResetAnimation();

    std::vector<Byte> FData;
    bool FEmpty = true;
    std::unique_ptr<TGraphic> FGraphic;   // the decoded picture (the current frame of a GIF)
    TGifStructure FGif;                   // the frames of a GIF (none for other files)
    bool FGifRead = false;
    int FLogPixX = 96;
    int FLogPixY = 96;
    bool FStretch = false;
    bool FAsynch = true;
    bool FBusy = false;
    AnsiString FURL;
    AnsiString FID;
    int FFrame = 1;
    int FFrameCount = -1;
    int FNextCount = -1;
    int FTimerCount = -1;
    int FFrameXPos = 0;
    int FFrameYPos = 0;
    int FMaxWidth = 0;
    int FMaxHeight = 0;
    bool FFrameTransp = false;
    int FFrameDisposal = 0;
    THTMLPictureCache* FCache = nullptr;
};

// The pictures loaded from URLs for cell markup. The cache owns them: a picture deleted from the list
// (ClearPictures, Clear, Delete, a replaced slot, the cache's end) is freed, one extracted is handed
// back, and a picture freed on its own leaves the cache.
class THTMLPictureCache : public TList {
public:
    THTMLPictureCache() = default;
    ~THTMLPictureCache() override;

    THTMLPicture* AddPicture();
    // The first picture whose cache key (the URL it was loaded from) equals key exactly, or none.
    THTMLPicture* FindPicture(const AnsiString& key) const;
    THTMLPicture* GetPicture(int index) const;
    void SetPicture(int index, THTMLPicture* picture);
    void ClearPictures();
    // Steps every picture; true when any of them changed frame.
    bool Animate();

protected:
    void Notify(void* ptr, TListNotification action) override;

private:
    friend class THTMLPicture;
    void Forget(THTMLPicture* picture);
};

class TPictureItem : public TCollectionItem {
public:
    explicit TPictureItem(TCollection* collection);
    ~TPictureItem() override;
    void Assign(TPersistent* source) override;

    THTMLPicture* GetPicture() const { return FPicture.get(); }
    // Copies the picture.
    void SetPicture(THTMLPicture* value);
    AnsiString GetName() const { return FName; }
    void SetName(const AnsiString& value) { FName = value; }
    int GetTag() const { return FTag; }
    void SetTag(int value) { FTag = value; }

private:
    std::unique_ptr<THTMLPicture> FPicture;
    AnsiString FName;
    int FTag = 0;
};

class TPictureContainer;

class TPictureCollection : public TCollection {
public:
    explicit TPictureCollection(TPictureContainer* owner);
    TPersistent* GetOwner() const override;

    TPictureItem* Add();
    TPictureItem* Insert(int index);
    TPictureItem* Items(int index) const;
    // Steps every item's picture; true when any changed frame.
    bool Animate();

private:
    TPictureContainer* FOwner;
};

// Named pictures that cell markup shows by name.
class TPictureContainer : public TComponent {
public:
    explicit TPictureContainer(TComponent* owner);
    ~TPictureContainer() override;

    TPictureCollection* GetItems() const { return FItems.get(); }
    void SetItems(TPictureCollection* value);
    AnsiString GetVersion() const;
    // The version is fixed; writing it changes nothing.
    void SetVersion(const AnsiString&) {}
    // The picture of the first item whose name equals name without regard to case, or none.
    virtual THTMLPicture* FindPicture(const AnsiString& name);

private:
    std::unique_ptr<TPictureCollection> FItems;
};

enum TPicturePosition { bpTopLeft, bpTopRight, bpBottomLeft, bpBottomRight, bpCenter, bpTiled, bpStretched };

// A control that shows one picture.
class THTMLImage : public TGraphicControl {
public:
    explicit THTMLImage(TComponent* owner);
    ~THTMLImage() override;

    THTMLPicture* GetHTMLPicture() const { return FHTMLPicture.get(); }
    // Copies the picture and repaints.
    void SetHTMLPicture(THTMLPicture* value);
    TPicturePosition GetPicturePosition() const { return FPicturePosition; }
    void SetPicturePosition(TPicturePosition value);
    void Loaded() override;

    TDownloadErrorEvent OnDownLoadError;
    TDownloadCompleteEvent OnDownLoadComplete;
    TDownloadCancelEvent OnDownLoadCancel;
    TDownloadProgressEvent OnDownLoadProgress;

protected:
    void Paint() override;

private:
    std::unique_ptr<THTMLPicture> FHTMLPicture;
    TPicturePosition FPicturePosition = bpTopLeft;
};
