/*
 * Shows the program's open, save and folder dialogs as the toolkit's non-native QFileDialog, with
 * icons and type names worked out from file names alone and the database's files hidden and
 * refused. Each static helper builds a chooser, sets its mode and returns the first selected path.
 * accept() refuses database files, then remembers the folder for the next chooser given no start.
 */
#include "core/FileChooser.h"
#include "core/Database.h"
#include "core/Messages.h"
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMimeDatabase>
#include <QSortFilterProxyModel>

namespace {

// Icons and type names by the file's name; never by its content or the desktop's lookup.
class IconsByName : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override {
        if (info.isRoot()) return icon(Drive);
        if (info.isDir()) return icon(Folder);
        // Each MIME type guessed from the name is tried in turn, first by its own theme icon, then
        // by its generic one; the plain file icon is the last resort.
        for (const QMimeType& t : m_types.mimeTypesForFileName(info.fileName())) {
            const QIcon byType = QIcon::fromTheme(t.iconName(), QIcon::fromTheme(t.genericIconName()));
            if (!byType.isNull()) return byType;
        }
        return icon(File);
    }
    QString type(const QFileInfo& info) const override {
        if (info.isRoot()) return QStringLiteral("Drive");
        if (info.isDir()) return QStringLiteral("Folder");
        const QList<QMimeType> types = m_types.mimeTypesForFileName(info.fileName());
        if (!types.isEmpty() && !types.first().comment().isEmpty()) return types.first().comment();
        const QString suffix = info.suffix();
        // Without a type description the suffix names the type: if none is known for report.xyz it
        // shows as XYZ File, and a name with no suffix shows as File.
        return suffix.isEmpty() ? QStringLiteral("File") : QStringLiteral("%1 File").arg(suffix.toUpper());
    }

private:
    QMimeDatabase m_types;
};

// Used by every chooser and by the toolkit's listing thread, so it lives as long as the program.
IconsByName& iconsByName() {
    static IconsByName provider;
    return provider;
}

class WithoutDatabaseFiles : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // Hides every row whose name Database::isDatabaseFile accepts; if the source is not a file
        // system model, every row is kept.
        return !files || !Database::isDatabaseFile(files->fileName(files->index(row, 0, parent)));
    }
};

QString g_lastFolder;

QString firstChosen(FileChooser& chooser) {
    if (chooser.exec() != QDialog::Accepted) return QString();
    return chooser.selectedFiles().value(0);
}

}  // namespace

FileChooser::FileChooser(QWidget* parent, const QString& caption, const QString& start, const QString& filter)
    // Made on the root folder: whatever the toolkit lists before the icons by name are in
    // place is never the data folder.
    : QFileDialog(parent, caption, QDir::rootPath(), filter) {
    // The icon provider and proxy model set next take effect only in the non-native dialog.
    setOption(QFileDialog::DontUseNativeDialog);
    setIconProvider(&iconsByName());
    setProxyModel(new WithoutDatabaseFiles(this));
    // An empty start falls back to the last accepted folder, then to the current one; a start that
    // is not a folder is taken as a file to propose, shown in the home folder if its own folder is
    // missing.
    const QFileInfo first(start.isEmpty() ? (g_lastFolder.isEmpty() ? QDir::currentPath() : g_lastFolder) : start);
    if (first.isDir()) {
        setDirectory(first.absoluteFilePath());
    } else {
        setDirectory(first.absoluteDir().exists() ? first.absolutePath() : QDir::homePath());
        selectFile(first.fileName());
    }
}

void FileChooser::accept() {
    for (const QString& file : selectedFiles()) {
        // Typed names reach this check too, so a database file is refused here even though the
        // listing hides it; the dialog stays open.
        if (!Database::isDatabaseFile(file)) continue;
        Messages::error(windowTitle(), QStringLiteral("%1 holds the parish's data and cannot be chosen here.|Choose another file.")
                                           .arg(QDir::toNativeSeparators(file)));
        return;
    }
    QFileDialog::accept();
    // The base accept() may leave the dialog open, for instance when an overwrite is not
    // confirmed, so the folder is remembered only on real acceptance.
    if (result() == QDialog::Accepted) g_lastFolder = directory().absolutePath();
}

QString FileChooser::openFile(QWidget* parent, const QString& caption, const QString& start, const QString& filter) {
    FileChooser chooser(parent, caption, start, filter);
    chooser.setFileMode(QFileDialog::ExistingFile);
    return firstChosen(chooser);
}

QString FileChooser::saveFile(QWidget* parent, const QString& caption, const QString& start, const QString& filter, Overwrite overwrite) {
    FileChooser chooser(parent, caption, start, filter);
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setFileMode(QFileDialog::AnyFile);
    chooser.setOption(QFileDialog::DontConfirmOverwrite, overwrite == Overwrite::DontConfirm);
    return firstChosen(chooser);
}

QString FileChooser::folder(QWidget* parent, const QString& caption, const QString& start) {
    FileChooser chooser(parent, caption, start);
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly);
    return firstChosen(chooser);
}
