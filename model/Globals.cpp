// Definitions of the program-wide objects of the document model. They live in this one file
// so that their construction order is the order written here (and destruction the reverse).
#include "Globals.h"

typDocument Document;
typOptionSettings OptionSettings;
