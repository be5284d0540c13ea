#pragma once

// Small helpers the customer tests share.

#include <QAbstractButton>
#include <QApplication>
#include <QSqlQuery>
#include <QTextEdit>
#include <QTimer>
#include <functional>

namespace CustomersTest {

// The number of rows in that table; -1 when it cannot be counted.
inline int rowCount(const QString& table)
{
    QSqlQuery q(QString("SELECT COUNT(*) FROM `%1`").arg(table));
    return q.next() ? q.value(0).toInt() : -1;
}

// Runs f on the next modal dialog, once it is shown.
inline void onNextModal(const std::function<void(QWidget*)>& f)
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, f]() {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            f(modal);
        }
    });
    timer->start(20);
}

// Answers the next question dialog with the button of that text, keeping the question asked.
inline void answerQuestion(const QString& button, QString* question)
{
    onNextModal([=](QWidget* modal) {
        if (auto* text = modal->findChild<QTextEdit*>())
            *question = text->toPlainText();
        for (QAbstractButton* b : modal->findChildren<QAbstractButton*>())
            if (b->text().remove('&') == button)
                b->click();
    });
}

}
