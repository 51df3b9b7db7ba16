// JPEG decoding and encoding. libjpeg reports fatal errors through error_exit, which must not return:
// it jumps back to the call that started the work, and warnings (such as a file that ends early) are
// treated as errors too, so a truncated picture is refused instead of shown half grey.
#include "framework/graphics/Jpeg.h"

#include "framework/graphics/BitmapImpl.h"

#include "framework/core/SysUtils.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace {

struct TJpegError {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr info)
{
    auto* error = reinterpret_cast<TJpegError*>(info->err);
    (*info->err->format_message)(info, error->Message);
    std::longjmp(error->Jump, 1);
}

void EmitMessage(j_common_ptr info, int level)
{
    // Level -1 is a warning about damaged data; anything else is trace output.
    if (level < 0)
        ErrorExit(info);
}

// The largest decoded picture accepted, as for bitmap files.
constexpr unsigned long long MaxDecodedBytes = 512ull * 1024 * 1024;
// What the decoder may take is sized by the file: a picture needs data in proportion to its area,
// so a short header cannot make it reserve hundreds of megabytes. Even a flat grey picture takes
// more than a byte for every 4096 bytes it decodes to; small files get a floor of 16 MB.
constexpr unsigned long long DecodeBytesPerFileByte = 4096;
constexpr unsigned long long MinDecodeBudget = 16ull * 1024 * 1024;

unsigned long long DecodeBudget(size_t fileSize)
{
    return std::min(MaxDecodedBytes, std::max(MinDecodeBudget, fileSize * DecodeBytesPerFileByte));
}

struct TDecodeState {
    jpeg_decompress_struct Info;
    TJpegError Error;
    std::vector<Byte> Pixels;   // B, G, R rows
    int Width = 0;
    int Height = 0;
};

// Returns false with state->Error.Message set when libjpeg refuses the data.
bool Decode(TDecodeState* state, const Byte* data, size_t size)
{
    state->Info.err = jpeg_std_error(&state->Error.Manager);
    state->Error.Manager.error_exit = ErrorExit;
    state->Error.Manager.emit_message = EmitMessage;
    state->Error.Message[0] = '\0';
    jpeg_create_decompress(&state->Info);
    if (setjmp(state->Error.Jump)) {
        jpeg_destroy_decompress(&state->Info);
        return false;
    }
    const unsigned long long budget = DecodeBudget(size);
    // The decoder's own buffers (whole-image coefficients of a progressive file) stay inside it too.
    state->Info.mem->max_memory_to_use = static_cast<long>(budget);
    jpeg_mem_src(&state->Info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&state->Info, TRUE);
    // The header alone can promise a picture of gigabytes; refuse it before anything that size is made.
    const unsigned long long promised = static_cast<unsigned long long>(state->Info.image_width)
                                        * state->Info.image_height * 3;
    if (promised > budget) {
        std::snprintf(state->Error.Message, sizeof state->Error.Message, "the image size %ux%u is too large",
                      static_cast<unsigned>(state->Info.image_width), static_cast<unsigned>(state->Info.image_height));
        jpeg_destroy_decompress(&state->Info);
        return false;
    }
    state->Info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&state->Info);
    const JDIMENSION width = state->Info.output_width;
    const JDIMENSION height = state->Info.output_height;
    if (width == 0 || height == 0 || width > 32768 || height > 32768 || state->Info.output_components != 3) {
        std::snprintf(state->Error.Message, sizeof state->Error.Message, "unsupported image size %ux%u",
                      static_cast<unsigned>(width), static_cast<unsigned>(height));
        jpeg_destroy_decompress(&state->Info);
        return false;
    }
    const size_t stride = ((static_cast<size_t>(width) * 24 + 31) / 32) * 4;
    state->Pixels.assign(stride * height, 0);
    state->Width = static_cast<int>(width);
    state->Height = static_cast<int>(height);
    while (state->Info.output_scanline < height) {
        Byte* row = state->Pixels.data() + stride * state->Info.output_scanline;
        JSAMPROW rows[1] = {row};
        jpeg_read_scanlines(&state->Info, rows, 1);
        // libjpeg gives R, G, B; the bitmap row holds B, G, R.
        for (JDIMENSION x = 0; x < width; ++x)
            std::swap(row[x * 3], row[x * 3 + 2]);
    }
    jpeg_finish_decompress(&state->Info);
    jpeg_destroy_decompress(&state->Info);
    return true;
}

struct TEncodeState {
    jpeg_compress_struct Info;
    TJpegError Error;
    unsigned char* Output = nullptr;
    unsigned long OutputSize = 0;
    std::vector<Byte> Row;
};

bool Encode(TEncodeState* state, const TSurface& surface, int quality, bool grayscale)
{
    state->Info.err = jpeg_std_error(&state->Error.Manager);
    state->Error.Manager.error_exit = ErrorExit;
    state->Error.Message[0] = '\0';
    jpeg_create_compress(&state->Info);
    if (setjmp(state->Error.Jump)) {
        jpeg_destroy_compress(&state->Info);
        return false;
    }
    jpeg_mem_dest(&state->Info, &state->Output, &state->OutputSize);
    state->Info.image_width = static_cast<JDIMENSION>(surface.Width);
    state->Info.image_height = static_cast<JDIMENSION>(surface.Height);
    state->Info.input_components = 3;
    state->Info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&state->Info);
    jpeg_set_quality(&state->Info, quality, TRUE);
    if (grayscale)
        jpeg_set_colorspace(&state->Info, JCS_GRAYSCALE);
    jpeg_start_compress(&state->Info, TRUE);
    state->Row.resize(static_cast<size_t>(surface.Width) * 3);
    while (state->Info.next_scanline < state->Info.image_height) {
        const int y = static_cast<int>(state->Info.next_scanline);
        for (int x = 0; x < surface.Width; ++x) {
            const DWORD p = surface.Get(x, y);
            state->Row[x * 3] = static_cast<Byte>(p >> 16);
            state->Row[x * 3 + 1] = static_cast<Byte>(p >> 8);
            state->Row[x * 3 + 2] = static_cast<Byte>(p);
        }
        JSAMPROW rows[1] = {state->Row.data()};
        jpeg_write_scanlines(&state->Info, rows, 1);
    }
    jpeg_finish_compress(&state->Info);
    jpeg_destroy_compress(&state->Info);
    return true;
}

} // namespace

TJPEGImage::TJPEGImage() : FBitmap(std::make_unique<TBitmap>())
{
    FBitmap->SetPixelFormat(pf24bit);
}

TJPEGImage::~TJPEGImage() = default;

void TJPEGImage::Assign(TPersistent* source)
{
    if (auto* jpeg = dynamic_cast<TJPEGImage*>(source)) {
        FBitmap->Assign(jpeg->FBitmap.get());
        FData = jpeg->FData;
        FQuality = jpeg->FQuality;
        FGrayscale = jpeg->FGrayscale;
        Changed();
        return;
    }
    if (auto* bitmap = dynamic_cast<TBitmap*>(source)) {
        FBitmap->Assign(bitmap);
        FBitmap->SetPixelFormat(pf24bit);
        FData.clear();
        Changed();
        return;
    }
    TGraphic::Assign(source);
}

bool TJPEGImage::GetEmpty() const { return FBitmap->GetEmpty(); }
int TJPEGImage::GetWidth() const { return FBitmap->GetWidth(); }
int TJPEGImage::GetHeight() const { return FBitmap->GetHeight(); }

void TJPEGImage::SetWidth(int)
{
    throw EInvalidGraphicOperation("Cannot change the size of a JPEG image");
}

void TJPEGImage::SetHeight(int)
{
    throw EInvalidGraphicOperation("Cannot change the size of a JPEG image");
}

void TJPEGImage::SetCompressionQuality(int value)
{
    FQuality = value < 1 ? 1 : value > 100 ? 100 : value;
}

void TJPEGImage::SetGrayscale(bool value)
{
    FGrayscale = value;
}

void TJPEGImage::LoadFromStream(TStream* stream)
{
    std::vector<Byte> data;
    Byte chunk[65536];
    for (;;) {
        const int got = stream->Read(chunk, sizeof chunk);
        if (got <= 0)
            break;
        data.insert(data.end(), chunk, chunk + got);
        if (data.size() > (256u << 20))
            throw EInvalidGraphic("JPEG image is not valid: the file is too large");
    }
    if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8)
        throw EInvalidGraphic("JPEG image is not valid: the file does not start with a JPEG marker");
    auto state = std::make_unique<TDecodeState>();
    if (!Decode(state.get(), data.data(), data.size()))
        throw EInvalidGraphic(AnsiString("JPEG image is not valid: ") + state->Error.Message);
    TBitmap decoded;
    decoded.SetPixelFormat(pf24bit);
    TBitmapImpl& impl = decoded.Impl();
    impl.Width = state->Width;
    impl.Height = state->Height;
    impl.Pixels = std::move(state->Pixels);
    FBitmap->Assign(&decoded);
    FData = std::move(data);
    Changed();
}

void TJPEGImage::SaveToStream(TStream* stream)
{
    if (!FData.empty()) {
        stream->WriteBuffer(FData.data(), static_cast<int>(FData.size()));
        return;
    }
    if (FBitmap->GetEmpty())
        throw EInvalidGraphicOperation("Cannot save an empty JPEG image");
    auto state = std::make_unique<TEncodeState>();
    const bool ok = Encode(state.get(), FBitmap->Impl().GetSurface(), FQuality, FGrayscale);
    std::vector<Byte> out;
    if (state->Output) {
        if (ok)
            out.assign(state->Output, state->Output + state->OutputSize);
        std::free(state->Output);
    }
    if (!ok)
        throw EInvalidGraphic(AnsiString("JPEG image cannot be written: ") + state->Error.Message);
    stream->WriteBuffer(out.data(), static_cast<int>(out.size()));
}

void TJPEGImage::DrawOn(TCanvas* canvas, const TRect& rect)
{
    FBitmap->DrawOn(canvas, rect);
}
