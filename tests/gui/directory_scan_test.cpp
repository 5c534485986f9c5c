// What the file-browser controls read: mask matching and the table of mounted volumes.

#include <QTest>
#include <string>
#include <vector>

#include "directory_scan.h"

namespace kelvane::test {

// Runs the file-browser helpers against fixed inputs only, with no application object (see the
// main at the end).
class DirectoryScanTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row gives a file name, a mask of patterns separated by ';', and whether MatchesMask
  // should accept the name. The rows pin down several rules: letters compare in any case,
  // including bytes beyond ASCII; only the last dot decides the extension; "*.*" takes names with
  // no dot; empty patterns are skipped; '?' is exactly one byte; brackets are plain characters.
  void masks_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("mask");
    QTest::addColumn<bool>("matches");
    QTest::newRow("plain") << QByteArray("a.bmp") << QByteArray("*.bmp") << true;
    QTest::newRow("letters in any case") << QByteArray("PIC.BmP") << QByteArray("*.bmp") << true;
    QTest::newRow("other extension") << QByteArray("a.ani") << QByteArray("*.bmp") << false;
    QTest::newRow("longer extension") << QByteArray("a.bmpx") << QByteArray("*.bmp") << false;
    QTest::newRow("last dot counts") << QByteArray("a.bmp.ani") << QByteArray("*.bmp") << false;
    QTest::newRow("*.* takes a name without a dot") << QByteArray("readme") << QByteArray("*.*") << true;
    QTest::newRow("*.* takes a dot at the end") << QByteArray("dot.") << QByteArray("*.*") << true;
    QTest::newRow("second pattern") << QByteArray("x.ani") << QByteArray("*.bmp;*.ani") << true;
    QTest::newRow("empty patterns are skipped") << QByteArray("x.ani") << QByteArray(";;*.ani;") << true;
    QTest::newRow("? is one byte") << QByteArray("a1.bmp") << QByteArray("a?.bmp") << true;
    QTest::newRow("? is not zero bytes") << QByteArray("a.bmp") << QByteArray("a?.bmp") << false;
    QTest::newRow("brackets are plain") << QByteArray("[a].bmp") << QByteArray("[a].bmp") << true;
    QTest::newRow("bytes beyond ASCII") << QByteArray("\xff\xfe.BMP") << QByteArray("*.bmp") << true;
    // The first '*' must give bytes back so that the later "b" and "c" still line up.
    QTest::newRow("backtracking stars") << QByteArray("aXbXc.bmp") << QByteArray("a*b*c.bmp") << true;
  }

  void masks() {
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, mask);
    QFETCH(bool, matches);
    QCOMPARE(MatchesMask(name.toStdString(), mask.toStdString()), matches);
  }

  void mountTable() {
    // Lines follow the /proc/mounts layout of device, mount point, type and options, with "\040"
    // standing for a space in a path.
    const std::string table =
        "proc /proc proc rw 0 0\n"
        "sysfs /sys sysfs rw 0 0\n"
        "tmpfs /dev/shm tmpfs rw 0 0\n"
        "/dev/sda2 /home ext4 rw 0 0\n"
        "/dev/sdb1 /media/usb\\040stick vfat rw 0 0\n"  // a space in the mount point
        "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
        "/dev/sda1 / ext4 rw 0 0\n"
        "/dev/sda2 /home ext4 rw 0 0\n"  // mounted twice: listed once
        "tmpfs /tmp tmpfs rw 0 0\n"
        "broken line\n";
    // The proc, sysfs, cgroup2 and /dev/shm mounts are dropped, but tmpfs at /tmp stays. The
    // repeated /home appears once, the broken line is ignored, and the list comes back sorted
    // rather than in table order.
    QCOMPARE(ParseMounts(table), (std::vector<std::string>{"/", "/home", "/media/usb stick", "/tmp"}));
  }

  void volumeOfADirectory() {
    const std::vector<std::string> volumes = {"/", "/home", "/media/usb"};
    // The longest volume that ends on a path boundary wins, so "/homework" falls back to "/".
    QCOMPARE(VolumeOf("/home/anna/pictures", volumes), std::string("/home"));
    QCOMPARE(VolumeOf("/home", volumes), std::string("/home"));
    QCOMPARE(VolumeOf("/homework", volumes), std::string("/"));
    QCOMPARE(VolumeOf("/media/usb/x", volumes), std::string("/media/usb"));
  }
};

}  // namespace kelvane::test

QTEST_APPLESS_MAIN(kelvane::test::DirectoryScanTest)
#include "directory_scan_test.moc"
