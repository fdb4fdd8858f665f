#pragma once
#include "MenuPlan.h"
#include <QMainWindow>
#include <QMap>

class QLabel;
class QMdiArea;
class QMenu;
class QPrinter;
class QTimer;

// The program's frame: the menu that starts every screen, the area the screens open in, and
// the status bar with the user, the version, the date and a ticking clock.
class MainFrame : public QMainWindow {
    Q_OBJECT
public:
    MainFrame();
    ~MainFrame() override;

    // What happens once the frame is on screen: status zones, the setup reminder, the rights.
    void opened();
    void hideForbiddenEntries();
    void tick();

    QMdiArea* area() const { return m_area; }
    QLabel* zone(int n) const { return m_zones[n - 1]; }
    // The action of a menu entry by its procedure or frame-command name (first one in menu order).
    QAction* action(const QString& target) const { return m_actions.value(target); }
    void runFrameCommand(const QString& command);

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void build(QMenu* menu, const MenuItem& item);
    QAction* addCommand(QWidget* container, const MenuItem& item);
    void adopt(QWidget* window);
    void arrangeIcons();
    void tile();
    void clipboard(const char* method, QKeySequence::StandardKey key);
    void about();

    QMdiArea* m_area;
    QLabel* m_zones[4];
    QTimer* m_timer;
    QPrinter* m_printer = nullptr;
    QMap<QString, QAction*> m_actions;
    std::vector<std::pair<QString Globals::*, QAction*>> m_guarded;
};
