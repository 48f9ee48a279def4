#include "deletions.h"
#include "pagematch.h"
#include "phrasechange.h"
#include "phrasestate.h"
#include "profilefile.h"
#include "sync.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace TestSupport;

namespace {

// One machine: a data folder of its own, changed as the program changes it.
struct Machine
{
    QTemporaryDir dir;
    QString folder() const { return dir.path() + QStringLiteral("/Quorvane"); }
    QString file() const { return folder() + QStringLiteral("/zavdata.txt"); }
    void save(const QString &line) const { QVERIFY(ProfileFile::saveLine(file(), line) == ProfileFile::SaveResult::Saved); }
    void remove(const QString &line) const { QVERIFY(ProfileFile::remove(file(), line) == ProfileFile::RemoveResult::Removed); }
    QStringList lines() const
    {
        QStringList read;
        ProfileFile::readLines(file(), &read);
        return read;
    }
};

// A sync: the other machine's data files copied here, as the sync tool delivers them. In a
// conflict, the other side's profile file and record arrive as conflict copies, named as the
// tool names them.
void deliver(const Machine &from, const Machine &to, const QString &conflictName = QString(),
             const QString &recordConflictName = QString())
{
    for (const QString &name : {QStringLiteral("zavdata.txt"), QStringLiteral("deletions.txt")}) {
        const QString source = from.folder() + QLatin1Char('/') + name;
        if (!QFileInfo::exists(source))
            continue;
        const bool profile = name == QLatin1String("zavdata.txt");
        const QString rename = profile ? conflictName : recordConflictName;
        const QString target = to.folder() + QLatin1Char('/') + (rename.isEmpty() ? name : rename);
        QDir().mkpath(to.folder());
        QFile::remove(target);
        QVERIFY(QFile::copy(source, target));
    }
}

}

// Profiles on several machines: the sync tools' conflict copies found by name, merged into the
// profile file so that deletes stay deleted and nothing added is lost.
class TestSync : public QObject
{
    Q_OBJECT

private slots:
    void copiesByName();
    void mergeTable();
    void twoMachines();
    void copiesThatCannotBeRead();
    void deletionsRecord();
    void everyDoorMerges();
    void linksAreNeverFollowed();
    void copiesThatAreNoProfileFile();
    void aMergeIsBounded();
    void aSaveOutlivesAnOlderDelete();
    void aRecordThatCannotBeWritten();
    void aFileReplacedMeanwhile();
};

void TestSync::copiesByName()
{
    const QStringList copies{
        "zavdata.sync-conflict-20261208-101530-ABCDEFG.txt",
        "zavdata (conflicted copy 2026-12-08 101530).txt",
        "zavdata (conflicted copy alice 2026-12-08 101530).txt",
        "zavdata_conflict-20261208-101530.txt",
        "zavdata (Alice's conflicted copy 2026-12-08).txt",
        "zavdata (Bob\u2019s conflicted copy 2026-12-08 (1)).txt",
        "zavdata (SFConflict alice@example.com 2026-12-08-10-15-30).txt",
    };
    const QStringList lookAlike{
        "zavdata.txt", "zavdata.txt.bak", "zavdata-old.txt", "zavdata.sync-conflict-20261208-101530-ABCDEFG.txt.tmp",
        "other.sync-conflict-20261208-101530-ABCDEFG.txt", "deletions.sync-conflict-20261208-101530-ABCDEFG.txt",
        "zavdata (conflicted copy).txt", "zavdata.sync-conflict-2026-12-08.txt", "zavdata (copy).txt",
        "zavdata (Alice's conflicted copy 2026-12-08).json", "notes (Alice's conflicted copy 2026-12-08).txt",
        // Copies of another file whose name starts like ours.
        "zavdata (work) (Bob's conflicted copy 2026-12-08).txt", "zavdata (work) (conflicted copy 2026-12-08 101530).txt",
        "zavdata (work) (SFConflict a@example.com 2026-12-08-10-15-30).txt",
    };
    QCOMPARE(Sync::conflictCopies(QStringLiteral("zavdata.txt"), copies + lookAlike), copies);
    QCOMPARE(Sync::conflictCopies(QStringLiteral("deletions.txt"), lookAlike),
             QStringList{"deletions.sync-conflict-20261208-101530-ABCDEFG.txt"});
}

void TestSync::mergeTable()
{
    struct Case
    {
        const char *name;
        QStringList file;
        QList<QStringList> copies;
        QStringList deleted;
        QStringList merged;
    };
    const QList<Case> cases{
        {"each side adds", {"a|8", "x|8"}, {{"a|8", "y|8"}}, {}, {"a|8", "x|8", "y|8"}},
        {"both add the same", {"a|8", "x|8"}, {{"x|8", "a|8"}}, {}, {"a|8", "x|8"}},
        {"a delete against an add", {"a|8"}, {{"a|8", "b|8", "y|8"}}, {"b|8"}, {"a|8", "y|8"}},
        {"deleted here, still in the copy", {"b|8"}, {{"a|8", "b|8"}}, {"a|8"}, {"b|8"}},
        {"deleted in the file too", {"a|8", "b|8"}, {{"b|8"}}, {"a|8"}, {"b|8"}},
        {"a version bump", {"bank|16|strong|base64|2"}, {{"bank|16|strong"}}, {"bank|16|strong"}, {"bank|16|strong|base64|2"}},
        {"a phrase mark travels", {"bank|16|strong"}, {{"bank|16|strong|#2"}}, {"bank|16|strong"}, {"bank|16|strong|#2"}},
        {"two copies", {"a|8"}, {{"b|8"}, {"c|8", "b|8"}}, {}, {"a|8", "b|8", "c|8"}},
        {"no record: nothing lost", {"a|8"}, {{"b|8"}}, {}, {"a|8", "b|8"}},
        {"empty lines", {"a|8", "", "b|8"}, {{"", "c|8", ""}}, {}, {"a|8", "", "b|8", "c|8"}},
    };
    for (const Case &c : cases)
        QVERIFY2(Sync::merge(c.file, c.copies, QSet<QString>(c.deleted.begin(), c.deleted.end())) == c.merged, c.name);
}

void TestSync::twoMachines()
{
    Machine laptop;
    Machine desktop;
    laptop.save(QStringLiteral("shared|16|strong"));
    laptop.save(QStringLiteral("gone|8"));
    laptop.save(QStringLiteral("bank|16|strong"));
    deliver(laptop, desktop);
    QCOMPARE(desktop.lines(), laptop.lines());

    // Apart: each adds, each deletes, both add the same, one bumps a version, one deletes what
    // the other adds again.
    laptop.save(QStringLiteral("x|8"));
    desktop.save(QStringLiteral("y|8"));
    laptop.save(QStringLiteral("both|12"));
    desktop.save(QStringLiteral("both|12"));
    laptop.remove(QStringLiteral("gone|8"));
    desktop.remove(QStringLiteral("gone|8"));
    QVERIFY(ProfileFile::replace(desktop.file(), QStringLiteral("bank|16|strong"), QStringLiteral("bank|16|strong|base64|2"))
            == ProfileFile::RemoveResult::Removed);
    laptop.remove(QStringLiteral("shared|16|strong"));

    // They meet: Syncthing keeps the desktop's as the file, the laptop's as a copy.
    deliver(laptop, desktop, QStringLiteral("zavdata.sync-conflict-20261208-101530-LAPTOP1.txt"),
            QStringLiteral("deletions.sync-conflict-20261208-101530-LAPTOP1.txt"));
    const Sync::Report report = Sync::mergeCopies(desktop.file());
    QCOMPARE(report.merged, (QStringList{"zavdata.sync-conflict-20261208-101530-LAPTOP1.txt",
                                         "deletions.sync-conflict-20261208-101530-LAPTOP1.txt"}));
    QVERIFY(report.left.isEmpty() && !report.noDeletions);
    // A delete recorded on either side wins; what was added on either side stays.
    QCOMPARE(desktop.lines(), (QStringList{"bank|16|strong|base64|2", "y|8", "both|12", "x|8"}));
    // The copies moved aside, for the sync tool to carry; nothing merges twice.
    QCOMPARE(QDir(Sync::mergedFolder(desktop.file())).entryList(QDir::Files).size(), 2);
    QVERIFY(Sync::mergeCopies(desktop.file()).isEmpty());
    const QByteArray merged = fileBytes(desktop.file());

    // The laptop then gets the merged file (no conflict): the same set on both.
    deliver(desktop, laptop);
    QCOMPARE(laptop.lines(), desktop.lines());
    QCOMPARE(fileBytes(desktop.file()), merged);

    // Without a record of deletions (an older version, a hand edit): every line is kept, and
    // that a delete may come back is said.
    Machine older;
    writeFile(older.file(), "a|8\r\n");
    writeFile(older.folder() + QStringLiteral("/zavdata (conflicted copy 2026-12-08 101530).txt"), "a|8\r\nb|8\r\n");
    const Sync::Report withoutRecord = Sync::mergeCopies(older.file());
    QVERIFY(withoutRecord.noDeletions);
    QVERIFY(withoutRecord.messages().join(' ').contains(QLatin1String("may have come back")));
    QCOMPARE(older.lines(), (QStringList{"a|8", "b|8"}));
}

void TestSync::copiesThatCannotBeRead()
{
    // A folder, a FIFO, an unreadable file, one that is not text, one over the size: left where
    // they are and named; the readable one is merged.
    Machine machine;
    machine.save(QStringLiteral("a|8"));
    const QString folder = machine.folder();
    QDir().mkpath(folder + QStringLiteral("/zavdata (conflicted copy 2026-12-08 101530).txt"));
    QVERIFY(mkfifo(QFile::encodeName(folder + QStringLiteral("/zavdata_conflict-20261208-101530.txt")).constData(), 0600) == 0);
    writeFile(folder + QStringLiteral("/zavdata (Alice's conflicted copy 2026-12-08).txt"), QByteArray("b|8\r\n\0\0", 7));
    writeFile(folder + QStringLiteral("/zavdata.sync-conflict-20261208-101530-ABCDEFG.txt"), "c|8\r\n");
    const QString unreadable = folder + QStringLiteral("/zavdata (SFConflict a@example.com 2026-12-08-10-15-30).txt");
    writeFile(unreadable, "d|8\r\n");
    QFile::setPermissions(unreadable, QFileDevice::Permissions());
    const bool root = geteuid() == 0;   // root reads it all the same

    const Sync::Report report = Sync::mergeCopies(machine.file());
    // The copies in the order of their names.
    QCOMPARE(machine.lines(), root ? (QStringList{"a|8", "d|8", "c|8"}) : (QStringList{"a|8", "c|8"}));
    QStringList left;
    for (const auto &copy : report.left)
        left << copy.first + QStringLiteral(": ") + copy.second;
    left.sort();
    QCOMPARE(left.size(), root ? 2 : 3);
    QVERIFY2(left.join('\n').contains(QLatin1String("conflicted copy 2026-12-08 101530).txt: is a folder")), qPrintable(left.join('\n')));
    QVERIFY(left.join('\n').contains(QLatin1String("_conflict-20261208-101530.txt: is not a plain file")));
    // Not text: moved aside unmerged, and named.
    QCOMPARE(report.unreadable.size(), 1);
    QCOMPARE(report.unreadable.constFirst().second, QStringLiteral("is not text"));
    QVERIFY(QFileInfo::exists(Sync::unreadableFolder(machine.file()) + QStringLiteral("/zavdata (Alice's conflicted copy 2026-12-08).txt")));
    for (const QString &message : report.messages())
        QVERIFY(message.startsWith(QLatin1String("merged")) || message.startsWith(QLatin1String("left"))
                || message.startsWith(QLatin1String("moved")) || message.startsWith(QLatin1String("no record")));
}

void TestSync::deletionsRecord()
{
    // Every delete writes the line and its time; adding it again takes it out; a replaced line
    // is a delete too. The record is private, as the profile file is.
    Machine machine;
    machine.save(QStringLiteral("a|8"));
    machine.save(QStringLiteral("b|8"));
    machine.remove(QStringLiteral("a|8"));
    QSet<QString> deleted;
    QVERIFY(Deletions::read(Deletions::path(machine.file()), &deleted));
    QCOMPARE(deleted, QSet<QString>{"a|8"});
    QVERIFY(QRegularExpression(QStringLiteral("^(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z\\tsaved\\t[ab]\\|8\\r\\n){2}"
                                              "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z\\ta\\|8\\r\\n$"))
                .match(QString::fromUtf8(fileBytes(Deletions::path(machine.file())))).hasMatch());
    QVERIFY((QFileInfo(Deletions::path(machine.file())).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup)) == 0);
    machine.save(QStringLiteral("a|8"));
    deleted.clear();
    Deletions::read(Deletions::path(machine.file()), &deleted);
    QVERIFY(deleted.isEmpty());
    QVERIFY(ProfileFile::replace(machine.file(), QStringLiteral("b|8"), QStringLiteral("b|16|strong")) == ProfileFile::RemoveResult::Removed);
    Deletions::read(Deletions::path(machine.file()), &deleted);
    QCOMPARE(deleted, QSet<QString>{"b|8"});
}

void TestSync::everyDoorMerges()
{
    // A copy that arrives while programs run: the CLI's commands, the host's lookup and the
    // window's save find the merged set (the window's walk is in TestProfileDialogs).
    TempHome home;
    writeFile(home.profileFile(), "a.example|16|strong\r\n");
    const QString copy = home.dataFolder() + QStringLiteral("/zavdata.sync-conflict-20261208-101530-ABCDEFG.txt");
    writeFile(copy, "a.example|16|strong\r\nonly.example|16|strong\r\n");
    QProcess cli;
    cli.start(QStringLiteral(QUORVANE_CLI), {"profiles", "list"});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.readAllStandardOutput(), QByteArray("a.example|16|strong\nonly.example|16|strong\n"));
    QVERIFY(cli.readAllStandardError().contains("merged zavdata.sync-conflict-20261208-101530-ABCDEFG.txt"));
    QCOMPARE(cli.exitCode(), 0);

    writeFile(copy, "host.example|16|strong\r\n");
    QProcess host;
    host.start(QStringLiteral(QUORVANE_HOST), {"chrome-extension://test/"});
    const QByteArray lookup = R"({"type":"lookup","url":"https://host.example/"})";
    const quint32 size = quint32(lookup.size());
    host.write(QByteArray(reinterpret_cast<const char *>(&size), 4) + lookup);
    host.closeWriteChannel();
    QVERIFY(host.waitForFinished(30000));
    QVERIFY(host.readAllStandardOutput().contains("\"line\":\"host.example|16|strong\""));
    QVERIFY(!QFileInfo::exists(copy));
}

void TestSync::linksAreNeverFollowed()
{
    // Links named like our files, pointing at the user's own files: nothing is read from, written
    // to, chmod'ed or moved through them, and the profile file stays as it was.
    Machine machine;
    machine.save(QStringLiteral("bank|16|strong"));
    QTemporaryDir outside;
    const QString key = outside.path() + QStringLiteral("/id_ed25519");
    const QString bashrc = outside.path() + QStringLiteral("/.bashrc");
    writeFile(key, "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEA|16|strong\n");
    writeFile(bashrc, "alias ll='ls -l'\n");
    QFile::setPermissions(bashrc, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    const QString folder = machine.folder();
    const QString copy = folder + QStringLiteral("/zavdata.sync-conflict-20261209-101530-BBBBBBB.txt");
    QVERIFY(QFile::link(key, copy));
    const QByteArray before = fileBytes(machine.file());
    Sync::Report report = Sync::mergeCopies(machine.file());
    QCOMPARE(fileBytes(machine.file()), before);
    QCOMPARE(report.left.size(), 1);
    QVERIFY(report.left.constFirst().second.contains(QLatin1String("symbolic link")));
    QVERIFY(QFileInfo(copy).isSymLink());
    QFile::remove(copy);

    // The record of deletions, the phrase state and the merged folder as links.
    const QString record = Deletions::path(machine.file());
    QFile::remove(record);
    QVERIFY(QFile::link(bashrc, record));
    QCOMPARE(ProfileFile::remove(machine.file(), QStringLiteral("bank|16|strong")), ProfileFile::RemoveResult::Failed);
    QVERIFY(ProfileFile::failureDetail().contains(QLatin1String("symbolic link")));
    QCOMPARE(ProfileFile::saveLine(machine.file(), QStringLiteral("shop|16|strong")), ProfileFile::SaveResult::Failed);
    QCOMPARE(fileBytes(machine.file()), before);
    QCOMPARE(fileBytes(bashrc), QByteArray("alias ll='ls -l'\n"));
    QVERIFY(QFileInfo(bashrc).permissions() & QFileDevice::ReadOther);
    QFile::remove(record);

    QVERIFY(QFile::link(bashrc, PhraseState::path(machine.file())));
    QVERIFY(!PhraseState::setTarget(machine.file(), 2));
    QCOMPARE(fileBytes(bashrc), QByteArray("alias ll='ls -l'\n"));
    QFile::remove(PhraseState::path(machine.file()));

    QVERIFY(QFile::link(outside.path(), Sync::mergedFolder(machine.file())));
    writeFile(folder + QStringLiteral("/zavdata.sync-conflict-20261209-101530-CCCCCCC.txt"), "bank|16|strong\r\nnew|8\r\n");
    report = Sync::mergeCopies(machine.file());
    QCOMPARE(machine.lines(), (QStringList{"bank|16|strong", "new|8"}));
    QVERIFY(report.merged.isEmpty() && report.left.size() == 1);
    QCOMPARE(QDir(outside.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // The profile file itself as a link: refused, never read.
    QFile::remove(Sync::mergedFolder(machine.file()));
    QFile::remove(machine.file());
    QVERIFY(QFile::link(key, machine.file()));
    QStringList lines;
    QCOMPARE(ProfileFile::readLines(machine.file(), &lines), ProfileFile::ReadStatus::NotAFile);
    QVERIFY(ProfileFile::problemOf(machine.file(), ProfileFile::ReadStatus::NotAFile).contains(QLatin1String("symbolic link")));
    QCOMPARE(ProfileFile::saveLine(machine.file(), QStringLiteral("x|8")), ProfileFile::SaveResult::Unusable);
    QVERIFY(fileBytes(key).startsWith("-----BEGIN"));
}

void TestSync::copiesThatAreNoProfileFile()
{
    // Random bytes, or a line a save would refuse: no line of the copy enters the file; the copy
    // moves aside and is named. A copy whose odd line the file holds already merges.
    struct Case
    {
        const char *name;
        QByteArray copy;
        bool merged;
    };
    QByteArray noise(1000, '\0');
    quint32 state = 12345;
    for (char &c : noise) {
        state = state * 1103515245 + 12345;
        c = char((state >> 16) & 0xFF);
    }
    noise.replace('\0', '\x7f');
    const QList<Case> cases{
        {"random bytes", noise, false},
        {"a control character", "\x01\x02ctrl|16|strong\r\nfine|8\r\n", false},
        {"a miscased scheme", "site.example|16|LessPass|aA9!|1|me\r\n", false},
        {"a line the file holds", "odd|16|nothing\r\nnew|8\r\n", true},
    };
    for (const Case &c : cases) {
        Machine machine;
        writeFile(machine.file(), "a|8\r\nodd|16|nothing\r\n");
        writeFile(machine.folder() + QStringLiteral("/zavdata.sync-conflict-20261209-101530-ABCDEFG.txt"), c.copy);
        const Sync::Report report = Sync::mergeCopies(machine.file());
        if (c.merged) {
            QVERIFY2(machine.lines() == (QStringList{"a|8", "odd|16|nothing", "new|8"}), c.name);
            continue;
        }
        QVERIFY2(machine.lines() == (QStringList{"a|8", "odd|16|nothing"}), c.name);
        QVERIFY2(report.unreadable.size() == 1 && report.messages().join(' ').contains(QLatin1String("conflicts-unreadable")), c.name);
        QVERIFY2(QDir(Sync::unreadableFolder(machine.file())).entryList(QDir::Files).size() == 1, c.name);
        QVERIFY(Sync::mergeCopies(machine.file()).isEmpty());
    }
}

void TestSync::aMergeIsBounded()
{
    // Two files of 40 MB each would make one that every later command refuses: not merged, both
    // kept as they are.
    Machine machine;
    QByteArray mine;
    QByteArray theirs;
    const QByteArray filler(990, 'x');
    for (int i = 0; i < 40000; ++i) {
        mine += "m" + QByteArray::number(i) + filler + "|16|strong\r\n";
        theirs += "t" + QByteArray::number(i) + filler + "|16|strong\r\n";
    }
    writeFile(machine.file(), mine);
    const QString copy = machine.folder() + QStringLiteral("/zavdata.sync-conflict-20261209-101530-ABCDEFG.txt");
    writeFile(copy, theirs);
    const Sync::Report report = Sync::mergeCopies(machine.file());
    QVERIFY2(report.failure.contains(QLatin1String("larger than 64 MiB")), qPrintable(report.failure));
    QCOMPARE(fileBytes(machine.file()).size(), mine.size());
    QCOMPARE(fileBytes(copy).size(), theirs.size());
}

void TestSync::aSaveOutlivesAnOlderDelete()
{
    // A adds bank and shop, removes bank; both sync. A saves bank again; B removes shop. B's file
    // and record arrive on A as conflict copies: bank stays (saved after its delete), shop goes,
    // and the line the file itself loses is said.
    Machine a;
    Machine b;
    a.save(QStringLiteral("bank|16|strong"));
    a.save(QStringLiteral("shop|16|strong"));
    a.remove(QStringLiteral("bank|16|strong"));
    deliver(a, b);
    QTest::qWait(5);   // the records' times are in milliseconds
    a.save(QStringLiteral("bank|16|strong"));
    b.remove(QStringLiteral("shop|16|strong"));
    deliver(b, a, QStringLiteral("zavdata.sync-conflict-20261209-101530-MACHINB.txt"),
            QStringLiteral("deletions.sync-conflict-20261209-101530-MACHINB.txt"));
    const Sync::Report report = Sync::mergeCopies(a.file());
    QCOMPARE(a.lines(), QStringList{"bank|16|strong"});
    QCOMPARE(report.dropped, QStringList{"shop|16|strong"});
    QVERIFY(report.messages().join(' ').contains(QLatin1String("removed shop|16|strong from the profile file")));
    // The merged record keeps one record a line, the latest: bank saved, shop deleted.
    QSet<QString> deleted;
    QVERIFY(Deletions::read(Deletions::path(a.file()), &deleted));
    QCOMPARE(deleted, QSet<QString>{"shop|16|strong"});
    // Back on B, the same set.
    deliver(a, b, QStringLiteral("zavdata.sync-conflict-20261209-101531-MACHINA.txt"),
            QStringLiteral("deletions.sync-conflict-20261209-101531-MACHINA.txt"));
    Sync::mergeCopies(b.file());
    QCOMPARE(b.lines(), QStringList{"bank|16|strong"});
}

void TestSync::aRecordThatCannotBeWritten()
{
    // A record that cannot be written: the delete and the save do not happen, and the CLI says
    // so with exit 3.
    TempHome home;
    writeFile(home.profileFile(), "bank|16|strong\r\n");
    QDir().mkpath(Deletions::path(home.profileFile()));   // a folder where the record should be
    const Run removed = runProgram(QStringLiteral(QUORVANE_CLI), {"profiles", "remove", "bank|16|strong"});
    QCOMPARE(removed.code, 3);
    QVERIFY2(removed.err.contains("record of deleted profiles"), removed.err.constData());
    const Run added = runProgram(QStringLiteral(QUORVANE_CLI), {"profiles", "add", "-i", "shop"});
    QCOMPARE(added.code, 3);
    QVERIFY2(added.err.contains("nothing was changed"), added.err.constData());
    QCOMPARE(fileBytes(home.profileFile()), QByteArray("bank|16|strong\r\n"));
}

void TestSync::aFileReplacedMeanwhile()
{
    // A sync tool renames a newer file into place after the file was read: the rewrite of the
    // old one is refused, never written over the new.
    Machine machine;
    machine.save(QStringLiteral("a|8"));
    QStringList lines;
    BoundedFile::Stamp stamp;
    QCOMPARE(ProfileFile::readLines(machine.file(), &lines, &stamp), ProfileFile::ReadStatus::Read);
    const QString newer = machine.folder() + QStringLiteral("/.syncthing.zavdata.txt.tmp");
    writeFile(newer, "a|8\r\nlaptop|8\r\n");
    QVERIFY(::rename(QFile::encodeName(newer).constData(), QFile::encodeName(machine.file()).constData()) == 0);
    QCOMPARE(ProfileFile::writeLines(machine.file(), {"a|8", "merged|8"}, stamp), SafeWrite::Result::Changed);
    QCOMPARE(machine.lines(), (QStringList{"a|8", "laptop|8"}));
    // A remove reads the file under the lock and works on the file there.
    machine.remove(QStringLiteral("a|8"));
    QCOMPARE(machine.lines(), QStringList{"laptop|8"});
}

QTEST_GUILESS_MAIN(TestSync)
#include "TestSync.moc"
