// Runs one backup or one restore and is killed (SIGKILL, as by kill -9 or a power cut) after a
// given number of copy steps: the tests look at what such a death leaves behind.
//   backup_drill backup  LIVE TARGET STEPS
//   backup_drill restore LIVE BACKUP STEPS   (BACKUP's check record beside it)

#include "backup/BackupRecord.h"
#include "backup/DatabaseRestore.h"
#include "backup/OnlineBackup.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstdio>

using namespace velmo;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    const int killAfter = args[4].toInt();
    CopySteps steps;
    steps.pagesPerStep = 1;
    steps.afterStep = [killAfter](int done) {
        if (done >= killAfter)
            std::raise(SIGKILL);
    };
    if (args[1] == QLatin1String("backup")) {
        const auto made
            = OnlineBackup::make(args[2], args[3], BackupKind::Scheduled, DateTime::fromSeconds(1'800'000'000), steps);
        std::fprintf(stderr, "%s\n", made ? "finished" : qPrintable(made.error()));
        return 0;
    }
    if (args[1] == QLatin1String("restore")) {
        QFile recordFile(BackupRecord::recordPathFor(args[3]));
        if (!recordFile.open(QIODevice::ReadOnly))
            return 3;
        const auto record = BackupRecord::fromJson(recordFile.readAll(), args[3]);
        if (!record)
            return 3;
        const Status s = DatabaseRestore::restore(args[2], *record, QFileInfo(args[2]).absolutePath(), steps);
        std::fprintf(stderr, "%s\n", s ? "finished" : qPrintable(s.error()));
        return 0;
    }
    return 2;
}
