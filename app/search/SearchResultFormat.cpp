/*
 * Turns search figures into what the list and the progress bar show.
 */
#include "search/SearchResultFormat.h"

QString FormatResultDistance(double metres)
{
    if (metres > 1000.0)
        return QString::asprintf("%.2fkm", metres * 0.001);
    return QString::asprintf("%.2fm", metres);
}

int ResultProgress(int filled, int count)
{
    if (count <= 0)
        return 0;
    // Multiplies first and then truncates, so 2 of 3 rows gives 666.
    return static_cast<int>(static_cast<double>(filled) * kResultProgressRange / count);
}
