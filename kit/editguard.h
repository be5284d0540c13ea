#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>

class QDialog;
class QWidget;

// Keeps what a clerk typed into an editing form from being dropped unasked: the form's fields as they
// stood when it was shown (or last remembered) are compared with them when the form is left without
// saving, by Escape, its close button or the window's, and a change is asked about first. The form's
// reject() asks mayLeave() before it closes.
class EditGuard : public QObject {
    Q_OBJECT
public:
    // Watches the fields inside `fields` (the whole form when none): a form whose other fields keep what
    // was stored at once names the part that a leaving drops.
    explicit EditGuard(QDialog* form, QWidget* fields = nullptr);

    // The fields as they stand now are the form's unchanged state: after a load done while the form is
    // shown, or a save that keeps it open.
    void remember();
    // A field the form fills itself (a sum of its lines): its changes are none of the user's.
    void leaveOut(QWidget* field);
    // Whether a field holds other than what it held when remembered.
    bool changed() const;
    // True when the form may be left now: nothing changed (and no `otherChanges` of the form's own, such as
    // lines not yet saved), or the user has just agreed to drop the changes. Otherwise false, and the
    // question (`question`, or the guard's own) is asked once the event that is leaving (a key, a close, a
    // click) is done; a yes leaves again through the form's reject().
    bool mayLeave(bool otherChanges = false, const QString& question = QString());
    // The question asked.
    static QString questionText();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QDialog* m_form;
    QWidget* m_root;
    bool m_remembered = false;
    // The user said yes to leaving: the form's reject() asked again now leaves.
    bool m_agreed = false;
    QList<QPair<QPointer<QWidget>, QString>> m_fields;
    QList<QWidget*> m_leftOut;
};
