#pragma once

// Gives the movie player the application's DirectDraw object, window DC and state.
void InstallMovieHost();

// Runs the core's movie screen for the file at (x, y); its result (-1: not run).
int RunCoreMovieScreen(const char* path, int x, int y);
