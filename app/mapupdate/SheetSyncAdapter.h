#pragma once

#include "mapupdate/SheetSyncOperations.h"

#include <memory>

// A fresh object of the program's sheet store (CKD_SheetSync) for one use.
std::unique_ptr<SheetSyncOperations> MakeSheetSync();
