#pragma once

#include "ui_pageformatedit.h"

#include <QDockWidget>
#include <QPointer>

class QLineEdit;
class TextEdit;

// The print format dock of the print console: picture sizes (applied at once for a look, stored on OK),
// the work form layout and its options, label page breaks, the brand switch and the confirmation note.
// Number fields take whole numbers only; a field that holds anything else stops apply and OK, marked.
class PageFormatEdit : public QDockWidget, public Ui::PageFormatEdit {
    Q_OBJECT
public:
    explicit PageFormatEdit(QWidget* parent = nullptr);

signals:
    void needReRender();

public slots:
    void save();
    // Named so in the console's print format vocabulary: applies the picture sizes without storing them.
    void applay();
    void cancel();
    void editOrderConfirmNote();
    void saveOrderConfirmNote();
    void switchWorkFormMode();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The number of each field, or false with the first field that holds no number marked.
    bool readNumbers(QList<int>& values);
    QList<QLineEdit*> numberFields() const;

    QPointer<TextEdit> noteEditor;
};
