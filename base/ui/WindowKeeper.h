#pragma once
#include "ui/UiExport.h"
#include <QObject>
#include <QRect>
#include <QString>

class QWidget;

// What every framework window does for its procedure: restores its position and size from the
// INI section named after the procedure when it first shows and saves them when it closes
// (the MDI sub-window's when it has one), names the procedure to the error manager whenever
// the focus enters the window, and turns the focus highlight on.
class UI_EXPORT WindowKeeper : public QObject {
public:
    WindowKeeper(QWidget* window, const QString& procedure);
    const QString& procedure() const { return m_procedure; }
    // The first time it opens (no size kept yet), the window takes the size its contents ask
    // for, within the frame or the screen.
    void setFitContents(bool on) { m_fitContents = on; }
    static QString procedureOf(const QWidget* w);   // the procedure of the window holding w

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QWidget* frame() const;
    void place(bool kept);
    void fitContents();
    QRect room() const;
    QWidget* m_window;
    QString m_procedure;
    bool m_restored = false;
    bool m_fitContents = false;
};
