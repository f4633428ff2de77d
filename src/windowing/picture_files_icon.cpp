/*
 * Makes an icon from picture files without reading them: a map sorts the paths by the size in
 * their names, and the icon's engine loads a file when a pixmap first needs it, keeps it, and
 * scales it where the size differs.
 */
#include "picture_files_icon.h"

#include <QFileInfo>
#include <QIconEngine>
#include <QMap>
#include <QPainter>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace {

class PictureFilesEngine : public QIconEngine {
public:
    explicit PictureFilesEngine(QMap<int, QString> files) : m_files(std::move(files)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        if (m_files.isEmpty() || size.isEmpty()) {
            return {};
        }
        // The smallest picture at least as large as asked for, else the largest.
        const int side = qMax(size.width(), size.height());
        // With 16, 32 and 256, a request for 20 takes 32; one for 300 steps back from the end to
        // 256, which needs the map not to be empty.
        auto it = m_files.lowerBound(side);
        if (it == m_files.end()) {
            --it;
        }
        // Inserts a null pixmap for a size not used before; a file that fails to load stays null
        // and is tried again next time.
        QPixmap& picture = m_loaded[it.key()];
        if (picture.isNull()) {
            picture.load(it.value());
        }
        return picture.size() == size
                   ? picture
                   : picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const int side : m_files.keys()) {
            sizes.append(QSize(side, side));
        }
        return sizes;
    }

    QIconEngine* clone() const override { return new PictureFilesEngine(*this); }
    QString key() const override { return u"PictureFilesEngine"_s; }

private:
    QMap<int, QString> m_files;
    QMap<int, QPixmap> m_loaded;
};

} // namespace

QIcon pictureFilesIcon(const QStringList& pictures)
{
    QMap<int, QString> files;
    for (const QString& picture : pictures) {
        // A name that is no number gets the key 0, and of two equal keys the later path stays.
        files.insert(QFileInfo(picture).completeBaseName().toInt(), picture);
    }
    return QIcon(new PictureFilesEngine(std::move(files)));
}
