// vapordeck-initdb [--] FOLDER: creates FOLDER/Baza.db with the supervision system's schema. The program
// itself never creates its database, so this is how a new installation gets one. An existing file
// is never overwritten.

#include "framework/core/SysUtils.h"
#include "framework/data/VapordeckSchema.h"

#include <cstdio>

namespace {

void PrintUsage(std::FILE* to)
{
    std::fprintf(to, "usage: vapordeck-initdb [--] FOLDER\n"
                     "Creates FOLDER/%s with an empty database (the folder is created if missing).\n",
                 VapordeckDatabaseFileName);
}

} // namespace

int main(int argc, char** argv)
{
    // An option is never taken for a folder's name: "--help" would otherwise become a folder. A folder
    // whose name starts with "-" is given after "--" (or as "./-name").
    int first = 1;
    if (argc >= 2) {
        const AnsiString option = argv[1];
        if (option == "-h" || option == "--help") {
            PrintUsage(stdout);
            return 0;
        }
        if (option == "--")
            first = 2;
        else if (option.size() > 1 && option[0] == '-') {
            std::fprintf(stderr, "vapordeck-initdb: unknown option %s\n", option.c_str());
            PrintUsage(stderr);
            return 2;
        }
    }
    if (argc != first + 1 || AnsiString(argv[first]).empty()) {
        PrintUsage(stderr);
        return 2;
    }
    const AnsiString folder = argv[first];
    const AnsiString path = VapordeckDatabasePath(folder);
    if (FileExists(path) || DirectoryExists(path)) {
        std::fprintf(stderr, "vapordeck-initdb: %s already exists; it was left unchanged.\n", path.c_str());
        return 1;
    }
    try {
        if (!DirectoryExists(folder) && !ForceDirectories(folder)) {
            std::fprintf(stderr, "vapordeck-initdb: cannot create the folder %s.\n", folder.c_str());
            return 1;
        }
        CreateVapordeckDatabase(path);
    } catch (const Exception& error) {
        std::fprintf(stderr, "vapordeck-initdb: %s\n", error.Message().c_str());
        return 1;
    }
    std::printf("Created %s\n", path.c_str());
    return 0;
}
