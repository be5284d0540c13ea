// What the report template list says when a change is refused through no fault of the clerk's: a restore running,
// the template's row held by another workstation, the row deleted by another, the server lost.

#include "refusalroads.h"
#include "reportmodel.h"
#include "reportselectpanel.h"
#include "reportstore.h"
#include "reportview.h"
#include "reportwindow.h"
#include "testsupport.h"
#include "usermodel.h"

#include <QFile>
#include <QInputDialog>
#include <QSqlDatabase>
#include <QtTest>

using namespace RefusalRoads;

namespace {

const QString kName = QStringLiteral("临时报表");

// Returns the id of a freshly saved row, or -1 when the save fails. Rows under both names go
// first, because a rename that succeeds would leave its row under the second one.
int makeTemplate()
{
    QSqlQuery("DELETE FROM `report` WHERE `report_name` IN ('临时报表', '改名报表')");
    QFile::remove(ReportStore::reportFilePath(kName));
    ReportModel report;
    report.report_name = kName;
    report.tpl_content = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report title=\"临时\">\n"
                                        "  <query name=\"orders\">SELECT o.`code` FROM `order` o WHERE o.`id` IN "
                                        "(:ids[])</query>\n  <body><band query=\"orders\"><p><field column=\"code\"/>"
                                        "</p></band></body>\n</report>\n");
    return report.save() ? report.id : -1;
}

// Each road names the maker of its row, the table, and a function that opens the window, calls
// strike and returns the text of the message that came up.
QMap<QString, Road> roads()
{
    QMap<QString, Road> r;
    r["报表模板: 删除"] = { makeTemplate, "report", [](int, const std::function<void()>& strike) {
                               ReportWindow window("quarn");
                               ReportView* list = window.selectPanel()->list;
                               if (!list->selectReport(kName))
                                   return QStringLiteral("<no template shown>");
                               // The template is selected before strike, so the action starts from
                               // a list that was filled beforehand.
                               strike();
                               return shownBy([&] { list->del(); }, { "是(Y)" });
                           } };
    r["报表模板: 重命名"] = { makeTemplate, "report", [](int, const std::function<void()>& strike) {
                                 ReportWindow window("quarn");
                                 ReportView* list = window.selectPanel()->list;
                                 if (!list->selectReport(kName))
                                     return QStringLiteral("<no template shown>");
                                 strike();
                                 // The answers are queued before rename() is called: first the new
                                 // name is typed and accepted, then the default button is pressed
                                 // on the dialog that follows. The text of that last dialog is the
                                 // road's result.
                                 DialogScript dialogs;
                                 dialogs.then<QInputDialog>([](QInputDialog* d) {
                                     d->setTextValue(QStringLiteral("改名报表"));
                                     d->accept();
                                 });
                                 dialogs.pressDefault();
                                 list->rename();
                                 return dialogs.finish() ? dialogs.lastText() : QStringLiteral("<no message>");
                             } };
    return r;
}

// What the program sets up after the database.
void setUp()
{
    QVERIFY(!TestSupport::makeProgramDir().isEmpty());
    // A cloned connection copies the settings but starts closed, so it has to be opened before a
    // window built on "quarn" can use it.
    QSqlDatabase quarn = QSqlDatabase::cloneDatabase(QSqlDatabase::database(), "quarn");
    QVERIFY(quarn.open());
}

} // namespace

REFUSAL_ROADS_MAIN(roads, setUp)
