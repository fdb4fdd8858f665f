#pragma once
#include <QWidget>

class QTextEdit;
class QToolBar;

// "Help File for Vesperon": the user manual in a rich-text box with its editing toolbar. The
// manual is read from its HTML form (Vesperon.html) in the current folder, else beside the
// program, where the build puts it with its pictures.
class ManualViewer : public QWidget {
    Q_OBJECT
public:
    explicit ManualViewer(QWidget* over = nullptr);
    QTextEdit* text() const { return m_text; }
    QToolBar* toolBar() const { return m_bar; }
    // Where the manual was found; empty when it was not.
    QString source() const { return m_source; }
    static QString manualFile();

private:
    void load();
    void buildToolBar();
    void find(bool replace);
    void addColourList(const QString& name, bool highlight);
    QTextEdit* m_text;
    QToolBar* m_bar;
    QString m_source;
};
