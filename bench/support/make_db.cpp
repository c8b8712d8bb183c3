// Writes the benchmark database to the given path: velmo-bench-make-db PATH [RECORDS [RUNNING]]
#include "BenchDatabase.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    velmo::bench::makeBenchDatabase(QString::fromLocal8Bit(argv[1]), argc > 2 ? std::atoi(argv[2]) : 100'000,
                                    argc > 3 ? std::atoi(argv[3]) : 10);
    return 0;
}
