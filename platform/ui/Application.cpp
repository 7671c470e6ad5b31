#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QMessageBox>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <dlfcn.h>

#include <atomic>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <exception>

TApplication* Application = nullptr;

// Qt's raster engine hands a fill of more than about a hundred spans (a
// gradient, a stretched picture: the style's group boxes and sliders, the
// labels' pictures) to the global thread pool in parts and waits for them,
// unless the painting thread is one of the pool's own. Our windows are small:
// the hand-over and the wait cost more than the fill, on two busy cores about
// 23 of 54 ms of a refresh of every shown window (connect_bench's
// BM_RefreshWindows, inline:0 against inline:1; with a pool of one thread
// most of it stays). The thread asking about itself is answered "in the
// pool", so Qt fills inline, as its own pool threads do; the same pixels come
// out. The definition stands in for Qt Core's by the dynamic linker's usual
// rule (the program's own symbol first). It is built only for Qt 6.4, whose
// Qt Gui asks this nowhere but before such a split (every call in its
// libQt6Gui asks globalInstance() about currentThread()); a later Qt Gui may
// split among a pool of its own, where this would do nothing. The Qt the
// program runs with counts as well as the one it was built against: a
// program built on 6.4 may meet a newer Qt Gui, whose other callers of
// contains() would then be told a lie. ui_tests'
// Canvas.LargeFillsStayOnThePaintingThread fails if it stops working.
bool InlineFillsSuitQt(std::string_view running) {
    // "6.4." and a patch number: not "6.40.0", not a bare "6.4".
    constexpr std::string_view kSeries = "6.4.";
    return running.size() > kSeries.size() && running.substr(0, kSeries.size()) == kSeries &&
           std::isdigit(static_cast<unsigned char>(running[kSeries.size()]));
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 4, 0) && QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
namespace {
bool runningQtSuits() {
    static const bool suits = InlineFillsSuitQt(qVersion());
    return suits;
}
std::atomic<bool> inlineFills{true};
} // namespace

bool QThreadPool::contains(const QThread* thread) const {
    if (runningQtSuits() && inlineFills.load(std::memory_order_relaxed) && thread == QThread::currentThread() &&
        this == QThreadPool::globalInstance())
        return true;
    using Contains = bool (*)(const QThreadPool*, const QThread*);
    static const auto qtContains = reinterpret_cast<Contains>(dlsym(RTLD_NEXT, "_ZNK11QThreadPool8containsEPK7QThread"));
    return qtContains != nullptr && qtContains(this, thread);
}

bool InlineFillsAvailable() { return runningQtSuits(); }
void SetInlineFills(bool on) { inlineFills.store(on, std::memory_order_relaxed); }
#else
bool InlineFillsAvailable() { return false; }
void SetInlineFills(bool) {}
#endif

struct TApplication::Impl {
    std::unique_ptr<QApplication> app;
    int argc = 1;
    char arg0[16] = "tiro47-editor";
    char* argv[2] = {arg0, nullptr};
};

TApplication::TApplication() : TComponent(nullptr), FImpl(std::make_unique<Impl>()) {
    if (!Application) Application = this;
}

TApplication::~TApplication() {
    // Forms go before the window system's application object.
    while (!Components().empty()) {
        auto& comps = const_cast<std::vector<std::unique_ptr<TComponent>>&>(Components());
        comps.pop_back();
    }
    if (Application == this) Application = nullptr;
}

namespace {
// The forms are laid out in Tahoma; Debian ships it with its wine fonts,
// together with a face of the widths of MS Sans Serif.
void loadFormFont() {
    const char* files[] = {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"};
    bool loaded = false;
    for (const char* f : files) loaded = QFontDatabase::addApplicationFont(QString::fromLatin1(f)) >= 0 || loaded;
    if (!loaded) QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/ms_sans_serif.ttf"));
    // No face here has the widths of the Chinese system face a few labels
    // name, and the desktop's stand-in for it is wider: their English texts
    // would not fit their boxes. The forms' own face is narrower.
    QFont::insertSubstitution(QStringLiteral("新細明體"), QStringLiteral("Tahoma"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    QApplication::setFont(f);
}
} // namespace

void TApplication::Initialize(int& argc, char** argv) {
    if (!QApplication::instance()) {
        if (argc <= 0 || !argv) FImpl->app = std::make_unique<QApplication>(FImpl->argc, FImpl->argv);
        else FImpl->app = std::make_unique<QApplication>(argc, argv);
    }
    // Qt takes the C library's locale from the desktop. The editor writes and
    // reads its numbers with '.', in its texts, its files and its fields,
    // whatever the desktop writes: on a decimal-comma desktop every "%f"
    // would otherwise give a text its own fields refuse.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    loadFormFont();
    FTerminated = false;
}

void TApplication::SetTitle(const std::string& title) {
    FTitle = title;
    // The desktop names the program by it (task bar, window class). It is
    // not made the display name: the window system would append that to
    // every window's caption.
    QApplication::setApplicationName(QString::fromStdString(title));
}

void TApplication::Run() {
    if (FMainForm && !FTerminated) FMainForm->Show();
    if (!FTerminated) QApplication::exec();
}

void TApplication::Terminate() {
    FTerminated = true;
    QCoreApplication::exit(0);
}

void TApplication::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TApplication::ShowException(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", FTitle.c_str(), message.c_str());
    MessageBox(message, FTitle, MB_OK | MB_ICONERROR);
}

void TApplication::Post(std::function<void()> fn) {
    QObject* ctx = QCoreApplication::instance();
    if (!ctx) return;
    QMetaObject::invokeMethod(ctx, [fn = std::move(fn)] { RunHandler(fn); }, Qt::QueuedConnection);
}

bool TApplication::OnUiThread() const {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void RunHandler(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        if (Application) Application->ShowException(e.what());
    } catch (...) {
        // Anything else is shown as a plain exception with an empty message.
        if (Application) Application->ShowException("");
    }
}
