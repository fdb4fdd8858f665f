/*
 * Serves device lists, device options, scans and resets through SANE. Each public function here
 * holds the process-wide lock for its whole run and opens a Session, which pairs sane_init with
 * sane_exit and an opened handle with sane_close, so nothing of SANE outlives the call. A scan
 * first applies the Settings through configure. It then starts each frame of each page with
 * sane_start, reads the frame in chunks with sane_read, joins the frames in a PageBuilder and
 * passes the finished image to the sink. Options are always looked up by name through their
 * descriptors, with option 0 giving their count.
 */
#include "Scanner.h"
#include <QMutex>
#include <QMutexLocker>
#include <cmath>
#include <cstring>
#include <csignal>
#include <pthread.h>
#include <sane/sane.h>
#include <sane/saneopts.h>
#include <vector>

// Linux and other Unix systems reach scanners through SANE; Windows through ScannerTwain.cpp,
// behind the same functions. The build takes one of the two.
namespace Scanner {

namespace {

// SANE keeps process-wide state between sane_init and sane_exit, and a device handle belongs
// to one user at a time: every use runs under this lock, between its own init and exit.
QMutex& saneLock() {
    // A function-local static is built once, on first use, and C++ makes that construction
    // thread-safe, so every caller shares this one mutex.
    static QMutex m;
    return m;
}

// Owns one SANE start-up and at most one open device for the length of a scope. The destructor
// closes the handle before sane_exit, and calls sane_exit only when sane_init succeeded.
class Session {
public:
    // No authorization callback is given, and the version code is not asked for.
    Session() { m_status = sane_init(nullptr, nullptr); }
    ~Session() {
        if (m_handle) sane_close(m_handle);
        if (m_status == SANE_STATUS_GOOD) sane_exit();
    }
    bool ok() const { return m_status == SANE_STATUS_GOOD; }
    // The UTF-8 copy stays alive for the call. The result is returned rather than stored, so ok()
    // only ever reports sane_init.
    SANE_Status open(const QString& device) {
        const QByteArray name = device.toUtf8();
        return sane_open(name.constData(), &m_handle);
    }
    SANE_Handle handle() const { return m_handle; }

private:
    SANE_Status m_status;
    SANE_Handle m_handle = nullptr;
};

// Some backends hand the page over through a pipe from a reader thread they start; when a
// scan is cancelled the reader's next write meets a closed pipe, and SIGPIPE would end the
// whole program. Blocked here, it is blocked in that reader too (threads inherit the mask),
// and the write merely fails.
class PipeSignalBlocked {
public:
    // Blocks SIGPIPE for this thread, keeping the previous mask to restore.
    PipeSignalBlocked() {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old);
    }
    // Before the mask is restored, any SIGPIPE pending from the blocked time is taken off with a
    // zero wait, and the loop ends once none is pending; unblocking with one still pending would
    // deliver it at once.
    ~PipeSignalBlocked() {
        const timespec none{0, 0};
        while (sigtimedwait(&m_pipe, nullptr, &none) > 0) {
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }

private:
    sigset_t m_pipe;
    sigset_t m_old;
};

// A null SANE string becomes a null QString.
QString text(SANE_String_Const s) { return s ? QString::fromUtf8(s) : QString(); }
QString why(SANE_Status s) { return text(sane_strstatus(s)); }

// Joins a message with SANE's own text for the status, as in "The scan stopped: " followed by that
// text.
Status failed(const QString& what, SANE_Status s) { return Status::error(QStringLiteral("%1: %2").arg(what, why(s))); }

// Option 0 always holds the number of options, itself included, so the usable indices run from 1
// to n-1. A failed read gives 0, and every loop over the options then does nothing.
int optionCount(SANE_Handle h) {
    SANE_Int n = 0;
    if (sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &n, nullptr) != SANE_STATUS_GOOD) return 0;
    return n;
}

// Searches the descriptors by exact name on every call. It gives -1 when none matches, which is
// why callers test for an index above 0.
int findOption(SANE_Handle h, const char* name) {
    const int n = optionCount(h);
    for (int i = 1; i < n; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        if (d && d->name && std::strcmp(d->name, name) == 0) return i;
    }
    return -1;
}

// An option that is missing, inactive or read-only is not usable.
bool usable(const SANE_Option_Descriptor* d) { return d && SANE_OPTION_IS_ACTIVE(d->cap) && SANE_OPTION_IS_SETTABLE(d->cap); }

// Gives choices only for a string-list constraint, reading up to the list's null entry; any other
// constraint gives an empty list.
QStringList stringChoices(const SANE_Option_Descriptor* d) {
    QStringList out;
    if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
        for (const SANE_String_Const* s = d->constraint.string_list; s && *s; ++s) out << text(*s);
    return out;
}

// Sets a scalar option from a value; false when the device has no such usable option or refuses it.
bool setOption(SANE_Handle h, int index, const QVariant& value) {
    // Only a usable option is touched; groups and types not handled below give false.
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, index);
    if (!usable(d)) return false;
    SANE_Status st = SANE_STATUS_INVAL;
    switch (d->type) {
    case SANE_TYPE_BOOL: {
        SANE_Word w = value.toBool() ? SANE_TRUE : SANE_FALSE;
        st = sane_control_option(h, index, SANE_ACTION_SET_VALUE, &w, nullptr);
        break;
    }
    case SANE_TYPE_INT: {
        // Integer and fixed options holding more than one word (arrays) are refused. An integer is
        // rounded, so 299.6 is sent as 300.
        if (d->size != sizeof(SANE_Word)) return false;
        SANE_Word w = SANE_Word(std::lround(value.toDouble()));
        st = sane_control_option(h, index, SANE_ACTION_SET_VALUE, &w, nullptr);
        break;
    }
    case SANE_TYPE_FIXED: {
        if (d->size != sizeof(SANE_Word)) return false;
        SANE_Word w = SANE_FIX(value.toDouble());
        st = sane_control_option(h, index, SANE_ACTION_SET_VALUE, &w, nullptr);
        break;
    }
    case SANE_TYPE_STRING: {
        // The string goes into a zeroed buffer of the option's declared size, cut to leave room
        // for its terminator: with size 8, only the first 7 bytes of a longer value are sent.
        std::vector<char> buf(size_t(std::max<SANE_Int>(d->size, 1)), 0);
        const QByteArray v = value.toString().toUtf8();
        std::memcpy(buf.data(), v.constData(), std::min<size_t>(size_t(v.size()), buf.size() - 1));
        st = sane_control_option(h, index, SANE_ACTION_SET_VALUE, buf.data(), nullptr);
        break;
    }
    case SANE_TYPE_BUTTON:
        // A button is pressed by setting it with no value.
        st = sane_control_option(h, index, SANE_ACTION_SET_VALUE, nullptr, nullptr);
        break;
    default: return false;
    }
    return st == SANE_STATUS_GOOD;
}

bool setOption(SANE_Handle h, const char* name, const QVariant& value) {
    const int i = findOption(h, name);
    // An absent option gives -1 here, and so false with nothing set.
    return i > 0 && setOption(h, i, value);
}

QVariant getOption(SANE_Handle h, int index, const SANE_Option_Descriptor* d) {
    // Inactive options, buttons and groups have no value to read and give an invalid QVariant.
    if (!d || !SANE_OPTION_IS_ACTIVE(d->cap) || d->type == SANE_TYPE_BUTTON || d->type == SANE_TYPE_GROUP) return {};
    // The buffer holds at least one word, plus one zero byte past the option's size, so a string
    // that fills its whole size is still terminated.
    std::vector<char> buf(size_t(std::max<SANE_Int>(d->size, SANE_Int(sizeof(SANE_Word)))) + 1, 0);
    if (sane_control_option(h, index, SANE_ACTION_GET_VALUE, buf.data(), nullptr) != SANE_STATUS_GOOD) return {};
    SANE_Word w;
    // Scalar types read only the first word; for a string the same buffer is read as text below.
    std::memcpy(&w, buf.data(), sizeof w);
    switch (d->type) {
    case SANE_TYPE_BOOL: return bool(w);
    case SANE_TYPE_INT: return int(w);
    case SANE_TYPE_FIXED: return SANE_UNFIX(w);
    case SANE_TYPE_STRING: return QString::fromUtf8(buf.data());
    default: return {};
    }
}

double numberOption(SANE_Handle h, const char* name, double fallback) {
    // Reads a number back from the device, giving fallback when the option is absent, inactive or
    // unreadable.
    const int i = findOption(h, name);
    if (i <= 0) return fallback;
    const QVariant v = getOption(h, i, sane_get_option_descriptor(h, i));
    return v.isValid() ? v.toDouble() : fallback;
}

// The largest value a numeric option's constraint allows; nullopt when it has none.
std::optional<double> optionMax(SANE_Handle h, const char* name) {
    // Only a range constraint has a maximum here; a word list, a string list or an absent option
    // gives nullopt.
    const int i = findOption(h, name);
    const SANE_Option_Descriptor* d = i > 0 ? sane_get_option_descriptor(h, i) : nullptr;
    if (!d || d->constraint_type != SANE_CONSTRAINT_RANGE) return std::nullopt;
    const SANE_Word m = d->constraint.range->max;
    return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(m) : double(m);
}

QString pick(const QStringList& choices, const QStringList& wanted) {
    // The wanted words are tried in order, each against every choice as a case-insensitive
    // substring, so their order is a priority. With choices "Flatbed", "ADF Front" and "ADF
    // Duplex" and wanted "feeder", "adf", the result is "ADF Front". The result is empty when
    // nothing matches.
    for (const QString& w : wanted)
        for (const QString& c : choices)
            if (c.contains(w, Qt::CaseInsensitive)) return c;
    return {};
}

Status configure(SANE_Handle h, const Settings& s, bool* clipped) {
    // Settings go in this order: source, mode, resolution, area, then the device's own options, so
    // a device option of the same name overrides what came before. Only a missing feeder and a
    // refused source, mode or single resolution are errors; every other refusal is passed over.
    if (const int i = findOption(h, SANE_NAME_SCAN_SOURCE); i > 0 && usable(sane_get_option_descriptor(h, i))) {
        const QStringList sources = stringChoices(sane_get_option_descriptor(h, i));
        // Without the feeder the flatbed is asked for. A device with no flatbed choice keeps its
        // current source, while a feeder that cannot be found is an error.
        const QString source = s.feeder ? pick(sources, {QStringLiteral("feeder"), QStringLiteral("adf")}) : pick(sources, {QStringLiteral("flatbed")});
        if (s.feeder && source.isEmpty()) return Status::error(QStringLiteral("The scanner has no sheet feeder."));
        if (!source.isEmpty() && !setOption(h, i, source)) return Status::error(QStringLiteral("The scanner refused the source \"%1\".").arg(source));
    } else if (s.feeder) {
        return Status::error(QStringLiteral("The scanner has no sheet feeder."));
    }
    if (const int i = findOption(h, SANE_NAME_SCAN_MODE); i > 0) {
        const QStringList modes = stringChoices(sane_get_option_descriptor(h, i));
        // Black and white is scanned in grey where the device has no line-art mode and made
        // black and white when the file is written.
        const QStringList wanted = s.mode == Mode::Color       ? QStringList{QStringLiteral("color"), QStringLiteral("colour")}
                                   : s.mode == Mode::Grayscale ? QStringList{QStringLiteral("gray"), QStringLiteral("grey")}
                                                               : QStringList{QStringLiteral("lineart"), QStringLiteral("binary"), QStringLiteral("gray"), QStringLiteral("grey")};
        // With no matching mode the device keeps the mode it has.
        const QString mode = pick(modes, wanted);
        if (!mode.isEmpty() && !setOption(h, i, mode)) return Status::error(QStringLiteral("The scanner refused the mode \"%1\".").arg(mode));
    }
    // Separate x and y resolutions are set when the device has both, and their refusal is ignored.
    // Otherwise the single resolution takes xResolution, and yResolution is not used.
    if (findOption(h, SANE_NAME_SCAN_X_RESOLUTION) > 0 && findOption(h, SANE_NAME_SCAN_Y_RESOLUTION) > 0) {
        (void)setOption(h, SANE_NAME_SCAN_X_RESOLUTION, s.xResolution);
        (void)setOption(h, SANE_NAME_SCAN_Y_RESOLUTION, s.yResolution);
    } else if (!setOption(h, SANE_NAME_SCAN_RESOLUTION, s.xResolution)) {
        return Status::error(QStringLiteral("The scanner refused the resolution %1.").arg(s.xResolution));
    }
    // An empty area leaves the device's own scan area, and leaves *clipped as the caller set it.
    if (!s.areaMm.isEmpty()) {
        // A device that gives no range for a corner takes the requested edge as its limit, so
        // nothing counts as clipped. The 0.01 margin allows for rounding: an area reaching to 220
        // on a device whose br-x goes to 215.9 sets clipped and stops at 215.9.
        const double maxX = optionMax(h, SANE_NAME_SCAN_BR_X).value_or(s.areaMm.right());
        const double maxY = optionMax(h, SANE_NAME_SCAN_BR_Y).value_or(s.areaMm.bottom());
        *clipped = s.areaMm.right() > maxX + 0.01 || s.areaMm.bottom() > maxY + 0.01;
        // The bottom-right corner first, so that the top-left never passes it on the way.
        (void)setOption(h, SANE_NAME_SCAN_BR_X, std::min(s.areaMm.right(), maxX));
        (void)setOption(h, SANE_NAME_SCAN_BR_Y, std::min(s.areaMm.bottom(), maxY));
        (void)setOption(h, SANE_NAME_SCAN_TL_X, s.areaMm.left());
        (void)setOption(h, SANE_NAME_SCAN_TL_Y, s.areaMm.top());
    }
    // The device's own options, in the device's order: an option may only become active once
    // an earlier one is set.
    const int n = optionCount(h);
    // Each reported option whose name appears in deviceOptions is set, and a refused value is
    // passed over; the count is read once, before the loop.
    for (int i = 1; i < n; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        if (d && d->name && s.deviceOptions.contains(text(d->name))) (void)setOption(h, i, s.deviceOptions.value(text(d->name)));
    }
    return {};
}

// Turns the frames of one page into an image. Three-pass devices send red, green and blue
// as separate frames.
class PageBuilder {
public:
    // Each call handles one frame. When the device gives no line count, the lines are counted from
    // the bytes received: 2,550,000 bytes at 2,550 bytes per line make 1,000 lines.
    void add(const SANE_Parameters& p, const std::vector<uint8_t>& data) {
        const int lines = p.lines > 0 ? p.lines : int(data.size() / size_t(std::max(p.bytes_per_line, 1)));
        const int width = p.pixels_per_line;
        if (p.format == SANE_FRAME_RGB) {
            m_image = QImage(width, lines, QImage::Format_RGB888);
            for (int y = 0; y < lines; ++y) {
                uchar* out = m_image.scanLine(y);
                const uint8_t* in = data.data() + size_t(y) * size_t(p.bytes_per_line);
                // For 16-bit samples only the byte at offset 2x+1 of each sample is kept, which is
                // the high byte on a little-endian host; 8-bit samples are copied as they are.
                for (int x = 0; x < width * 3; ++x) out[x] = p.depth == 16 ? in[x * 2 + 1] : in[x];
            }
        } else if (p.format == SANE_FRAME_GRAY) {
            m_image = QImage(width, lines, QImage::Format_Grayscale8);
            for (int y = 0; y < lines; ++y) {
                uchar* out = m_image.scanLine(y);
                const uint8_t* in = data.data() + size_t(y) * size_t(p.bytes_per_line);
                for (int x = 0; x < width; ++x) {
                    // One-bit pixels are packed eight to a byte, with the leftmost pixel in the
                    // top bit.
                    if (p.depth == 1) out[x] = (in[x / 8] & (0x80 >> (x % 8))) ? 0 : 255;   // 1 is black
                    else out[x] = p.depth == 16 ? in[x * 2 + 1] : in[x];
                }
            }
        } else {
            // Red, green and blue frames each fill one channel of the same image; any other frame
            // type is taken as blue.
            const int channel = p.format == SANE_FRAME_RED ? 0 : p.format == SANE_FRAME_GREEN ? 1 : 2;
            // The first colour frame makes the image and fills it black, as does a colour frame
            // arriving after a grey image. Later frames write into it only as far as its size, so
            // a frame of another size cannot overrun it.
            if (m_image.isNull() || m_image.format() != QImage::Format_RGB888) {
                m_image = QImage(width, lines, QImage::Format_RGB888);
                m_image.fill(Qt::black);
            }
            for (int y = 0; y < std::min(lines, m_image.height()); ++y) {
                uchar* out = m_image.scanLine(y);
                const uint8_t* in = data.data() + size_t(y) * size_t(p.bytes_per_line);
                for (int x = 0; x < std::min(width, m_image.width()); ++x) out[x * 3 + channel] = p.depth == 16 ? in[x * 2 + 1] : in[x];
            }
        }
    }
    // Hands over the image and leaves the builder empty.
    QImage take() { return std::exchange(m_image, QImage()); }

private:
    QImage m_image;
};

}  // namespace

QList<Device> devices(Status* status) {
    // Every path writes *status, so it must not be null.
    QMutexLocker lock(&saneLock());
    Session session;
    QList<Device> out;
    if (!session.ok()) {
        *status = Status::error(QStringLiteral("The scanner interface could not be started."));
        return out;
    }
    const SANE_Device** list = nullptr;
    // SANE_FALSE asks for network devices as well as local ones.
    const SANE_Status st = sane_get_devices(&list, SANE_FALSE);
    if (st != SANE_STATUS_GOOD) {
        *status = failed(QStringLiteral("The scanners could not be listed"), st);
        return out;
    }
    // SANE owns the device list until sane_exit, so each entry's strings are copied into Device
    // values before the session ends. Empty vendor, model or type parts leave extra blanks, which
    // simplified() removes: "vendor", "" and "flatbed scanner" make "vendor flatbed scanner".
    for (const SANE_Device** d = list; d && *d; ++d)
        out << Device{text((*d)->name), QStringList{text((*d)->vendor), text((*d)->model), text((*d)->type)}.join(QLatin1Char(' ')).simplified()};
    *status = Status();
    return out;
}

QList<Option> options(const QString& device, Status* status) {
    // Every path writes *status, so it must not be null. The device is opened only for this
    // listing and closed when the session ends.
    QMutexLocker lock(&saneLock());
    Session session;
    QList<Option> out;
    if (!session.ok()) {
        *status = Status::error(QStringLiteral("The scanner interface could not be started."));
        return out;
    }
    if (const SANE_Status st = session.open(device); st != SANE_STATUS_GOOD) {
        *status = failed(QStringLiteral("The scanner \"%1\" could not be opened").arg(device), st);
        return out;
    }
    SANE_Handle h = session.handle();
    QString group;
    const int n = optionCount(h);
    for (int i = 1; i < n; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        if (!d) continue;
        // A group descriptor only names the options after it and is not offered itself.
        if (d->type == SANE_TYPE_GROUP) {
            group = text(d->title);
            continue;
        }
        // Arrays (gamma tables and the like) need a device's own tool; they are not offered.
        if (!d->name || !*d->name || ((d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED) && d->size != sizeof(SANE_Word))) continue;
        Option o;
        o.name = text(d->name);
        o.title = text(d->title);
        o.description = text(d->desc);
        o.group = group;
        // Strings, and any other type, are offered as text.
        o.kind = d->type == SANE_TYPE_BOOL ? Option::Kind::Bool : d->type == SANE_TYPE_INT ? Option::Kind::Int
                 : d->type == SANE_TYPE_FIXED ? Option::Kind::Fixed : d->type == SANE_TYPE_BUTTON ? Option::Kind::Button : Option::Kind::Text;
        o.settable = SANE_OPTION_IS_SETTABLE(d->cap);
        o.active = SANE_OPTION_IS_ACTIVE(d->cap);
        // Inactive options and buttons get an invalid value.
        o.value = getOption(h, i, d);
        const auto number = [d](SANE_Word w) { return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w); };
        if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
            o.min = number(d->constraint.range->min);
            o.max = number(d->constraint.range->max);
            // A step of 0 allows any value in the range.
            o.step = number(d->constraint.range->quant);
        } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
            // The first word of a word list is its length, so the values are read from index 1 to
            // that length.
            for (SANE_Int k = 1; k <= d->constraint.word_list[0]; ++k) o.choices << number(d->constraint.word_list[k]);
        } else if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
            for (const QString& c : stringChoices(d)) o.choices << c;
        }
        out << o;
    }
    *status = Status();
    return out;
}

ScanResult scan(const Settings& s, const Progress& progress, const PageSink& sink) {
    // The lock is held for the whole scan, so a second scan, or any device or option listing,
    // waits for it to end. Objects are destroyed in reverse order: the session closes the device
    // and SANE while SIGPIPE is still blocked, then the old mask returns, then the lock is
    // released.
    QMutexLocker lock(&saneLock());
    const PipeSignalBlocked quiet;
    ScanResult result;
    Session session;
    if (!session.ok()) {
        result.status = Status::error(QStringLiteral("The scanner interface could not be started."));
        return result;
    }
    if (const SANE_Status st = session.open(s.device); st != SANE_STATUS_GOOD) {
        result.status = failed(QStringLiteral("The scanner \"%1\" could not be opened").arg(s.device), st);
        return result;
    }
    SANE_Handle h = session.handle();
    result.status = configure(h, s, &result.clipped);
    if (!result.status.ok()) return result;
    // The resolutions the device settled on are read back after configure, falling back from the x
    // or y resolution to the single resolution and then to the requested value. Pages therefore
    // carry the resolution that was really used.
    const int xRes = int(std::lround(numberOption(h, SANE_NAME_SCAN_X_RESOLUTION, numberOption(h, SANE_NAME_SCAN_RESOLUTION, s.xResolution))));
    const int yRes = int(std::lround(numberOption(h, SANE_NAME_SCAN_Y_RESOLUTION, numberOption(h, SANE_NAME_SCAN_RESOLUTION, s.yResolution))));
    // Without the feeder one page is scanned. With it, maxPages pages are scanned, or pages until
    // the feeder is empty when maxPages is 0.
    const int limit = s.feeder ? s.maxPages : 1;

    // One 64 KiB chunk buffer is reused for every read.
    std::vector<uint8_t> buffer(64 * 1024);
    while (limit == 0 || result.pages < limit) {
        const int pageNo = result.pages + 1;
        PageBuilder page;
        for (;;) {   // the frames of one page
            SANE_Status st = sane_start(h);
            // No paper after at least one feeder page is the normal end of the batch. On the first
            // page, or on the flatbed, it is reported as an error below.
            if (st == SANE_STATUS_NO_DOCS && s.feeder && result.pages > 0) {
                sane_cancel(h);
                return result;   // the feeder is empty
            }
            // A scan cancelled at its start returns as cancelled, not as failed.
            if (st == SANE_STATUS_CANCELLED) {
                result.cancelled = true;
                return result;
            }
            if (st != SANE_STATUS_GOOD) {
                sane_cancel(h);
                result.status = failed(st == SANE_STATUS_NO_DOCS ? QStringLiteral("There is no paper in the scanner") : QStringLiteral("The scan could not start"), st);
                return result;
            }
            SANE_Parameters p;
            if ((st = sane_get_parameters(h, &p)) != SANE_STATUS_GOOD) {
                sane_cancel(h);
                result.status = failed(QStringLiteral("The scanner did not say the page's size"), st);
                return result;
            }
            // The expected byte count drives the percentage. A device that does not know its line
            // count gives 0, and progress then stays at 0 until the page ends.
            const qint64 expected = p.lines > 0 ? qint64(p.lines) * p.bytes_per_line : 0;
            std::vector<uint8_t> data;
            if (expected > 0) data.reserve(size_t(expected));
            // progress learns that the page has started before any data is read.
            if (progress && !progress(pageNo, 0)) {
                sane_cancel(h);
                result.cancelled = true;
                return result;
            }
            for (;;) {
                SANE_Int len = 0;
                st = sane_read(h, buffer.data(), SANE_Int(buffer.size()), &len);
                if (st == SANE_STATUS_EOF) break;
                if (st == SANE_STATUS_CANCELLED) {
                    result.cancelled = true;
                    return result;
                }
                if (st != SANE_STATUS_GOOD) {
                    sane_cancel(h);
                    result.status = failed(QStringLiteral("The scan stopped"), st);
                    return result;
                }
                data.insert(data.end(), buffer.begin(), buffer.begin() + len);
                // With 1,000,000 bytes expected and 250,000 received the percentage is 25; it
                // never goes past 100.
                const int percent = expected > 0 ? int(std::min<qint64>(100, qint64(data.size()) * 100 / expected)) : 0;
                if (progress && !progress(pageNo, percent)) {
                    sane_cancel(h);
                    result.cancelled = true;
                    return result;
                }
            }
            // A page is complete with its last frame; three-pass devices need a fresh sane_start
            // for each colour.
            page.add(p, data);
            if (p.last_frame) break;
        }
        Page done{page.take(), xRes, yRes};
        // A frame with no pixels, such as zero width or no lines, leaves a null image and stops
        // the scan.
        if (done.image.isNull()) {
            sane_cancel(h);
            result.status = Status::error(QStringLiteral("The scanner sent an empty page."));
            return result;
        }
        // A failed status from the sink stops the scan with that status; pages counts only pages
        // the sink accepted.
        if (Status st = sink(std::move(done)); !st.ok()) {
            sane_cancel(h);
            result.status = st;
            return result;
        }
        ++result.pages;
    }
    // Ends the device's batch once the page limit is reached.
    sane_cancel(h);
    return result;
}

Status reset() {
    // Every use opens the interface afresh; a reset closes whatever a backend still holds by
    // starting and ending it once.
    QMutexLocker lock(&saneLock());
    Session session;
    // Only whether SANE could be started is reported.
    return session.ok() ? Status() : Status::error(QStringLiteral("The scanner interface could not be started."));
}

}  // namespace Scanner
