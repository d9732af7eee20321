#pragma once

// The engine core's flags that the interpreter and the command table set. The core owns them
// (CKVT::m_bRerun, m_bSceneChanged, m_nFadedOut) and points the host at its members once it is
// built; until then, and for any pointer left null, the host uses cells of its own.
struct ScriptHost {
    int* pRerun;        // 1: the tick runs the interpreter again in this pass
    int* pSceneChanged; // 1: a changed scene waits for its transition
    int* pFadedOut;     // 0, or 1/2 after a fade to black/white
};

void SetScriptHost(const ScriptHost& host);
const ScriptHost& GetScriptHost();

inline void SetRerun(int value) { *GetScriptHost().pRerun = value; }
inline int GetRerun() { return *GetScriptHost().pRerun; }
