#pragma once

#include <QString>

// The sixteen address-book entry types. Type codes run 1..16; the entry
// dialog lists them in code order, so list position p carries code p + 1.
namespace AddressBookTypeTable {

constexpr int kTypeCount = 16;

int Count();
// The label of a type code. A code outside 1..16 can only come from the
// engine's stored data (0 is an entry saved without a type); it labels as
// "未分类" (unclassified).
QString Label(int code);
// The code at a list position 0..15; -1 outside it.
int CodeAt(int position);
// The list position of a code 1..16; -1 for any other code.
int PositionOf(int code);

} // namespace AddressBookTypeTable
