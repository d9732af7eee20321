/*
 * Reads and writes save files whole, and packs the records inside them. Reading opens, locks and
 * copies a file up to a size limit; writing fills a second file and moves it over the real one, so
 * a failed write leaves the old save in place. CRecordFile joins the two with messages to the
 * player, and refuses to save over a file it could not read. CRecordWriter and CRecordReader must
 * put and get fields in the same order, because no field carries a type or a name.
 */
#include "game/core/SaveFile.h"

#include <cstring>
#include <exception>

#include "framework/AppServices.h"
#include "framework/MessageBox.h"
#include "framework/ProgramFolder.h"
#include "framework/Sjis.h"

// Any file already open is closed first. Share mode 0 keeps others from opening the file while
// this handle lives.
int CSaveFile::Open(const char* path, int mode)
{
    Close();
    m_dwError = 0;
    DWORD access = 0;
    DWORD creation = 0;
    DWORD flags = FILE_ATTRIBUTE_NORMAL;
    switch (mode) {
    case SAVEFILE_READ:
        access = GENERIC_READ;
        creation = OPEN_EXISTING;
        break;
    case SAVEFILE_WRITE:
        access = GENERIC_WRITE;
        // Keeps the old contents of an existing file; WriteAll cuts off what is left of them at
        // the end.
        creation = OPEN_ALWAYS;
        flags |= FILE_FLAG_WRITE_THROUGH;
        break;
    case SAVEFILE_UPDATE:
        access = GENERIC_READ | GENERIC_WRITE;
        creation = OPEN_EXISTING;
        flags |= FILE_FLAG_WRITE_THROUGH;
        break;
    case SAVEFILE_CREATE:
        access = GENERIC_WRITE;
        // Fails if the file already exists.
        creation = CREATE_NEW;
        flags |= FILE_FLAG_WRITE_THROUGH;
        break;
    default:
        m_dwError = ERROR_INVALID_PARAMETER;
        return 0;
    }
    if (!path) {
        m_dwError = ERROR_INVALID_PARAMETER;
        return 0;
    }
    HANDLE h = CreateFileA(path, access, 0, NULL, creation, flags, NULL);
    if (h == INVALID_HANDLE_VALUE) {
        m_dwError = GetLastError();
        // Makes sure a failed open never leaves the error code at zero.
        if (m_dwError == 0)
            m_dwError = ERROR_GEN_FAILURE;
        return 0;
    }
    m_hFile = h;
    return 1;
}

int CSaveFile::Lock(DWORD length)
{
    if (!IsOpen())
        return 0;
    if (m_bLocked)
        UnlockFile(m_hFile, 0, 0, m_dwLocked, 0);
    m_bLocked = false;
    // An empty file still gets a one-byte lock. Windows allows a locked range beyond the end of
    // the file, which also lets a new file be locked before its bytes are written.
    DWORD range = length ? length : 1;
    if (!LockFile(m_hFile, 0, 0, range, 0)) {
        m_dwError = GetLastError();
        return 0;
    }
    m_dwLocked = range;
    m_bLocked = true;
    return 1;
}

// Success is told by *ok, as 0 is also the size of an empty file. Sizes of 4 GB and more are
// refused.
DWORD CSaveFile::GetSize(bool* ok)
{
    *ok = false;
    if (!IsOpen())
        return 0;
    DWORD high = 0;
    // 0xFFFFFFFF can be a real low half of a size, so only the error code tells failure; it is
    // cleared first to drop an older error.
    SetLastError(NO_ERROR);
    DWORD low = GetFileSize(m_hFile, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) {
        m_dwError = GetLastError();
        return 0;
    }
    if (high != 0)
        return 0;
    *ok = true;
    return low;
}

// Succeeds only when exactly max bytes came. A file that ends early returns 0 but leaves the bytes
// read in data; with max 0 the result is success and empty data.
int CSaveFile::ReadAll(std::vector<unsigned char>* data, DWORD max)
{
    data->clear();
    if (!IsOpen())
        return 0;
    if (SetFilePointer(m_hFile, 0, NULL, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR)
        return 0;
    // The size comes from the file: one larger than memory holds fails like a failed read.
    try {
        data->resize(max);
    } catch (const std::exception&) {
        data->clear();
        m_dwError = ERROR_NOT_ENOUGH_MEMORY;
        return 0;
    }
    DWORD total = 0;
    while (total < max) {
        DWORD got = 0;
        if (!ReadFile(m_hFile, data->data() + total, max - total, &got, NULL)) {
            m_dwError = GetLastError();
            data->clear();
            return 0;
        }
        if (got == 0)
            break;
        total += got;
    }
    data->resize(total);
    return total == max ? 1 : 0;
}

int CSaveFile::WriteAll(const void* data, DWORD size)
{
    if (!IsOpen())
        return 0;
    if (SetFilePointer(m_hFile, 0, NULL, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR)
        return 0;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    DWORD total = 0;
    while (total < size) {
        DWORD put = 0;
        // A write that takes no bytes counts as failure, otherwise the loop would never end.
        if (!WriteFile(m_hFile, p + total, size - total, &put, NULL) || put == 0) {
            m_dwError = GetLastError();
            return 0;
        }
        total += put;
    }
    // The file pointer now stands behind the last new byte, so SetEndOfFile drops any longer old
    // contents.
    if (!FlushFileBuffers(m_hFile) || !SetEndOfFile(m_hFile)) {
        m_dwError = GetLastError();
        return 0;
    }
    return 1;
}

void CSaveFile::Close()
{
    if (!IsOpen())
        return;
    if (m_bLocked)
        UnlockFile(m_hFile, 0, 0, m_dwLocked, 0);
    m_bLocked = false;
    m_dwLocked = 0;
    CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
}

// On every result but SAVEREAD_OK data is empty. A file larger than max is cut to max and still
// reported as OK, so a caller who cares must compare the size, as CRecordFile::Load does.
SaveReadResult ReadSaveFile(const char* path, std::vector<unsigned char>* data, DWORD max)
{
    data->clear();
    CSaveFile file;
    if (!file.Open(path, CSaveFile::SAVEFILE_READ))
        return file.IsMissing() ? SAVEREAD_MISSING : SAVEREAD_FAILED;
    bool ok = false;
    DWORD size = file.GetSize(&ok);
    if (!ok)
        return SAVEREAD_FAILED;
    if (size > max)
        size = max;
    if (!file.Lock(size) || !file.ReadAll(data, size)) {
        data->clear();
        return SAVEREAD_FAILED;
    }
    return SAVEREAD_OK;
}

namespace {
// The new bytes beside the file, then one move: the move is the only step that changes the file.
int ReplaceWhole(const char* path, const void* data, DWORD size, DWORD moveFlags)
{
    if (!path)
        return 0;
    std::string fresh = path;
    fresh += ".new";
    bool written = false;
    {
        // The block ends the CSaveFile before the move, since a handle opened without sharing
        // would make the move fail.
        CSaveFile file;
        written = file.Open(fresh.c_str(), CSaveFile::SAVEFILE_WRITE) && file.Lock(size) &&
                  file.WriteAll(data, size);
    }
    if (!written || !MoveFileExA(fresh.c_str(), path, moveFlags | MOVEFILE_WRITE_THROUGH)) {
        // Removes a partly written or unmoved copy. With no replace flag, the move also fails when
        // path already exists.
        DeleteFileA(fresh.c_str());
        return 0;
    }
    return 1;
}
} // namespace

int WriteSaveFile(const char* path, const void* data, DWORD size)
{
    return ReplaceWhole(path, data, size, MOVEFILE_REPLACE_EXISTING);
}

int CreateSaveFile(const char* path, const void* data, DWORD size)
{
    // A file that appeared meanwhile is never replaced.
    return ReplaceWhole(path, data, size, 0);
}

// Only joins strings: "a.dat" gives the program folder followed by \save\a.dat. The name must not
// be null.
std::string SaveFolderPath(const char* name)
{
    std::string path = g_programFolder;
    path += "\\save\\";
    path += name;
    return path;
}

void ShowSaveFileMessage(const char* text, const char* caption)
{
    ShowSystemMessageBox(GetMainHwnd(), text, caption, MB_OK | MB_ICONEXCLAMATION);
}

// True only when data holds the file's contents. A missing file is created from initial, yet the
// result is false and data is empty, so the caller goes on with its own defaults.
bool CRecordFile::Load(std::vector<unsigned char>* data, const void* initial, DWORD initialSize,
                       bool showCreateFailure)
{
    std::string path = SaveFolderPath(m_pName);
    SaveReadResult result = ReadSaveFile(path.c_str(), data, kMaxSaveFileSize);
    if (result == SAVEREAD_MISSING) {
        m_bUnread = false;
        if (!CreateSaveFile(path.c_str(), initial, initialSize) && showCreateFailure)
            ShowSaveFileMessage(m_pLoadFailed, "エラー");
        return false;
    }
    // ReadSaveFile cuts at the limit, so a size equal to it may mean a longer file. Such a file is
    // treated as unread rather than used in part.
    if (result != SAVEREAD_OK || data->size() >= kMaxSaveFileSize) {
        m_bUnread = true;
        m_bRefusalShown = false;
        data->clear();
        ShowSaveFileMessage(m_pLoadFailed, "エラー");
        return false;
    }
    m_bUnread = false;
    return true;
}

bool CRecordFile::Save(const CRecordWriter& out)
{
    // After a failed Load the file may still hold good data, so it is not overwritten. The player
    // is told once; further saves fail silently until a Load clears the flag.
    if (m_bUnread) {
        if (!m_bRefusalShown)
            ShowSaveFileMessage(m_pSaveFailed, "確認");
        m_bRefusalShown = true;
        return false;
    }
    std::string path = SaveFolderPath(m_pName);
    if (!WriteSaveFile(path.c_str(), out.Bytes().data(), out.Size())) {
        ShowSaveFileMessage(m_pSaveFailed, "確認");
        return false;
    }
    return true;
}

void CRecordWriter::PutUInt(unsigned value)
{
    size_t at = m_bytes.size();
    m_bytes.resize(at + 4);
    // The address is taken after the resize, which may move the buffer.
    PutLE32(&m_bytes[at], value);
}

void CRecordWriter::PutInt(int value) { PutUInt(static_cast<unsigned>(value)); }

void CRecordWriter::PutFloat(float value)
{
    // Stores the bit pattern, not a rounded number: 1.0f goes out as 0x3F800000, and GetFloat
    // copies the same bits back.
    unsigned bits = 0;
    std::memcpy(&bits, &value, 4);
    PutUInt(bits);
}

void CRecordWriter::PutPaddedString(const char* text)
{
    size_t len = text ? std::strlen(text) : 0;
    size_t at = m_bytes.size();
    // The resize fills with zeros, which become the padding behind the text. A null text is stored
    // like an empty one.
    m_bytes.resize(at + PaddedStringSize(len), 0);
    if (len)
        std::memcpy(&m_bytes[at], text, len);
}

bool CRecordReader::PeekUInt(unsigned* value) const
{
    // m_nPos never passes m_nSize, so the subtraction cannot wrap. With size 10 and position 8
    // only 2 bytes are left, and the read fails.
    if (m_nSize - m_nPos < 4)
        return false;
    *value = GetLE32(m_pData + m_nPos);
    return true;
}

// The position moves only on success, so after a failure the same bytes can be read another way.
bool CRecordReader::GetUInt(unsigned* value)
{
    if (!PeekUInt(value))
        return false;
    m_nPos += 4;
    return true;
}

bool CRecordReader::GetInt(int* value)
{
    unsigned u = 0;
    if (!GetUInt(&u))
        return false;
    *value = static_cast<int>(u);
    return true;
}

bool CRecordReader::GetFloat(float* value)
{
    unsigned u = 0;
    if (!GetUInt(&u))
        return false;
    std::memcpy(value, &u, 4);
    return true;
}

// Copies nothing: *text points into the reader's data and is valid only as long as that is. With
// no NUL in the remaining bytes it fails and the position stays.
bool CRecordReader::TakePaddedString(const char** text, size_t* length)
{
    const unsigned char* start = m_pData + m_nPos;
    size_t left = m_nSize - m_nPos;
    const void* nul = left ? std::memchr(start, 0, left) : nullptr;
    if (!nul)
        return false;
    *text = reinterpret_cast<const char*>(start);
    *length = static_cast<size_t>(static_cast<const unsigned char*>(nul) - start);
    size_t padded = PaddedStringSize(*length);
    if (padded > left)
        padded = left; // a last string whose padding the file lost still counts
    m_nPos += padded;
    return true;
}

bool CRecordReader::GetPaddedString(char* dst, size_t size)
{
    const char* text = nullptr;
    size_t len = 0;
    if (!TakePaddedString(&text, &len))
        return false;
    // The whole stored string is already consumed, so a cut text does not upset the next field.
    // One byte is kept for the NUL: size 8 holds at most 7 bytes of text. With size 0 the string
    // is skipped and dst is not touched.
    if (size) {
        size_t n = SjisCutLength(text, len, size - 1);
        std::memcpy(dst, text, n);
        dst[n] = '\0';
    }
    return true;
}

bool CRecordReader::GetPaddedText(std::string* out)
{
    const char* text = nullptr;
    size_t len = 0;
    if (!TakePaddedString(&text, &len))
        return false;
    // Takes the full length without a cut, and the copy no longer depends on the reader's data.
    out->assign(text, len);
    return true;
}
