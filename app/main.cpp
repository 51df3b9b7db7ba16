// The supervision application.
#include <cstdio>

int main()
{
    std::puts("vapordeck: the supervision application is not built yet.");
    return 0;
}
