#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Database;

// The driving class's material index (tables DriveTeach and DriveTeachList) read from the
// catalogue source (format: data/material/README.md) and checked before anything is written:
// every list holds items, every item is a resource its section's pack holds, and its type
// fits the slot the material page gives it.
class MaterialCatalogue
{
public:
    struct Item
    {
        QString name, type, caption, desc;
    };
    struct List
    {
        int id = 0;
        QString section, caption;
        QList<Item> items; // in the order the material page shows them (by name, as text)
    };

    // Reads and checks the catalogue; the packs are the libraries lib<Pack>.so in packDir.
    // Problems go to errors, one line each ("<file>: list 3: item P07: ...").
    bool load(const QString &file, const QString &packDir, QStringList &errors);
    // Replaces the material index of the database with the catalogue.
    bool write(Database &db) const;

    const QList<List> &lists() const { return m_lists; }

private:
    QList<List> m_lists;
};
