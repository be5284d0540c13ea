#pragma once

#include "ui_salesearchpanel.h"

#include <QDate>
#include <QDialog>

// The search of the sales window: a date range and a keyword found in customer, code or note. Modeless;
// hiding it keeps what was typed.
class SaleSearchPanel : public QDialog, public Ui::SaleSearchPanel {
    Q_OBJECT
public:
    explicit SaleSearchPanel(QWidget* parent = nullptr);

signals:
    void needSearch(const QDate& from, const QDate& to, const QString& keyword);

public slots:
    void doSearch();
};
