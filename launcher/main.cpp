#include "main/app_entry.h"

// On Linux the UI toolkit is Qt itself: the launcher only hands over to the library.
int main(int argc, char** argv)
{
    return dorvel_app_main(argc, argv);
}
