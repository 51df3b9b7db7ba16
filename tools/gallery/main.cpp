// The control gallery program: "gallery" shows the form, "gallery --png FILE" renders it to a picture
// and exits.
#include "framework/testing/TestKit.h"
#include "tools/gallery/GalleryForm.h"

#include <cstring>
#include <iostream>

int main(int argc, char** argv)
{
    AnsiString pngFile;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
            pngFile = argv[++i];
        } else {
            std::cerr << "usage: gallery [--png FILE]\n";
            return 2;
        }
    }
    try {
        Application->Initialize();
        Application->SetTitle("Control gallery");
        TGalleryForm* form = nullptr;
        Application->CreateForm(form);
        if (!pngFile.empty()) {
            form->Show();
            RenderToPng(form, pngFile);
            return 0;
        }
        Application->Run();
    } catch (const std::exception& e) {
        std::cerr << "gallery: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
