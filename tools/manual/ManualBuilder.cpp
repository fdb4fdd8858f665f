// Builds the user manual from its Markdown source: takes pictures of the main screens from the
// program's own windows (offscreen, over a small sample parish), then writes the manual as HTML
// for the help viewer and as the PDF the Help menu opens. Run by the build, so the pictures
// always show the screens of the program they ship with.
//
//   vesperon-manual SOURCE.md OUTPUT_FOLDER
#include "admin/LoginWindow.h"
#include "admin/UserRights.h"
#include "core/Base.h"
#include "core/Database.h"
#include "core/ErrorManager.h"
#include "core/Globals.h"
#include "core/IniManager.h"
#include "core/Installation.h"
#include "core/Messages.h"
#include "core/Procedures.h"
#include "finance/GetTBDateRange.h"
#include "help/Aidrune.h"
#include "registers/ActiveParishioners.h"
#include "registers/Baptism.h"
#include "registers/BaptismStore.h"
#include "registers/UpdBaptism.h"
#include "registers/Corvane.h"
#include "registers/UpdateParishn.h"
#include "reports/Scrivel.h"
#include "shell/MainFrame.h"
#include "ui/UpdateForm.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextStream>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {
// Pictures wider than this (in document pixels) are shown scaled down to fit an A4 page.
constexpr int kWidestPicture = 620;

// Single stream on stderr, created on first use and shared by every error message.
QTextStream& err() {
    static QTextStream s(stderr);
    return s;
}

// Returns st.ok(). On failure it first prints the label and the status message, so callers can
// write if (!check(...)) return false.
bool check(const Status& st, const char* what) {
    if (st.ok()) return true;
    err() << "vesperon-manual: " << what << ": " << st.message() << Qt::endl;
    return false;
}

struct Person {
    const char *title, *surname, *first, *town, *tel;
};
// Eight sample parishioners in three towns. Two of them reappear as godparents below.
const Person kPeople[] = {
    {"Mrs", "Adams", "Grace", "Riverside", "021 555 0101"},  {"Mr", "Botha", "Johan", "Hillcrest", "021 555 0144"},
    {"Ms", "Dlamini", "Thandi", "Riverside", "021 555 0178"}, {"Dr", "Fourie", "Pieter", "Oakdale", "021 555 0190"},
    {"Mr", "Mokoena", "Sipho", "Hillcrest", "021 555 0123"},  {"Mrs", "Naidoo", "Priya", "Oakdale", "021 555 0167"},
    {"Mr", "Petersen", "Mark", "Riverside", "021 555 0111"},  {"Mrs", "Van Wyk", "Anna", "Oakdale", "021 555 0155"},
};

// Stops at the first failed write. The reminder is switched off before anything else, because
// every later picture of the frame depends on it.
bool seed(Database& db) {
    // The settings reminder would stop the frame's picture with a modal notice.
    Record dm(TableId::DM);
    if (!check(db.fetch(DM::KEY_MYCOUNT, {qint64(2)}, dm), "reading the reminder record")) return false;
    dm.set(DM::SetupReminderOff, qint64(1));
    if (!check(db.update(dm), "turning the settings reminder off")) return false;
    for (const Person& p : kPeople) {
        Record r(TableId::PARISHN);
        r.set(PAR::Title, p.title);
        r.set(PAR::Surname, p.surname);
        r.set(PAR::FirstName, p.first);
        r.set(PAR::Town, p.town);
        r.set(PAR::TelNumber, p.tel);
        // Every sample parishioner gets the same street address.
        r.set(PAR::HomeAddress1, "12 Church Street");
        if (!check(db.insert(r), "adding a sample parishioner")) return false;
    }
    const struct {
        int y, m, d;
        const char *surname, *names;
    } baptisms[] = {{2026, 3, 8, "Mokoena", "Lerato Grace"}, {2026, 5, 17, "Adams", "Daniel John"}, {2026, 9, 6, "Naidoo", "Asha"}};
    for (const auto& b : baptisms) {
        Record r(TableId::BAPTISM);
        r.set(BAP::Date, Date::fromYmd(b.y, b.m, b.d));
        r.set(BAP::Surname, b.surname);
        r.set(BAP::Names, b.names);
        std::vector<Record> godparents;
        // Each baptism gets its own fresh pair of godparent records: a godmother and a godfather.
        for (const auto& [surname, name, relation] : {std::tuple{"Dlamini", "Thandi", "Godmother"}, std::tuple{"Botha", "Johan", "Godfather"}}) {
            Record g(TableId::GPARENTS);
            g.set(GPA::SURNAME, surname);
            g.set(GPA::NAME, name);
            g.set(GPA::RELATIONSHIP, relation);
            godparents.push_back(g);
        }
        // Insert stores the baptism together with its godparent records through BaptismStore. The
        // last argument is passed empty.
        if (!check(BaptismStore::save(db, Request::Insert, r, godparents, {}), "adding a sample baptism")) return false;
    }
    return true;
}

void settle() {
    // A fixed five rounds of events gives deferred layout and painting a chance to finish before a
    // grab. It does not wait on any particular condition.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Shows the widget, lets it settle and saves its grab as NAME.png in the folder. It returns false
// after reporting when the file cannot be written.
bool picture(QWidget* w, const QString& folder, const QString& name) {
    w->show();
    settle();
    const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (w->grab().save(file)) return true;
    err() << "vesperon-manual: cannot write " << file << Qt::endl;
    return false;
}

// A form shows its record only while it runs: the picture is taken from inside its loop.
bool pictureOfForm(UpdateForm& form, const QString& folder, const QString& name) {
    bool ok = false;
    // The zero-delay timer fires once run() has started its loop. reject() then ends that loop, so
    // the references captured here are still valid when the lambda runs.
    QTimer::singleShot(0, &form, [&] {
        ok = picture(&form, folder, name);
        form.reject();
    });
    (void)form.run();
    return ok;
}

// Each screen lives in its own scope and is destroyed before the next one is built. The first
// failure stops all later pictures.
bool takePictures(Database& db, const QString& folder) {
    {
        LoginWindow login;
        if (!picture(&login, folder, QStringLiteral("login"))) return false;
    }
    {
        MainFrame frame;
        frame.resize(1100, 720);
        frame.show();
        frame.opened();
        // Opens the parishioner list inside the frame, so the frame's picture shows a screen at
        // work.
        Procedures::start(QStringLiteral("ActiveParishioners"));
        settle();
        if (!picture(&frame, folder, QStringLiteral("frame"))) return false;
        // Closes the subwindows before the frame itself.
        frame.area()->closeAllSubWindows();
        frame.close();
    }
    {
        ActiveParishioners list;
        list.resize(980, 560);
        if (!picture(&list, folder, QStringLiteral("parishioners"))) return false;
        list.close();
    }
    {
        Record r(TableId::PARISHN);
        UpdateParishn form(Request::Insert, r);
        if (!pictureOfForm(form, folder, QStringLiteral("parishioner-form"))) return false;
    }
    {
        Baptism list;
        list.resize(900, 520);
        if (!picture(&list, folder, QStringLiteral("baptisms"))) return false;
        list.close();
    }
    {
        Record b(TableId::BAPTISM);
        // Reads the baptism with key number 1 and opens it for change, so the form shows a filled
        // record.
        if (!check(db.fetch(BAP::KEYNUMBER, {qint64(1)}, b), "reading the sample baptism")) return false;
        UpdBaptism form(Request::Change, b);
        if (!pictureOfForm(form, folder, QStringLiteral("baptism-form"))) return false;
    }
    {
        GetTBDateRange dates;
        if (!picture(&dates, folder, QStringLiteral("trial-balance-dates"))) return false;
    }
    return true;
}

// Markdown names pictures by path only: load each and scale the wide ones to the page.
void fitPictures(QTextDocument& doc) {
    // Visits every fragment of every block and handles only image fragments.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            if (!image.isValid()) continue;
            // Resolves the image name against the output folder. A picture that cannot be loaded
            // keeps its original format.
            const QImage img(doc.baseUrl().resolved(QUrl(image.name())).toLocalFile());
            if (img.isNull()) continue;
            // Held by the document, so that the copy it prints from has the pictures too.
            doc.addResource(QTextDocument::ImageResource, QUrl(image.name()), img);
            // Caps the width at 620 and keeps the aspect ratio. For a 1100x720 grab the result is
            // 620 wide and 720*620/1100 ≈ 405.8 high. Narrower pictures keep their own size.
            const int width = std::min(img.width(), kWidestPicture);
            image.setWidth(width);
            image.setHeight(double(img.height()) * width / img.width());
            // Selects exactly the image fragment and replaces its format with the sized one.
            QTextCursor c(&doc);
            c.setPosition(fragment.position());
            c.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            c.setCharFormat(image);
        }
    }
}

bool writeManual(const QString& source, const QString& out) {
    QFile md(source);
    if (!md.open(QIODevice::ReadOnly)) {
        err() << "vesperon-manual: cannot read " << source << Qt::endl;
        return false;
    }
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    // The trailing slash makes relative picture paths such as manual/x.png resolve inside the
    // output folder rather than next to it.
    doc.setBaseUrl(QUrl::fromLocalFile(QDir(out).absolutePath() + QLatin1Char('/')));
    doc.setMarkdown(QString::fromUtf8(md.readAll()));
    doc.setMetaInformation(QTextDocument::DocumentTitle, QStringLiteral("Vesperon User Manual"));
    // Pictures are fitted before both outputs, so the HTML and the PDF show the same sizes.
    fitPictures(doc);

    QFile html(QDir(out).filePath(QStringLiteral("Vesperon.html")));
    // A failed open, write or flush is reported as the same error.
    if (!html.open(QIODevice::WriteOnly | QIODevice::Truncate) || html.write(doc.toHtml().toUtf8()) < 0 || !html.flush()) {
        err() << "vesperon-manual: cannot write " << html.fileName() << Qt::endl;
        return false;
    }
    const QString pdfName = QDir(out).filePath(QStringLiteral("Vesperon.Pdf"));
    QPdfWriter pdf(pdfName);
    pdf.setTitle(QStringLiteral("Vesperon User Manual"));
    pdf.setCreator(QStringLiteral("Vesperon"));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // A4 with 18 mm margins on every side.
    pdf.setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter);
    doc.print(&pdf);
    // print() reports no failure, so an empty file is the only sign that the PDF was not written.
    if (QFileInfo(pdfName).size() == 0) {
        err() << "vesperon-manual: cannot write " << pdfName << Qt::endl;
        return false;
    }
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    // Set before QApplication is built, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Exactly two arguments after the program name. A wrong count exits with 2 instead of 1.
    if (args.size() != 3) {
        err() << "usage: vesperon-manual SOURCE.md OUTPUT_FOLDER" << Qt::endl;
        return 2;
    }
    // A window that unexpectedly waits for an answer must fail the build, not hang it.
    QTimer::singleShot(120000, [] {
        err() << "vesperon-manual: a window waited for an answer; no manual written" << Qt::endl;
        std::_Exit(1);
    });
    // Both paths are made absolute now, before the working folder changes, or they would later
    // resolve inside the temporary folder.
    const QString source = QFileInfo(args[1]).absoluteFilePath();
    const QString out = QFileInfo(args[2]).absoluteFilePath();
    const QString pictures = QDir(out).filePath(QStringLiteral("manual"));
    // Creates the output folder and its manual subfolder for the pictures.
    if (!QDir().mkpath(pictures)) {
        err() << "vesperon-manual: cannot make " << pictures << Qt::endl;
        return 1;
    }

    // A throw-away parish: its database and INI file never touch anyone's data.
    QTemporaryDir work;
    if (!work.isValid() || !QDir::setCurrent(work.path())) {
        err() << "vesperon-manual: no temporary folder" << Qt::endl;
        return 1;
    }
    ErrorManager errors;
    IniManager ini(QDir(work.path()).filePath(QStringLiteral("Vesperon.INI")));
    // The libraries start as the program starts them, the help windows' among them.
    Aidrune::INIT(&errors, &ini);
    Scrivel::INIT(&errors, &ini);
    Corvane::INIT(&errors, &ini);
    BASE::INIT(&errors, &ini);
    MessageRecorder messages;   // the setup reminder and the like answer themselves
    QStringList done;
    Status st;
    {
        // The database returned here is released at the end of the scope, before Database::current
        // opens the parish for use.
        auto db = Installation::initialise(work.path(), InstallDefaults(), &done, &st);
        if (!db) {
            check(st, "making the sample parish");
            return 1;
        }
    }
    Database::setDataFolder(work.path());
    Database* db = Database::current(&st);
    if (!db) {
        check(st, "opening the sample parish");
        return 1;
    }
    GLO.PARISHNAME = QStringLiteral("St Michael's Parish");
    GLO.INNAME = QStringLiteral("Secretary");
    // Granting every right keeps all menu entries visible in the frame's picture.
    for (const UserRight& r : UserRights::all()) GLO.*r.global = UserRights::yes();

    // Short-circuits, so a failed seed skips the pictures and failed pictures skip the manual.
    const bool ok = seed(*db) && takePictures(*db, pictures) && writeManual(source, out);
    Database::closeCurrent();
    // Leaves the temporary folder before QTemporaryDir removes it on return.
    QDir::setCurrent(out);
    return ok ? 0 : 1;
}
