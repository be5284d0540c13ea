#pragma once

#include <QDialog>
#include <QTableView>

#include <functional>

class QSqlTableModel;

// A master list (regions, shops, salesmen...) with its edit form for adding and changing a row.
// The derived views hand over their model, the model's remove and the form in setUp().
class MasterListView : public QTableView {
    Q_OBJECT
public:
    // The field of the current row in that column; empty without one.
    QString currentField(int column) const;

public slots:
    void add();
    void del();
    void edit();
    void refresh();
    // Narrows the list to the names that contain the keyword; an empty keyword shows all.
    void setNameKeyword(const QString& keyword);

protected:
    // What the user is told when there is nothing to work on or a row cannot be deleted.
    struct Notices {
        QString noCurrent; // edit without a current row; empty: nothing is said
        QString noSelection; // delete without selected rows
        QString deleteFailed;
        bool infoDlg = false; // through XInfoDlg rather than a plain message box
    };
    // Opens the form on the row with that id, or on a new row for -1; true once accepted.
    using FormFn = bool (*)(QWidget* parent, int id);

    explicit MasterListView(QWidget* parent);

    // Shows and selects the model (owned by the view), its id column hidden; a delete removes rows of its table.
    void setUp(QSqlTableModel* model, FormFn form, const Notices& notices);

    template <class Form> static bool execForm(QWidget* parent, int id)
    {
        Form form(parent);
        if (id != -1)
            form.load(id);
        return form.exec() == QDialog::Accepted;
    }

private:
    void tell(const QString& title, const QString& text);
    // Reads the list by `read`, keeping the scroll position.
    void reread(const std::function<void()>& read);

    QSqlTableModel* m_model = nullptr;
    FormFn m_form = nullptr;
    Notices m_notices;
};
