#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

// Every place the program turns a text into a number is found in its compiled code, whatever the form of the
// source (a field's text read straight, a text read into a variable first, a prompt's answer, a cell, a
// helper taking a QString): each call of a toolkit or C library conversion from text is listed with the
// program function it stands in. A typed text is read by the one number road (NumberText, through
// NumberField for a field, a cell or a prompt), which refuses,
// naming the field, what is no number; any other conversion is of a text nobody typed and is listed below
// with why.
class TestNumberReads : public QObject {
    Q_OBJECT

    struct Conversion {
        QString file;
        int line = 0;
        QString function;
        QString symbol;
    };

    // Conversions of text to a number: QString, QStringView, QLocale, QByteArray and the C library's.
    static const QRegularExpression& converts()
    {
        static const QRegularExpression re(
            QStringLiteral("^(_ZNK7QString\\d+to(Double|Float|Int|UInt|Long|ULong|LongLong|ULongLong|Short|UShort)E"
                           "|_ZN7QString17toIntegral_helperE"
                           "|_ZNK11QStringView\\d+to(Double|Float|Int|UInt|Long|ULong|LongLong|ULongLong|Short|UShort)E"
                           "|_ZNK7QLocale\\d+to(Double|Float|Int|UInt|Long|ULong|LongLong|ULongLong|Short|UShort)E"
                           "|_ZNK10QByteArray\\d+to(Double|Float|Int|UInt|Long|ULong|LongLong|ULongLong|Short|UShort)E"
                           "|_ZN10QByteArray17toIntegral_helperE"
                           "|_ZNSt7__cxx114sto"
                           "|(__isoc99_)?sscanf$|strto(d|f|ld|l|ul|ll|ull)$|ato(i|l|ll|f)$)"));
        return re;
    }

    // "Class::function" from a demangled name: no return type, parameters or lambda inside it.
    static QString functionName(QString name)
    {
        name.remove(QStringLiteral("(anonymous namespace)::"));
        name = name.left(name.indexOf(QLatin1Char('(')));
        const int space = name.lastIndexOf(QLatin1Char(' '));
        return space < 0 ? name : name.mid(space + 1);
    }

    // The function whose body holds a line of a source: the nearest definition above it, as the program's
    // sources are laid out (a definition starts at the left margin, or one level in inside a namespace). The
    // line table places a call exactly, while the names of inlined frames vary with the compiler's choices.
    static QString enclosingFunction(const QString& path, int line)
    {
        static QHash<QString, QStringList> texts;
        auto text = texts.find(path);
        if (text == texts.end()) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return QString();
            text = texts.insert(path, QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')));
        }
        static const QRegularExpression definition(
            QStringLiteral("^(?: {4})?(?!(?:if|for|while|switch|return|else|case|do|delete|new|emit)\\b)"
                           "(?:[A-Za-z_][\\w:<>,*&~ ]*?\\s)?([A-Za-z_~][\\w:~]*)\\((?!.*;\\s*$)"));
        // Its body's brace stands alone on a line of the definition's own margin (a statement's lambda opens at
        // the end of its line).
        const auto opensBody = [&](int at) {
            const int margin = int(text->at(at).size() - text->at(at).trimmed().size());
            const QString brace = QString(margin, QLatin1Char(' ')) + QLatin1Char('{');
            for (int next = at; next < text->size() && next < at + 12; ++next) {
                const QString& l = text->at(next);
                if (l == brace)
                    return true;
                if (l.trimmed().endsWith(QLatin1Char(';')) || (next > at && l.trimmed().endsWith(QLatin1Char('{'))))
                    return false;
            }
            return false;
        };
        for (int at = qMin(line, int(text->size())) - 1; at >= 0; --at) {
            const QRegularExpressionMatch match = definition.match(text->at(at));
            if (match.hasMatch() && opensBody(at))
                return match.captured(1);
        }
        return QString();
    }

    static QString run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // The conversions one object file calls, each at the innermost program line it was inlined into.
    static QList<Conversion> conversionsOf(const QString& object, const QDir& sources, bool* lines)
    {
        // Relocations per section: "RELOCATION RECORDS FOR [.text]:" then "offset type symbol".
        QHash<QString, QList<QPair<QString, QString>>> bySection;
        QString section;
        const QStringList relocations = run(QStringLiteral("objdump"), { QStringLiteral("-r"), object })
                                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& line : relocations) {
            if (line.startsWith(QLatin1String("RELOCATION RECORDS FOR ["))) {
                section = line.section(QLatin1Char('['), 1).section(QLatin1Char(']'), 0, 0);
                continue;
            }
            const QStringList parts = line.simplified().split(QLatin1Char(' '));
            if (parts.size() < 3 || !section.startsWith(QLatin1String(".text")))
                continue;
            const QString symbol = parts.at(2).section(QLatin1Char('-'), 0, 0).section(QLatin1Char('+'), 0, 0);
            if (converts().match(symbol).hasMatch())
                bySection[section] << qMakePair(QStringLiteral("0x") + parts.at(0), symbol);
        }
        QList<Conversion> found;
        for (auto it = bySection.cbegin(); it != bySection.cend(); ++it) {
            QStringList arguments { QStringLiteral("-e"), object, QStringLiteral("-j"), it.key(), QStringLiteral("-f"),
                QStringLiteral("-C"), QStringLiteral("-i"), QStringLiteral("-a") };
            for (const auto& call : it.value())
                arguments << call.first;
            // Per address: the address, then pairs of function and file:line from the innermost inline frame out.
            const QStringList out = run(QStringLiteral("addr2line"), arguments).split(QLatin1Char('\n'));
            // A call inside an out-of-line copy of a toolkit inline function has no program frame: its callers call
            // that copy, which is itself a conversion listed where they are.
            int call = -1;
            bool placed = true;
            for (int i = 0; i < out.size(); ++i) {
                const QString& text = out.at(i);
                if (text.startsWith(QLatin1String("0x"))) {
                    ++call;
                    placed = false;
                    continue;
                }
                if (placed || call < 0 || i + 1 >= out.size())
                    continue;
                const QString where = out.at(++i).section(QLatin1Char(' '), 0, 0);
                const QString file = where.section(QLatin1Char(':'), 0, -2);
                if (file == QLatin1String("??"))
                    *lines = false;
                if (!QFileInfo(file).isAbsolute())
                    continue;
                const QString relative = sources.relativeFilePath(file);
                if (relative.startsWith(QLatin1String("..")))
                    continue;
                placed = true;
                // A tool of the build (the pinyin table's maker) and a copy of a source removed since are no
                // part of the program.
                if (relative.startsWith(QLatin1String("data/")) || relative.startsWith(QLatin1String("tests/"))
                    || relative.startsWith(QLatin1String("bench/")) || !QFileInfo::exists(file))
                    continue;
                const int line = where.section(QLatin1Char(':'), -1).toInt();
                const QString function = enclosingFunction(file, line);
                found << Conversion { relative, line, function.isEmpty() ? functionName(text) : function,
                    it.value().at(call).second };
            }
        }
        return found;
    }

private slots:
    void everyTextToNumberIsRead()
    {
        // Where a text becomes a number and why it is no typed text; each entry is "file function".
        const QString road = QStringLiteral("the number road");
        const QString stored = QStringLiteral("a value the program stored, or the server gives back");
        const QString file = QStringLiteral("a file the program or a tool wrote, read as that tool writes numbers");
        const QString made = QStringLiteral("a text the program made itself (an id on a row, a code, a mark)");
        const QString server = QStringLiteral("what a server or the system answers");
        const QHash<QString, QString> notTyped {
            // The one reader of typed numbers (NumberText), whose fields, cells and prompts (NumberField)
            // refuse, naming the field, what it cannot read.
            { "kit/numbertext.cpp read", road },
            // A sheet's cell is typed, by whoever filled the sheet: the import refuses one that is no number
            // naming its row and column, before this reads the cell it took.
            { "customers/customerimporter.cpp discountReads",
                "a sheet's cell, refused naming its row and column when it is no number" },
            { "customers/customerimporter.cpp insert", "a sheet's cell that discountReads took" },
            { "db/backup.cpp DbConnection::cleanUpRestore", made },
            { "db/backup.cpp restoreAccount", server },
            { "db/backup.cpp idsHaveRoom", server },
            { "db/dumploader.cpp DumpLoader::run", server },
            { "db/dumpscript.cpp literalBytes", file },
            { "db/jobconnection.cpp PrivateConnection::failed", server },
            { "db/restorecleanup.cpp takeAway", server },
            { "db/serverwaitlimit.cpp ServerWaitLimit::open", server },
            { "db/backup.cpp acceptedShape", file },
            { "db/backup.cpp packetLimit", server },
            { "db/backup.cpp restorable", file },
            { "db/backup.cpp DbConnection::Restore::judge", file },
            { "db/backup.cpp DbConnection::Restore::load", server },
            { "db/dbconfig.cpp portOf", file },
            { "db/dbconnection.cpp DbConnection::describeError", server },
            { "db/dbconnection.cpp DbConnection::needsSupport", server },
            { "db/dbserverprocess.cpp parentOf", server },
            { "db/dbserverprocess.cpp DbServerProcess::repairAccount", server },
            { "db/dbserverprocess.cpp serverOf", server },
            { "db/dbserverprocess.cpp serverUses", server },
            { "db/dbupgrade.cpp definedType", server },
            { "db/dbupgrade.cpp renumberCodes", stored },
            { "db/filelimit.cpp FileLimit::fits", server },
            { "db/recordsql.cpp numberText", stored },
            { "design/designexport.cpp value", file },
            { "design/piclistview.cpp PicListView::idOf", made },
            { "entry/doormodel.cpp sizeParts", stored },
            { "entry/orderitemmodel.cpp OrderItemModel::getMoneySumByOrders", made },
            { "entry/orderitemtexts.cpp OrderItemModel::getCountInParens", made },
            { "fax/faxconfig.cpp FaxConfig::load", file },
            { "fax/faxserverclient.cpp FaxServerClient::openData", server },
            { "fax/faxserverclient.cpp FaxServerClient::readReply", server },
            { "fax/faxserverclient.cpp FaxServerClient::received", server },
            { "fax/messagedelegate.cpp MessageDelegate::progressOf", made },
            { "formula/designbox.cpp DesignBox::reportError", server },
            // What a formula hands over: a number is shown rounded, any other text as it is.
            { "formula/orderformscript.cpp OrderFormScript::descTag", made },
            { "inventory/autostockutil.cpp parsePart", made },
            // The remainders a bar's stock-out line noted as the stock code wrote them.
            { "inventory/autostockutil.cpp AutoStockUtil::readLeftoverReport", made },
            { "inventory/stockcode.cpp readDay", stored },
            { "kit/excelhelper.cpp ExcelHelper::refusedRow", server },
            { "kit/excelhelper.cpp countOf", file },
            { "kit/excelhelper.cpp isNumber", made },
            { "kit/localsetting.cpp hideColumns", stored },
            { "kit/pdftextlayer.cpp PdfTextLayer::mend", file },
            { "kit/pdftextlayer.cpp fromHex", file },
            { "kit/pdftextlayer.cpp parseCMap", file },
            { "kit/systemparam.cpp SystemParam::getDouble", stored },
            { "kit/systemparam.cpp SystemParam::getInt", stored },
            { "kit/xsetting.cpp XSetting::restoreHiddenColumns", stored },
            { "orders/ordermodel.cpp OrderModel::newCode", stored },
            { "orders/ordermodel.cpp serialAfter", stored },
            { "orders/orderstatistics.cpp add", server },
            { "orders/orderstatistics.cpp value", server },
            { "print/printedpages.cpp PrintedPages::links", made },
            { "print/printedpages.cpp PrintedPages::markedIds", made },
            { "print/printpictures.cpp PrintPictures::fitted", made },
            { "print/printwizard.cpp PrintWizard::updateCurrentOrderId", made },
            { "print/reportdesigner.cpp ReportDesigner::goToError", made },
            // A report template and the id lists the program hands its query.
            { "print/reportengine.cpp field", file },
            { "print/reportengine.cpp prepare", made },
            { "print/reportengine.cpp cell", file },
            { "print/reportengine.cpp parse", file },
            { "print/reportfetch.cpp valueOf", stored },
            { "process/makegivedlg.cpp MakeGiveDlg::rollback", made },
            { "process/makegivedlg.cpp MakeGiveDlg::saveToLog", made },
            { "sales/salemodel.cpp serialAfter", stored },
            { "screen/abstractparammodel.cpp AbstractParamModel::getDouble", stored },
            { "screen/abstractparammodel.cpp AbstractParamModel::getInt", stored },
            // A size picked from the box's own list: the box takes no typing.
            { "shell/systemparamdlg.cpp SystemParamDlg::changeFontSize", made },
            { "wizards/wizardtext.cpp markers", made },
        };
        const QDir sources(QStringLiteral(QUARN_SOURCE_DIR));
        QStringList objects;
        // Only the compiler's objects: servers the tests run keep files of their own in the build folder
        // (cupsd's "printers.conf.O" backups among them).
        QDirIterator it(QStringLiteral(QUARN_BINARY_DIR), { QStringLiteral("*.o") }, QDir::Files | QDir::CaseSensitive,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString object = it.next();
            if (object.contains(QLatin1String("/CMakeFiles/")))
                objects << object;
        }
        QVERIFY2(!objects.isEmpty(), "no object files in the build folder");
        QStringList unread;
        QSet<QString> used;
        bool lines = true;
        for (const QString& object : std::as_const(objects)) {
            const QString relative = QDir(QStringLiteral(QUARN_BINARY_DIR)).relativeFilePath(object);
            if (relative.startsWith(QLatin1String("tests/")) || relative.startsWith(QLatin1String("bench/")))
                continue;
            for (const Conversion& c : conversionsOf(object, sources, &lines)) {
                const QString key = c.file + QLatin1Char(' ') + c.function;
                if (notTyped.contains(key))
                    used << key;
                else
                    unread << QStringLiteral("%1:%2 %3 (%4)").arg(c.file).arg(c.line).arg(c.function, c.symbol);
            }
        }
        if (!lines)
            QSKIP("the program was built without line information (debug info): the conversions cannot be placed");
        unread.removeDuplicates();
        unread.sort();
        // One line each: the test's own message is cut short.
        for (const QString& place : std::as_const(unread))
            qWarning().noquote() << "a text made a number off the number road:" << place;
        QVERIFY2(unread.isEmpty(), qPrintable(QStringLiteral("%1 conversions off the number road").arg(unread.size())));
        // An entry that matches nothing any more would let the next conversion of that name through unseen.
        QStringList stale;
        for (auto entry = notTyped.cbegin(); entry != notTyped.cend(); ++entry)
            if (!used.contains(entry.key()))
                stale << entry.key();
        stale.sort();
        for (const QString& entry : std::as_const(stale))
            qWarning().noquote() << "listed, but no conversion there:" << entry;
        QVERIFY2(stale.isEmpty(), qPrintable(QStringLiteral("%1 listed places convert nothing").arg(stale.size())));
    }
};

QTEST_MAIN(TestNumberReads)
#include "tst_numberreads.moc"
