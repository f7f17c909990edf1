// The search window: how long from opening it until it is shown and takes
// input (the page load not counted: it opens no page here), and analysing
// 10,000 harvest rows into the download list through the window's command,
// with a 20 ms timer watching how late the event loop answers meanwhile.
// Prints the figures against their limits (1 s; lateness 100 ms, 2 s).
#include "app/settings.h"
#include "benchsupport.h"
#include "queue/downloadlist.h"
#include "queue/ui/ffiledownload.h"
#include "search/analysis.h"
#include "search/harvestlist.h"
#include "search/ui/fwebsearch.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using bench::ms;

int main(int argc, char **argv)
{
    QTemporaryDir home;
    bench::prepareEnvironment(home, true);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setOrganizationName(QStringLiteral("Velmora"));
    fWebSearch::setHomeUrl(QUrl());

    // Opening: made, shown, and the event loop turning with it on screen.
    QElapsedTimer t;
    t.start();
    auto *window = new fWebSearch;
    window->show();
    QEventLoop settle;
    QTimer::singleShot(0, &settle, &QEventLoop::quit);
    settle.exec();
    const double openMs = ms(t);
    std::printf("search window shown and ready: %.1f ms (limit 1000 ms) %s\n", openMs, openMs < 1000 ? "ok" : "SLOW");

    const int rows = 10000;
    HarvestList &list = window->list();
    for (int i = 0; i < rows; ++i)
        list.加入LV1(QStringLiteral("Article %1 on gene expression in tumour cells").arg(i),
                     QStringLiteral("https://pmc.example.org/articles/PMC%1/pdf/").arg(1000000 + i),
                     QStringLiteral("PDF"));
    // The dialog's answer, as OK gives it; the user's time in it is not counted.
    window->analysis().chooseSaveLocation = [&home] {
        Program().SaveFolder = home.path() + QStringLiteral("/save/");
        Program().UseOriginalFileName = false;
        Program().SaveDialogCancelled = false;
        return true;
    };

    QTimer watch;
    watch.setTimerType(Qt::PreciseTimer);
    watch.setInterval(20);
    QElapsedTimer since;
    double worstLate = 0;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        worstLate = qMax(worstLate, ms(since) - 20);
        since.restart();
    });

    QEventLoop done;
    QObject::connect(&window->analysis(), &Analysis::finished, &done, &QEventLoop::quit);
    since.start();
    watch.start();
    t.restart();
    window->menuAction(QStringLiteral("menu全部加入"))->trigger();
    done.exec();
    const double analyseMs = ms(t);
    watch.stop();

    const int handed = fFileDownload::instance() ? fFileDownload::instance()->list().count() : 0;
    std::printf("analysed %d rows into %d downloads: %.1f ms (limit 2000 ms) %s\n", rows, handed, analyseMs,
                analyseMs < 2000 ? "ok" : "SLOW");
    std::printf("20 ms timer's worst lateness meanwhile: %.1f ms (limit 100 ms) %s\n", worstLate,
                worstLate < 100 ? "ok" : "SLOW");

    delete window;
    delete fFileDownload::instance();
    return 0;
}
