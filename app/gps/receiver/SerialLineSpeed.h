#pragma once

// Sets any baud rate the driver supports, including rates the classic termios
// constants lack (14400). Both directions; false when the driver refuses.
bool SetSerialLineSpeed(int fd, int baud);
