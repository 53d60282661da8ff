#pragma once

#include "navigation/storeditems/IndexFile.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

// A temporary program folder with a "Center" folder of stored items.
class TempProgramFolder
{
public:
    TempProgramFolder() { QDir(dir_.path()).mkpath("Center"); }

    // The program folder, ending in a separator.
    QString Path() const { return dir_.path() + '/'; }
    QString CenterPath(const QString& file) const { return Path() + "Center/" + file; }

    bool Exists(const QString& file) const { return QFile::exists(CenterPath(file)); }

    void Write(const QString& file, const QByteArray& contents) const
    {
        QFile out(CenterPath(file));
        if (out.open(QIODevice::WriteOnly))
            out.write(contents);
    }

    QByteArray Read(const QString& file) const
    {
        QFile in(CenterPath(file));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // An index file listing `names` as items 1..n, and, for each item k, the
    // data file "k<suffix>" holding "item k".
    void Store(const QString& indexFile, const QString& suffix, const QStringList& names) const
    {
        std::vector<IndexEntry> entries;
        for (int k = 1; k <= names.size(); ++k) {
            entries.push_back({k, names[k - 1]});
            Write(QString::number(k) + suffix, "item " + QByteArray::number(k));
        }
        Write(indexFile, EncodeIndex(entries));
    }

    std::vector<IndexEntry> ReadIndex(const QString& indexFile) const
    {
        return DecodeIndex(Read(indexFile));
    }

    QStringList CenterFiles() const
    {
        return QDir(Path() + "Center")
            .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

private:
    QTemporaryDir dir_;
};
