#pragma once

#include <QString>

// One address-book entry, as the engine stores it and the entry dialog edits it.
struct AddressBookEntry
{
    QString name;
    QString phone;
    QString address;
    QString note;
    int type = 0; // address-book type 1..16; 0 = none given
    double longitude = 0;
    double latitude = 0;
};
