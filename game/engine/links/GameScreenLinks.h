#pragma once

// Gives the game screens the application's clock, keys, cursor and window DC, the event mode's
// menu bar and the sound of the command hooks.
void InstallGameScreenLinks();
