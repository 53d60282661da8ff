#pragma once

#include <QString>
#include <functional>

// The fields of the address-book entry dialog.
struct AddressBookEntry
{
    QString name;
    QString phone;
    QString address;
    QString note;
    int type = 0; // a code of the address-book type table; 0 = none chosen
};

// Shows the entry dialog with `entry` and waits for it; true on OK, with the
// fields as the user left them.
using AddressBookEntryEditor = std::function<bool(AddressBookEntry& entry)>;
