#pragma once

// The 255 script commands: word, handler and what the interpreter does around the handler.

typedef void (*CommandHandler)();

enum CommandFlag : unsigned {
    CMD_RAW_TEXT = 1u << 0,      // the handler parses the rest of the line from the message buffer
    CMD_ARGUMENTS = 1u << 1,     // the handler reads the ten parsed argument slots
    CMD_SCENE_CHANGED = 1u << 2, // the scene changed and waits for its transition
    CMD_SCENE_RESET = 1u << 3,   // a transition or fade: clears the scene-changed and faded flags
    CMD_END_BATCH = 1u << 4,     // the tick must not run the next line in the same pass
};

struct CommandEntry {
    const char* name;
    CommandHandler handler;
    unsigned flags;
};

const int kCommandTableSize = 255;
const int kFirstArgumentCommand = 128; // commands from here on take parsed arguments
const int kCommandWordMax = 32;        // longer words are cut; the rest stays at the cursor
const int kArgumentSlots = 10;
const int kArgumentSize = 256;

// The table by command number, ended by an entry with an empty name.
extern const CommandEntry g_commands[kCommandTableSize + 1];
extern int g_commandIndex; // the command being run (-1 none)

enum ArgType : unsigned char {
    ARG_NONE = 0,
    ARG_FLOAT = '!',
    ARG_STRING = '$',
    ARG_INT = '%',
};

// Slot i holds an i32 or a float in its first 4 bytes, or a NUL-terminated text of at most 255
// bytes (byte 255 is always NUL).
extern char* g_argValues[kArgumentSlots];
extern ArgType g_argTypes[kArgumentSlots];

// Reads the command word at the cursor (ASCII letters, digits, '_', at most 32) into word
// (kCommandWordMax + 1 bytes) and returns its number, or -1. A found word raises the core's
// display flags; *batchEnd (when given) tells whether the batch ends after it.
int LookupCommand(char* word, const char*& cursor, int* batchEnd);

// Fills the slots from an argument list "(a,b,...)" at the cursor: literals, variables and named
// constants. At most ten values are kept; later ones are read and dropped.
void ParseArgumentList(const char*& cursor, char* const* values, ArgType* types);
