#pragma once
#include "game/graphics/Surface.h"
#include "game/screens/ListData.h"
#include "game/screens/PagedScreen.h"

// The scene replay: the scenes of hmlist.dat, 16 a page; a seen one is chosen and its number
// handed to the script. The page shown last is kept while scenes are chosen.
class CReplayScreen : public CPagedScreen {
public:
    CReplayScreen();
    ~CReplayScreen() override;

    // Forgets the remembered page (back to the title).
    void ResetPage() { m_nPage = -1; }

    void Init() override;
    void OnDecide() override;
    void OnCancel() override;

    void ComputePage() override;

    CListData m_HmList; // m_pHmListData
    int m_bSeen[GRID_SLOTS];
    int m_bChosen;

protected:
    // No picture goes back: the game is readied for the chosen scene instead.
    void EndRun() override;
    bool IsSlotSeen(int s) const override { return m_bSeen[s] != 0; }

private:
    void FadeOutDisplay(bool withMusic);
};
