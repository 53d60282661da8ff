#pragma once

#include <QSet>

class CKeldaMap;

// When the navigation commands are offered. There are two rule sets and they
// differ on purpose: the main menu and toolbars ask again at every update and
// know route lines; the map's View menu decides once when it opens, ignores
// route lines, offers one-key navigation whenever the receiver is connected
// and simulation only for a planned route.

// The main menu and toolbar rule of a navigation or playback command (32802,
// 32882, 32880, 32881, 32806, 32885, 32901, 108, 109); true for other ids.
// The playback buttons follow `playbackKind`.
bool IsNavigationCommandEnabled(int command, const CKeldaMap& engine, bool connected);

// The View menu's items that its rules disable; all others stay enabled.
QSet<int> ViewMenuDisabledCommands(const CKeldaMap& engine, bool connected);
