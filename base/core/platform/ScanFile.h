#pragma once
#include "core/BaseExport.h"
#include "core/Status.h"
#include "core/platform/Scanner.h"
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// The files a scan makes: the pages are collected in a multi-page TIFF working file and then
// written as one PDF, each page's image carried with the PDF filter of the chosen compression.
namespace ScanFile {

enum class Compression { None, Rle, Group3, Group4, Jpeg };

// "none", "rle", "group3", "group4", "jpeg": the names the command line takes.
BASE_EXPORT QString keyword(Compression c);
BASE_EXPORT std::optional<Compression> fromKeyword(const QString& k);
// The choices as the scanning window lists them ("No Compression" ...), in the same order.
BASE_EXPORT QString caption(Compression c);
BASE_EXPORT std::optional<Compression> fromCaption(const QString& caption);
BASE_EXPORT const QList<Compression>& all();
// The fax codings carry black and white only: pages are made black and white for them.
inline bool blackAndWhiteOnly(Compression c) { return c == Compression::Group3 || c == Compression::Group4; }

// Appends pages to a multi-page TIFF. A black-and-white page is stored with one bit a pixel.
class BASE_EXPORT TiffWriter {
public:
    TiffWriter();
    ~TiffWriter();
    Status open(const QString& path);
    Status append(const Scanner::Page& page, bool blackAndWhite);
    Status close();
    int pages() const { return m_pages; }

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
    QString m_path;
    int m_pages = 0;
};

// The pages of a TIFF, black-and-white ones as Format_Mono images.
BASE_EXPORT QList<Scanner::Page> readTiff(const QString& path, Status* status);

// Writes the TIFF's pages as one PDF, one page each at the size the resolution gives. The PDF
// is written under a temporary name and renamed when complete; an existing file of that name
// is replaced only then.
BASE_EXPORT Status writePdf(const QString& tiffPath, const QString& pdfPath, Compression c);

// Scans into the working TIFF and writes the PDF from it. A cancelled or failed scan leaves
// the PDF's name as it was. With no PDF name only the TIFF is made.
BASE_EXPORT Scanner::ScanResult scanToPdf(const Scanner::Settings& settings, Compression c, const QString& tiffPath, const QString& pdfPath,
                                          const Scanner::Progress& progress);
}
