/*
 * Shows the user manual in an editable rich-text box topped by a word-processor toolbar, as a
 * separate window deleted on close. The constructor builds the toolbar first and then loads the
 * manual, which manualFile() looks for in three folders in turn; when none holds it, the box shows
 * a notice instead. Every toolbar command works on the one QTextEdit: file commands replace or
 * save its whole document, format commands act on the cursor or selection, and find replaces
 * either nothing or every match.
 */
#include "ManualViewer.h"
#include "CloseOnLeave.h"
#include "core/Messages.h"
#include "core/Procedures.h"
#include "ui/WindowKeeper.h"
#include <QAction>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include "core/FileChooser.h"
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QInputDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocumentWriter>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// The file name that is searched for, and that the notice names when it is missing.
const QString kManual = QStringLiteral("Vesperon.html");

// One entry of the font and highlight colour lists.
struct NamedColour {
    const char* name;
    QColor colour;   // invalid: "Automatic", the text's own
};
// Listed in this order in both colour lists; the last entry's invalid colour clears the colour
// rather than setting one.
const NamedColour kColours[] = {
    {"Black", QColor(0, 0, 0)},       {"Maroon", QColor(128, 0, 0)},   {"Green", QColor(0, 128, 0)},
    {"Olive", QColor(128, 128, 0)},   {"Navy", QColor(0, 0, 128)},     {"Purple", QColor(128, 0, 128)},
    {"Teal", QColor(0, 128, 128)},    {"Gray", QColor(128, 128, 128)}, {"Silver", QColor(192, 192, 192)},
    {"Red", QColor(255, 0, 0)},       {"Lime", QColor(0, 255, 0)},     {"Yellow", QColor(255, 255, 0)},
    {"Blue", QColor(0, 0, 255)},      {"Fuchia", QColor(255, 0, 255)}, {"Aqua", QColor(0, 255, 255)},
    {"White", QColor(255, 255, 255)}, {"Automatic", QColor()},
};

// Offered in this order; each item keeps its style as int data, read back when a list is made or
// restyled.
const std::pair<const char*, QTextListFormat::Style> kListStyles[] = {
    {"Bullets", QTextListFormat::ListDisc},          {"Arabic numbers", QTextListFormat::ListDecimal},
    {"Lower letters", QTextListFormat::ListLowerAlpha}, {"Upper letters", QTextListFormat::ListUpperAlpha},
    {"Lower Roman numbers", QTextListFormat::ListLowerRoman}, {"Upper Roman numbers", QTextListFormat::ListUpperRoman},
};

const int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
}  // namespace

ManualViewer::ManualViewer(QWidget* over) : QWidget(over, Qt::Window), m_text(new QTextEdit(this)), m_bar(new QToolBar(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ReadHelpFile"));
    setWindowTitle(QStringLiteral("Help File for Vesperon"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("help-contents")));
    new WindowKeeper(this, QStringLiteral("ReadHelpFile"));
    new CloseOnLeave(this);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(m_bar);
    lay->addWidget(m_text, 1);
    auto* close = new QPushButton(QStringLiteral("&Close Window"), this);
    close->setToolTip(QStringLiteral("Close this window"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(close);
    lay->addLayout(row);
    buildToolBar();
    resize(900, 700);
    load();
}

// Tries the current folder, then the program's folder, then share/doc/vesperon one level above it,
// and returns the first regular file's absolute path; with the program in /opt/v/bin the last try
// is /opt/v/bin/../share/doc/vesperon/Vesperon.html. Empty when none is found.
QString ManualViewer::manualFile() {
    const QString bin = QCoreApplication::applicationDirPath();
    for (const QString& dir : {QDir::currentPath(), bin, bin + QStringLiteral("/../share/doc/vesperon")}) {
        const QFileInfo f(QDir(dir).filePath(kManual));
        if (f.isFile()) return f.absoluteFilePath();
    }
    return QString();
}

// m_source keeps the found path even if opening then fails, so source() can be non-empty while the
// notice shows.
void ManualViewer::load() {
    m_source = manualFile();
    QFile f(m_source);
    if (m_source.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        m_text->setPlainText(QStringLiteral("The user manual (%1) is not installed beside the program.").arg(kManual));
        return;
    }
    // Its pictures are named relative to the manual.
    m_text->document()->setBaseUrl(QUrl::fromLocalFile(QFileInfo(m_source).absolutePath() + QLatin1Char('/')));
    m_text->setHtml(QString::fromUtf8(f.readAll()));
}

void ManualViewer::buildToolBar() {
    QTextEdit* t = m_text;
    // Adds a toolbar action named after its text, so it can be found by that name, and returns it
    // so callers can make it checkable; slots that take a bool get the checked state.
    auto action = [this](const QString& name, auto slot) {
        QAction* a = m_bar->addAction(name);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    // Clears the box at once, with no question asked.
    action(QStringLiteral("New"), [t] { t->clear(); });
    action(QStringLiteral("Open"), [this, t] {
        // A cancelled dialog gives an empty name and does nothing; .md is read as Markdown, .txt
        // as plain text and anything else, .htm included, as HTML, with the base URL set to the
        // file's folder as for the manual.
        const QString name = FileChooser::openFile(this, QStringLiteral("Open"), QString(), QStringLiteral("Documents (*.html *.htm *.md *.txt)"));
        QFile f(name);
        if (name.isEmpty() || !f.open(QIODevice::ReadOnly)) return;
        const QString content = QString::fromUtf8(f.readAll());
        t->document()->setBaseUrl(QUrl::fromLocalFile(QFileInfo(name).absolutePath() + QLatin1Char('/')));
        if (name.endsWith(QLatin1String(".md"), Qt::CaseInsensitive)) t->setMarkdown(content);
        else if (name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)) t->setPlainText(content);
        else t->setHtml(content);
    });
    action(QStringLiteral("Save"), [this, t] {
        const QString name = FileChooser::saveFile(this, QStringLiteral("Save"), QString(), QStringLiteral("Documents (*.html)"));
        if (name.isEmpty()) return;
        // Always written as HTML, whatever extension the chosen name has; on failure the user is
        // told which file it was.
        QTextDocumentWriter writer(name, "html");
        if (!writer.write(t->document()))
            Messages::error(QStringLiteral("Save"), QStringLiteral("The document could not be saved as|%1").arg(name));
    });
    action(QStringLiteral("Print"), [this, t] {
        QPrinter printer;
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() == QDialog::Accepted) t->print(&printer);
    });
    action(QStringLiteral("Find"), [this] { find(false); });
    action(QStringLiteral("Find and Replace"), [this] { find(true); });
    m_bar->addSeparator();
    action(QStringLiteral("Cut"), [t] { t->cut(); });
    action(QStringLiteral("Copy"), [t] { t->copy(); });
    action(QStringLiteral("Paste"), [t] { t->paste(); });
    action(QStringLiteral("Undo"), [t] { t->undo(); });
    action(QStringLiteral("Redo"), [t] { t->redo(); });
    m_bar->addSeparator();
    action(QStringLiteral("Tab stops"), [this, t] {
        bool ok = false;
        // Starts at the current distance and allows 4 to 400 points in whole numbers; a cancel
        // keeps the old value.
        const double d = QInputDialog::getDouble(this, QStringLiteral("Tab stops"), QStringLiteral("Distance between tab stops (points):"),
                                                 t->tabStopDistance(), 4, 400, 0, &ok);
        if (ok) t->setTabStopDistance(d);
    });
    action(QStringLiteral("Paragraph indents"), [t] {
        // Each press indents the current paragraph one level more; nothing here takes an indent
        // away.
        QTextBlockFormat f = t->textCursor().blockFormat();
        f.setIndent(f.indent() + 1);
        t->textCursor().setBlockFormat(f);
    });
    // AlignAbsolute keeps Left and Right literal in right-to-left text rather than swapping them.
    action(QStringLiteral("Left"), [t] { t->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute); });
    action(QStringLiteral("Center"), [t] { t->setAlignment(Qt::AlignHCenter); });
    action(QStringLiteral("Right"), [t] { t->setAlignment(Qt::AlignRight | Qt::AlignAbsolute); });
    action(QStringLiteral("Justify"), [t] { t->setAlignment(Qt::AlignJustify); });
    m_bar->addSeparator();

    auto* styles = new QComboBox(this);
    styles->setObjectName(QStringLiteral("Bullets styles"));
    for (const auto& [name, style] : kListStyles) styles->addItem(QString::fromLatin1(name), int(style));
    // Outside a list the paragraph starts a new list in the style chosen in the combo box; inside
    // one, its indent is also reset to 0 once it leaves.
    action(QStringLiteral("Bullets and numbering"), [t, styles] {
        QTextCursor c = t->textCursor();
        if (QTextList* list = c.currentList()) {
            // A second press takes the paragraph out of its list again.
            list->remove(c.block());
            QTextBlockFormat f = c.blockFormat();
            f.setIndent(0);
            c.setBlockFormat(f);
            return;
        }
        c.createList(QTextListFormat::Style(styles->currentData().toInt()));
    });
    // Choosing a style restyles the list around the cursor; outside a list the choice only waits
    // for the next Bullets press.
    connect(styles, &QComboBox::activated, this, [t, styles] {
        if (QTextList* list = t->textCursor().currentList()) {
            QTextListFormat f = list->format();
            f.setStyle(QTextListFormat::Style(styles->currentData().toInt()));
            list->setFormat(f);
        }
    });
    m_bar->addWidget(styles);

    auto* fontName = new QFontComboBox(this);
    fontName->setObjectName(QStringLiteral("Font name"));
    // Applies the chosen family at the cursor or to the selection.
    connect(fontName, &QFontComboBox::currentFontChanged, this, [t](const QFont& f) { t->setFontFamily(f.family()); });
    m_bar->addWidget(fontName);
    auto* fontSize = new QComboBox(this);
    fontSize->setObjectName(QStringLiteral("Font size"));
    for (int s : kSizes) fontSize->addItem(QString::number(s), s);
    // Only preselected: the size is applied when the user picks an entry.
    fontSize->setCurrentText(QStringLiteral("10"));
    connect(fontSize, &QComboBox::activated, this, [t, fontSize] { t->setFontPointSize(fontSize->currentData().toInt()); });
    m_bar->addWidget(fontSize);
    // Fonts are Unicode throughout; the charset list narrows the font names to those that cover
    // a writing system.
    auto* charset = new QComboBox(this);
    charset->setObjectName(QStringLiteral("Font charset"));
    for (QFontDatabase::WritingSystem w : QFontDatabase::writingSystems())
        charset->addItem(QFontDatabase::writingSystemName(w), int(w));
    // Latin is preselected, but the font names are narrowed only once the user picks an entry.
    charset->setCurrentIndex(charset->findData(int(QFontDatabase::Latin)));
    connect(charset, &QComboBox::activated, this,
            [fontName, charset] { fontName->setWritingSystem(QFontDatabase::WritingSystem(charset->currentData().toInt())); });
    m_bar->addWidget(charset);

    // Checkable toggles: triggered passes the new checked state, which sets or clears the style.
    QAction* bold = action(QStringLiteral("Bold"), [t](bool on) { t->setFontWeight(on ? QFont::Bold : QFont::Normal); });
    QAction* italic = action(QStringLiteral("Italic"), [t](bool on) { t->setFontItalic(on); });
    QAction* underline = action(QStringLiteral("Underline"), [t](bool on) { t->setFontUnderline(on); });
    for (QAction* a : {bold, italic, underline}) a->setCheckable(true);
    // Keeps the three toggles in step with the text under the cursor; any weight from Bold up
    // counts as bold.
    connect(t, &QTextEdit::currentCharFormatChanged, this, [bold, italic, underline](const QTextCharFormat& f) {
        bold->setChecked(f.fontWeight() >= QFont::Bold);
        italic->setChecked(f.fontItalic());
        underline->setChecked(f.fontUnderline());
    });
    addColourList(QStringLiteral("Font color"), false);
    addColourList(QStringLiteral("Highlight"), true);
}

void ManualViewer::addColourList(const QString& name, bool highlight) {
    auto* list = new QComboBox(this);
    list->setObjectName(name);
    list->setToolTip(name);
    // Each item carries its QColor as data, and Automatic carries an invalid one.
    for (const NamedColour& c : kColours) list->addItem(QString::fromLatin1(c.name), c.colour);
    connect(list, &QComboBox::activated, this, [this, list, highlight](int index) {
        const QColor colour = list->itemData(index).value<QColor>();
        QTextCharFormat f;
        // Only the chosen property goes into the merged format, so other character formatting
        // stays; Automatic in the Highlight list clears the background.
        if (highlight) {
            if (colour.isValid()) f.setBackground(colour);
            else f.clearBackground();
        } else {
            if (colour.isValid()) f.setForeground(colour);
            else f.clearForeground();
        }
        m_text->mergeCurrentCharFormat(f);
    });
    m_bar->addWidget(list);
}

void ManualViewer::find(bool replace) {
    bool ok = false;
    // Prefilled with the selected text; a cancel or an empty search ends here.
    const QString what = QInputDialog::getText(this, replace ? QStringLiteral("Find and Replace") : QStringLiteral("Find"),
                                               QStringLiteral("Find what:"), QLineEdit::Normal, m_text->textCursor().selectedText(), &ok);
    if (!ok || what.isEmpty()) return;
    QString with;
    if (replace) {
        // An empty replacement is accepted and deletes each match.
        with = QInputDialog::getText(this, QStringLiteral("Find and Replace"), QStringLiteral("Replace with:"), QLineEdit::Normal, QString(), &ok);
        if (!ok) return;
    }
    // From the cursor on, then once round from the top.
    if (!m_text->find(what)) {
        m_text->moveCursor(QTextCursor::Start);
        if (!m_text->find(what)) {
            Messages::info(QStringLiteral("Find"), QStringLiteral("\"%1\" was not found.").arg(what));
            return;
        }
    }
    if (!replace) return;
    int count = 0;
    // Replace starts again from the top whatever the first search found, so every match in the
    // document is replaced; with three matches the message reads 3 replaced.
    m_text->moveCursor(QTextCursor::Start);
    QTextCursor edit = m_text->textCursor();
    edit.beginEditBlock();
    while (m_text->find(what)) {
        // insertText overwrites the selected match, and the next find starts after the inserted
        // text, so a replacement that contains the search text is not matched again.
        m_text->textCursor().insertText(with);
        ++count;
    }
    edit.endEditBlock();
    Messages::info(QStringLiteral("Find and Replace"), QStringLiteral("%1 replaced.").arg(count));
}

VESPERON_PROCEDURE(ReadHelpFile, [](const Procedures::Args&) {
    // Each run opens a new viewer over the active window.
    auto* viewer = new ManualViewer(QApplication::activeWindow());
    viewer->show();
    viewer->activateWindow();
})
