/*
 * Answers count and name queries from the shared index, or with 0 and an empty name when none is
 * set.
 */
#include "navigation/storeditems/StoredItemShare.h"

#include "navigation/storeditems/StoredItemIndex.h"

int StoredItemShare::Count() const
{
    return index ? index->Count() : 0;
}

QString StoredItemShare::NameOf(int number) const
{
    return index ? index->NameOf(number) : QString();
}
