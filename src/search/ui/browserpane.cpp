/*
 * Wraps one QWebEnginePage for the search window. BrowserPage reports every navigation request
 * and, while silent is set, suppresses the page's alert, confirm and prompt dialogs. BrowserPane
 * owns the page, re-emits its signals under the BrowserPort names and keeps the busy and
 * last-load-failed flags. readDocument runs a snapshot script that returns the page's relevant
 * elements as JSON for SnapshotDocument and stores the matching DOM nodes on the window. A click
 * on that document then runs a second script that clicks node N of the stored array, so clicks
 * address the latest snapshot, and each new snapshot replaces the array.
 */
#include "search/ui/browserpane.h"

#include "app/ui/browserprofile.h"

#include <QPointer>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineScript>

BrowserPage::BrowserPage(QObject *parent) : QWebEnginePage(BrowserProfile(), parent)
{
}

bool BrowserPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    // Emitted for every request, subframe navigations included, before the base class decides
    // whether to accept it.
    emit navigationRequested(url);
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

void BrowserPage::javaScriptAlert(const QUrl &securityOrigin, const QString &msg)
{
    if (!silent)
        QWebEnginePage::javaScriptAlert(securityOrigin, msg);
}

bool BrowserPage::javaScriptConfirm(const QUrl &securityOrigin, const QString &msg)
{
    // While silent, no dialog shows and the page gets false, as if the user had cancelled.
    return !silent && QWebEnginePage::javaScriptConfirm(securityOrigin, msg);
}

bool BrowserPage::javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                                   QString *result)
{
    // While silent, no dialog shows, false is returned as for a cancel, and result is left
    // untouched.
    return !silent && QWebEnginePage::javaScriptPrompt(securityOrigin, msg, defaultValue, result);
}

// The page is a child of the pane and is deleted with it.
BrowserPane::BrowserPane(QObject *parent) : BrowserPort(parent), m_page(new BrowserPage(this))
{
    connect(m_page, &BrowserPage::navigationRequested, this, &BrowserPane::BeforeNavigate2);
    connect(m_page, &QWebEnginePage::linkHovered, this, &BrowserPane::StatusTextChange);
    connect(m_page, &QWebEnginePage::titleChanged, this, &BrowserPane::TitleChange);
    connect(m_page, &QWebEnginePage::loadingChanged, this, &BrowserPane::onLoadingChanged);
    // A page script cannot close the pane: the request is only reported.
    connect(m_page, &QWebEnginePage::windowCloseRequested, this, &BrowserPane::WindowClosing);
    // Links with a target and window.open() load here; no window opens.
    connect(m_page, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest &request) {
        const QUrl url = request.requestedUrl();
        // NewWindow2 is emitted even for an empty or invalid URL; only the load is skipped then.
        emit NewWindow2(url);
        if (url.isValid() && !url.isEmpty())
            Navigate(url);
    });
}

BrowserPane::~BrowserPane() = default;

void BrowserPane::Navigate(const QUrl &url)
{
    m_page->load(url);
}

void BrowserPane::Navigate(const QString &address)
{
    // fromUserInput turns a bare "example.org" into an http URL; surrounding spaces are removed
    // first.
    Navigate(QUrl::fromUserInput(address.trimmed()));
}

bool BrowserPane::GoBack()
{
    // Returns false and does nothing when there is no history entry to go to; GoForward follows
    // the same rule.
    if (!m_page->history()->canGoBack())
        return false;
    m_page->triggerAction(QWebEnginePage::Back);
    return true;
}

bool BrowserPane::GoForward()
{
    if (!m_page->history()->canGoForward())
        return false;
    m_page->triggerAction(QWebEnginePage::Forward);
    return true;
}

void BrowserPane::Refresh()
{
    m_page->triggerAction(QWebEnginePage::Reload);
}

void BrowserPane::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    // Only a start sets busy. A finished, stopped or failed load clears it and emits both
    // completion signals.
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        m_busy = true;
        return;
    }
    m_busy = false;
    // A load counts as failed when it failed with an error page shown, or when the server answered
    // with an HTTP status of 400 or more. A 404 answer is marked failed whatever the load status
    // says.
    m_lastLoadFailed =
        (info.status() == QWebEngineLoadingInfo::LoadFailedStatus && info.isErrorPage())
        || (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain && info.errorCode() >= 400);
    emit DocumentComplete(info.url());
    emit documentComplete();
}

// Each row is [tag, class, text, href, end, flags]. Flag 1 marks a button not shown, 2 a disabled
// button, and 4 a top-document link with an href attribute. Example: a div holding a link and then
// an li gives rows 0, 1 and 2, with ends 3, 2 and 3.
QString BrowserPane::snapshotScript()
{
    // Elements are listed in document order with the index one past their
    // last descendant, so the reader finds "every div inside this block"
    // without asking the page again. Only the tags the reader looks at are
    // listed, and rendered text is taken only where it is read (links,
    // buttons, title blocks): asking every container for its text would
    // copy the page's text once per nesting level.
    return QStringLiteral(R"JS(
(function () {
  var WANT = {DIV: 1, A: 1, AREA: 1, LI: 1, UL: 1, BUTTON: 1};
  var rows = [], nodes = [], frames = [];
  function shown(el) {
    if (el.hidden) return false;
    var view = el.ownerDocument.defaultView;
    var style = view ? view.getComputedStyle(el) : null;
    if (style && (style.display === 'none' || style.visibility === 'hidden')) return false;
    return el.getClientRects().length > 0;
  }
  function add(el, tag, top) {
    var cls = el.getAttribute('class') || '';
    var text = '', href = '', flags = 0;
    if (tag === 'A' || tag === 'AREA') {
      href = typeof el.href === 'string' ? el.href : '';
      text = typeof el.innerText === 'string' ? el.innerText : (el.textContent || '');
      if (top && el.hasAttribute('href')) flags |= 4;
    } else if (tag === 'BUTTON') {
      text = el.innerText || '';
      if (!shown(el)) flags |= 1;
      if (el.disabled || el.getAttribute('aria-disabled') === 'true') flags |= 2;
    } else if (tag === 'DIV' && cls.toLowerCase() === 'title') {
      text = el.innerText || '';
    }
    rows.push([tag.toLowerCase(), cls, text, href, 0, flags]);
    nodes.push(el);
    return rows.length - 1;
  }
  function walk(node, top) {
    for (var c = node.firstElementChild; c; c = c.nextElementSibling) {
      var tag = String(c.tagName).toUpperCase();
      var i = WANT[tag] ? add(c, tag, top) : -1;
      if (tag === 'IFRAME' || tag === 'FRAME') frames.push(c);
      walk(c, top);
      if (i >= 0) rows[i][4] = rows.length;
    }
  }
  walk(document, true);
  // Same-origin frames follow the top-level document; their links are not
  // the document's links, so paging never clicks inside a frame.
  for (var f = 0; f < frames.length; ++f) {
    var d = null;
    try { d = frames[f].contentDocument; } catch (e) { d = null; }
    if (d) walk(d, false);
  }
  window.__velmoraNodes = nodes;
  return JSON.stringify({e: rows});
})()
)JS");
}

// The script returns false in the page when no snapshot was taken, when the index is past the
// stored array, or when the node has left the document, as after the page changed.
QString BrowserPane::clickScript(int element)
{
    return QStringLiteral("(function () { var n = window.__velmoraNodes; var e = n && n[%1];"
                          " if (!e || !e.isConnected) return false; e.click(); return true; })()")
        .arg(element);
}

void BrowserPane::readDocument(DocumentCallback done)
{
    // A weak pointer, because the script result and any later click may arrive after the page is
    // deleted; the click handler then returns false instead of using it.
    const QPointer<BrowserPage> page(m_page);
    // Both scripts run in the application world, isolated from the page's own scripts. The stored
    // node array is therefore shared between them but not visible to the page.
    m_page->runJavaScript(snapshotScript(), QWebEngineScript::ApplicationWorld, [page, done](const QVariant &result) {
        std::shared_ptr<SnapshotDocument> doc;
        // A result that is not a string leaves doc null. done is still called, with a null
        // document.
        if (result.typeId() == QMetaType::QString)
            doc = SnapshotDocument::fromJson(result.toString().toUtf8());
        if (doc) {
            doc->setClickHandler([page](int element) {
                if (!page)
                    return false;
                // The handler reports true once the click script is queued; the script's own
                // answer is never read.
                page->runJavaScript(clickScript(element), QWebEngineScript::ApplicationWorld);
                return true;
            });
        }
        if (done)
            done(doc);
    });
}
