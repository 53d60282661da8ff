#pragma once

#include <QPixmap>

// The pictures of the device list and the wizard, painted rather than loaded
// so that they need no file beside the program.
QPixmap AddDevicePicture();  // 32 x 32: a receiver with a plus sign
QPixmap GpsDevicePicture();  // 32 x 32: a receiver
QPixmap WizardSidePicture(); // the band on the left of every wizard page
