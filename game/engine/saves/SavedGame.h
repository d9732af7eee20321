#pragma once
#include <string>
#include <vector>

#include "game/screens/SaveImage.h"

// Writes the save file of slot 0-99 after the player's OK, and the thumbnail (width × height
// 32-bit pixels) when pixels is given, then the global variables and the read marks; 1 when the
// save file and the thumbnail were written (a failure of the other two is shown by its own
// message and does not undo the slot). A failed write leaves the slot's earlier files whole.
int SaveGame(int slot, const void* pixels, int width, int height);
// Puts the game back into the state stored in slot 0-99; 1 when it was restored. A file that
// is missing, damaged or does not fit the running game changes nothing.
int LoadGame(int slot);

// The running game as the save file holds it, and back. ApplySaveState checks the state against
// the running game first (records, indexes, the script and its line) and changes nothing when it
// does not fit; false then.
void CollectSaveState(SaveGameState* state);
bool SaveStateFits(const SaveGameState& state);
bool ApplySaveState(const SaveGameState& state);

// Where saving and loading meet the choices, the printer and the backlog; tests install their
// own to see the engine's part alone.
class CSavedGameLinks {
public:
    virtual ~CSavedGameLinks() {}
    virtual void GetChoices(std::vector<SavedChoice>* out);
    virtual void SetChoices(const std::vector<SavedChoice>& choices);
    virtual int WindowRedrawPending();
    // The voice name of the newest backlog entry ("" without one).
    virtual std::string NewestBacklogVoice();
    // The backlog emptied, then one entry of text under the line voice.
    virtual void RestartBacklog(const char* voice, const char* text);
    // The printer's copy stage of a script line into the message buffer.
    virtual void ExpandMessageText(const char* line);
};

// Null restores the built-in links; returns the previous ones.
CSavedGameLinks* SetSavedGameLinks(CSavedGameLinks* links);
CSavedGameLinks* GetSavedGameLinks();
