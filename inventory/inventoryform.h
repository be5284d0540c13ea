#pragma once

#include "ui_inventoryform.h"

#include <QDialog>
#include <functional>

class EditGuard;
class InventoryModel;

// One stock item created or changed: its warehouse, identity, prices, bar data, lists and picture.
// The stock quantity is never typed here (stock moves through documents and checks): a save writes
// only the fields the user changed, every number with its full value.
class InventoryForm : public QDialog, public Ui::InventoryForm {
    Q_OBJECT
public:
    enum ListKind { Categories, Manufacturers };
    // Opens the editor of one lookup list, modally, and gives the list's values as they are then; the
    // module that owns the lists sets it at start-up.
    static std::function<QStringList(QWidget* parent, ListKind list)> listEditor;
    // A stored picture at most this many bytes; a larger image is scaled down until it fits.
    static constexpr int PictureLimit = 256 * 1024;

    explicit InventoryForm(QWidget* parent = nullptr);

    // Typed changes are asked about before they are dropped.

    void reject() override;
    ~InventoryForm() override;

    void setWarehouse(const QString& warehouse);
    void setHandler(const QString& handler);
    void setItem(const QString& name, const QString& color, const QString& spec);
    const InventoryModel* item() const { return record; }
    // Takes the picture from an image file (browsePic() without its file dialog); false when the
    // file holds no image, the record then keeps its picture.
    bool takePicture(const QString& fileName);

public slots:
    void setEdit(int id);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void save();
    void reset();
    void browsePic();
    void clearPic();
    void browseCategory();
    void browseManufacturer();

private:
    bool checkInput();
    void showPicture();

    InventoryModel* record;

    EditGuard* m_edits = nullptr;
};
