#pragma once

#include "ui_makegivedlg.h"

#include <QDialog>
#include <QList>

// Shares steps of one production step out among workers: the steps wait in the source list, a
// selection of them moves to a worker picked from the worker list as a group, and saving writes the
// groups to the work log in one go. The groups stay until saved, cancelled or the dialog is closed.
class MakeGiveDlg : public QDialog, public Ui::MakeGiveDlg {
    Q_OBJECT
public:
    explicit MakeGiveDlg(QWidget* parent = nullptr);
    ~MakeGiveDlg() override;

    // False (nothing changed) when another step is current.
    bool setCurrentStep(const QString& step);
    QString currentStep() const { return current; }
    void addStepItems(const QList<int>& stepItemIds);
    QList<int> listedIds() const { return ids; }
    // Gives one step to the worker and marks it assigned; false when the step is gone. A saved batch gives
    // each of its steps through it, in the transaction that writes their work log rows.
    static bool giveStepItem(int stepItemId, const QString& worker);

public slots:
    void reject() override;

signals:
    void logSaved();
    void viewLog();

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void assign();
    void saveToLog();
    void delFrom();
    void rollback();
    void cancel();

private:
    void refreshSource();
    void resetCurrentStep();
    // Empties both lists and the current step.
    void clearAll();
    static QStringList headers();

    QList<int> ids;
    QString current;
};
