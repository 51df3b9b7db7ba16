// vapordeck-initdb FOLDER: creates FOLDER/Baza.db with the supervision system's schema. The program
// itself never creates its database, so this is how a new installation gets one. An existing file
// is never overwritten.

#include "framework/core/SysUtils.h"
#include "framework/data/VapordeckSchema.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2 || AnsiString(argv[1]).empty()) {
        std::fprintf(stderr, "usage: vapordeck-initdb FOLDER\n"
                             "Creates FOLDER/%s with an empty database (the folder is created if missing).\n",
                     VapordeckDatabaseFileName);
        return 2;
    }
    const AnsiString folder = argv[1];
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
