/*
 * Holds the named integers that scripts may use and appends them to a node list in table order.
 * That order is part of the saved-game layout, so entries must not be moved.
 */
#include "game/engine/ScriptConstants.h"

#include "game/core/NodeList.h"

// Values repeat (SYS, TXT and MAX are all 4), so a value cannot be turned back into its name. A
// new entry needs SCRIPT_CONSTANT_COUNT raised with it.
const ScriptConstant g_scriptConstants[SCRIPT_CONSTANT_COUNT] = {
    {"ALL", -1},      {"NUM", 0},       {"SIZE", 1},      {"POS", 2},       {"TRANS", 3},
    {"MEMBER", 3},    {"SYS", 4},       {"TXT", 4},       {"MAX", 4},       {"ADD", 5},
    {"CEL", 5},       {"DIR", 5},       {"PNT", 6},       {"FRM", 6},       {"COLOR", 6},
    {"FP", 7},        {"VALUE", 7},     {"PP", 8},        {"PER", 8},       {"BTN", 9},
    {"MOD", 10},      {"BL_BCK", 0},    {"BL_FWD", 1},    {"BL_TOP", 2},    {"BL_BTM", 3},
    {"BL_EXT", 4},    {"OL_CUTIN", 0},  {"OL_RGB", 1},    {"OL_MASK", 2},   {"OL_BL", 10},
    {"OL_BR", 11},    {"OL_BT", 12},    {"OL_BB", 13},    {"OL_WL", 15},    {"OL_WR", 16},
    {"OL_WT", 17},    {"OL_WB", 18},    {"EF_L2R", 1},    {"EF_R2L", 2},    {"EF_T2B", 3},
    {"EF_B2T", 4},    {"EF_SLR", 11},   {"EF_STB", 12},   {"EF_RLR", 16},   {"EF_RRL", 17},
    // 65520 to 65522 as positive integers, not -16 to -14.
    {"LEFT", 0xFFF0}, {"CENTER", 0xFFF1}, {"RIGHT", 0xFFF2},
};

bool AppendScriptConstants(ScriptNode** head)
{
    for (const ScriptConstant& constant : g_scriptConstants) {
        if (!NodeAppend(head, constant.name, SIGIL_INT, &constant.value))
            return false;
    }
    return true;
}
