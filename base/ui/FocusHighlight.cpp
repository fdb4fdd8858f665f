/*
 * Marks whichever data-entry control has the keyboard focus. A single Highlighter, made by install
 * and parented to the application, listens for the application's focus changes: it restores the
 * old control's palette and boldness, then recolours the new control and puts a Halo behind it.
 * The Halo is a sibling widget in the control's parent, stacked just under the control, and draws
 * the frame and the marker. The Highlighter filters the control's move, resize, show, hide and
 * stacking events so that the Halo keeps its place. The background colour depends on whether the
 * control or any widget above it carries the program-colour property.
 */
#include "ui/FocusHighlight.h"
#include "ui/Colours.h"
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

const char* const kProgramColour = "vesperonProgramColour";
const QString kMarker = QStringLiteral("\u00BB");
// Pixel sizes: the frame reaches kFrame pixels beyond each side of the control, and the marker
// ends kMarkerGap pixels left of the frame.
constexpr int kFrame = 2;
constexpr int kMarkerGap = 8;

// Drawn behind the control: the yellow frame and, to its left, the marker.
class Halo : public QWidget {
public:
    // The Halo is a child of the control's parent, not of the control, so it can draw outside the
    // control's rectangle. Being mouse-transparent and unfocusable, it leaves clicks and tab order
    // to the control.
    Halo(QWidget* control) : QWidget(control->parentWidget()), m_control(control) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        follow();
    }
    void follow() {
        const QRect c = m_control->geometry();
        const int markerWidth = fontMetrics().horizontalAdvance(kMarker);
        // For a control at (100,50) sized 80 by 20, with a marker 10 pixels wide, the left edge
        // moves out by 2+8+10 = 20. This gives a 102 by 24 rectangle starting at (80,48).
        setGeometry(c.adjusted(-(kFrame + kMarkerGap + markerWidth), -kFrame, kFrame, kFrame));
        // This is redone on every follow because a ZOrderChange of the control can lift the Halo
        // above it.
        stackUnder(m_control);
        setVisible(m_control->isVisible());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const int markerWidth = fontMetrics().horizontalAdvance(kMarker);
        // The frame fills from past the marker and the gap to the right edge. The control is
        // stacked on top, so only the kFrame-wide ring outside it shows.
        const QRect frame(kMarkerGap + markerWidth, 0, width() - kMarkerGap - markerWidth, height());
        p.fillRect(frame, Colours::fromBgr(Colours::kHighlightFrame));
        p.setPen(Colours::fromBgr(Colours::kHighlightMarker));
        p.drawText(QRect(0, 0, markerWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, kMarker);
    }

private:
    QWidget* m_control;
};

class Highlighter : public QObject {
public:
    Highlighter() {
        // Only the new focus widget is used; the old one is undone through the remembered
        // m_control.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { moveTo(now); });
    }
    QWidget* current() const { return m_control; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == m_control && m_halo) {
            switch (e->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::ZOrderChange: m_halo->follow(); break;
            default: break;
            }
        }
        // Returns false so the control still gets every event.
        return false;
    }

private:
    void moveTo(QWidget* now) {
        // A spin box or editable list hands its focus to its inner line; mark the whole control.
        if (now && (qobject_cast<QAbstractSpinBox*>(now->parentWidget()) || qobject_cast<QComboBox*>(now->parentWidget())))
            now = now->parentWidget();
        // Refocusing the same control keeps its saved look and its Halo as they are.
        if (now == m_control) return;
        restore();
        // With no focus, a non-entry widget, or a top-level window (which would leave the Halo
        // without a parent), nothing is marked after the restore.
        if (!now || !FocusHighlight::isEntry(now) || !now->parentWidget()) return;
        m_control = now;
        // These three values are exactly what restore puts back.
        m_base = now->palette().color(QPalette::Base);
        m_button = now->palette().color(QPalette::Button);
        m_bold = now->font().bold();
        QPalette p = now->palette();
        const QColor bg = FocusHighlight::backgroundFor(now);
        p.setColor(QPalette::Base, bg);
        p.setColor(QPalette::Button, bg);
        now->setPalette(p);
        QFont f = now->font();
        f.setBold(true);
        now->setFont(f);
        // The Halo is owned by the control's parent; m_halo is a QPointer, so it turns null if
        // that parent deletes the Halo first.
        m_halo = new Halo(now);
        now->installEventFilter(this);
    }
    void restore() {
        if (m_control) {
            m_control->removeEventFilter(this);
            QPalette p = m_control->palette();
            p.setColor(QPalette::Base, m_base);
            p.setColor(QPalette::Button, m_button);
            m_control->setPalette(p);
            QFont f = m_control->font();
            f.setBold(m_bold);
            m_control->setFont(f);
        }
        delete m_halo;
        m_halo = nullptr;
        m_control = nullptr;
    }

    // If the control is deleted while marked, this turns null and restore skips it.
    QPointer<QWidget> m_control;
    QPointer<Halo> m_halo;
    QColor m_base, m_button;
    bool m_bold = false;
};

Highlighter* g_highlighter = nullptr;

}  // namespace

void FocusHighlight::install() {
    // Runs only once, and only when the application has widgets to focus.
    if (g_highlighter || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    g_highlighter = new Highlighter;
    // Parented to the application so that it goes when the application does.
    g_highlighter->setParent(qApp);
}

void FocusHighlight::useProgramColour(QWidget* window) { window->setProperty(kProgramColour, true); }

bool FocusHighlight::isEntry(const QWidget* w) {
    if (!w || qobject_cast<const QAbstractItemView*>(w)) return false;
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w);
}

QColor FocusHighlight::backgroundFor(const QWidget* w) {
    // Checks the control itself and then each parent in turn; the first widget with the property
    // gives the program colour.
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (p->property(kProgramColour).toBool()) return Colours::fromBgr(Colours::kProgramHighlight);
    return Colours::fromBgr(Colours::kLibraryHighlight);
}

// Null before install has run.
QWidget* FocusHighlight::highlighted() { return g_highlighter ? g_highlighter->current() : nullptr; }
