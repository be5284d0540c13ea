#include "reportstore.h"

#include "programdir.h"
#include "recordsql.h"
#include "reportmodel.h"
#include "transactionguard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlDatabase>

namespace {
QString g_lastError;

// Replaces the file whole, or leaves it as it was.
bool writeWhole(const QString& path, const QString& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    const QByteArray bytes = text.toUtf8();
    return file.write(bytes) == bytes.size() && file.commit();
}
}

QString ReportStore::reportsDir()
{
    return programDir() + QStringLiteral("/reports");
}

QString ReportStore::nameError(const QString& name)
{
    if (name.trimmed().isEmpty())
        return tr("报表名称不能为空");
    if (name.size() > 65)
        return tr("报表名称不能超过65个字符");
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return tr("报表名称不能含有 / 或 \\");
    if (name.startsWith(QLatin1Char('.')) || name.contains(QLatin1String("..")))
        return tr("报表名称不能以 . 开头，也不能含有 ..");
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return tr("报表名称不能含有控制字符");
    if (name != name.trimmed())
        return tr("报表名称的首尾不能是空格");
    return QString();
}

QString ReportStore::reportFilePath(const QString& name)
{
    if (!nameError(name).isEmpty())
        return QString();
    QString path = reportsDir() + QLatin1Char('/') + name;
    if (QFileInfo(path).suffix() != QLatin1String("xml"))
        path += QStringLiteral(".xml");
    return insideReports(path) ? path : QString();
}

bool ReportStore::insideReports(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    const QString folder = QDir::cleanPath(info.absolutePath());
    if (folder != QDir::cleanPath(reportsDir()) || info.fileName().startsWith(QLatin1Char('.')))
        return false;
    // A link inside the folder could point anywhere.
    return !info.isSymLink();
}

QString ReportStore::baseName(const QString& path)
{
    return QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0);
}

bool ReportStore::readFile(const QString& path, QString* text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        g_lastError = file.errorString();
        return false;
    }
    *text = QString::fromUtf8(file.readAll());
    return true;
}

ReportStore::Result ReportStore::fail(Result result, const QString& why)
{
    g_lastError = why;
    return result;
}

QString ReportStore::lastError()
{
    return g_lastError;
}

ReportStore::Result ReportStore::download(const QString& name, bool overwrite)
{
    const QString path = reportFilePath(name);
    if (path.isEmpty())
        return fail(BadName, nameError(name));
    if (QFile::exists(path) && !overwrite)
        return Ok;
    const ReportModel record(name);
    if (record.id < 0)
        return fail(NoRow, tr("数据库中没有报表 %1").arg(name));
    QDir().mkpath(reportsDir());
    if (!writeWhole(path, record.tpl_content))
        return fail(FileError, tr("无法写入文件 %1").arg(path));
    return Ok;
}

ReportStore::Result ReportStore::upload(const QString& name)
{
    const QString path = reportFilePath(name);
    if (path.isEmpty())
        return fail(BadName, nameError(name));
    QString text;
    if (!readFile(path, &text))
        return fail(NoFile, tr("无法读取文件 %1").arg(path));
    if (text.trimmed().isEmpty())
        return fail(EmptyFile, tr("文件 %1 是空的").arg(path));
    ReportModel record(name);
    if (record.id < 0)
        return fail(NoRow, tr("数据库中没有报表 %1").arg(name));
    record.tpl_content = text;
    if (!record.save())
        return fail(record.saveError() == Record::RowMissing ? NoRow : DatabaseError, record.saveErrorText());
    return Ok;
}

namespace {
// The root element's start tag, and its prints attribute.
const QRegularExpression& rootTag()
{
    static const QRegularExpression root(QStringLiteral("<report\\b[^>]*>"));
    return root;
}
const QRegularExpression& printsAttribute()
{
    static const QRegularExpression prints(QStringLiteral("\\sprints\\s*=\\s*(\"[^\"]*\"|'[^']*')"));
    return prints;
}

// What the root's prints="…" says; empty when it does not say.
QString printsMark(const QString& templateText)
{
    const QRegularExpressionMatch root = rootTag().match(templateText);
    if (!root.hasMatch())
        return QString();
    const QRegularExpressionMatch prints = printsAttribute().match(root.captured(0));
    return prints.hasMatch() ? prints.captured(1).mid(1).chopped(1).trimmed() : QString();
}

// What the template's queries read: "sale" when one reads a table of the sales, "order" when they read other
// tables only, empty when they read none.
QString readSubject(const QString& templateText)
{
    static const QRegularExpression query(QStringLiteral("<query\\b[^>]*>(.*?)</query\\s*>"),
        QRegularExpression::DotMatchesEverythingOption | QRegularExpression::CaseInsensitiveOption);
    // A table after FROM, JOIN or a comma of a FROM list, quoted or not, with or without its database's name.
    static const QRegularExpression table(QStringLiteral("(?:\\bFROM|\\bJOIN|,)\\s*(?:`?\\w+`?\\s*\\.\\s*)?`?(\\w+)`?"),
        QRegularExpression::CaseInsensitiveOption);
    bool readsTables = false;
    for (QRegularExpressionMatchIterator q = query.globalMatch(templateText); q.hasNext();) {
        const QString statement = q.next().captured(1);
        for (QRegularExpressionMatchIterator t = table.globalMatch(statement); t.hasNext();) {
            const QString name = t.next().captured(1);
            if (name.compare(QLatin1String("sale"), Qt::CaseInsensitive) == 0
                || name.compare(QLatin1String("sale_item"), Qt::CaseInsensitive) == 0)
                return QStringLiteral("sale");
            readsTables = true;
        }
    }
    return readsTables ? QStringLiteral("order") : QString();
}
}

QString ReportStore::subjectOf(const QString& templateText)
{
    // The ids a template is given are sales' only where it reads sales, and orders' where it reads other tables,
    // whatever its root says (a file marked for one window may read the other's tables): what it prints is what
    // it reads. Only a template that reads no table is what its root says, or else the order list's.
    const QString read = readSubject(templateText);
    if (!read.isEmpty())
        return read;
    const QString marked = printsMark(templateText);
    return marked.isEmpty() ? QStringLiteral("order") : marked;
}

QString ReportStore::withSubject(const QString& templateText, const QString& subject)
{
    const QRegularExpressionMatch root = rootTag().match(templateText);
    if (!root.hasMatch())
        return templateText;
    QString tag = root.captured(0);
    tag.remove(printsAttribute());
    tag.insert(int(QStringLiteral("<report").size()), QStringLiteral(" prints=\"%1\"").arg(subject.toHtmlEscaped()));
    QString text = templateText;
    return text.replace(root.capturedStart(), root.capturedLength(), tag);
}

ReportStore::Result ReportStore::add(const QString& name, const QString& sourcePath, int* newId, const QString& subject)
{
    const QString path = reportFilePath(name);
    if (path.isEmpty())
        return fail(BadName, nameError(name));
    QString text;
    if (!readFile(sourcePath, &text))
        return fail(NoFile, tr("无法读取文件 %1").arg(sourcePath));
    if (text.trimmed().isEmpty())
        return fail(EmptyFile, tr("文件 %1 是空的").arg(sourcePath));
    // Its root says what it prints, as what it reads decides; the adding window's subject only where it reads
    // nothing.
    const QString read = readSubject(text);
    const QString prints = read.isEmpty() ? subject : read;
    if (!prints.isEmpty() && printsMark(text) != prints)
        text = withSubject(text, prints);
    TransactionGuard guard;
    // The name's row is locked (or its gap, when there is none), so two workstations adding one name meet here.
    if (RecordSql::value(QStringLiteral("SELECT `id` FROM `report` WHERE `report_name` = ? FOR UPDATE"), { name })
            .isValid())
        return fail(Exists, tr("报表已经存在"));
    ReportModel record;
    record.report_name = name;
    record.tpl_content = text;
    if (!record.save())
        return fail(record.saveError() == Record::Duplicate ? Exists : DatabaseError, record.saveErrorText());
    // A local file of that name left from before is put back when the row cannot be stored.
    QString before;
    const bool hadFile = QFile::exists(path) && readFile(path, &before);
    QDir().mkpath(reportsDir());
    if (!writeWhole(path, text))
        return fail(FileError, tr("无法写入文件 %1").arg(path));
    if (!guard.commit()) {
        if (hadFile)
            writeWhole(path, before);
        else
            QFile::remove(path);
        return fail(DatabaseError, RecordSql::failureText());
    }
    if (newId)
        *newId = record.id;
    return Ok;
}

ReportStore::Result ReportStore::rename(int id, const QString& newName)
{
    const QString newPath = reportFilePath(newName);
    if (newPath.isEmpty())
        return fail(BadName, nameError(newName));
    TransactionGuard guard;
    QVariantList row;
    if (!RecordSql::loadRow(
            QStringLiteral("SELECT `report_name` FROM `report` WHERE `id` = ? FOR UPDATE"), { id }, &row))
        return RecordSql::lastStatementFailed() ? fail(DatabaseError, RecordSql::failureText())
                                                : fail(NoRow, tr("这个报表已被删除"));
    const QString oldName = row.value(0).toString();
    const QVariant other
        = RecordSql::value(QStringLiteral("SELECT `id` FROM `report` WHERE `report_name` = ? FOR UPDATE"), { newName });
    if (other.isValid() && other.toInt() != id)
        return fail(Exists, tr("报表已经存在"));
    ReportModel record(id);
    record.report_name = newName;
    if (!record.save())
        return fail(record.saveError() == Record::Duplicate ? Exists
                : record.saveError() == Record::RowMissing  ? NoRow
                                                            : DatabaseError,
            record.saveErrorText());
    const QString oldPath = reportFilePath(oldName);
    const bool moveFile = !oldPath.isEmpty() && oldPath != newPath && QFile::exists(oldPath);
    if (moveFile) {
        if (QFile::exists(newPath))
            return fail(FileError, tr("文件 %1 已经存在").arg(newPath));
        if (!QFile::rename(oldPath, newPath))
            return fail(FileError, tr("无法重命名文件 %1").arg(oldPath));
    }
    if (!guard.commit()) {
        if (moveFile)
            QFile::rename(newPath, oldPath);
        return fail(DatabaseError, RecordSql::failureText());
    }
    return Ok;
}

ReportStore::Result ReportStore::remove(int id)
{
    TransactionGuard guard;
    QVariantList row;
    if (!RecordSql::loadRow(
            QStringLiteral("SELECT `report_name` FROM `report` WHERE `id` = ? FOR UPDATE"), { id }, &row))
        return RecordSql::lastStatementFailed() ? fail(DatabaseError, RecordSql::failureText())
                                                : fail(NoRow, tr("这个报表已被删除"));
    if (!ReportModel::remove(id))
        return fail(DatabaseError, RecordSql::failureText());
    // The file is moved aside first, so that it can come back when the row cannot be deleted.
    const QString path = reportFilePath(row.value(0).toString());
    const QString aside
        = path.isEmpty() ? QString() : reportsDir() + QStringLiteral("/.deleting-") + QFileInfo(path).fileName();
    const bool moveFile = !path.isEmpty() && QFile::exists(path);
    if (moveFile) {
        QFile::remove(aside);
        if (!QFile::rename(path, aside))
            return fail(FileError, tr("无法删除文件 %1").arg(path));
    }
    if (!guard.commit()) {
        if (moveFile)
            QFile::rename(aside, path);
        return fail(DatabaseError, RecordSql::failureText());
    }
    if (moveFile)
        QFile::remove(aside);
    return Ok;
}
