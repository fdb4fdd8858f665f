#pragma once
#include "core/BaseExport.h"
#include <QFileDialog>

// Every file and folder chooser the program shows. It lists a folder without opening a file
// in it: types and icons come from names alone. (The toolkit's own chooser, and the desktop's,
// read the first bytes of a file whose name says nothing; closing that descriptor of the
// database's -wal or -shm drops the locks that keep other programs from taking the database
// for unused.) The database's own files are neither shown nor taken when typed in.
class BASE_EXPORT FileChooser : public QFileDialog {
    Q_OBJECT
public:
    // start: the folder shown first, or a file in it to propose; empty: the folder of the last
    // chooser, else the current one.
    FileChooser(QWidget* parent, const QString& caption, const QString& start = QString(), const QString& filter = QString());

    // The file or folder chosen; empty when none was.
    static QString openFile(QWidget* parent, const QString& caption, const QString& start, const QString& filter);
    enum class Overwrite { Confirm, DontConfirm };
    static QString saveFile(QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                            Overwrite overwrite = Overwrite::Confirm);
    static QString folder(QWidget* parent, const QString& caption, const QString& start);

    void accept() override;
};
