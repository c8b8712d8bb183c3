#include "PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velmo {
namespace {
constexpr QFileDevice::Permissions kShared = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// Takes every right away from the group and others; the owner's rights stay as they are (a file the
// owner made read-only stays read-only).
bool withdrawShared(const QString& path)
{
    const QFileDevice::Permissions current = QFile::permissions(path);
    if (!(current & kShared))
        return true;
    return QFile::setPermissions(path, current & ~kShared);
}
} // namespace

bool makePrivateFolder(const QString& path)
{
    if (!QDir().mkpath(path))
        return false;
    return withdrawShared(path);
}

bool makePrivateFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        return true;
    return withdrawShared(path);
}

void makePrivateTree(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return;
    withdrawShared(folder);
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& file : files)
        if (!file.isSymLink())
            withdrawShared(file.absoluteFilePath());
}

} // namespace velmo
