/*
 * Translates between paper codes and sizes through one table in millimetres, where code n is row n
 * - 1. Going from a code to a Qt page size reads a row, while the way back compares width and
 * length with the rows. Unknown codes and user sizes that are not positive end as A4, but a size
 * without a code ends as 0.
 */
#include "PaperCodes.h"

#include <QSizeF>

#include <cmath>

namespace {

struct Size {
    double w, l;
};

// Codes 1..68, in code order. B4 (12) and B5 (13) are the JIS sizes, the sheets Japanese offices
// load and printers give for these codes; ISO B4 is code 42.
const Size kSizes[68] = {
    {215.9, 279.4}, {215.9, 279.4}, {279.4, 431.8}, {431.8, 279.4}, {215.9, 355.6}, {139.7, 215.9},
    {190.5, 254},   {297, 420},     {210, 297},     {210, 297},     {148, 210},     {257, 364},
    {182, 257},     {215.9, 330.2}, {215, 275},     {254, 355.6},   {279.4, 431.8}, {215.9, 279.4},
    {98.43, 225.4}, {104.8, 241.3}, {114.3, 263.5}, {120.7, 279.4}, {127, 292.1},   {431.8, 558.8},
    {558.8, 863.6}, {863.6, 1117.6}, {110, 220},    {162, 229},     {324, 458},     {229, 324},
    {114, 162},     {114, 229},     {250, 353},     {176, 250},     {176, 125},     {110, 230},
    {98.43, 190.5}, {92.01, 165.1}, {377.8, 279.4}, {215.9, 304.8}, {215.9, 330.2}, {250, 353},
    {100, 148},     {228.6, 279.4}, {254, 279.4},   {381, 279.4},   {220, 220},     {100, 100},
    {100, 100},     {241.3, 304.8}, {241.3, 381},   {296.9, 457.2}, {236, 322},     {279.4, 215.9},
    {297, 210},     {304.8, 241.3}, {227, 356},     {305, 487},     {215.9, 322.3}, {210, 330},
    {210, 148},     {257, 182},     {322, 445},     {174, 235},     {201, 276},     {420, 594},
    {420, 297},     {445, 322},
};

// The tolerance lets rounded sizes match: 216 x 279 still counts as Letter, 215.9 x 279.4.
bool near(double a, double b)
{
    return std::fabs(a - b) <= 0.5;
}

} // namespace

bool PaperCodeSize(int code, double* widthMM, double* lengthMM)
{
    if (code < 1 || code > 68)
        return false;
    *widthMM = kSizes[code - 1].w;
    *lengthMM = kSizes[code - 1].l;
    return true;
}

int PaperCodeForSize(double widthMM, double lengthMM)
{
    // The size as given goes first, since some sheets have a code for each direction: 297 x 210
    // gives 55 here, whereas a single pass over both directions would stop at 9.
    for (int code = 1; code <= 68; ++code) {
        if (near(kSizes[code - 1].w, widthMM) && near(kSizes[code - 1].l, lengthMM))
            return code;
    }
    // Turned sheets that have no row of their own: 364 x 257 finds B4, code 12.
    for (int code = 1; code <= 68; ++code) {
        if (near(kSizes[code - 1].w, lengthMM) && near(kSizes[code - 1].l, widthMM))
            return code;
    }
    return 0;
}

QPageSize PageSizeForPaperCode(int code, int userWidth, int userLength)
{
    double w = 0, l = 0;
    if (code == DMPAPER_USER) {
        // Tenths of a millimetre: 2100 becomes 210.
        w = userWidth / 10.0;
        l = userLength / 10.0;
    } else if (!PaperCodeSize(code, &w, &l)) {
        return QPageSize(QPageSize::A4);
    }
    if (w <= 0 || l <= 0)
        return QPageSize(QPageSize::A4);
    // A size close to a standard one takes its id, so that the print system knows its media name.
    return QPageSize(QSizeF(w, l), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
}

int PaperCodeForPageSize(const QPageSize& size)
{
    const QSizeF mm = size.size(QPageSize::Millimeter);
    return PaperCodeForSize(mm.width(), mm.height());
}
