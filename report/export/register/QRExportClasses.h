// The export filter components and the XML report document as form descriptions name them, with
// their published properties.
#pragma once

// Registers them once, after the engine's own report classes (the program's start calls it).
void RegisterExportFormClasses();
