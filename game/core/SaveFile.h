#pragma once
#include <windows.h>

#include <string>
#include <vector>

// The file discipline of everything the game keeps in its save folder: each file is opened
// without sharing and locked from offset 0 while it is read or written; writes go through the
// cache, are flushed, and the end of the file is set behind the data, so no other process ever
// sees a half-written record.
class CSaveFile {
public:
    enum OpenMode {
        SAVEFILE_READ = 0,   // an existing file, for reading
        SAVEFILE_WRITE = 1,  // open or create, for writing
        SAVEFILE_UPDATE = 2, // an existing file, for reading and writing
        SAVEFILE_CREATE = 3, // a new file that must not exist yet, for writing
    };

    CSaveFile() : m_hFile(INVALID_HANDLE_VALUE), m_dwLocked(0), m_bLocked(false), m_dwError(0) {}
    ~CSaveFile() { Close(); }

    // 1 ok, 0 failure (GetError tells why, IsMissing whether the file is simply not there).
    int Open(const char* path, int mode);
    // Locks bytes 0..length-1 (an empty range locks one byte, so an empty file is held too).
    int Lock(DWORD length);
    // Size of the open file; 0 with *ok false when it cannot be read or exceeds 32 bits.
    DWORD GetSize(bool* ok);
    // Reads up to max bytes from offset 0; 1 when everything asked for was read, 0 (data empty)
    // also when max bytes cannot be held in memory.
    int ReadAll(std::vector<unsigned char>* data, DWORD max);
    // Writes the bytes at offset 0, flushes and sets the end of the file behind them.
    int WriteAll(const void* data, DWORD size);
    // Unlocks and closes.
    void Close();

    bool IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }
    DWORD GetError() const { return m_dwError; }
    bool IsMissing() const
    {
        return m_dwError == ERROR_FILE_NOT_FOUND || m_dwError == ERROR_PATH_NOT_FOUND;
    }

private:
    CSaveFile(const CSaveFile&) = delete;
    CSaveFile& operator=(const CSaveFile&) = delete;

    HANDLE m_hFile;
    DWORD m_dwLocked;
    bool m_bLocked;
    DWORD m_dwError;
};

enum SaveReadResult {
    SAVEREAD_OK = 0,
    SAVEREAD_MISSING = 1, // no such file
    SAVEREAD_FAILED = 2,  // there, but could not be opened, locked or read
};

// Reads a whole file (at most max bytes; a longer file yields its first max bytes).
SaveReadResult ReadSaveFile(const char* path, std::vector<unsigned char>* data, DWORD max);
// Writes a whole file by the discipline above into a new file beside it ("<path>.new"), then
// moves that over the file, so a crash or a power cut at any moment leaves on disk either the
// old file or the new one, each whole. 1 ok; 0 failure, the old file kept.
int WriteSaveFile(const char* path, const void* data, DWORD size);
// The same for a file that must not exist yet: fails, keeping it, when it does.
int CreateSaveFile(const char* path, const void* data, DWORD size);

// "<program folder>\save\<name>".
std::string SaveFolderPath(const char* name);

// The warning box of the save files, owned by the main window.
void ShowSaveFileMessage(const char* text, const char* caption);

class CRecordWriter;

// Larger files in the save folder are no store of ours; they are kept but not read.
const DWORD kMaxSaveFileSize = 256u << 20;

// A save-folder file of records that is read whole and written whole. While the file exists but
// could not be read, writing over it would replace every stored record with what this run made,
// so the file is kept: writes are refused and the refusal is shown once.
class CRecordFile {
public:
    CRecordFile(const char* name, const char* loadFailed, const char* saveFailed)
        : m_pName(name), m_pLoadFailed(loadFailed), m_pSaveFailed(saveFailed), m_bUnread(false),
          m_bRefusalShown(false)
    {
    }

    // The bytes of the file into *data; true when they were read. A missing file is created
    // holding the initial bytes (a failure to do so shown when showCreateFailure is set).
    bool Load(std::vector<unsigned char>* data, const void* initial, DWORD initialSize,
              bool showCreateFailure);
    // Writes the records over the file, unless it is kept unread; false when not written.
    bool Save(const CRecordWriter& out);

private:
    const char* m_pName;
    const char* m_pLoadFailed;
    const char* m_pSaveFailed;
    bool m_bUnread;
    bool m_bRefusalShown;
};

// Little-endian record images: 32-bit words and NUL-terminated strings padded to 4 bytes.
class CRecordWriter {
public:
    void PutInt(int value);
    void PutUInt(unsigned value);
    void PutFloat(float value);
    // The text, its NUL and zero bytes up to the next multiple of 4.
    void PutPaddedString(const char* text);
    const std::vector<unsigned char>& Bytes() const { return m_bytes; }
    DWORD Size() const { return static_cast<DWORD>(m_bytes.size()); }

private:
    std::vector<unsigned char> m_bytes;
};

// Reads words and padded strings with every offset checked against the end of the data.
class CRecordReader {
public:
    CRecordReader(const unsigned char* data, size_t size) : m_pData(data), m_nSize(size), m_nPos(0) {}

    bool AtEnd() const { return m_nPos >= m_nSize; }
    size_t Position() const { return m_nPos; }
    size_t Remaining() const { return m_nSize - m_nPos; }
    // false at the end of the data (nothing is consumed then).
    bool GetUInt(unsigned* value);
    bool GetInt(int* value);
    bool GetFloat(float* value);
    // Peeks the next word without consuming it.
    bool PeekUInt(unsigned* value) const;
    // A padded string; false when its NUL is missing before the end of the data. The text is cut
    // at a whole character to fit dst[size].
    bool GetPaddedString(char* dst, size_t size);
    // A padded string of any length.
    bool GetPaddedText(std::string* text);

private:
    bool TakePaddedString(const char** text, size_t* length);

    const unsigned char* m_pData;
    size_t m_nSize;
    size_t m_nPos;
};

// Padded length of a string of len bytes: ((len + 4) / 4) * 4.
inline size_t PaddedStringSize(size_t len) { return ((len + 4) / 4) * 4; }

// Little-endian words in a byte image.
inline unsigned GetLE32(const unsigned char* p)
{
    return static_cast<unsigned>(p[0]) | (static_cast<unsigned>(p[1]) << 8) |
           (static_cast<unsigned>(p[2]) << 16) | (static_cast<unsigned>(p[3]) << 24);
}
inline void PutLE32(unsigned char* p, unsigned value)
{
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
    p[2] = static_cast<unsigned char>(value >> 16);
    p[3] = static_cast<unsigned char>(value >> 24);
}
