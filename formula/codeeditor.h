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
    // A wizard this installation lacks: the user is told, the text stays as it is.
    void missingWizard(const QString& what);

    VelEditor* textEditor;
    QPushButton* assistant;
    QPushButton* quick;
};
