#pragma once

#include "interface/AddressBookEntry.h"

#include <functional>

// Shows the entry dialog with `entry` and waits for it; true on OK, with the
// fields as the user left them.
using AddressBookEntryEditor = std::function<bool(AddressBookEntry& entry)>;
