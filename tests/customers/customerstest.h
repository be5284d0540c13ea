#pragma once

// Small helpers the customer tests share.

#include "testsupport.h"
#include <QAbstractButton>
#include <QApplication>

#include <QSqlQuery>
#include <QTextEdit>

namespace CustomersTest {

// The number of rows in that table; -1 when it cannot be counted.
inline int rowCount(const QString& table)
{
    QSqlQuery q(QString("SELECT COUNT(*) FROM `%1`").arg(table));
    return q.next() ? q.value(0).toInt() : -1;
}

// Answers the next question dialog with the button of that text, keeping the question asked.
inline void answerQuestion(const QString& button, QString* question)
{
    DialogAnswer::handleNext([=](QWidget* modal) {
        if (auto* text = modal->findChild<QTextEdit*>())
            *question = text->toPlainText();
        for (QAbstractButton* b : modal->findChildren<QAbstractButton*>())
            if (b->text().remove('&') == button)
                b->click();
    });
}

}
