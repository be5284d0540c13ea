/*
 * Prepares the search dialog: keyword completion fed through setCodeList(), time bounds shown to
 * the second, and an end time renewed at each showing.
 */
#include "stamakesearchpanel.h"

#include <QCompleter>
#include <QStringListModel>

StaMakeSearchPanel::StaMakeSearchPanel(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    cbSearchNow->hide();
    codeModel = new QStringListModel;
    completer = new QCompleter(codeModel, this);
    leSearch->setCompleter(completer);
    // Both bounds down to the second, as the step times are stored.
    dteFrom->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    dteTo->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

StaMakeSearchPanel::~StaMakeSearchPanel()
{
    // The completer goes before the model it reads. The model was created without a parent, so it
    // has to be deleted here.
    delete completer;
    delete codeModel;
}

void StaMakeSearchPanel::setCodeList(const QStringList& codes)
{
    codeModel->setStringList(codes);
}

void StaMakeSearchPanel::showEvent(QShowEvent* event)
{
    // When the day has changed since the last showing, this emits dateChanged, which StaMake
    // answers by filtering again.
    dteTo->setDateTime(QDateTime::currentDateTime());
    QDialog::showEvent(event);
}
