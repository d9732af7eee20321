#pragma once

// The save and load screens of the core, for the keys Z and X and the float command.
void CallSaveScreen();
void CallLoadScreen();
