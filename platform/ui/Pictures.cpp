/*
 * Decodes pictures by source name and hands them out as an image, a pixmap or just a size. Sources
 * that start with ":/", Qt's embedded resources, are decoded once into one shared map; others are
 * read again on each call, so a changed file shows its new content. Pixmaps are built on demand
 * from the kept image.
 */
#include "platform/ui/private/Pictures.h"

#include "platform/ui/private/ControlImpl.h"

#include <QCoreApplication>
#include <QImageReader>

#include <map>

namespace {
struct Picture {
    QImage image;
    QPixmap pixmap; // made from the image when first asked for
};

std::map<std::string, Picture>& cache() {
    static std::map<std::string, Picture> pictures;
    return pictures;
}

bool embedded(const std::string& source) { return source.rfind(":/", 0) == 0; }

QImage decode(const std::string& source) { return source.empty() ? QImage() : QImage(toQ(source)); }

// Pixmaps belong to the window system's application and go with it; the
// decoded images stay for the next one.
bool gDropQueued = false;
void dropPixmaps() {
    for (auto& [source, picture] : cache()) picture.pixmap = QPixmap();
    gDropQueued = false;
}

Picture& entry(const std::string& source) {
    auto& pictures = cache();
    auto it = pictures.find(source);
    // A failed decode is kept as a null image, so it is not tried again. Map entries stay put as
    // others are added, which keeps the returned reference valid.
    if (it == pictures.end()) it = pictures.emplace(source, Picture{decode(source), {}}).first;
    return it->second;
}
} // namespace

QImage SharedImage(const std::string& source) {
    if (!embedded(source)) return decode(source);
    return entry(source).image;
}

QPixmap SharedPixmap(const std::string& source) {
    if (!embedded(source)) return QPixmap::fromImage(decode(source));
    Picture& p = entry(source);
    if (p.pixmap.isNull() && !p.image.isNull()) {
        p.pixmap = QPixmap::fromImage(p.image);
        // The flag keeps the routine to one registration per application; dropPixmaps clears it,
        // so a later application registers again.
        if (!gDropQueued) {
            qAddPostRoutine(dropPixmaps);
            gDropQueued = true;
        }
    }
    return p.pixmap;
}

QSize SharedPictureSize(const std::string& source) {
    if (source.empty()) return {};
    // A cached picture answers from memory; otherwise the reader below is asked first, which can
    // spare a full decode.
    if (embedded(source)) {
        auto it = cache().find(source);
        if (it != cache().end()) return it->second.image.size();
    }
    QImageReader reader(toQ(source));
    if (!reader.canRead()) return {};
    // Some formats tell their size only by decoding.
    const QSize size = reader.size();
    return size.isValid() ? size : SharedImage(source).size();
}
