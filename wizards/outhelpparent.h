#pragma once

#include "ui_outhelpparent.h"
#include "wizardtext.h"

#include <QDialog>

class ItemSelectPanel;
class QLabel;

// The common frame of the six output wizards: one output of the cutting list with its size, count
// and optional stock item. "确定" hands the generated text once through cmdDone() and closes.
class OutHelpParent : public QDialog, protected Ui::OutHelpParent {
    Q_OBJECT
public:
    explicit OutHelpParent(QWidget* parent = nullptr);
    ~OutHelpParent() override;

    // The formula text of the output; why none can be written is in lastError().
    virtual QString generate() = 0;
    QString lastError() const;
    // The variable name made from the output name.
    QString pinyinName() const;

signals:
    void cmdDone(const QString& text);
    void itemNameComming(int id);

public slots:
    void browseInventory();

protected slots:
    virtual void showCountTip();
    virtual void showSizeTip();
    virtual void fillItemInfo(int id);

private slots:
    void doOk();
    void autoCalc();
    void colorSetting();
    void specSetting();

protected:
    // Writes the text of one kind of output from the fields as they stand.
    QString generated(WizardText::Output::Kind kind);
    // Hides a row of the form: its label, its field and its tip button.
    static void hideRow(QLabel* label, QWidget* field, QWidget* tip = nullptr);

private:
    ItemSelectPanel* itemPanel = nullptr;
    QString m_error;
};
