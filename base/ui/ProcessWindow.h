#pragma once
#include "ui/UiExport.h"
#include "core/Record.h"
#include "core/Status.h"
#include <QDeadlineTimer>
#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// The "Progress..." window of long work: its caption becomes "Processing Records", a
// thermometer and "0% Completed" show how far it is, and "Cancel" stops it after the slice in
// hand. The work runs in slices of about a tenth of a second between which the window handles
// its events, so it never freezes.
class UI_EXPORT ProcessWindow : public QDialog {
    Q_OBJECT
public:
    // Does what it can before the deadline; sets *finished when nothing is left and *progress
    // (0 to 1) to how far it has come. An error stops the work.
    using Slice = std::function<Status(const QDeadlineTimer& deadline, bool* finished, double* progress)>;
    struct Outcome {
        bool finished = false;
        bool cancelled = false;
        Status status;
    };
    static constexpr int kSliceMs = 100;

    explicit ProcessWindow(QWidget* parent = nullptr);
    Outcome run(Slice slice);   // modal; returns when the work is done, failed or cancelled

    QLabel* percentText() const { return m_percent; }
    QProgressBar* thermometer() const { return m_bar; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void tick();
    QLabel* m_percent;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
    QTimer* m_timer;
    Slice m_slice;
    Outcome m_outcome;
};

// One pass over a table's records in file order, inside one transaction, with the progress
// window. The step returns true when it changed the record, which is then written. Cancel stops
// the pass and keeps what was done; so does an error, which is reported naming the procedure.
class UI_EXPORT RecordProcess {
public:
    using Step = std::function<bool(Record& record)>;
    struct Result {
        qint64 read = 0;
        qint64 written = 0;
        bool cancelled = false;
        Status status;
    };
    RecordProcess(TableId table, Step step);
    Result run(QWidget* parent);

private:
    TableId m_table;
    Step m_step;
};
