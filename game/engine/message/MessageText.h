#pragma once
#include <cstddef>

// Rules of message text that hold for the interpreter's copy, the printer, the layout routines
// and the backlog's measuring: escapes, speaker parts, voice names and the line-break rule.
// Script text is outside input: every scan here stops at the terminating NUL.

const size_t kSpeakerSize = 32;   // g_speaker: 31 bytes and the NUL
const size_t kVoiceNameMax = 16;  // bytes of a voice name after "\c"
const size_t kLineVoiceSize = 32; // g_lineVoice and a backlog entry's voice

// "\" or "@": the escape characters.
inline bool IsEscapeChar(char c)
{
    return c == '\\' || c == '@';
}

// Bytes of the character at text: 2 for a double-byte character whose trail byte is there, 0 at
// the NUL, else 1.
size_t CharBytes(const char* text);

// 0x8141 、 0x8142 。 0x8148 ？ 0x8149 ！ 0x8166 ’ 0x8168 ” 0x816A ） 0x8176 」 0x8178 』.
bool IsClosingMark(unsigned code);
// The two bytes at text as a code (first byte high); 0 when fewer than two bytes are left.
unsigned CodeAt(const char* text);

// Whether the line stays unbroken when the column has reached the characters per line and next
// is what follows: the end of the text, a new-line escape, or one closing mark that may hang in
// the margin (not before a second closing mark or a full-width space).
bool KeepsLine(const char* next);

// The name of a variable: ASCII letters, digits and '_' (at most size - 1 of them are kept).
// Double-byte text after the name belongs to the message.
const char* ReadVariableName(const char* cursor, char* name, size_t size);

// A voice name after "\c": single bytes up to a lead byte, "[", an escape character, a CR LF
// pair or the end, at most kVoiceNameMax of them into name (kLineVoiceSize bytes). Returns the
// position after all of the name's bytes (the part past kVoiceNameMax is skipped).
const char* ReadVoiceName(const char* cursor, char* name);

// The file a voice escape's name plays: the name behind the script's voice folder prefix ("cv")
// as it stands now, the bare name when there is none; cut to size at a whole character.
void VoiceEscapePath(const char* name, char* path, size_t size);

// The text of a script variable for "\s" and a speaker part: a string's text, an integer or
// float as its decimal text; "" when there is none.
const char* VariableText(const char* name, char* work, size_t size);

// Result of copying one script text line into a message.
struct MessageCopy {
    size_t length;        // bytes of the message, without the NUL
    int characterCount;   // characters that count for the auto-advance deadline
    int hadSpeaker;       // the line began with a speaker part
    int endedByEscape;    // "\f" or "\i" ended it
};

// Copies the text line into dst (size bytes, at least 1), keeping reserve bytes free at its end
// for an escape the caller appends. The speaker part's name (at most 31 bytes, cut at a whole
// character) goes to speaker (kSpeakerSize bytes); with speakerInMessage the part "[...]" also
// stays in the message. "\s" inserts a variable's text in place of the escape.
MessageCopy CopyMessageLine(const char* line, char* dst, size_t size, size_t reserve,
                            char* speaker, int speakerInMessage);

// Appends src to dst (a buffer of size bytes holding a NUL-terminated text); src is cut at a
// whole character so that the result fits. Returns the bytes appended.
size_t AppendText(char* dst, size_t size, const char* src, size_t srcLen);
