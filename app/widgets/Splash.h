#pragma once

// Shows the start-up splash: a borderless pop-up centred on the screen, painted
// once, held for 40 ms and closed.
void ShowSplash();
