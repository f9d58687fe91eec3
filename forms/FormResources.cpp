// Keeps the form-description resources linked into every program that uses them.
#include <QtGlobal>

int ledgrinFormResourcesAnchor()
{
    return 0;
}
