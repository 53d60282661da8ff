#pragma once

#include <QString>

class StoredItemIndex;

// What the map view and a stored-item page share besides their messages: the
// page's index, from which the view numbers a new item (count + 1), and the
// name under which the view saved an item last, which the page reads when it
// is told of the save.
struct StoredItemShare
{
    // The page's index while the page exists.
    const StoredItemIndex* index = nullptr;
    QString currentName;

    bool HasIndex() const { return index != nullptr; }
    int Count() const;
    QString NameOf(int number) const;
};
