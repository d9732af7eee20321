#pragma once

// The engine's input codes, one bit per action; a query names exactly one.
enum KeyCode : unsigned {
    KEY_OK = 0x1,
    KEY_CANCEL = 0x2,
    KEY_UP = 0x4,
    KEY_DOWN = 0x8,
    KEY_LEFT = 0x10,
    KEY_RIGHT = 0x20,
    KEY_SHIFT = 0x40,
    KEY_CTRL = 0x80,
    KEY_PAGE_UP = 0x100,
    KEY_PAGE_DOWN = 0x200,
    KEY_HOME = 0x400,
    KEY_END = 0x800,
    KEY_WHEEL = 0x1000,
    KEY_Z = 0x10000,
    KEY_X = 0x20000,
    KEY_C = 0x40000,
    KEY_V = 0x80000,
};
