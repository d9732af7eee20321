/*
 * Edits the drive and folder parts of a path and rebuilds the whole with Make after each change.
 * The folder part is kept with a backslash at both ends, which lets parts be joined without
 * further checks.
 */
#include "setup/common/Path.h"

#include "setup/common/Text.h"

const std::string& CPath::GetDrive()
{
    if (m_strDrive.empty() && m_strDir.empty() && m_strName.empty() && m_strExt.empty())
        Split();
    return m_strDrive;
}

static std::string Bracketed(const std::string& text)
{
    std::string dir = text;
    // "data" becomes "\data\", and an empty text becomes a single "\".
    if (dir.empty() || dir[0] != '\\')
        dir.insert(dir.begin(), '\\');
    AddBackslash(&dir);
    return dir;
}

void CPath::SetDir(const char* text)
{
    m_strDir = Bracketed(text ? text : "");
    Make();
}

void CPath::SetDriveDir(const char* path)
{
    std::string drive, dir;
    SplitText(path ? path : "", &drive, &dir, nullptr, nullptr);
    if (!drive.empty() && drive.back() != ':')
        drive.push_back(':');
    m_strDrive = drive;
    m_strDir = Bracketed(dir);
    Make();
}

void CPath::AppendDir(const char* name)
{
    std::string dir = m_strDir;
    AddBackslash(&dir);
    std::string add = name ? name : "";
    // The folder already ends with a backslash, so a leading one is dropped: "\game\" and "\data"
    // give "\game\data\".
    if (!add.empty() && add[0] == '\\')
        add.erase(0, 1);
    dir += add;
    AddBackslash(&dir);
    m_strDir = dir;
    Make();
}
