/*
 * Builds the on-disk names of downloads and moves finished bodies into place. FitFileName cuts
 * names to the UTF-8 byte limit. The two free-path searches check the disk through FileSystemPath
 * and add a bracketed counter until a path is free: three digits for save paths, four for type
 * corrections. Part files are created exclusively beside the target, and ReplaceFile then renames
 * one over the target. MoveFileInto copies into such a part file when a plain rename fails.
 */
#include "app/filenames.h"

#include "app/utilities.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>
#include <system_error>

namespace {

const QString kSkip = QStringLiteral("跳过");
const QString kOverwrite = QStringLiteral("覆盖");
const QString kRename = QStringLiteral("重命名");

bool fileExistsOnDisk(const QString &path)
{
    return FileExists(FileSystemPath(path));
}

// A plain decimal integer that fits our counter; anything else (signs,
// separators, overflowing digit runs) is not a number of ours.
bool plainNumber(const QString &text, qint64 &value)
{
    // More than 15 digits is refused so toLongLong cannot overflow a qint64. Empty text is not a
    // number.
    if (text.isEmpty() || text.size() > 15)
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    value = text.toLongLong();
    return true;
}

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString counter(qint64 n, int digits)
{
    // Zero-padded to at least `digits` places: counter(7, 3) is "007", while counter(1234, 3)
    // stays "1234" because arg pads but never cuts.
    return QStringLiteral("%1").arg(n, digits, 10, QLatin1Char('0'));
}

} // namespace

QString DuplicateNamePolicyCaption(DuplicateNamePolicy policy)
{
    switch (policy) {
    case DuplicateNamePolicy::Skip: return kSkip;
    case DuplicateNamePolicy::Overwrite: return kOverwrite;
    // Rename falls through to the shared return, which also covers any value outside the enum.
    case DuplicateNamePolicy::Rename: break;
    }
    return kRename;
}

DuplicateNamePolicy DuplicateNamePolicyFromCaption(const QString &caption)
{
    const QString c = caption.trimmed();
    if (c == kSkip)
        return DuplicateNamePolicy::Skip;
    if (c == kOverwrite)
        return DuplicateNamePolicy::Overwrite;
    return DuplicateNamePolicy::Rename;
}

QString FitFileName(const QString &name, const QString &tail)
{
    // The budget is what the tail leaves: with tail ".pdf" (4 bytes) the name may take 251 bytes.
    // When the tail alone exceeds the limit, the loop never runs and the name comes back empty.
    qsizetype budget = MaxFileNameBytes - tail.toUtf8().size();
    if (name.toUtf8().size() <= budget)
        return name;
    QString out;
    for (qsizetype i = 0; i < name.size() && budget > 0; ++i) {
        // A surrogate pair is taken as one character, so the cut never keeps half of it.
        const bool pair = name.at(i).isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate();
        const QString c = pair ? name.mid(i, 2) : name.mid(i, 1);
        const qsizetype bytes = c.toUtf8().size();
        // The first character that would overflow ends the cut: a 3-byte character is dropped when
        // only 2 bytes remain.
        if (bytes > budget)
            break;
        out += c;
        budget -= bytes;
        if (pair)
            ++i;
    }
    // A cut that ends on a dot or a space would change what the name means.
    while (out.endsWith(QLatin1Char('.')) || out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    return out;
}

QString 重命名保存路径(const QString &folder, const QString &name, const QString &type, DuplicateNamePolicy policy,
                       QString &newName)
{
    const QString dir = withSlash(folder);
    // Extensions are written in lower case: a row of type "PDF" is "x.pdf".
    const QString suffix = QLatin1Char('.') + type.toLower();
    const QString fitted = FitFileName(name, suffix);
    const QString path = dir + fitted + suffix;
    newName = fitted;
    // Overwrite returns the plain path without looking at the disk; otherwise the plain path is
    // used only if it is free.
    if (policy == DuplicateNamePolicy::Overwrite || !fileExistsOnDisk(path))
        return path;

    // A name that already carries a number, "report[7]", continues from it.
    // The number counts only when it closes the name: cutting at an inner
    // "[n]" would drop whatever follows it ("a[7]b" must keep its "b").
    qint64 n = 0;
    QString base = name;
    // Example: in "report[7]" open is 6 and close is 8, which is size - 1, and the inner text is
    // "7". So n starts at 7 and base becomes "report", and the probes run "report[007]",
    // "report[008]" and onwards. "report[ 7 ]" counts too, because of the trim.
    const qsizetype open = base.lastIndexOf(QLatin1Char('['));
    const qsizetype close = base.lastIndexOf(QLatin1Char(']'));
    qint64 number = 0;
    if (open >= 0 && close == base.size() - 1 && open < close
        && plainNumber(base.mid(open + 1, close - open - 1).trimmed(), number)) {
        n = number;
        base = base.left(open);
    }
    // Any brackets left in the base are swapped, so only the appended counter uses square
    // brackets: "a[7]b" becomes "a『7』b".
    base.replace(QLatin1Char('['), QStringLiteral("『"));
    base.replace(QLatin1Char(']'), QStringLiteral("』"));

    // Counter 0 means the name carried no number (or "[0]"), so the bare base is probed first. For
    // a name without brackets that is the plain path already found taken, so the loop moves on to
    // "[001]".
    auto numbered = [&](qint64 k) {
        if (k == 0)
            return FitFileName(base, suffix);
        const QString number = QLatin1Char('[') + counter(k, 3) + QLatin1Char(']');
        // Only the base is shortened, so the counter and the suffix stay whole under the byte
        // limit.
        return FitFileName(base, number + suffix) + number;
    };
    newName = numbered(n);
    while (fileExistsOnDisk(dir + newName + suffix)) {
        ++n;
        newName = numbered(n);
    }
    return dir + newName + suffix;
}

QString UniqueFilePath(const QString &path)
{
    if (!fileExistsOnDisk(path))
        return path;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // A path without any '/' is returned unchanged even though it exists.
    if (slash < 0)
        return path;

    const QString dir = path.left(slash + 1);
    const QString file = path.mid(slash + 1);
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    // The last dot splits off the extension: "a.tar.gz" gives base "a.tar" and extension "gz".
    QString base = dot >= 0 ? file.left(dot) : file;
    const QString extension = dot >= 0 ? file.mid(dot + 1) : QString();
    // At most 100 characters, never splitting a surrogate pair.
    if (base.size() > 100)
        base.truncate(base.at(99).isHighSurrogate() ? 99 : 100);

    if (base.endsWith(QLatin1Char(']'))) {
        const qsizetype open = base.lastIndexOf(QLatin1Char('['));
        qint64 ignored = 0;
        // A trailing counter is dropped so numbering restarts instead of stacking. For "x[0003]",
        // open is 1 and the text between the brackets is mid(2, 4) = "0003", so base becomes "x".
        // It is probed as "x.ext", then "x[0001].ext" and upwards.
        if (open >= 0 && plainNumber(base.mid(open + 1, base.size() - open - 2), ignored))
            base = base.left(open);
    }

    // A name ending in a dot, or having no dot, gets no suffix at all.
    const QString suffix = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
    QString candidate = dir + FitFileName(base, suffix) + suffix;
    qint64 n = 0;
    while (fileExistsOnDisk(candidate)) {
        ++n;
        const QString number = QLatin1Char('[') + counter(n, 4) + QLatin1Char(']');
        candidate = dir + FitFileName(base, number + suffix) + number + suffix;
    }
    return candidate;
}

bool IsOverSizeLimit(qint64 bytes, double maxMB)
{
    // Mebibytes: with maxMB 1.0, 1048577 bytes is over the limit and 1048576 is not.
    return double(bytes) / 1024.0 / 1024.0 > maxMB;
}

QString ShortLetterRun(const QString &text)
{
    qsizetype n = 0;
    while (n < text.size()) {
        const QChar c = text.at(n);
        if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            break;
        ++n;
    }
    // Counting stops at the first non-letter, so "jpeg2000" yields "jpeg", while a run of six
    // letters such as "abcdef" yields empty.
    return n > 5 ? QString() : text.left(n);
}

QString FileSystemPath(const QString &path)
{
    // Only a single trailing dot after a real name: "x." is "x", but "x..",
    // "." and ".." are left as they are.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // fileLength counts the characters after the last '/'; with no slash, slash is -1 and it is
    // the whole path. "dir/x." has fileLength 2 and becomes "dir/x"; "dir/." has 1 and stays.
    const qsizetype fileLength = path.size() - slash - 1;
    if (fileLength >= 2 && path.endsWith(QLatin1Char('.')) && path.at(path.size() - 2) != QLatin1Char('.'))
        return path.left(path.size() - 1);
    return path;
}

bool OpenPartFile(QFile &file, const QString &target, QIODevice::OpenMode extra)
{
    const QFileInfo info(FileSystemPath(target));
    const QString dir = info.absolutePath();
    // The target goes through FileSystemPath so the part file sits in the folder the final move
    // writes to.
    if (info.isDir() || !QFileInfo(dir).isDir())
        return false;
    // A bounded name: the target's own may already use all the bytes a name
    // can have.
    QString stem = info.fileName().left(40);
    // left(40) counts UTF-16 units and may end on a high surrogate, which is dropped.
    if (!stem.isEmpty() && stem.back().isHighSurrogate())
        stem.chop(1);
    for (int attempt = 0; attempt < 8; ++attempt) {
        // The random part is eight zero-padded hex digits from the global generator.
        const QString name = QStringLiteral("%1/.%2.%3.part")
                                 .arg(dir, stem)
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        file.setFileName(name);
        // NewOnly makes open fail on an existing name, so no file is truncated. Up to eight random
        // names are tried.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly | extra))
            return true;
        if (!QFileInfo::exists(name))
            break; // not a name clash: other names will not help
    }
    return false;
}

namespace {
std::filesystem::path nativePath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    // Windows takes the UTF-16 text directly; elsewhere encodeName gives the local 8-bit bytes.
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}
} // namespace

bool ReplaceFile(const QString &from, const QString &to)
{
    std::error_code ec;
    // The error_code overload reports failure instead of throwing. A rename across file systems
    // fails, which sends MoveFileInto to its copy path.
    std::filesystem::rename(nativePath(from), nativePath(to), ec);
    return !ec;
}

bool MoveFileInto(const QString &from, const QString &to)
{
    if (ReplaceFile(from, to))
        return true;
    QFile source(from);
    QFile part;
    bool ok = source.open(QIODevice::ReadOnly) && OpenPartFile(part, to);
    if (ok) {
        QByteArray buffer;
        while (ok && !source.atEnd()) {
            // Reads come in 256 KiB blocks. An empty read before atEnd counts as a failure.
            buffer = source.read(256 * 1024);
            ok = !buffer.isEmpty() && part.write(buffer) == buffer.size();
        }
        // Flushing before close lets a failed last write show up. On any failure the part file is
        // removed, so `to` is left as it was.
        ok = ok && part.flush();
        part.close();
        ok = ok && ReplaceFile(part.fileName(), to);
        if (!ok)
            part.remove();
    }
    source.close();
    QFile::remove(from);
    return ok;
}
