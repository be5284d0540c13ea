#pragma once

#include <QWidget>

#include <memory>

class ReportOutput;

// The pages of a report run as they will print: one below the other, or one at a time (Page Up and Page
// Down turn them).
class ReportPreview : public QWidget {
    Q_OBJECT
public:
    explicit ReportPreview(QWidget* parent = nullptr);

    // The output to show (null shows nothing). The preview shares it: a report being run anew meanwhile
    // (whose engine has already dropped the old output) leaves the old pages readable until the new ones come.
    void setOutput(std::shared_ptr<const ReportOutput> output);
    const ReportOutput* output() const { return m_output.get(); }
    void setContinuous(bool on);
    bool isContinuous() const { return m_continuous; }
    void setPage(int page);
    int page() const { return m_page; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void relayout();

    std::shared_ptr<const ReportOutput> m_output;
    bool m_continuous = true;
    int m_page = 0;
};
