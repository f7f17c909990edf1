/*
 * Drives BrowserPane against a loopback HTTP server to check the signals it emits, the documents
 * it hands back, and the PagingRun that walks result pages through it into a HarvestList. The load
 * and read helpers turn the pane's signal and callback into blocking calls, each bounded by 20
 * seconds. FastPauses installs a manual clock that jumps ahead whenever the run enters a pause
 * phase. Nothing here removes a route, so routes added by one test stay on the one server the
 * whole object shares. Each test loads a page, then either inspects the document or lets a run go
 * on to its finished signal.
 */
#include "app/clock.h"
#include "search/harvestlist.h"
#include "search/pagingrun.h"
#include "search/resultparser.h"
#include "search/ui/browserpane.h"
#include "search/ui/browserview.h"
#include "support/httptestserver.h"
#include "support/resultpages.h"
#include "support/uitestmain.h"

#include <QSignalSpy>
#include <QWebEngineProfile>

namespace {

ScriptedResponse html(const QByteArray &body)
{
    return ScriptedResponse::ok(body, "text/html; charset=utf-8");
}

// Loads the address and waits for the top-level document.
bool load(BrowserPane &pane, const QString &url)
{
    // The spy is attached before Navigate, so a completion emitted from inside the call is still
    // counted.
    QSignalSpy complete(&pane, &BrowserPane::DocumentComplete);
    pane.Navigate(QUrl(url));
    // Fails when 20 seconds pass without a completion, or when the pane still reports itself busy
    // after one.
    return complete.wait(20000) && !pane.Busy();
}

// Document answers through a callback. read waits up to 20 seconds for it and returns nullptr on
// timeout; otherwise it passes on whatever pointer the callback gave, null included.
DocumentPtr read(BrowserPane &pane)
{
    DocumentPtr result;
    // Kept apart from result, since a null document is still an answer and must end the wait.
    bool answered = false;
    pane.Document([&](DocumentPtr doc) {
        result = doc;
        answered = true;
    });
    if (!QTest::qWaitFor([&] { return answered; }, 20000))
        return nullptr;
    return result;
}

// Moves the clock over every pause of the run as soon as it begins, so a
// run is as fast as its loads.
struct FastPauses {
    ManualClock clock;
    FastPauses(PagingRun &run)
    {
        // From here until the destructor, any code that asks Clock for the time reads this manual
        // clock.
        Clock::setInstance(&clock);
        // The run is the connection's context, so the slot is dropped along with the run. Entering
        // Settling or Delaying moves time 200 ms forward at once.
        QObject::connect(&run, &PagingRun::phaseChanged, &run, [this](PagingRun::Phase phase) {
            if (phase == PagingRun::Phase::Settling || phase == PagingRun::Phase::Delaying)
                clock.advance(200);
        });
    }
    ~FastPauses() { Clock::setInstance(nullptr); }
};

} // namespace

class TestBrowserPane : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void usesTheProgramProfile();
    void framesAreReadButCompleteOnlyOnce();
    void newWindowsLoadInTheSamePane();
    void classicSetIsWalkedToTheEnd();
    void todayPageGrowsByItsButton();
    void stopDuringALoad();

private:
    HttpTestServer m_server;
};

void TestBrowserPane::initTestCase()
{
    // Every test needs the loopback server, so a failure to listen stops the whole test case here.
    QVERIFY(m_server.listen());
}

void TestBrowserPane::usesTheProgramProfile()
{
    BrowserPane a, b;
    // Two separate panes must share one profile object, and that profile carries the program's
    // storage name; a new pane has no history, so both steps below report false.
    QCOMPARE(a.page()->profile(), b.page()->profile());
    QCOMPARE(a.page()->profile()->storageName(), QString("Velmora"));
    QVERIFY(!a.GoBack());
    QVERIFY(!a.GoForward());
}

void TestBrowserPane::framesAreReadButCompleteOnlyOnce()
{
    // The top page has one result with a PDF link, an iframe and its own next link. The framed
    // page has another result and a next link of its own.
    m_server.route("/framed", html("<html><body><div class=\"rprt\"><div class=\"title\">Top</div><div class=\"links\">"
                                   "<a href=\"/top.pdf\">PDF</a></div></div>"
                                   "<iframe src=\"/inner\"></iframe><a href=\"/two\">next &gt;</a></body></html>"));
    m_server.route(
        "/inner",
        html("<html><body><div class=\"rprt\"><div class=\"title\">Inside</div><div class=\"links\">"
             "<a href=\"/inner.pdf\">PDF</a></div></div><a href=\"/frame-next\">next &gt;</a></body></html>"));
    BrowserPane pane;
    QSignalSpy complete(&pane, &BrowserPane::DocumentComplete);
    pane.Navigate(m_server.urlString("/framed"));
    QVERIFY(complete.wait(20000));
    QTest::qWait(300); // a frame finishing late would show up here
    // Only one DocumentComplete is counted for the top-level page, though the frame also loads.
    QCOMPARE(complete.size(), 1);

    DocumentPtr doc = read(pane);
    QVERIFY(doc);
    HarvestList list;
    // The two rows are the top result's PDF and then the framed result's PDF.
    QCOMPARE(导入当且页面(doc.get(), list, true), 2);
    QCOMPARE(list.at(0).url, m_server.urlString("/top.pdf"));
    QCOMPARE(list.at(1).url, m_server.urlString("/inner.pdf")); // absolute, against the frame's address
    // Paging follows the top-level document's own link only.
    QCOMPARE(doc->href(ResultPage::nextPageLink(*doc)), m_server.urlString("/two"));
}

void TestBrowserPane::newWindowsLoadInTheSamePane()
{
    m_server.route("/start", html("<html><body><a href=\"/second\" target=\"_blank\">open</a>"
                                  "<button onclick=\"window.close()\">close</button>"
                                  "<script>alert('hi')</script></body></html>"));
    m_server.route("/second", html("<html><head><title>Second</title></head><body>second</body></html>"));
    // The view takes the pane given to it, and view.pane() hands back that same pane for the
    // signals below.
    BrowserView view(new BrowserPane);
    BrowserPane &pane = *view.pane();
    pane.setSilent(true); // the page's alert must not hold the load
    view.resize(600, 400);
    view.show();
    QVERIFY(load(pane, m_server.urlString("/start")));

    DocumentPtr doc = read(pane);
    QVERIFY(doc);
    const QList<int> buttons = doc->getElementsByTagName("button");
    QCOMPARE(buttons.size(), 1);
    // window.close() from the button must come out as WindowClosing; the view is still visible
    // afterwards, as checked further down.
    QSignalSpy closing(&pane, &BrowserPane::WindowClosing);
    QVERIFY(doc->click(buttons.first()));
    QVERIFY(closing.wait(10000));

    // target=_blank must raise NewWindow2 once with the link's address, then load that address in
    // this same pane.
    QSignalSpy newWindow(&pane, &BrowserPane::NewWindow2);
    QSignalSpy before(&pane, &BrowserPane::BeforeNavigate2);
    QSignalSpy title(&pane, &BrowserPane::TitleChange);
    QSignalSpy complete(&pane, &BrowserPane::DocumentComplete);
    QVERIFY(doc->click(doc->links().first()));
    QVERIFY(complete.wait(20000));
    QCOMPARE(newWindow.size(), 1);
    QCOMPARE(newWindow.first().first().toUrl(), QUrl(m_server.urlString("/second")));
    QCOMPARE(pane.url(), QUrl(m_server.urlString("/second")));
    QVERIFY(!before.isEmpty());
    // The title may come after the completion, so it is polled.
    QTRY_VERIFY(!title.isEmpty() && title.last().first().toString() == "Second");
    QCOMPARE(view.page(), pane.page()); // still the one page
    QVERIFY(view.isVisible());
    // /start is in the pane's history, so GoBack reports true; the address changes only once the
    // load runs, hence the polling compare.
    QVERIFY(pane.GoBack());
    QTRY_COMPARE(pane.url(), QUrl(m_server.urlString("/start")));
}

void TestBrowserPane::classicSetIsWalkedToTheEnd()
{
    // Three classic pages chained by next links hold results 1-3, 4-6 and 7-8. The last page has
    // no next link.
    m_server.route("/c1", html(ResultPages::classicPage(1, 3, "/c2")));
    m_server.route("/c2", html(ResultPages::classicPage(4, 6, "/c3")));
    m_server.route("/c3", html(ResultPages::classicPage(7, 8)));
    BrowserPane pane;
    QVERIFY(load(pane, m_server.urlString("/c1")));
    HarvestList list;
    PagingRun run(&pane, &list);
    FastPauses pauses(run);
    QSignalSpy finished(&run, &PagingRun::finished);
    // With PDF-only off, each result gives two rows, an htm row and its PDF. So 8 results make 16
    // rows, and row 15 is the PDF of result 8.
    run.setPdfOnly(false);
    run.click();
    QVERIFY(finished.wait(60000));
    QCOMPARE(list.count(), 16);
    QCOMPARE(list.at(0).title, QString("Result 1 of the gene study"));
    QCOMPARE(list.at(0).type, QString("htm"));
    // No base address is passed to classicPage, so the PDF link names the public site rather than
    // the loopback server.
    QCOMPARE(list.at(15).url, QString("https://www.ncbi.nlm.nih.gov/pmc/articles/PMC8/pdf/paper8.pdf"));
    QCOMPARE(pane.url(), QUrl(m_server.urlString("/c3")));
    QCOMPARE(run.caption(), PagingRun::idleCaption());
}

void TestBrowserPane::todayPageGrowsByItsButton()
{
    // Ten items come with the page, and the button fetches page 2 and then page 3. Page 3 adds
    // five more and is the only answer beginning with LAST: 10 + 10 + 5 = 25.
    m_server.route("/today", html(ResultPages::todayPage(1, 10, "/more")));
    m_server.route("/more?page=2", ScriptedResponse::ok(ResultPages::todayItems(11, 20), "text/html"));
    m_server.route("/more?page=3", ScriptedResponse::ok("LAST" + ResultPages::todayItems(21, 25), "text/html"));
    BrowserPane pane;
    QVERIFY(load(pane, m_server.urlString("/today")));
    HarvestList list;
    PagingRun run(&pane, &list);
    FastPauses pauses(run);
    QSignalSpy finished(&run, &PagingRun::finished);
    run.start();
    QVERIFY(finished.wait(60000));
    QCOMPARE(list.count(), 25); // PDF rows only, each item once
    QCOMPARE(list.at(0).title, QString("Item 1 on gene expression"));
    QCOMPARE(list.at(0).url, QString("https://pmc.ncbi.nlm.nih.gov/articles/PMC1/pdf/"));
    QCOMPARE(list.at(24).url, QString("https://pmc.ncbi.nlm.nih.gov/articles/PMC25/pdf/"));
}

void TestBrowserPane::stopDuringALoad()
{
    m_server.route("/s1", html(ResultPages::classicPage(1, 2, "/s2")));
    // A response marked silent is never answered, so the pane stays busy on /s2.
    ScriptedResponse stalled;
    stalled.silent = true; // the next page never answers
    m_server.route("/s2", stalled);
    BrowserPane pane;
    QVERIFY(load(pane, m_server.urlString("/s1")));
    HarvestList list;
    PagingRun run(&pane, &list);
    // No FastPauses here, so the run's pauses take real time within the 20-second limit below.
    QSignalSpy finished(&run, &PagingRun::finished);
    run.click();
    // Waiting for both the Loading phase and a busy pane puts the second click in the middle of
    // the /s2 load.
    QTRY_COMPARE_WITH_TIMEOUT(run.phase(), PagingRun::Phase::Loading, 20000);
    QTRY_VERIFY(pane.Busy());
    run.click();
    QVERIFY(finished.wait(5000));
    // Only the two results of /s1 were read, one row each under the default PDF-only setting.
    QCOMPARE(list.count(), 2);
    QCOMPARE(run.caption(), PagingRun::idleCaption());
}

VELMORA_UI_TEST_MAIN(TestBrowserPane)
#include "tst_browserpane.moc"
