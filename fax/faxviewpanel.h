#pragma once

#include "ui_faxviewpanel.h"

#include <QDockWidget>

class FaxLabel;

// The preview dock of the fax window: the fax picture in a scroll area, zoom, fit to the window, the picture
// viewer and the signing button.
class FaxViewPanel : public QDockWidget, public Ui::FaxViewPanel {
    Q_OBJECT
public:
    explicit FaxViewPanel(QWidget* parent = nullptr);

    FaxLabel* label() const { return m_label; }
    double scaleFactor() const { return m_scale; }

public slots:
    void previewFaxImage(const QString& name);
    void viewFaxImage(const QString& name);
    void browseFaxImage(const QString& name);

private slots:
    void viewFaxImage();
    void browseFaxImage();
    void zoomIn();
    void zoomOut();
    void normalSize();
    void zoomFitWindow();
    void faxSign();

private:
    void scaleImage(double factor);

    double m_scale = 1.0;
    QString m_file;
    FaxLabel* m_label;
};
