// vapordeck: the supervision program. It takes no command line; its settings, database folder and
// link come from the settings store ($XDG_CONFIG_HOME/vapordeck/registry.reg).

#include "app/Main.h"

int main()
{
    return WinMain();
}
