#pragma once

#include <QByteArray>
#include <QDialog>

namespace Ui {
class PicListDlg;
}

// The picture library chooser: a double click on a picture takes it and accepts the dialog.
class PicListDlg : public QDialog {
    Q_OBJECT
public:
    explicit PicListDlg(QWidget* parent = nullptr);
    ~PicListDlg() override;

    // The chosen picture, set when the dialog was accepted.
    int picId = -1;
    QString picName;
    QByteArray picData;

public slots:
    void search();
    void doSelected(int id);

private:
    Ui::PicListDlg* ui;
};
