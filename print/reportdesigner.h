#pragma once

#include "ui_reportdesigner.h"

#include <QMainWindow>

// The report template editor, a program of its own started with the template file as its only argument:
// the template's text in the code editor, its form checked on every save with the errors listed by line.
class ReportDesigner : public QMainWindow, public Ui::ReportDesigner {
    Q_OBJECT
public:
    explicit ReportDesigner(QWidget* parent = nullptr);

    // Reads the file into the editor; false (said in the status bar) when it cannot be read.
    bool openFile(const QString& path);
    QString fileName() const { return path; }

public slots:
    // Writes the text whole into the file and lists the template's errors; false when it was not written.
    bool save();
    // Lists the errors of the text without saving; true when there are none.
    bool check();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The user has answered the question about closing: the close asked again now goes through.
    bool closeAgreed = false;
    void goToError(QListWidgetItem* item);

    QString path;
};
