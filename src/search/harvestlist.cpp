/*
 * Table model of harvested rows (URL, title, type, analysis status) kept in a vector, beside a
 * URL-to-row hash that rejects duplicate URLs. Additions append a row and record its index. Every
 * removal goes through removeIf, which rebuilds the vector, resets the model and rebuilds the
 * hash, so the two stay in step. Three text columns show title, type and status, and UrlRole gives
 * the URL. The export writes one line per row through a QSaveFile and reports the file's size in
 * kilobytes.
 */
#include "search/harvestlist.h"

#include "app/codecs.h"
#include "app/messages.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace {
const QStringList Headers{QStringLiteral("标题"), QStringLiteral("类型"), QStringLiteral("分析状态")};
} // namespace

HarvestList::HarvestList(QObject *parent) : QAbstractTableModel(parent)
{
}

int HarvestList::rowCount(const QModelIndex &parent) const
{
    // A flat table: no index has children.
    return parent.isValid() ? 0 : count();
}

int HarvestList::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HarvestList::data(const QModelIndex &index, int role) const
{
    // Rows past the end give an empty value rather than reading outside the vector.
    if (!index.isValid() || index.row() >= count())
        return {};
    const Row &row = at(index.row());
    if (role == UrlRole)
        return row.url;
    // Only display and tooltip roles carry text; every other role is empty.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case ColTitle: return row.title;
    case ColType: return row.type;
    case ColStatus: return row.status;
    default: return {};
    }
}

QVariant HarvestList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return Headers.at(section);
}

Qt::ItemFlags HarvestList::flags(const QModelIndex &index) const
{
    // Titles are never edited in place.
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

bool HarvestList::加入LV1(const QString &title, const QString &url, const QString &typeWord)
{
    // An empty URL, or one exactly equal to a listed URL, adds nothing and returns false.
    if (url.isEmpty() || m_byUrl.contains(url))
        return false;
    // The type word "article" is stored as "htm"; any other word is kept as given.
    const QString type = typeWord == QLatin1String("article") ? QStringLiteral("htm") : typeWord;
    const int row = count();
    beginInsertRows(QModelIndex(), row, row);
    m_rows.push_back({url, title, type, QString()});
    // The row index is the count before the push, matching the row just appended.
    m_byUrl.insert(url, row);
    endInsertRows();
    emit countChanged(count());
    return true;
}

void HarvestList::setStatus(int row, const QString &status)
{
    // An out-of-range row or an unchanged status emits nothing.
    if (row < 0 || row >= count() || m_rows[size_t(row)].status == status)
        return;
    m_rows[size_t(row)].status = status;
    const QModelIndex cell = index(row, ColStatus);
    // Only the status cell is reported as changed.
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

void HarvestList::reindex()
{
    // Needed after removals, because every row after a removed one moves up.
    m_byUrl.clear();
    m_byUrl.reserve(qsizetype(m_rows.size()));
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_byUrl.insert(m_rows[i].url, int(i));
}

int HarvestList::removeIf(const std::function<bool(const Row &)> &pred)
{
    std::vector<Row> kept;
    kept.reserve(m_rows.size());
    // The predicate sees each row before it is moved.
    for (Row &row : m_rows)
        if (!pred(row))
            kept.push_back(std::move(row));
    const int removed = count() - int(kept.size());
    if (removed == 0) {
        // Nothing matched; the moved-from rows are put back as they were.
        m_rows = std::move(kept);
        return 0;
    }
    // One reset instead of a removal per row: a filter over 10,000 rows
    // would otherwise shift the rest of the list once for every match.
    beginResetModel();
    m_rows = std::move(kept);
    reindex();
    endResetModel();
    emit countChanged(count());
    return removed;
}

void HarvestList::clear()
{
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    m_byUrl.clear();
    endResetModel();
    emit countChanged(0);
}

int HarvestList::清除选中项(const QList<int> &selectedRows)
{
    if (m_rows.empty() || selectedRows.isEmpty())
        return 0;
    // Out-of-range indices are dropped, and a duplicated index only sets the same flag twice.
    std::vector<bool> selected(m_rows.size(), false);
    for (int row : selectedRows)
        if (row >= 0 && row < count())
            selected[size_t(row)] = true;
    // removeIf walks the rows in order, so the position is the row's own.
    size_t position = 0;
    return removeIf([&](const Row &) { return selected[position++]; });
}

int HarvestList::清除标题含指定字符项()
{
    if (m_rows.empty())
        return 0;
    const QString text = Msg::input(HarvestText::FilterPrompt);
    // Empty text removes nothing.
    if (text.isEmpty())
        return 0;
    // A case-insensitive substring test: the text "PDF" matches the title "a pdf file".
    return removeIf([&](const Row &row) { return row.title.contains(text, Qt::CaseInsensitive); });
}

int HarvestList::清除标题不含指定字符项()
{
    if (m_rows.empty())
        return 0;
    const QString text = Msg::input(HarvestText::FilterPrompt);
    if (text.isEmpty())
        return 0;
    return removeIf([&](const Row &row) { return !row.title.contains(text, Qt::CaseInsensitive); });
}

int HarvestList::清除分析成功项()
{
    if (m_rows.empty())
        return 0;
    return removeIf([](const Row &row) { return row.status == HarvestText::Succeeded; });
}

int HarvestList::清空全部()
{
    // Declining the question removes nothing and returns 0.
    if (!Msg::question(HarvestText::ClearAllQuestion))
        return 0;
    // The count is taken before clear() empties the list.
    const int removed = count();
    clear();
    return removed;
}

QByteArray HarvestList::exportBytes() const
{
    QString text;
    for (const Row &row : m_rows)
        text += StripLineBreaks(row.title) + QStringLiteral("-【") + row.type + QStringLiteral("】") + row.status
                + QStringLiteral("\r\n");
    return ToAnsi(text);
}

bool HarvestList::writeExport(const QString &path, QString *errorText) const
{
    QSaveFile file(path);
    const QByteArray bytes = exportBytes();
    // A failed open, a short write or a failed commit all return false, and QSaveFile leaves any
    // existing file at the path as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    return true;
}

bool HarvestList::exportTo(const QString &path) const
{
    // An empty list writes no file and shows no message.
    if (m_rows.empty() || !writeExport(path))
        return false;
    // The size is read back from the written file, not from the byte count.
    Msg::info(ExportSizeMessage(QFileInfo(path).size()));
    return true;
}

QString StripLineBreaks(const QString &text)
{
    QString s = text;
    s.remove(QStringLiteral("\r\n"));
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    // NUL characters are removed as well.
    s.remove(QChar(0));
    return s;
}

QString KilobytesText(qint64 bytes)
{
    // Tenths of a kilobyte, rounded half up in whole numbers so that no
    // binary fraction decides the last digit.
    const qint64 tenths = (qMax<qint64>(bytes, 0) * 10 + 512) / 1024;
    QString whole = QString::number(tenths / 10);
    // Commas go in every three digits from the right: "1234567" becomes "1,234,567".
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    return whole + QLatin1Char('.') + QString::number(tenths % 10);
}

QString ExportSizeMessage(qint64 bytes)
{
    return HarvestText::Saved + KilobytesText(bytes) + QStringLiteral("KB");
}
