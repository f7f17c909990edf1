/*
 * Runs the harvest command as a child process and checks what it prints and its exit code. The
 * code is 2 with a usage message for bad arguments, 1 when any page given could not be loaded, and
 * 0 otherwise. The harvest helper starts the program with its home and folder both set to a
 * temporary home. It splits standard output into lines, each a tab-separated row of title, address
 * and type. Pages come from files in that home or from the loopback server, which the test's event
 * loop keeps serving while the child runs; one test feeds the output back to the get command's
 * reader.
 */
#include "app/codecs.h"
#include "support/httptestserver.h"
#include "support/resultpages.h"
#include "support/runprogram.h"
#include "support/testfiles.h"
#include "support/uitestmain.h"
#include "transfer/getcommand.h"

namespace {

struct Run {
    int exitCode = -1;
    QStringList lines; // standard output
    QString err;
};

// Runs `velmora harvest` while the test's event loop keeps serving the
// loopback server.
Run harvest(const QString &home, const QStringList &args)
{
    ProgramSetup setup;
    setup.home = home;
    setup.folder = home;
    const ProgramRun program = RunProgram(QStringList{"harvest"} + args, setup);
    Run run;
    run.exitCode = program.exitCode;
    run.err = QString::fromUtf8(program.err);
    // Empty parts are skipped, so a final newline adds no blank row and no output gives an empty
    // list.
    run.lines = QString::fromUtf8(program.out).split('\n', Qt::SkipEmptyParts);
    return run;
}

ScriptedResponse html(const QByteArray &body)
{
    return ScriptedResponse::ok(body, "text/html; charset=utf-8");
}

} // namespace

class TestHarvestCommand : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_server.listen()); }
    void usageErrors_data();
    void usageErrors();
    void savedPageWithUnreachableParts();
    void liveClassicSetWithPages();
    void liveTodayPageWithPages();
    void pagesThatCannotBeLoaded();
    void livePageWithAPartThatNeverArrives();

private:
    HttpTestServer m_server;
    // One temporary home for every test here; the files written into it stay for the tests that
    // follow.
    TempHome m_home;
};

void TestHarvestCommand::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    // Each row is a usage error whose message is matched as a part of standard error.
    QTest::newRow("no page") << QStringList{"--pages"} << "no page given";
    QTest::newRow("unknown option") << QStringList{"--pdf", "a.html"} << "unknown option '--pdf'";
    QTest::newRow("delay not a number") << QStringList{"--delay", "2s", "a.html"} << "--delay must be";
    QTest::newRow("delay too long") << QStringList{"--delay=121", "a.html"} << "--delay must be";
    QTest::newRow("export without file") << QStringList{"a.html", "--export"} << "needs a value";
}

void TestHarvestCommand::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const Run run = harvest(m_home.path(), args);
    QCOMPARE(run.exitCode, 2);
    // Accepts the message with or without the command's prefix.
    QVERIFY2(run.err.contains("velmora harvest: " + message) || run.err.contains(message), qPrintable(run.err));
    // A usage error prints no rows.
    QVERIFY(run.lines.isEmpty());
}

void TestHarvestCommand::savedPageWithUnreachableParts()
{
    // A page saved from the site: its script and style sheet stay on hosts
    // that cannot be reached from here (one never answers at all).
    QByteArray head = "<script src=\"http://10.255.255.1/site.js\"></script>"
                      "<link rel=\"stylesheet\" href=\"http://unreachable.invalid/site.css\">";
    // The next link is absolute and is not followed, since --pages is not given.
    QByteArray page = ResultPages::classicPage(1, 2, "https://www.ncbi.nlm.nih.gov/pmc/?term=x&page=2", head);
    // A line break and a tab go between words of the second title. Standard output shows both as
    // single spaces, while the export drops the break and keeps the tab.
    page.replace("Result 2 of the",
                 "Result 2<br>of<span style=\"white-space: pre\">\t</span>the"); // rendered "\n" and "\t"
    const QString saved = m_home.path() + "/saved page.html";
    writeFile(saved, page);
    const QString exportFile = m_home.path() + "/export.txt";

    // The same saved page is given as a path and as a file URL, yet only two rows come out, so the
    // second reading adds no repeated rows.
    const Run run = harvest(m_home.path(), {"--export", exportFile, saved, QUrl::fromLocalFile(saved).toString()});
    QCOMPARE(run.exitCode, 0);
    const QString base = "https://www.ncbi.nlm.nih.gov/pmc/articles/";
    QCOMPARE(run.lines, QStringList({"Result 1 of the gene study\t" + base + "PMC1/pdf/paper1.pdf\tPDF",
                                     "Result 2 of the gene study\t" + base + "PMC2/pdf/paper2.pdf\tPDF"}));
    // The export keeps each row on one line of the file: the title's line
    // break goes, its tab stays.
    QCOMPARE(readFile(exportFile),
             ToAnsi("Result 1 of the gene study-【PDF】\r\nResult 2of\tthe gene study-【PDF】\r\n"));

    // The output is what `velmora get --from` reads back.
    writeFile(m_home.path() + "/rows.txt", run.lines.join('\n').toUtf8() + '\n');
    GetOptions options;
    options.fromFile = m_home.path() + "/rows.txt";
    QList<GetEntry> entries;
    QString error;
    // The printed lines parse back as two entries, the second with the same address and type it
    // was printed with.
    QVERIFY(CollectGetEntries(options, entries, error));
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[1].url, base + "PMC2/pdf/paper2.pdf");
    QCOMPARE(entries[1].type, QString("PDF"));
}

void TestHarvestCommand::liveClassicSetWithPages()
{
    m_server.route("/p1", html(ResultPages::classicPage(1, 2, "/p2")));
    m_server.route("/p2", html(ResultPages::classicPage(3, 4, "/p3")));
    m_server.route("/p3", html(ResultPages::classicPage(5, 5)));
    // --pages follows the next links over five results, and --all-types keeps an htm row beside
    // each PDF, so 5 × 2 = 10 lines.
    const Run run = harvest(m_home.path(), {"--pages", "--delay", "0", "--all-types", m_server.urlString("/p1")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines.size(), 10);
    QVERIFY(run.lines[0].endsWith("/pmc/articles/PMC1/\thtm"));
    QVERIFY(run.lines[9].endsWith("/pmc/articles/PMC5/pdf/paper5.pdf\tPDF"));
    // Without --pages only the page given is read.
    QCOMPARE(harvest(m_home.path(), {m_server.urlString("/p1")}).lines.size(), 2);
}

void TestHarvestCommand::liveTodayPageWithPages()
{
    m_server.route("/t", html(ResultPages::todayPage(1, 10, "/t-more")));
    // The one extra chunk brings items 11 and 12, giving 10 + 2 = 12 rows.
    m_server.route("/t-more?page=2", ScriptedResponse::ok("LAST" + ResultPages::todayItems(11, 12), "text/html"));
    const Run run = harvest(m_home.path(), {"--pages", "--delay=0", m_server.urlString("/t")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines.size(), 12);
    QCOMPARE(run.lines[11],
             QString("Item 12 on gene expression\thttps://pmc.ncbi.nlm.nih.gov/articles/PMC12/pdf/\tPDF"));
}

void TestHarvestCommand::pagesThatCannotBeLoaded()
{
    m_server.route("/good", html(ResultPages::classicPage(7, 7)));
    m_server.route("/gone", ScriptedResponse::status("HTTP/1.1 404 Not Found", "<html><body>Not found</body></html>"));
    // The probe takes a free local port and closes it when the block ends, leaving an address
    // where the connection is refused.
    quint16 closedPort;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    const QString refused = QString("http://127.0.0.1:%1/x").arg(closedPort);
    const QString missing = m_home.path() + "/no such page.html";
    // In order: a missing file, a 404, a refused connection, then a good page.
    const Run run =
        harvest(m_home.path(), {missing, m_server.urlString("/gone"), refused, m_server.urlString("/good")});
    // A page that fails to load makes the exit code 1, and each one is named on standard error.
    QCOMPARE(run.exitCode, 1);
    for (const QString &page : {missing, m_server.urlString("/gone"), refused})
        QVERIFY2(run.err.contains("velmora harvest: " + page + ": could not be loaded"), qPrintable(run.err));
    QCOMPARE(run.lines.size(), 1); // the page after them still ran
}

void TestHarvestCommand::livePageWithAPartThatNeverArrives()
{
    QByteArray page = ResultPages::classicPage(3, 3);
    // The page asks for an image that the server never answers.
    page.replace("</body>", "<img src=\"/hang.png\"></body>");
    m_server.route("/hanging", html(page));
    ScriptedResponse never;
    never.silent = true;
    m_server.route("/hang.png", never);
    // Read once the document is there, rather than failing at the load limit.
    const Run run = harvest(m_home.path(), {m_server.urlString("/hanging")});
    // Standard error is printed if the exit code is not 0.
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The page's single result is read even though the image never loaded.
    QCOMPARE(run.lines.size(), 1);
}

VELMORA_UI_TEST_MAIN(TestHarvestCommand)
#include "tst_harvestcommand.moc"
