// The user manual the build makes beside the programs: a PDF and the HTML the help viewer shows,
// naming every entry of the frame's menus, with pictures of the program's own screens.
#include "shell/MenuPlan.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTextDocument>
#include <QtTest>

class TestManual : public QObject {
    Q_OBJECT

private:
    QString m_folder;
    QString m_html;
    QTextDocument m_doc;

private slots:
    void initTestCase();
    void pdfIsThere();
    void namesEveryMenuEntry();
    void picturesAreTheProgramsOwn();
};

void TestManual::initTestCase() {
    // The build puts the manual beside the programs, this test among them.
    m_folder = QCoreApplication::applicationDirPath();
    QFile f(QDir(m_folder).filePath(QStringLiteral("Vesperon.html")));
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
    m_html = QString::fromUtf8(f.readAll());
    m_doc.setHtml(m_html);
}

void TestManual::pdfIsThere() {
    QFile pdf(QDir(m_folder).filePath(QStringLiteral("Vesperon.Pdf")));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
    // Text and several full-width pictures: far more than an empty page.
    QVERIFY2(pdf.size() > 100000, qPrintable(QString::number(pdf.size())));
    const QByteArray all = pdf.readAll();
    QVERIFY(all.count("/Subtype /Image") + all.count("/Subtype/Image") >= 5);
}

void TestManual::namesEveryMenuEntry() {
    const QString text = m_doc.toPlainText().simplified();
    QStringList missing;
    std::function<void(const std::vector<MenuItem>&)> walk = [&](const std::vector<MenuItem>& items) {
        for (const MenuItem& item : items) {
            if (item.kind == MenuItem::Kind::Separator) continue;
            const QString shown = QString(item.text).remove(QLatin1Char('&'));
            if (!text.contains(shown)) missing << shown;
            walk(item.children);
        }
    };
    walk(MenuPlan::bar());
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    for (const char* topic : {"add a parishioner", "godparents", "certificate", "trial balance", "Backup", "vesperon-cli", "vesperon.db"})
        QVERIFY2(text.contains(QString::fromLatin1(topic), Qt::CaseInsensitive), topic);
}

void TestManual::picturesAreTheProgramsOwn() {
    const QRegularExpression img(QStringLiteral("<img[^>]*src=\"([^\"]+)\""));
    QStringList names;
    for (auto it = img.globalMatch(m_html); it.hasNext();) names << it.next().captured(1);
    QVERIFY(names.size() >= 6);
    for (const QString& name : names) {
        const QImage picture(QDir(m_folder).filePath(name));
        QVERIFY2(!picture.isNull(), qPrintable(name));
        QVERIFY2(picture.width() > 200 && picture.height() > 100, qPrintable(name));
        // Taken from a window with content, not a blank grab.
        QSet<QRgb> colours;
        for (int y = 0; y < picture.height(); y += 7)
            for (int x = 0; x < picture.width(); x += 7) colours.insert(picture.pixel(x, y));
        QVERIFY2(colours.size() > 8, qPrintable(name));
    }
}

QTEST_MAIN(TestManual)
#include "tst_manual.moc"
