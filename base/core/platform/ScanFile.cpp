/*
 * Collects scanned pages in a multi-page TIFF working file and turns that file into a PDF.
 * scanToPdf opens a TiffWriter and appends each page Scanner::scan delivers, stored losslessly. It
 * closes the writer, and writePdf then reads the pages back with readTiff and embeds each one
 * under the PDF filter of the chosen Compression. For the run-length and fax codings, tiffCoded
 * has libtiff code the page into a throwaway TIFF and lifts out the strip's raw bytes. Keywords
 * and captions all come from one table, and quietLibraries silences libtiff and PoDoFo once before
 * the writer, the reader or the PDF writer uses them.
 */
#include "ScanFile.h"
#include "core/SafeFile.h"
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <podofo/podofo.h>
#include <tiffio.h>
#include <cmath>
#include <cstring>

namespace ScanFile {

namespace {

// One row for each Compression: the command-line keyword and the scanning window's caption; a
// value missing from the table maps to an empty string.
struct Choice {
    Compression c;
    const char* keyword;
    const char* caption;
};
const Choice kChoices[] = {
    {Compression::None, "none", "No Compression"},
    {Compression::Rle, "rle", "RLE Compression"},
    {Compression::Group3, "group3", "GROUP3 Compression"},
    {Compression::Group4, "group4", "GROUP4 Compression"},
    {Compression::Jpeg, "jpeg", "JPEG Compression"},
};

// Index 0 white and index 1 black: toBilevel and readTiff both use this table, so a page read back
// from the TIFF passes toBilevel's first test unchanged.
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);

// One bit a pixel, bit 1 black: the fax codings' order and the TIFF's "min is white".
QImage toBilevel(const QImage& image) {
    // A Mono image with the opposite table (1 for white) fails this test and goes through grey
    // below, so bit 1 always means black.
    if (image.format() == QImage::Format_Mono && image.colorTable() == QList<QRgb>{kWhite, kBlack}) return image;
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    QImage out(grey.size(), QImage::Format_Mono);
    out.setColorTable({kWhite, kBlack});
    // Starts all white, padding bits past the width included, so only dark pixels need setting.
    out.fill(0);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* in = grey.constScanLine(y);
        uchar* bits = out.scanLine(y);
        // Grey below 128 turns black; for example x = 10 sets bit 0x80 >> 2 = 0x20 of byte 1.
        for (int x = 0; x < grey.width(); ++x)
            if (in[x] < 128) bits[x / 8] |= uchar(0x80 >> (x % 8));
    }
    return out;
}

// The layout libtiff is told about, plus the rows packed end to end, because QImage pads each scan
// line to four bytes.
struct Raster {
    int bitsPerSample = 8;
    int samples = 1;
    qsizetype rowBytes = 0;
    QByteArray data;   // rows without padding
};

Raster raster(const QImage& image) {
    Raster r;
    if (image.format() == QImage::Format_Mono) {
        r.bitsPerSample = 1;
        // Eight pixels a byte, rounded up: a width of 1700 gives 213 bytes, the last four bits
        // unused.
        r.rowBytes = (image.width() + 7) / 8;
    } else if (image.format() == QImage::Format_Grayscale8) {
        r.rowBytes = image.width();
    } else {
        r.samples = 3;
        // Any other format is read as three bytes a pixel; every caller passes an image from
        // pageImage, which is Mono, Grayscale8 or RGB888.
        r.rowBytes = qsizetype(image.width()) * 3;
    }
    r.data.reserve(r.rowBytes * image.height());
    // Copying rowBytes from each scan line drops QImage's padding.
    for (int y = 0; y < image.height(); ++y) r.data.append(reinterpret_cast<const char*>(image.constScanLine(y)), r.rowBytes);
    return r;
}

// Brings any image to one of the three layouts raster and readTiff know, keeping grey pages at one
// sample instead of three.
QImage pageImage(const QImage& image, bool blackAndWhite) {
    if (blackAndWhite) return toBilevel(image);
    if (image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_RGB888) return image;
    if (image.isGrayscale()) return image.convertToFormat(QImage::Format_Grayscale8);
    return image.convertToFormat(QImage::Format_RGB888);
}

void setPageFields(TIFF* t, const QImage& image, const Raster& r, int xRes, int yRes, uint16_t compression) {
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(image.width()));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(image.height()));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(r.bitsPerSample));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(r.samples));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // One-bit pages are min-is-white so that a set bit, which toBilevel makes black, reads as
    // black; grey pages are min-is-black.
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, r.samples == 3 ? PHOTOMETRIC_RGB : r.bitsPerSample == 1 ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    // The whole page in one strip: tiffCoded reads strip 0 as the entire coded image.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(image.height()));
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, float(xRes));
    TIFFSetField(t, TIFFTAG_YRESOLUTION, float(yRes));
}

bool writeRows(TIFF* t, const Raster& r, int height) {
    for (int y = 0; y < height; ++y)
        if (TIFFWriteScanline(t, const_cast<char*>(r.data.constData() + r.rowBytes * y), uint32_t(y), 0) < 0) return false;
    return true;
}

// The image coded with one of libtiff's codecs, as the bytes of its single strip.
std::optional<QByteArray> tiffCoded(const QImage& image, uint16_t compression, int xRes, int yRes) {
    QTemporaryDir dir;
    if (!dir.isValid()) return std::nullopt;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("page.tif")));
    const Raster r = raster(image);
    TIFF* t = TIFFOpen(path.constData(), "w");
    if (!t) return std::nullopt;
    setPageFields(t, image, r, xRes, yRes, compression);
    // Zero options select one-dimensional Group 3, which the PDF's K of 0 then declares.
    if (compression == COMPRESSION_CCITTFAX3) TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, uint32_t(0));   // one-dimensional
    const bool written = writeRows(t, r, image.height());
    // Closing writes the strip out before the file is opened again to read it.
    TIFFClose(t);
    if (!written) return std::nullopt;
    t = TIFFOpen(path.constData(), "r");
    if (!t) return std::nullopt;
    const tmsize_t size = TIFFRawStripSize(t, 0);
    QByteArray out;
    if (size > 0) {
        out.resize(size);
        // A short read empties the result, so it is reported as a failure below.
        if (TIFFReadRawStrip(t, 0, out.data(), size) != size) out.clear();
    }
    TIFFClose(t);
    if (out.isEmpty()) return std::nullopt;
    return out;
}

// The static's initializer runs once per process, even with several threads calling.
void quietLibraries() {
    // libtiff and the PDF library write notes to the console; failures reach the user through
    // the statuses here.
    static const bool once = [] {
        TIFFSetWarningHandler(nullptr);
        TIFFSetErrorHandler(nullptr);
        PoDoFo::PdfError::EnableDebug(false);
        PoDoFo::PdfError::EnableLogging(false);
        return true;
    }();
    (void)once;
}

}  // namespace

QString keyword(Compression c) {
    for (const Choice& k : kChoices)
        if (k.c == c) return QString::fromLatin1(k.keyword);
    return {};
}

std::optional<Compression> fromKeyword(const QString& text) {
    for (const Choice& k : kChoices)
        if (text.compare(QLatin1String(k.keyword), Qt::CaseInsensitive) == 0) return k.c;
    return std::nullopt;
}

QString caption(Compression c) {
    for (const Choice& k : kChoices)
        if (k.c == c) return QString::fromLatin1(k.caption);
    return {};
}

std::optional<Compression> fromCaption(const QString& text) {
    for (const Choice& k : kChoices)
        if (text == QLatin1String(k.caption)) return k.c;
    return std::nullopt;
}

// The same order as kChoices, which is the order the scanning window lists.
const QList<Compression>& all() {
    static const QList<Compression> list{Compression::None, Compression::Rle, Compression::Group3, Compression::Group4, Compression::Jpeg};
    return list;
}

// Keeps libtiff's type out of the header.
struct TiffWriter::Handle {
    TIFF* tiff = nullptr;
};

TiffWriter::TiffWriter() : m_handle(std::make_unique<Handle>()) { quietLibraries(); }

// A writer dropped without close() still closes its libtiff handle.
TiffWriter::~TiffWriter() {
    if (m_handle->tiff) TIFFClose(m_handle->tiff);
}

// The path is kept only for error messages; the page count starts over.
Status TiffWriter::open(const QString& path) {
    m_path = path;
    m_pages = 0;
    m_handle->tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    return m_handle->tiff ? Status() : Status::error(QStringLiteral("The working file %1 could not be created.").arg(path));
}

// Needs a successful open first; each call ends with TIFFWriteDirectory, which completes this page
// and makes the file ready for the next.
Status TiffWriter::append(const Scanner::Page& page, bool blackAndWhite) {
    if (!m_handle->tiff) return Status::error(QStringLiteral("The working file is not open."));
    const QImage image = pageImage(page.image, blackAndWhite);
    const Raster r = raster(image);
    // Lossless, so that the PDF is made from what the scanner sent.
    setPageFields(m_handle->tiff, image, r, page.xResolution, page.yResolution, r.bitsPerSample == 1 ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW);
    TIFFSetField(m_handle->tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    // m_pages counts written pages only, so the message numbers the page that failed.
    if (!writeRows(m_handle->tiff, r, image.height()) || !TIFFWriteDirectory(m_handle->tiff))
        return Status::error(QStringLiteral("Page %1 could not be written to the working file %2.").arg(m_pages + 1).arg(m_path));
    ++m_pages;
    return {};
}

Status TiffWriter::close() {
    if (!m_handle->tiff) return {};
    TIFFClose(m_handle->tiff);
    m_handle->tiff = nullptr;
    return {};
}

// Reads each page (TIFF directory) of the layouts TiffWriter writes. The status is set in every
// case, and any error gives an empty list rather than part of the pages.
QList<Scanner::Page> readTiff(const QString& path, Status* status) {
    quietLibraries();
    QList<Scanner::Page> pages;
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!t) {
        *status = Status::error(QStringLiteral("The working file %1 could not be read.").arg(path));
        return pages;
    }
    *status = Status();
    do {
        uint32_t w = 0, h = 0;
        uint16_t bits = 8, samples = 1;
        float xr = 0, yr = 0;
        TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
        // When a tag is absent, libtiff supplies the TIFF default value.
        TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
        // A missing resolution stays 0; writePdf then takes 72.
        TIFFGetField(t, TIFFTAG_XRESOLUTION, &xr);
        TIFFGetField(t, TIFFTAG_YRESOLUTION, &yr);
        QImage image;
        if (bits == 1 && samples == 1) {
            image = QImage(int(w), int(h), QImage::Format_Mono);
            image.setColorTable({kWhite, kBlack});
        } else if (bits == 8 && samples == 1) {
            image = QImage(int(w), int(h), QImage::Format_Grayscale8);
        } else if (bits == 8 && samples == 3) {
            image = QImage(int(w), int(h), QImage::Format_RGB888);
        } else {
            *status = Status::error(QStringLiteral("The working file %1 holds a page this program does not write.").arg(path));
            break;
        }
        // The scanline buffer has libtiff's size; the copy below takes the smaller of that and the
        // image's row, so neither buffer is overrun.
        std::vector<char> row(size_t(TIFFScanlineSize(t)));
        const qsizetype rowBytes = bits == 1 ? (qsizetype(w) + 7) / 8 : qsizetype(w) * samples;
        for (uint32_t y = 0; y < h; ++y) {
            if (TIFFReadScanline(t, row.data(), y, 0) < 0) {
                *status = Status::error(QStringLiteral("The working file %1 is damaged.").arg(path));
                break;
            }
            std::memcpy(image.scanLine(int(y)), row.data(), size_t(std::min<qsizetype>(rowBytes, qsizetype(row.size()))));
        }
        // A damaged row ends the whole read, not only this page.
        if (!status->ok()) break;
        pages << Scanner::Page{image, int(std::lround(xr)), int(std::lround(yr))};
    } while (TIFFReadDirectory(t));
    TIFFClose(t);
    if (!status->ok()) pages.clear();
    return pages;
}

// Builds the whole PDF in memory with PoDoFo from the pages in the working TIFF, then writes it
// through SafeFile, whose commit puts it in place.
Status writePdf(const QString& tiffPath, const QString& pdfPath, Compression c) {
    quietLibraries();
    Status st;
    const QList<Scanner::Page> pages = readTiff(tiffPath, &st);
    if (!st.ok()) return st;
    if (pages.isEmpty()) return Status::error(QStringLiteral("There are no scanned pages to write."));
    QByteArray bytes;
    try {
        using namespace PoDoFo;
        PdfMemDocument doc;
        for (const Scanner::Page& page : pages) {
            // A zero resolution counts as 72 dpi: one pixel one point.
            const int xRes = page.xResolution > 0 ? page.xResolution : 72;
            const int yRes = page.yResolution > 0 ? page.yResolution : 72;
            // A page stored with one bit stays one bit under every compression.
            const QImage image = pageImage(page.image, blackAndWhiteOnly(c) || page.image.format() == QImage::Format_Mono);
            const bool bilevel = image.format() == QImage::Format_Mono;
            PdfImage pdfImage(&doc);
            pdfImage.SetImageColorSpace(image.format() == QImage::Format_RGB888 ? ePdfColorSpace_DeviceRGB : ePdfColorSpace_DeviceGray);
            PdfDictionary& dict = pdfImage.GetObject()->GetDictionary();
            QByteArray data;
            int bits = bilevel ? 1 : 8;
            switch (c) {
            case Compression::None:
            case Compression::Rle: {
                if (c == Compression::None) {
                    data = raster(image).data;
                } else {
                    // PackBits, one run list per row, is the PDF's run-length coding.
                    const auto coded = tiffCoded(image, COMPRESSION_PACKBITS, xRes, yRes);
                    if (!coded) return Status::error(QStringLiteral("A page could not be coded."));
                    // The PackBits strip plus the byte 128, RunLengthDecode's end-of-data marker.
                    data = *coded + QByteArray(1, char(128));   // end of data
                    dict.AddKey(PdfName::KeyFilter, PdfName("RunLengthDecode"));
                }
                // The rows hold 1 for black while DeviceGray's 1 is white, so Decode [1 0] swaps
                // them; uncompressed and run-length pages need this.
                if (bilevel) {
                    // The rows hold 1 for black; the PDF's grey has 1 for white.
                    PdfArray decode;
                    decode.push_back(PdfObject(static_cast<pdf_int64>(1)));
                    decode.push_back(PdfObject(static_cast<pdf_int64>(0)));
                    dict.AddKey(PdfName("Decode"), decode);
                }
                break;
            }
            case Compression::Group3:
            case Compression::Group4: {
                const auto coded = tiffCoded(image, c == Compression::Group3 ? COMPRESSION_CCITTFAX3 : COMPRESSION_CCITTFAX4, xRes, yRes);
                if (!coded) return Status::error(QStringLiteral("A page could not be coded."));
                data = *coded;
                PdfDictionary parms;
                // K is 0 for one-dimensional Group 3 and -1 for Group 4, matching the coding
                // libtiff used; Columns and Rows give the decoder the page's size.
                parms.AddKey(PdfName("K"), PdfObject(static_cast<pdf_int64>(c == Compression::Group3 ? 0 : -1)));
                parms.AddKey(PdfName("Columns"), PdfObject(static_cast<pdf_int64>(image.width())));
                parms.AddKey(PdfName("Rows"), PdfObject(static_cast<pdf_int64>(image.height())));
                if (c == Compression::Group3) parms.AddKey(PdfName("EndOfLine"), PdfObject(true));
                dict.AddKey(PdfName::KeyFilter, PdfName("CCITTFaxDecode"));
                dict.AddKey(PdfName("DecodeParms"), parms);
                break;
            }
            case Compression::Jpeg: {
                // JPEG has no one-bit form: a black-and-white page goes in as eight-bit grey,
                // which is why bits becomes 8.
                const QImage source = bilevel ? image.convertToFormat(QImage::Format_Grayscale8) : image;
                QBuffer buffer(&data);
                buffer.open(QIODevice::WriteOnly);
                if (!source.save(&buffer, "JPEG", 85)) return Status::error(QStringLiteral("A page could not be coded as JPEG."));
                bits = 8;
                dict.AddKey(PdfName::KeyFilter, PdfName("DCTDecode"));
                break;
            }
            }
            PdfMemoryInputStream in(data.constData(), pdf_long(data.size()));
            // The bytes are already coded, so they are stored as they are under the filter set
            // above.
            pdfImage.SetImageDataRaw(unsigned(image.width()), unsigned(image.height()), unsigned(bits), &in);
            // Page size in points: 2550 pixels at 300 dpi give 2550 × 72 / 300 = 612 points.
            const double w = image.width() * 72.0 / xRes;
            const double h = image.height() * 72.0 / yRes;
            PdfPage* pdfPage = doc.CreatePage(PdfRect(0, 0, w, h));
            PdfPainter painter;
            painter.SetPage(pdfPage);
            // Drawn at 72 / resolution points a pixel, so the image fills the page exactly: 2550 ×
            // 0.24 = 612.
            painter.DrawImage(0, 0, &pdfImage, 72.0 / xRes, 72.0 / yRes);
            painter.FinishPage();
        }
        PdfRefCountedBuffer buffer;
        PdfOutputDevice device(&buffer);
        doc.Write(&device);
        bytes = QByteArray(buffer.GetBuffer(), qsizetype(device.GetLength()));
    } catch (const PoDoFo::PdfError& e) {
        return Status::error(QStringLiteral("The PDF could not be made: %1").arg(QString::fromUtf8(PoDoFo::PdfError::ErrorMessage(e.GetError()))));
    }
    SafeFile out(pdfPath);
    if (Status o = out.open(); !o.ok()) return Status::error(QStringLiteral("The PDF file %1 could not be written: %2").arg(pdfPath, o.message()));
    // A short write discards the temporary file, so the existing file at pdfPath stays as it was.
    if (out.file().write(bytes) != bytes.size()) {
        out.discard();
        return Status::error(QStringLiteral("The PDF file %1 could not be written: %2").arg(pdfPath, out.file().errorString()));
    }
    if (Status o = out.commit(); !o.ok()) return Status::error(QStringLiteral("The PDF file %1 could not be written: %2").arg(pdfPath, o.message()));
    return {};
}

Scanner::ScanResult scanToPdf(const Scanner::Settings& settings, Compression c, const QString& tiffPath, const QString& pdfPath,
                              const Scanner::Progress& progress) {
    Scanner::ScanResult result;
    TiffWriter tiff;
    if (result.status = tiff.open(tiffPath); !result.status.ok()) return result;
    // Pages are stored one bit when the scanner mode or the compression asks for black and white.
    const bool blackAndWhite = settings.mode == Scanner::Mode::BlackWhite || blackAndWhiteOnly(c);
    // The scan's result replaces the whole result; each page's Status is the one append returns.
    result = Scanner::scan(settings, progress, [&](Scanner::Page&& page) { return tiff.append(page, blackAndWhite); });
    // A close failure is reported only when the scan itself succeeded, so the scan's own error is
    // kept.
    if (Status closed = tiff.close(); result.status.ok() && !closed.ok()) result.status = closed;
    // On cancel or failure writePdf is not called, leaving the file at pdfPath untouched.
    if (!result.status.ok() || result.cancelled) return result;
    if (result.pages == 0) {
        result.status = Status::error(QStringLiteral("The scanner sent no pages."));
        return result;
    }
    if (!pdfPath.isEmpty()) result.status = writePdf(tiffPath, pdfPath, c);
    return result;
}

}  // namespace ScanFile
