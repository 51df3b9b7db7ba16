// The about box's unit.

#include "app/Uabout.h"

#include "framework/core/SysUtils.h"
#include "framework/system/Desktop.h"

AnsiString GetMyDocuments()
{
    AnsiString folder = GetDocumentsFolder();
    if (folder.empty())
        throw Exception("Ne mogu da nađem lokaciju foldera Documents !");
    return folder;
}
