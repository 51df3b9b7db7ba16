// panelart OUTPUT_FOLDER: draws the controller fronts KV14.bmp, KV12.bmp and Kv11.bmp into the folder.
// The build runs it to put the pictures beside the application's executable.
#include "framework/controls/Forms.h"
#include "tools/panelart/PanelArt.h"

#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: panelart OUTPUT_FOLDER\n";
        return 2;
    }
    try {
        // Text needs the GUI application object; the program opens no window.
        Application->Initialize();
        WriteControllerFronts(argv[1]);
    } catch (const std::exception& e) {
        std::cerr << "panelart: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
