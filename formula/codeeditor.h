#pragma once

#include <QGroupBox>

class QPushButton;
class VelEditor;

// The box in which one formula is written: the code editor under a tip, the formula assistant's
// menu of wizards and the quick generation button.
class CodeEditor : public QGroupBox {
    Q_OBJECT
public:
    explicit CodeEditor(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    bool isModified() const;
    void setModified(bool modified);
    void setReadOnly(bool readOnly);
    VelEditor* editor() const { return textEditor; }
    QPushButton* assistantButton() const { return assistant; }
    QPushButton* quickButton() const { return quick; }

public slots:
    void basicOut();
    void glassOut();
    void addonOut();
    void proximateMatterOut();
    void echelonOut();
    void rectangleOut();
    void quickOut();
    void ifAsk();
    void input();
    void multiSelect();
    void configProcess();
    void insertCmd(const QString& cmd);
    void insertHeader();

signals:
    void codeModified(bool modified);

private:
    // An output wizard, shown without blocking; its text goes in at the cursor when the user confirms it.
    template <typename Wizard> void openOutputWizard();
    // A command wizard, run modally; its text goes in at the cursor only when it ends accepted.
    template <typename Wizard> void runCommandWizard();

    VelEditor* textEditor;
    QPushButton* assistant;
    QPushButton* quick;
};
