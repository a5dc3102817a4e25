// The includes of src/ look only down: core never includes gui, and inside
// gui a file includes its own layer and those below it (the table at the top
// of src/CMakeLists.txt); no includes go round in a circle.
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>
#include <functional>

namespace {

using Includes = QMap<QString, QStringList>;  // file (from src/) -> the files of src/ it includes

struct Layer {
    QString name;
    QStringList prefixes;
};

// The layers, lowest first, as the table writes them; core below them all.
QList<Layer> layersIn(const QString &cmakeLists)
{
    QList<Layer> layers = {{QStringLiteral("core"), {QStringLiteral("core/")}}};
    static const QRegularExpression row(QStringLiteral("^#\\s+layer\\s+(\\w+)\\s+(.+)$"),
                                        QRegularExpression::MultilineOption);
    for (auto it = row.globalMatch(cmakeLists); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        layers.append({m.captured(1), m.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts)});
    }
    return layers;
}

// A file and its header are one piece of the program.
QString pieceOf(const QString &file)
{
    return file.left(file.lastIndexOf(QLatin1Char('.')));
}

// The layer of a file: the one of the longest name that names it (a folder,
// "gui/help/", or a piece, "gui/app/Page"); -1: none.
int layerOf(const QString &file, const QList<Layer> &layers)
{
    int found = -1;
    qsizetype longest = 0;
    for (int i = 0; i < layers.size(); ++i)
        for (const QString &p : layers.at(i).prefixes)
            if ((p.endsWith(QLatin1Char('/')) ? file.startsWith(p) : pieceOf(file) == p) && p.size() > longest) {
                found = i;
                longest = p.size();
            }
    return found;
}

// What is wrong with the includes: a file of no layer, an include upwards,
// a circle (in core or in gui). Files outside core/ and gui/ (the programs' main
// files) include what they like.
QStringList problems(const Includes &includes, const QList<Layer> &layers)
{
    QStringList out;
    QMap<QString, QSet<QString>> arrows;
    for (auto it = includes.cbegin(); it != includes.cend(); ++it) {
        const QString &from = it.key();
        if (!from.startsWith(QLatin1String("core/")) && !from.startsWith(QLatin1String("gui/")))
            continue;
        const int own = layerOf(from, layers);
        if (own < 0) {
            out << QStringLiteral("%1 is in no layer").arg(from);
            continue;
        }
        for (const QString &to : it.value()) {
            const int theirs = layerOf(to, layers);
            if (theirs > own)
                out << QStringLiteral("%1 (%2) includes %3 (%4), a layer above")
                           .arg(from, layers.at(own).name, to, layers.at(theirs).name);
            if (pieceOf(to) != pieceOf(from) && (to.startsWith(QLatin1String("gui/")) || to.startsWith(QLatin1String("core/"))))
                arrows[pieceOf(from)].insert(pieceOf(to));
        }
    }
    // Depth first; a piece met again while it is being walked closes a circle.
    QMap<QString, int> state;  // 1 walking, 2 done
    QStringList path;
    std::function<void(const QString &)> walk = [&](const QString &piece) {
        state[piece] = 1;
        path << piece;
        QStringList next = arrows.value(piece).values();
        next.sort();
        for (const QString &n : next) {
            if (state.value(n) == 1)
                out << QStringLiteral("circle: %1 -> %2").arg(path.mid(path.indexOf(n)).join(QStringLiteral(" -> ")), n);
            else if (state.value(n) == 0)
                walk(n);
        }
        path.removeLast();
        state[piece] = 2;
    };
    QStringList pieces = arrows.keys();
    for (const QString &p : pieces)
        if (state.value(p) == 0)
            walk(p);
    return out;
}

// Every #include "..." of src/ that names a file of src/ (not a generated ui_ header).
Includes includesOf(const QString &src)
{
    Includes out;
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    QDirIterator it(src, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString file = QDir(src).relativeFilePath(path);
        QStringList &named = out[file];
        for (auto m = include.globalMatch(QString::fromUtf8(f.readAll())); m.hasNext();) {
            const QString to = m.next().captured(1);
            if (QFile::exists(src + QLatin1Char('/') + to))
                named << to;
        }
    }
    return out;
}

} // namespace

class TestLayers : public QObject
{
    Q_OBJECT
private slots:
    // The check itself finds what it is there to find.
    void checkFinds_data()
    {
        QTest::addColumn<Includes>("includes");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("downwards") << Includes{{"gui/a.cpp", {"gui/a.h", "gui/base/b.h", "core/c.h"}}, {"gui/base/b.cpp", {"core/c.h"}}}
                                   << QStringList{};
        QTest::newRow("upwards") << Includes{{"gui/base/b.cpp", {"gui/a.h"}}}
                                 << QStringList{"gui/base/b.cpp (base) includes gui/a.h (shell), a layer above"};
        QTest::newRow("core includes gui") << Includes{{"core/c.cpp", {"gui/base/b.h"}}}
                                           << QStringList{"core/c.cpp (core) includes gui/base/b.h (base), a layer above"};
        QTest::newRow("circle") << Includes{{"gui/a.cpp", {"gui/b.h"}}, {"gui/b.cpp", {"gui/c.h"}}, {"gui/c.cpp", {"gui/a.h"}}}
                                << QStringList{"circle: gui/a -> gui/b -> gui/c -> gui/a"};
        QTest::newRow("circle in core") << Includes{{"core/a.cpp", {"core/b.h"}}, {"core/b.cpp", {"core/a.h"}}}
                                        << QStringList{"circle: core/a -> core/b -> core/a"};
        QTest::newRow("no layer") << Includes{{"gui/base/b.cpp", {}}, {"gui/d.cpp", {}}} << QStringList{"gui/d.cpp is in no layer"};
    }
    void checkFinds()
    {
        QFETCH(Includes, includes);
        QFETCH(QStringList, found);
        const QList<Layer> layers = {{"core", {"core/"}}, {"base", {"gui/base/"}}, {"shell", {"gui/a", "gui/b", "gui/c"}}};
        QCOMPARE(problems(includes, layers), found);
    }

    void sourcesLookDown()
    {
        const QString src = QStringLiteral(SOLICITUDES_SOURCE_DIR "/src");
        QFile table(src + QStringLiteral("/CMakeLists.txt"));
        QVERIFY2(table.open(QIODevice::ReadOnly), qPrintable(table.fileName()));
        const QList<Layer> layers = layersIn(QString::fromUtf8(table.readAll()));
        QVERIFY2(layers.size() > 2, "the layer table of src/CMakeLists.txt was not found");
        const Includes includes = includesOf(src);
        QVERIFY(includes.size() > 50);
        const QStringList found = problems(includes, layers);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestLayers)
#include "tst_layers.moc"
