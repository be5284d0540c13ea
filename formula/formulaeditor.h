#pragma once

#include <QDockWidget>
#include <QPointer>

class CodeEditor;
class FormulaHelp;
class QToolButton;

// The floating window in which a design's basic and extended formula are edited, run and saved.
class FormulaEditor : public QDockWidget {
    Q_OBJECT
public:
    explicit FormulaEditor(QWidget* parent = nullptr);

    void setScript(const QString& script);
    void setScriptExt(const QString& script);
    QString script() const;
    QString scriptExt() const;
    // Asks whether to save a modified basic formula; true when the user says yes.
    bool maybeSave();
    void hideRunButton();
    void setReadOnly(bool readOnly);
    // Whether the basic formula and the save button can be used.
    void allowEditing(bool allowed);

    CodeEditor* basicBox() const { return basic; }
    CodeEditor* extendedBox() const { return extended; }

signals:
    void runScript();
    void saveScript();

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void formulaWizard();
    void showExample();
    void doExportScript();
    void doImportScript();

private:
    // The user has answered the question about closing: the close asked again now goes through.
    bool closeAgreed = false;
    CodeEditor* basic;
    CodeEditor* extended;
    QToolButton* tbRun;
    QToolButton* tbSave;
    QToolButton* tbClose;
    QToolButton* tbImport;
    QToolButton* tbExport;
    QToolButton* tbHelp;
    QToolButton* tbExample;
    QPointer<FormulaHelp> helpWindow;
};
