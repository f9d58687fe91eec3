// Program start. The main window is not built yet: the program says what this build holds.
#include <cstdio>

int main(int, char**)
{
    std::puts("Ledgrin: the main window is not built yet.\n"
              "This build holds the document model and document files (.lgd), the settings store,\n"
              "company profiles, input history and postal-code table, the class library over Qt with\n"
              "the page controls, the move-and-resize frame and the item grid, and the report engine's\n"
              "expressions, units, printer, metafiles, page file and output device.\n"
              "Each is exercised by the test suite: bash tools/dev.sh test");
    return 0;
}
