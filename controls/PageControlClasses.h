// Makes the page controls known to form descriptions.
#pragma once

// Registers the page controls' classes and published properties; safe to call more than once.
// Programs and tests that read forms holding page controls call it before the first form loads.
void RegisterPageControlClasses();
