/*
 * Holds a snapshot of a page as a flat list of elements in document order. Each element's end is
 * one past its last descendant, so the descendants of element i are the indices i+1 to end-1. The
 * list comes either from JSON (an "e" array of rows of tag, class, text, href, end and flag bits)
 * or is built element by element with open, leaf and close. Tag lookups use tag-to-index lists
 * built lazily and rebuilt after any addition. The accessors return an empty value for an index
 * outside the list.
 */
#include "search/document.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

std::shared_ptr<SnapshotDocument> SnapshotDocument::fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // Unparsable text or a top-level value other than an object gives nullptr, not an empty
    // document.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return nullptr;
    const QJsonValue list = doc.object().value(QLatin1String("e"));
    if (!list.isArray())
        return nullptr;
    auto snapshot = std::make_shared<SnapshotDocument>();
    const QJsonArray rows = list.toArray();
    const int count = int(rows.size());
    snapshot->m_elements.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QJsonArray row = rows.at(i).toArray();
        Element e;
        // Tags are stored in lower case, and lookups lower-case their argument, so tag matching
        // ignores case.
        e.tag = row.at(0).toString().toLower();
        e.className = row.at(1).toString();
        e.text = row.at(2).toString();
        e.href = row.at(3).toString();
        // A damaged end never reaches outside the list or before the element.
        e.end = std::clamp(row.at(4).toInt(i + 1), i + 1, count);
        // Bit 1 marks hidden, bit 2 disabled and bit 4 a link; other bits are ignored.
        const int flags = row.at(5).toInt();
        e.hidden = flags & 1;
        e.disabled = flags & 2;
        e.link = flags & 4;
        snapshot->m_elements.append(std::move(e));
    }
    return snapshot;
}

int SnapshotDocument::open(const QString &tag, const QString &className, const QString &text, const QString &href)
{
    // The element is pushed on the open stack so that later leaves extend its end until close().
    const int index = leaf(tag, className, text, href);
    m_openStack.append(index);
    return index;
}

int SnapshotDocument::leaf(const QString &tag, const QString &className, const QString &text, const QString &href)
{
    Element e;
    e.tag = tag.toLower();
    e.className = className;
    e.text = text;
    e.href = href;
    // Built elements count as links only for an "a" tag with an href; elements read from JSON take
    // the link flag from bit 4 instead.
    e.link = e.tag == QLatin1String("a") && !href.isEmpty();
    const int index = int(m_elements.size());
    e.end = index + 1;
    m_elements.append(std::move(e));
    // Every element still open widens to cover the new one. After open(html)=0, open(body)=1 and
    // leaf(p)=2, elements 0 and 1 both have end 3.
    for (int open : std::as_const(m_openStack))
        m_elements[open].end = index + 1;
    m_indexed = false;
    return index;
}

void SnapshotDocument::close()
{
    // close() with nothing open does nothing.
    if (!m_openStack.isEmpty())
        m_openStack.removeLast();
}

void SnapshotDocument::buildIndex() const
{
    if (m_indexed)
        return;
    m_byTag.clear();
    // Indices are appended in ascending order, so each list is sorted, which the binary searches
    // below rely on.
    for (int i = 0; i < m_elements.size(); ++i)
        m_byTag[m_elements[i].tag].append(i);
    m_indexed = true;
}

QList<int> SnapshotDocument::getElementsByTagName(const QString &tag, int within) const
{
    buildIndex();
    const auto it = m_byTag.constFind(tag.toLower());
    if (it == m_byTag.constEnd())
        return {};
    const QList<int> &all = it.value();
    if (within == Root)
        return all;
    const Element *scope = at(within);
    if (!scope)
        return {};
    // upper_bound skips the scope element itself and lower_bound stops at its end. With scope 1,
    // end 5 and a tag list of [0, 2, 4, 7], the result is [2, 4].
    const auto first = std::upper_bound(all.begin(), all.end(), within);
    const auto last = std::lower_bound(first, all.end(), scope->end);
    return QList<int>(first, last);
}

QList<int> SnapshotDocument::links() const
{
    QList<int> result;
    for (int i = 0; i < m_elements.size(); ++i)
        if (m_elements[i].link)
            result.append(i);
    return result;
}

const SnapshotDocument::Element *SnapshotDocument::at(int index) const
{
    return index >= 0 && index < m_elements.size() ? &m_elements[index] : nullptr;
}

QString SnapshotDocument::tagName(int element) const
{
    const Element *e = at(element);
    return e ? e->tag : QString();
}
QString SnapshotDocument::className(int element) const
{
    const Element *e = at(element);
    return e ? e->className : QString();
}
QString SnapshotDocument::innerText(int element) const
{
    const Element *e = at(element);
    return e ? e->text : QString();
}
QString SnapshotDocument::href(int element) const
{
    const Element *e = at(element);
    return e ? e->href : QString();
}
bool SnapshotDocument::isHidden(int element) const
{
    const Element *e = at(element);
    return e && e->hidden;
}
bool SnapshotDocument::isDisabled(int element) const
{
    const Element *e = at(element);
    return e && e->disabled;
}

bool SnapshotDocument::click(int element) const
{
    // An index outside the list never reaches the click callable, and without a callable the click
    // returns false.
    return at(element) && m_click && m_click(element);
}
