// Program start.
#include <cstdio>

int main(int, char**)
{
    std::puts("Ledgrin: the main window is not built yet; this build holds the document model "
              "and the platform layer, exercised by the test suite (bash tools/dev.sh test).");
    return 0;
}
