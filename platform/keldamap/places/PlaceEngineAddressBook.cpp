// The address-book part of the place engine.

#include "keldamap/places/PlaceEngine.h"

namespace kelda {

// ---- Address book -----------------------------------------------------------------------------

bool PlaceEngine::AddAddressBookEntry(double x, double y, int pointKind, int type,
                                      const QString& phone, const QString& address,
                                      const QString& name, const QString& note)
{
    // x and y go straight into longitude and latitude, which is already the answer for pointKind
    // 0; for 1 the host overwrites both. The initialiser depends on the member order of
    // AddressBookEntry.
    AddressBookEntry entry{name, phone, address, note, type, x, y};
    if (pointKind == 1) {
        if (!host_.screenToLonLat || !host_.screenToLonLat(x, y, entry.longitude, entry.latitude))
            return false;
    } else if (pointKind != 0) {
        // An unknown pointKind is refused before the book is touched.
        return false;
    }
    const bool added = book_.add(entry);
    if (added && marksVisible_)
        repaint();
    return added;
}

int PlaceEngine::GetAddressBookCount() const
{
    return book_.count();
}

QString PlaceEngine::GetAddressBookName(int index) const
{
    // A bad index gives a null entry and so an empty string, the same as a blank field.
    // GetAddressBookType tells the two apart.
    const AddressBookEntry* e = book_.entry(index);
    return e ? e->name : QString();
}

QString PlaceEngine::GetAddressBookPhone(int index) const
{
    const AddressBookEntry* e = book_.entry(index);
    return e ? e->phone : QString();
}

QString PlaceEngine::GetAddressBookAddress(int index) const
{
    const AddressBookEntry* e = book_.entry(index);
    return e ? e->address : QString();
}

QString PlaceEngine::GetAddressBookNote(int index) const
{
    const AddressBookEntry* e = book_.entry(index);
    return e ? e->note : QString();
}

int PlaceEngine::GetAddressBookType(int index) const
{
    const AddressBookEntry* e = book_.entry(index);
    // 0 already means an entry without a type, so a bad index needs another value.
    return e ? e->type : -1;
}

double PlaceEngine::GetAddressBookLongitude(int index) const
{
    const AddressBookEntry* e = book_.entry(index);
    return e ? e->longitude : 0.0;
}

double PlaceEngine::GetAddressBookLatitude(int index) const
{
    const AddressBookEntry* e = book_.entry(index);
    return e ? e->latitude : 0.0;
}

bool PlaceEngine::setBookText(int index, AddressBookStore::Text field, const QString& value)
{
    const bool changed = book_.setText(index, field, value);
    // Paint writes only the name beside a pin, so changes to phone, address or note need no
    // repaint.
    if (changed && field == AddressBookStore::Text::Name && marksVisible_)
        repaint();
    return changed;
}

bool PlaceEngine::SetAddressBookName(int index, const QString& name)
{
    return setBookText(index, AddressBookStore::Text::Name, name);
}

bool PlaceEngine::SetAddressBookPhone(int index, const QString& phone)
{
    return setBookText(index, AddressBookStore::Text::Phone, phone);
}

bool PlaceEngine::SetAddressBookAddress(int index, const QString& address)
{
    return setBookText(index, AddressBookStore::Text::Address, address);
}

bool PlaceEngine::SetAddressBookNote(int index, const QString& note)
{
    return setBookText(index, AddressBookStore::Text::Note, note);
}

bool PlaceEngine::SetAddressBookType(int index, int type)
{
    // The type does not affect how Paint draws a pin, so no repaint follows.
    return book_.setType(index, type);
}

bool PlaceEngine::DeleteAddressBookEntry(int index)
{
    // A mark set by ShowAddressBookEntry is a copy and outlives the entry; mode 0 removes it.
    const bool removed = book_.remove(index);
    if (removed && marksVisible_)
        repaint();
    return removed;
}

void PlaceEngine::ClearAddressBook()
{
    // clear() must come first in the condition: with the operands swapped, a book with hidden
    // marks would not be cleared.
    if (book_.clear() && marksVisible_)
        repaint();
}

bool PlaceEngine::ShowAddressBookEntry(int index, int mode, int)
{
    // Handled before the lookup, so removing the mark works even when the book is empty.
    if (mode == ShowMode::RemoveMark)
        return show(0, 0, {}, ShowMode::RemoveMark);
    const AddressBookEntry* e = book_.entry(index);
    return e && show(e->longitude, e->latitude, e->name, mode);
}

void PlaceEngine::SetAddressBookMarksVisible(int on)
{
    // Any non-zero value switches the marks on. The repaint is unconditional, as switching off
    // must also wipe the pins already drawn.
    marksVisible_ = on != 0;
    repaint();
}

void PlaceEngine::ReleaseAddressBook() {}

} // namespace kelda
