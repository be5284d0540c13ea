#pragma once

#include <QDialog>

class EditGuard;
class ImageEditorLauncher;
class PicListModel;

namespace Ui {
class PicListForm;
}

// Adds or edits one picture of the library: its name and its image, from a PNG file or drawn
// in the image editor on the picture's working file.
class PicListForm : public QDialog {
    Q_OBJECT
public:
    explicit PicListForm(QWidget* parent = nullptr);
    ~PicListForm() override;

    void load(int id);
    // Takes the picture from a file (what browsePic() does once a file was chosen).
    void loadPicFile(const QString& path);
    const PicListModel* record() const { return m_record; }
    ImageEditorLauncher* editor() const { return m_editor; }

    int picId = -1;

public slots:
    void save();
    void cancel();
    void browsePic();
    void launchMspaint();
    void autoLoadPic();
    // Every way out without saving (the cancel button, Escape, the title bar's close) drops the
    // row that a start of the image editor stored for a new picture.
    void reject() override;

private:
    EditGuard* m_edits = nullptr;
    bool takePicture(const QString& path);

    Ui::PicListForm* ui;
    PicListModel* m_record;
    ImageEditorLauncher* m_editor = nullptr;
    bool editing = false;
    bool m_storedForEditor = false;
};
