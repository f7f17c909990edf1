/*
 * Turns a loaded search result page, read through a Document whose elements are int handles, into
 * HarvestList entries, and finds the page's paging controls. 导入当且页面 picks the layout. When any
 * div's whole class is "rprt", the classic blocks are read; otherwise it reads list items carrying
 * the class word "article". Every entry goes through 加入LV1 with a title, a URL and the type
 * "article" or "PDF", and pdfOnly drops only the "article" entries. nextPageLink, showMoreButton
 * and todayItemCount give the paging code its handles and counts, with -1 for none.
 */
#include "search/resultparser.h"

#include "search/document.h"
#include "search/harvestlist.h"

#include <QRegularExpression>
#include <QUrl>

namespace ResultPage {

// Removes only U+0020 spaces from both ends, unlike QString::trimmed. So "  next >\n" keeps its
// newline and does not match in nextPageLink. All-space text gives an empty string.
QString trimSpaces(const QString &text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && text.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && text.at(to - 1) == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}

// Splits the attribute on runs of whitespace and compares whole words, ignoring case.
// "Docsum-Title x" has "docsum-title", but "more-link" does not have "more". An empty attribute
// has no words and gives false.
bool hasClassWord(const QString &classAttribute, const QString &word)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList words = classAttribute.split(space, Qt::SkipEmptyParts);
    for (const QString &w : words)
        if (w.compare(word, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Compares the whole class attribute, lowercased, with "rprt". A div with class "rprt extra" does
// not count, unlike a hasClassWord test.
bool hasClassicResults(const Document &document)
{
    for (int div : document.getElementsByTagName(QStringLiteral("div")))
        if (document.className(div).toLower() == QLatin1String("rprt"))
            return true;
    return false;
}

// Returns the first link, in the document's link order, whose text without outer spaces equals
// "next >" in any case; -1 when no link matches.
int nextPageLink(const Document &document)
{
    for (int link : document.links())
        if (trimSpaces(document.innerText(link)).toLower() == QLatin1String("next >"))
            return link;
    return -1;
}

namespace {

QList<int> todayItems(const Document &document)
{
    QList<int> items;
    for (int li : document.getElementsByTagName(QStringLiteral("li")))
        if (hasClassWord(document.className(li), QStringLiteral("article")))
            items.append(li);
    return items;
}

} // namespace

int todayItemCount(const Document &document)
{
    return int(todayItems(document).size());
}

// A button counts when "more" is one of its class words or its trimmed text equals the show-more
// caption in any case. Only the first such button is looked at: when it is hidden or disabled the
// result is -1, whatever later buttons there are.
int showMoreButton(const Document &document)
{
    for (int button : document.getElementsByTagName(QStringLiteral("button"))) {
        const bool isMore =
            hasClassWord(document.className(button), QStringLiteral("more"))
            || document.innerText(button).trimmed().compare(QLatin1String("Show More Results"), Qt::CaseInsensitive)
                   == 0;
        if (!isMore)
            continue;
        return document.isHidden(button) || document.isDisabled(button) ? -1 : button;
    }
    return -1;
}

QString todayPdfUrl(const QString &articleUrl)
{
    // The "pdf/" goes into the path: a query or fragment of the article
    // link would otherwise swallow it.
    QUrl url(articleUrl);
    if (!url.isValid() || url.isRelative())
        return {};
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + QStringLiteral("pdf/"));
    url.setQuery(QString());
    url.setFragment(QString());
    return url.toString(QUrl::FullyEncoded);
}

} // namespace ResultPage

namespace {

void importClassic(const Document &doc, HarvestList &list, bool pdfOnly)
{
    // Kept across blocks on purpose: a block without its own title or link
    // carries the previous block's value forward, as the site's pages need.
    QString title, articleUrl, pdfUrl;
    for (int block : doc.getElementsByTagName(QStringLiteral("div"))) {
        if (doc.className(block).toLower() != QLatin1String("rprt"))
            continue;
        for (int inner : doc.getElementsByTagName(QStringLiteral("div"), block)) {
            const QString cls = doc.className(inner).toLower();
            if (cls == QLatin1String("title")) {
                title = ResultPage::trimSpaces(doc.innerText(inner));
            } else if (cls == QLatin1String("links")) {
                for (int a : doc.getElementsByTagName(QStringLiteral("a"), inner)) {
                    const QString text = ResultPage::trimSpaces(doc.innerText(a)).toLower();
                    if (text == QLatin1String("article"))
                        articleUrl = doc.href(a);
                    // Any link text starting with "pdf" counts, so "pdf (2m)" matches; a later
                    // match in the same links div overwrites the earlier one.
                    if (text.left(3) == QLatin1String("pdf"))
                        pdfUrl = doc.href(a);
                }
            }
            if (title.isEmpty())
                continue;
            if (!articleUrl.isEmpty() && !pdfOnly)
                list.加入LV1(title, articleUrl, QStringLiteral("article"));
            if (!pdfUrl.isEmpty())
                list.加入LV1(title, pdfUrl, QStringLiteral("PDF"));
        }
    }
}

void importToday(const Document &doc, HarvestList &list, bool pdfOnly)
{
    for (int item : ResultPage::todayItems(doc)) {
        int titleLink = -1;
        for (int a : doc.getElementsByTagName(QStringLiteral("a"), item)) {
            // Only the first anchor with the "docsum-title" class word is used; items without one
            // add nothing.
            if (ResultPage::hasClassWord(doc.className(a), QStringLiteral("docsum-title"))) {
                titleLink = a;
                break;
            }
        }
        if (titleLink < 0)
            continue;
        const QString title = doc.innerText(titleLink).trimmed();
        const QString url = doc.href(titleLink);
        if (title.isEmpty() || url.isEmpty())
            continue;
        if (!pdfOnly)
            list.加入LV1(title, url, QStringLiteral("article"));
        // The PDF entry is added whatever pdfOnly says; pdfOnly only suppresses the article entry
        // above.
        const QString pdf = ResultPage::todayPdfUrl(url);
        if (!pdf.isEmpty())
            list.加入LV1(title, pdf, QStringLiteral("PDF"));
    }
}

} // namespace

// A null document adds nothing. The return is the list's whole count after the import, not the
// number added.
int 导入当且页面(const Document *document, HarvestList &list, bool pdfOnly)
{
    if (document) {
        if (ResultPage::hasClassicResults(*document))
            importClassic(*document, list, pdfOnly);
        else
            importToday(*document, list, pdfOnly);
    }
    return list.count();
}
