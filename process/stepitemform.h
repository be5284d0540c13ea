#pragma once

#include "stepitemmodel.h"
#include "ui_stepitemform.h"

#include <QDialog>
#include <QMap>

class EditGuard;

// One production step entered by hand for an order line, or edited field by field.
class StepItemForm : public QDialog, public Ui::StepItemForm {
    Q_OBJECT
public:
    explicit StepItemForm(QWidget* parent = nullptr);
    // Typed changes are asked about before they are dropped.
    void reject() override;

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

    QMap<QString, QString> defaultWorkers;
    int orderItemId = -1;
    // The step as loaded: a save writes only what the user changed since.
    StepItemModel step { -1 };
    bool loadedFinished = false;
    EditGuard* m_edits = nullptr;
};
