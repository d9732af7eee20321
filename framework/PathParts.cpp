/*
 * Splits a path into drive, folder, name and extension, and rebuilds it when a part is changed.
 * Assign fills the parts from the full path; the setters change parts and let Make join them
 * again. Make falls back to the old path when the result is too long, so a setter can leave
 * everything unchanged without reporting it.
 */
#include "framework/PathParts.h"

#include "framework/Sjis.h"

void CPathParts::SplitText(const std::string& text, std::string* drive, std::string* dir,
                      std::string* name, std::string* ext)
{
    size_t start = 0;
    if (text.size() >= 2 && text[1] == ':' &&
        ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z')))
        start = 2;
    // Last separator and last dot, stepping over two-byte characters whole.
    size_t lastSep = std::string::npos;
    size_t lastDot = std::string::npos;
    for (size_t i = start; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsSjisLeadByte(c) && i + 1 < text.size()) {
            ++i;
            continue;
        }
        if (c == '\\' || c == '/') {
            lastSep = i;
            // A dot in a folder name starts no extension: without this reset, "C:\a.b\c" would get
            // the extension ".b\c".
            lastDot = std::string::npos;
        } else if (c == '.') {
            lastDot = i;
        }
    }
    // For "C:\a.b\c.txt" start is 2, lastSep 6 and lastDot 8, which gives "C:", "\a.b\", "c" and
    // ".txt".
    size_t nameStart = (lastSep == std::string::npos) ? start : lastSep + 1;
    size_t nameEnd = (lastDot == std::string::npos) ? text.size() : lastDot;
    if (drive)
        *drive = text.substr(0, start);
    if (dir)
        *dir = text.substr(start, nameStart - start);
    if (name)
        *name = text.substr(nameStart, nameEnd - nameStart);
    if (ext)
        *ext = text.substr(nameEnd);
}

bool CPathParts::Assign(const char* path)
{
    std::string text = path ? path : "";
    if (text.size() > kMaxPath)
        return false;
    m_strPath = text;
    Split();
    return true;
}

void CPathParts::Split()
{
    SplitText(m_strPath, &m_strDrive, &m_strDir, &m_strName, &m_strExt);
}

bool CPathParts::Make()
{
    std::string joined = m_strDrive + m_strDir + m_strName + m_strExt;
    if (joined.size() <= kMaxPath) {
        m_strPath = joined;
        return true;
    }
    Split();
    return false;
}

// The result lies in m_strResult, which GetFileName uses as well, so the next call of either one
// overwrites it.
const char* CPathParts::GetDir()
{
    if (m_strDrive.empty())
        Split();
    m_strResult = m_strDrive + m_strDir;
    return m_strResult.c_str();
}

const char* CPathParts::GetFileName()
{
    if (m_strName.empty())
        Split();
    m_strResult = m_strName + m_strExt;
    return m_strResult.c_str();
}

void CPathParts::SetFileName(const char* name)
{
    if (m_strName.empty())
        Split();
    std::string newName, newExt;
    // Drive and folder of the given name are dropped. A name without an extension also clears the
    // old one.
    SplitText(name ? name : "", nullptr, nullptr, &newName, &newExt);
    m_strName = newName;
    m_strExt = newExt;
    Make();
}

void CPathParts::SetExtension(const char* ext)
{
    if (m_strExt.empty())
        Split();
    std::string e = ext ? ext : "";
    // "txt" and ".txt" both give ".txt"; null or an empty text removes the extension.
    if (!e.empty() && e[0] != '.')
        e.insert(e.begin(), '.');
    m_strExt = e;
    Make();
}
