// The control gallery program; "gallery --help" tells its options.
#include "framework/testing/TestKit.h"
#include "tools/gallery/GalleryForm.h"

#include <cstring>
#include <iostream>
#include <memory>

namespace {

// Runs the gallery either as an interactive program or as a picture maker. The arguments choose
// the mode; in picture mode each page is shown, brought into a presentable state, saved and hidden
// before the next, while otherwise the pages are created and the message loop runs. The exit code
// is 0 on success, 1 on a failure while running and 2 for wrong arguments.
const char* const Usage =
    "usage: gallery [--png FILE | --screenshot FILE | --help]\n"
    "  (none)             show the gallery; its \"Stranice / Странице\" menu opens the further pages\n"
    "  --png FILE         render every page without showing it and exit: the main page to FILE, page N\n"
    "                     (N = 2, 3 ...) to FILE with \".png\" replaced by \"-N.png\" (FILE-N.png when FILE\n"
    "                     does not end in \".png\"); pages in the order of the pages menu\n"
    "  --screenshot FILE  show every page in a window in turn, copy it from the screen once it is shown\n"
    "                     and write it to the files --png names (PNG), then exit\n"
    "  --help             print this text\n";

// With page 2, \"out.png\" gives \"out-2.png\" and \"out\" gives \"out-2.png\" too. The match is
// case-sensitive, so \"out.PNG\" gives \"out.PNG-2.png\", and a name that is only \".png\" counts
// as having no ending.
AnsiString PageFile(const AnsiString& file, int page)
{
    const AnsiString suffix = "-" + std::to_string(page) + ".png";
    if (file.size() > 4 && file.compare(file.size() - 4, 4, ".png") == 0)
        return file.substr(0, file.size() - 4) + suffix;
    return file + suffix;
}

}  // namespace

int main(int argc, char** argv)
{
    AnsiString pngFile, screenshotFile;
    for (int i = 1; i < argc; ++i) {
        // Both picture options require that neither has been given yet, so they exclude each other
        // and cannot be repeated. A missing FILE falls through to the usage text and exit code 2.
        if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc && pngFile.empty() && screenshotFile.empty()) {
            pngFile = argv[++i];
        } else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc && pngFile.empty() && screenshotFile.empty()) {
            screenshotFile = argv[++i];
        } else if (std::strcmp(argv[i], "--help") == 0) {
            std::cout << Usage;
            return 0;
        } else {
            std::cerr << Usage;
            return 2;
        }
    }
    try {
        Application->Initialize();
        Application->SetTitle("Galerija kontrola / Галерија контрола");
        TGalleryForm* form = nullptr;
        Application->CreateForm(form);
        if (!pngFile.empty() || !screenshotFile.empty()) {
            // Each page as it is first shown: the up-down buttons in their looks, the device panels
            // online with their tables read; then its picture, rendered or taken from the screen.
            const bool screen = !screenshotFile.empty();
            const AnsiString file = screen ? screenshotFile : pngFile;
            auto picture = [screen](TForm* shown, const AnsiString& name) {
                if (screen)
                    SaveToPng(GrabFromScreen(shown).get(), name);
                else
                    RenderToPng(shown, name);
            };
            // The main form is shown first because ShowPage places the other pages by its
            // position.
            form->Show();
            picture(form, file);
            form->CreatePages();
            for (std::size_t i = 0; i < form->Pages.size(); ++i) {
                TGalleryPage* page = form->Pages[i];
                form->ShowPage(page);
                if (auto* instruments = dynamic_cast<TInstrumentsPage*>(page))
                    instruments->ShowButtonStates();
                if (auto* panels = dynamic_cast<TPanelsPage*>(page); panels && !panels->BringOnlineAndHold()) {
                    std::cerr << "gallery: the device panels did not come online\n";
                    // Pictures of the pages before this one have already been written and stay.
                    return 1;
                }
                // Lets waiting paint and input messages run, so the picture shows the state set up
                // above.
                ProcessPendingMessages();
                // The main form is page 1, so index 0 becomes page 2.
                picture(page, PageFile(file, static_cast<int>(i) + 2));
                // Keeps this page from covering the next one when pictures are copied from the
                // screen.
                page->Hide();
            }
            return 0;
        }
        // Filled before the message loop starts, so the pages menu is complete from the first
        // click.
        form->CreatePages();
        Application->Run();
    } catch (const std::exception& e) {
        std::cerr << "gallery: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
