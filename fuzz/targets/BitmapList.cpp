// Bitmap lists of the instrument controls: the input is read as a list stream (signature, count, BMP
// files back to back), as a file, and as the form's binary property. What was read is written and must
// read back to the same count and sizes.
#include "fuzz/FuzzTarget.h"

#include "controls/instruments/Mvclasses.h"

namespace {

void CheckRoundTrip(TMvBitmaps& list)
{
    TMemoryStream written;
    list.SaveToStream(&written);
    written.SetPosition(0);
    TMvBitmaps again;
    again.LoadFromStream(&written);
    if (again.GetCount() != list.GetCount())
        __builtin_trap();
    for (int i = 0; i < list.GetCount(); ++i)
        if (again.GetBitmap(i)->GetWidth() != list.GetBitmap(i)->GetWidth() ||
            again.GetBitmap(i)->GetHeight() != list.GetBitmap(i)->GetHeight())
            __builtin_trap();
}

}  // namespace

VD_FUZZ_TARGET(bitmap_list)
{
    TMemoryStream stream;
    if (size > 0)
        stream.WriteBuffer(data, static_cast<int>(size));
    try {
        stream.SetPosition(0);
        TMvBitmaps list;
        list.LoadFromStream(&stream);
        CheckRoundTrip(list);
    } catch (const Exception&) {
    }
    try {
        stream.SetPosition(0);
        TMvBitmaps property;
        TBitmap kept;
        kept.SetWidth(3);
        kept.SetHeight(2);
        property.Add(&kept);
        property.ReadData(&stream);
    } catch (const Exception&) {
    }
    try {
        const AnsiString name = FuzzScratchFolder() + "/fuzz-bitmaps.bin";
        WriteFuzzFile(name, data, size);
        TMvBitmaps file;
        file.LoadFromFile(name);
    } catch (const Exception&) {
    }
    return 0;
}
