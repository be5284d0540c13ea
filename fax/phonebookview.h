#pragma once

#include <QTableView>

class PhoneBookModel;

// The phone book as a table: the installed phone book model, whole rows, no editing, the id column hidden.
// Every view shares the one model and with it its filter.
class PhoneBookView : public QTableView {
    Q_OBJECT
public:
    explicit PhoneBookView(QWidget* parent = nullptr);

    QString currentName() const;
    QString currentFax() const;
    PhoneBookModel* phoneBook() const { return m_model; }

public slots:
    // Filters the phone book by the keyword, keeping the scroll positions.
    void search(const QString& keyword);

private:
    PhoneBookModel* m_model;
};
