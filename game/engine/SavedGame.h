#pragma once
#include <string>
#include <vector>

#include "game/screens/SaveImage.h"

// The save comment typed on the save screen, stored in the next save (at most 31 bytes).
extern char g_saveComment[SAVE_COMMENT_SIZE];

// Writes the save file of slot 0-99 after the player's OK, and the thumbnail (width × height
// 32-bit pixels) when pixels is given; 1 when the save file, the thumbnail, the global variables
// and the read marks were written. A failed write leaves the slot's earlier files whole.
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

// Where saving and loading meet the choices, the printer and the backlog, which are built on
// their own. The built-in methods keep nothing; tests install their own.
class CSavedGameLinks {
public:
    virtual ~CSavedGameLinks() {}
    virtual void GetChoices(std::vector<SavedChoice>*) {}
    virtual void SetChoices(const std::vector<SavedChoice>&) {}
    virtual int WindowRedrawPending() { return 0; }
    virtual void SetWindowRedrawPending(int) {}
    // The voice name of the newest backlog entry ("" without one).
    virtual std::string NewestBacklogVoice() { return std::string(); }
    // The backlog emptied, then one entry of text under the line voice.
    virtual void RestartBacklog(const char* /*voice*/, const char* /*text*/) {}
    // The printer's copy stage of a script line into the message buffer.
    virtual void ExpandMessageText(const char* /*line*/) {}
};

// Null restores the built-in links; returns the previous ones.
CSavedGameLinks* SetSavedGameLinks(CSavedGameLinks* links);
CSavedGameLinks* GetSavedGameLinks();
