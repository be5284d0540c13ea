#pragma once

#include <QPushButton>

class QLabel;

// A large, checkable, mutually exclusive box button of the fax window with its count at the right edge.
class NaviButton : public QPushButton {
    Q_OBJECT
public:
    explicit NaviButton(QWidget* parent = nullptr);

    void setCount(const QString& count);
    QString count() const;

private:
    QLabel* m_count;
};
