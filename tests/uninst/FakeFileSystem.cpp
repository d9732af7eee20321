/*
 * Keeps a file tree in memory as sets of normalised names, so removal code can run without a disk.
 * Each lookup or change first turns its path into a key, and files, folders and links are matched
 * by that key alone. The overridden calls also log the path as given, while the Add methods and
 * Has leave the logs untouched, so a test's own setup and checks never show up there.
 */
#include "FakeFileSystem.h"

std::string CFakeFileSystem::Key(const std::string& path)
{
    std::string key;
    for (size_t i = 0; i < path.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        // A code page 932 lead byte takes its trail byte along unfolded, so 83 41 and 83 61 stay
        // different names.
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
            key += path[i];
            if (i + 1 < path.size())
                key += path[++i];
            continue;
        }
        key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : path[i];
    }
    while (key.size() > 3 && key.back() == '\\')
        key.pop_back();
    return key;
}

void CFakeFileSystem::AddFile(const std::string& path)
{
    m_files[Key(path)] = path;
}

void CFakeFileSystem::AddFolder(const std::string& path)
{
    m_folders.insert(Key(path));
}

void CFakeFileSystem::AddLink(const std::string& path)
{
    m_folders.insert(Key(path));
    m_links.insert(Key(path));
}

void CFakeFileSystem::AddFileLink(const std::string& path)
{
    m_files[Key(path)] = path;
    m_links.insert(Key(path));
}

bool CFakeFileSystem::Has(const std::string& path) const
{
    std::string key = Key(path);
    return m_files.count(key) || m_folders.count(key);
}

bool CFakeFileSystem::RemoveFile(const std::string& path)
{
    // Logged before the outcome is known, so failed attempts show too.
    m_removals.push_back(path);
    m_touched.push_back(path);
    return m_files.erase(Key(path)) != 0;
}

bool CFakeFileSystem::RemoveFolder(const std::string& path)
{
    m_removals.push_back(path);
    m_touched.push_back(path);
    std::string key = Key(path);
    if (!m_folders.count(key))
        return false;
    // With the backslash, C:\Game2 does not count as content of C:\Game.
    std::string prefix = key + "\\";
    for (const auto& file : m_files)
        if (file.first.compare(0, prefix.size(), prefix) == 0)
            return false;
    for (const std::string& folder : m_folders)
        if (folder.compare(0, prefix.size(), prefix) == 0)
            return false;
    m_folders.erase(key);
    return true;
}

bool CFakeFileSystem::FileExists(const std::string& path)
{
    m_touched.push_back(path);
    return m_files.count(Key(path)) != 0;
}

bool CFakeFileSystem::FolderExists(const std::string& path)
{
    m_touched.push_back(path);
    return m_folders.count(Key(path)) != 0;
}

bool CFakeFileSystem::IsLink(const std::string& path)
{
    m_touched.push_back(path);
    return m_links.count(Key(path)) != 0;
}
