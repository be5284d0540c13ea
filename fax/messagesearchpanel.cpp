/*
 * Turns the entries of the search dock into one SQL condition and emits it for the message list to
 * apply. The search button sends it directly, while typing in the keyword field sends it through
 * searchNow(), which first checks the live-search box. filterText() reads the widgets each time,
 * so no search state is kept apart from them. The phone book fills the extra criteria once, when
 * the panel is built.
 */
#include "messagesearchpanel.h"

#include "messagemodel.h"
#include "phonebookmodel.h"
#include "sqlfilter.h"

#include <QKeyEvent>

MessageSearchPanel::MessageSearchPanel(QWidget* parent)
    : QDockWidget(parent)
{
    setupUi(this);
    // The range starts seven days back with both ends included: opened on the 15th, it covers the
    // 8th to the 15th.
    deFrom->setDate(QDate::currentDate().addDays(-7));
    deTo->setDate(QDate::currentDate());
    PhoneBookModel* book = PhoneBookModel::defaultModel();
    QStringList list;
    // Pairs each combo box with the phone book method that fills it; a box is enabled and filled
    // only when its method returns true.
    const QList<QPair<QComboBox*, bool (PhoneBookModel::*)(QStringList&)>> criteria { { cbRegion,
                                                                                          &PhoneBookModel::regionList },
        { cbProduct, &PhoneBookModel::productList }, { cbCustomerClass, &PhoneBookModel::customerClassList },
        { cbShop, &PhoneBookModel::shopList }, { cbSalesman, &PhoneBookModel::salesmanList } };
    for (const auto& c : criteria) {
        if ((book->*c.second)(list)) {
            c.first->setEnabled(true);
            c.first->addItems(list);
        }
    }
    connect(cbMore, &QCheckBox::clicked, this, &MessageSearchPanel::showMore);
    connect(pbSearch, &QPushButton::clicked, this, &MessageSearchPanel::search);
    connect(leKeywords, &QLineEdit::textChanged, this, &MessageSearchPanel::searchNow);
    gbCat->hide();
    // The fixed size follows the layout's size hint, so the panel grows and shrinks as showMore()
    // shows or hides the group.
    dockWidgetContents->layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void MessageSearchPanel::showMore()
{
    gbCat->setVisible(cbMore->isChecked());
}

QString MessageSearchPanel::filterText() const
{
    // The combo box shows its own wording, so it is mapped to the box text stored in
    // `message_type`; the "所有" entry matches neither test and adds no box condition below.
    QString type = cbTypes->currentText();
    if (type.contains(tr("接收")))
        type = MessageModel::inboxType();
    else if (type.contains(tr("发送")))
        type = MessageModel::outboxType();
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    // Rows without a finish time pass whatever the dates are, since a comparison with NULL would
    // drop them.
    QString filter
        = QStringLiteral(" ( (    `finish_time` >= %1     AND `finish_time` <= %2   )   OR `finish_time` IS NULL  )  ")
              .arg(SqlFilter::literal(QDateTime(deFrom->date(), QTime(0, 0, 0)).toString(format)),
                  SqlFilter::literal(QDateTime(deTo->date(), QTime(23, 59, 59)).toString(format)));
    if (!type.contains(tr("所有")))
        filter += QStringLiteral(
            " AND   (        message_type = %1         AND ( is_trash != %2 OR is_trash IS NULL )  ) ")
                      .arg(SqlFilter::literal(type), SqlFilter::literal(MessageModel::trashMark()));
    const QString keyword = leKeywords->text();
    // The keyword is put into its own piece before being appended, so a "%1" typed by the user is
    // not taken for a placeholder later.
    if (!keyword.isEmpty())
        filter += QStringLiteral(" AND (%1)")
                      .arg(SqlFilter::contains(
                          { QStringLiteral("title"), QStringLiteral("fax_num"), QStringLiteral("customer") }, keyword));
    return filter;
}

void MessageSearchPanel::search()
{
    emit sSearch(filterText());
}

void MessageSearchPanel::searchNow()
{
    if (cbShowNow->isChecked())
        search();
}

void MessageSearchPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        hide();
    // Accepting the event keeps keys that reach the panel from travelling on to its parent widget.
    event->accept();
}
