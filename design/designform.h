#pragma once

#include <QDialog>
#include <QStringList>

class DesignModel;
class ImageEditorLauncher;

namespace Ui {
class DesignForm;
}

// The properties of one design: name, group, priority, tag and picture. The formulas are
// edited through the design's tile, not here.
class DesignForm : public QDialog {
    Q_OBJECT
public:
    explicit DesignForm(QWidget* parent = nullptr);
    ~DesignForm() override;

    void loadDesign(int id);
    void setGroupAndPriority(const QString& group, double priority);
    void setGroupText(const QString& group);
    // Takes the picture from a file (what browsePic() does once a file was chosen).
    void loadPicFile(const QString& path);
    // The design being edited; its picture is the form's current picture.
    const DesignModel* record() const { return m_record; }
    ImageEditorLauncher* editor() const { return m_editor; }

protected:
    void closeEvent(QCloseEvent* event) override;

public slots:
    // Asks before typed text is lost.
    void reject() override;
    void browsePic();
    void clearPic();
    void save();
    void setTag(const QString& text);
    void launchMspaint();
    void autoLoadPic();
    void cancel();

private:
    void initWidgets();
    void connectSignals();
    void showPicture(const QString& path);
    // Reads a picture file into the record; false (with the reason shown) when it can't.
    bool takePicture(const QString& path);
    // What the user can change, to tell whether anything was typed since the form was filled or saved.
    QStringList entered() const;
    void markUnchanged();

    Ui::DesignForm* ui;
    DesignModel* m_record;
    ImageEditorLauncher* m_editor = nullptr;
    QStringList m_unchanged;
    // The user said yes to leaving: reject() asked again now leaves.
    bool m_leaveAgreed = false;
};
