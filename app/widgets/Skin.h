#pragma once

class QApplication;

// Loads the program's skin (the style sheet in the resource "SKINMAGIC"),
// applies it to dialogs and installs the flat look for all controls.
void InitSkin(QApplication& app);
