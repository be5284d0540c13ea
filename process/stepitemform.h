#pragma once

#include "stepitemmodel.h"
#include "ui_stepitemform.h"

#include <QDialog>
#include <QMap>

// One production step entered by hand for an order line, or edited field by field.
class StepItemForm : public QDialog, public Ui::StepItemForm {
    Q_OBJECT
public:
    explicit StepItemForm(QWidget* parent = nullptr);

    // A new step of that order line, with the line's texts.
    void setOrderItem(int orderItemId);
    void load(int id);

public slots:
    void save();
    void fillDefaultWorker(const QString& stepName);
    void browseStepName();
    void browseWorker();
    void calculateMoney();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillLists();
    void showTime(QDateTimeEdit* edit, const QDateTime& time);
    static QDateTime timeOf(const QDateTimeEdit* edit);
    // The first time field holding text it cannot read (also when it has put its last time back since),
    // marked and with the focus, after telling the user which field and the form it reads; nullptr
    // when both read.
    QDateTimeEdit* refuseUnreadableTime();

    QMap<QString, QString> defaultWorkers;
    int orderItemId = -1;
    // The step as loaded: a save writes only what the user changed since.
    StepItemModel step { -1 };
    bool loadedFinished = false;
    // What was typed into a time field that could not read it, as it was when the field was left: the
    // field puts its last time back then, which a save must not take for the typed one.
    QMap<QDateTimeEdit*, QString> unreadable;
};
