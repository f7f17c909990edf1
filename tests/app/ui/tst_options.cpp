/*
 * Tests the options dialog fOption through its named controls, as a user would use them. The
 * dialog opens with the values in Program(). OK checks the size limit; when it is a positive
 * number, mode, proxy tick, address, port and size are written to the settings file and to
 * Program(), and the dialog closes accepted. A bad size shows SizeRefusal and stores nothing,
 * while a bad proxy only shows ProxyWarning. OK also updates a window named fFileDownload, and
 * Close stores nothing.
 */
#include "app/paths.h"
#include "app/settings.h"
#include "app/ui/foption.h"
#include "support/messagerecorder.h"
#include "support/uitestmain.h"
#include "support/widgettests.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace K = SettingKeys;

namespace {
// The dialog as a user meets it: shown, every control found by its name.
struct Dialog {
    fOption dlg;
    // Shown at once, since the tests check visibility after OK and Close.
    Dialog() { dlg.show(); }
    template <typename T>
    T *get(const char *name)
    {
        return control<T>(&dlg, name);
    }
    void type(const char *name, const QString &text)
    {
        QLineEdit *edit = get<QLineEdit>(name);
        // Cleared first so the typed text replaces the dialog's value instead of adding to it.
        edit->clear();
        // Key events carry Latin-1 only; other text is typed as an input method would.
        bool latin1 = true;
        for (QChar c : text)
            latin1 = latin1 && c.unicode() < 0x80;
        if (latin1)
            QTest::keyClicks(edit, text);
        else
            edit->insert(text);
    }
    // Command1 is the OK button and Command2 the Close button, as their captions 确定 and 关闭 show.
    void ok() { QTest::mouseClick(get<QPushButton>("Command1"), Qt::LeftButton); }
    void close() { QTest::mouseClick(get<QPushButton>("Command2"), Qt::LeftButton); }
};

QStringList storedKeys()
{
    // Reads every key from the settings file itself, so an empty list proves nothing at all was
    // written.
    QSettings s(Paths::settingsFile(), QSettings::IniFormat);
    return s.allKeys();
}
} // namespace

class TestOptions : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Each test starts from the default values: the size field then shows 10 and the mode is 2
        // unless a test sets them.
        Program() = ProgramValues();
        Program().SaveFolder = QStringLiteral("/kept");
    }

    void opensWithTheProgramValues()
    {
        Program().DownloadMode = 1;
        Program().ProxyEnabled = 1;
        Program().ProxyAddress = QStringLiteral("proxy.example.com");
        Program().ProxyPort = QStringLiteral("3128");
        Program().MaxFileSizeMB = 2.5;
        Dialog d;
        QCOMPARE(d.dlg.objectName(), QStringLiteral("fOption"));
        QCOMPARE(d.dlg.windowTitle(), QStringLiteral("设置-Velmora"));
        // Mode 1 selects Option1, and the 2.5 MB limit is shown as "2.5".
        QVERIFY(d.get<QRadioButton>("Option1")->isChecked());
        QVERIFY(!d.get<QRadioButton>("Option2")->isChecked());
        QVERIFY(d.get<QCheckBox>("Check1")->isChecked());
        QCOMPARE(d.get<QLineEdit>("Text6")->text(), QStringLiteral("proxy.example.com"));
        QCOMPARE(d.get<QLineEdit>("Text8")->text(), QStringLiteral("3128"));
        QCOMPARE(d.get<QLineEdit>("Text1")->text(), QStringLiteral("2.5"));
        QCOMPARE(d.get<QPushButton>("Command1")->text(), QStringLiteral("确定"));
        QCOMPARE(d.get<QPushButton>("Command2")->text(), QStringLiteral("关闭"));
    }

    void modeOptionFollowsTheMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("option2");
        QTest::newRow("1") << 1 << false;
        QTest::newRow("2") << 2 << true;
        // Any mode other than 2 selects Option1.
        QTest::newRow("other keeps option one") << 0 << false;
    }
    void modeOptionFollowsTheMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, option2);
        Program().DownloadMode = mode;
        Dialog d;
        QCOMPARE(d.get<QRadioButton>("Option2")->isChecked(), option2);
        QCOMPARE(d.get<QRadioButton>("Option1")->isChecked(), !option2);
    }

    void okStoresEveryValueAndCloses()
    {
        TempHome home;
        MessageRecorder rec;
        Dialog d;
        d.get<QRadioButton>("Option1")->click();
        d.get<QCheckBox>("Check1")->click();
        // Spaces around the address and port are trimmed before storing; the non-ASCII address
        // goes in through insert().
        d.type("Text6", QStringLiteral("  代理.example.com "));
        d.type("Text8", QStringLiteral(" 8080 "));
        d.type("Text1", QStringLiteral("2.5"));
        d.ok();

        QVERIFY(rec.messages.isEmpty());
        QVERIFY(!d.dlg.isVisible());
        QCOMPARE(d.dlg.result(), int(QDialog::Accepted));
        QCOMPARE(GetSetting(K::Settings, K::DownloadMode), QStringLiteral("1"));
        QCOMPARE(GetSetting(K::Settings, K::ProxyEnabled), QStringLiteral("1"));
        QCOMPARE(GetSetting(K::Settings, K::ProxyAddress), QStringLiteral("代理.example.com"));
        QCOMPARE(GetSetting(K::Settings, K::ProxyPort), QStringLiteral("8080"));
        QCOMPARE(GetSetting(K::Settings, K::MaxFileSize), QStringLiteral("2.5"));
        const ProgramValues &p = Program();
        QCOMPARE(p.DownloadMode, 1);
        QCOMPARE(p.ProxyEnabled, 1);
        QCOMPARE(p.ProxyAddress, QStringLiteral("代理.example.com"));
        QCOMPARE(p.ProxyPort, QStringLiteral("8080"));
        QCOMPARE(p.MaxFileSizeMB, 2.5);

        // And the next opening shows what was stored.
        LoadProgramValues();
        Dialog again;
        QVERIFY(again.get<QRadioButton>("Option1")->isChecked());
        QCOMPARE(again.get<QLineEdit>("Text1")->text(), QStringLiteral("2.5"));
    }

    // The proxy check only warns: the values are stored and the dialog closes.
    void proxyWarning_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("warned");
        // Ticked, it warns when the address is blank after trimming, or when the port is empty,
        // not all digits or out of range, as with 70000.
        QTest::newRow("ticked, empty address") << true << ""
                                               << "3128" << true;
        QTest::newRow("ticked, blank address") << true << "   "
                                               << "3128" << true;
        QTest::newRow("ticked, port 80a") << true << "10.0.0.1"
                                          << "80a" << true;
        QTest::newRow("ticked, empty port") << true << "10.0.0.1"
                                            << "" << true;
        QTest::newRow("ticked, port out of range") << true << "10.0.0.1"
                                                   << "70000" << true;
        QTest::newRow("ticked, good") << true << "10.0.0.1"
                                      << "80" << false;
        // Unticked, the port is not checked at all.
        QTest::newRow("not ticked, port 80a") << false << ""
                                              << "80a" << false;
    }
    void proxyWarning()
    {
        QFETCH(bool, ticked);
        QFETCH(QString, address);
        QFETCH(QString, port);
        QFETCH(bool, warned);
        TempHome home;
        MessageRecorder rec;
        Dialog d;
        d.get<QCheckBox>("Check1")->setChecked(ticked);
        d.type("Text6", address);
        d.type("Text8", port);
        d.ok();
        QCOMPARE(rec.texts(), warned ? QStringList{fOption::ProxyWarning} : QStringList());
        if (warned)
            QCOMPARE(rec.messages.first().kind, Msg::Kind::Error);
        QVERIFY(!d.dlg.isVisible());
        QCOMPARE(GetSetting(K::Settings, K::ProxyEnabled), ticked ? QStringLiteral("1") : QStringLiteral("0"));
        // Even after a warning the trimmed address and port are stored, and an empty field is
        // stored as empty text rather than left absent.
        QCOMPARE(GetSetting(K::Settings, K::ProxyAddress, QStringLiteral("absent")), address.trimmed());
        QCOMPARE(GetSetting(K::Settings, K::ProxyPort, QStringLiteral("absent")), port.trimmed());
        // The size field was left at the default 10.
        QCOMPARE(GetSetting(K::Settings, K::MaxFileSize), QStringLiteral("10"));
    }

    void sizeThatIsNotAPositiveNumberIsRefused_data()
    {
        QTest::addColumn<QString>("size");
        QTest::newRow("empty") << "";
        QTest::newRow("text") << "abc";
        QTest::newRow("unit") << "10MB";
        QTest::newRow("zero") << "0";
        QTest::newRow("negative") << "-1";
    }
    void sizeThatIsNotAPositiveNumberIsRefused()
    {
        QFETCH(QString, size);
        TempHome home;
        MessageRecorder rec;
        Program().DownloadMode = 2;
        Dialog d;
        d.get<QRadioButton>("Option1")->click();
        d.get<QCheckBox>("Check1")->setChecked(true);
        d.type("Text1", size);
        d.ok();
        QCOMPARE(rec.texts(), QStringList{fOption::SizeRefusal});
        QCOMPARE(rec.messages.first().kind, Msg::Kind::Error);
        QVERIFY(d.dlg.isVisible());
        // A refusal stores no key and leaves Program() unchanged, even the mode and the proxy tick
        // that were changed before OK.
        QCOMPARE(storedKeys(), QStringList());
        QCOMPARE(Program().DownloadMode, 2);
        QCOMPARE(Program().ProxyEnabled, 0);
        QCOMPARE(Program().MaxFileSizeMB, 10.0);

        // Corrected, the same dialog then stores and closes.
        d.type("Text1", QStringLiteral("3"));
        d.ok();
        QVERIFY(!d.dlg.isVisible());
        QCOMPARE(GetSetting(K::Settings, K::MaxFileSize), QStringLiteral("3"));
        QCOMPARE(GetSetting(K::Settings, K::DownloadMode), QStringLiteral("1"));
    }

    void closeChangesNothing()
    {
        TempHome home;
        Dialog d;
        d.get<QRadioButton>("Option1")->click();
        d.get<QCheckBox>("Check1")->setChecked(true);
        d.type("Text6", QStringLiteral("host"));
        d.type("Text1", QStringLiteral("1"));
        d.close();
        QVERIFY(!d.dlg.isVisible());
        // Close rejects the dialog; neither the settings file nor Program() sees the edits.
        QCOMPARE(d.dlg.result(), int(QDialog::Rejected));
        QCOMPARE(storedKeys(), QStringList());
        QCOMPARE(Program().DownloadMode, 2);
        QCOMPARE(Program().ProxyAddress, QString());
        QCOMPARE(Program().MaxFileSizeMB, 10.0);
    }

    // A loaded download window, even hidden, shows the new mode at once.
    void okUpdatesALoadedDownloadWindow_data()
    {
        QTest::addColumn<QString>("windowName");
        QTest::addColumn<int>("mode");
        QTest::newRow("mode 1") << "fFileDownload" << 1;
        QTest::newRow("mode 2") << "fFileDownload" << 2;
        // The window name is matched without regard to case.
        QTest::newRow("name in other case") << "FFILEDOWNLOAD" << 2;
    }
    void okUpdatesALoadedDownloadWindow()
    {
        QFETCH(QString, windowName);
        QFETCH(int, mode);
        TempHome home;
        // Never shown, so the update must not depend on the window being visible.
        QWidget window;
        window.setObjectName(windowName);
        auto *label = new QLabel(QStringLiteral("下载方式：0"), &window);
        label->setObjectName(QStringLiteral("Label7"));
        auto *threads = new QComboBox(&window);
        threads->setObjectName(QStringLiteral("Combo1"));
        threads->addItems({"1", "2", "3", "4", "5", "6"});
        threads->setCurrentIndex(4);
        // Starts in the opposite enabled state, so the change made by OK can be seen.
        threads->setEnabled(mode == 1);

        Dialog d;
        d.get<QRadioButton>(mode == 1 ? "Option1" : "Option2")->click();
        d.ok();
        QCOMPARE(label->text(), QStringLiteral("下载方式：%1").arg(mode));
        QCOMPARE(threads->isEnabled(), mode == 2);
        // Mode 2 enables the thread list and resets it to "1"; mode 1 disables it and keeps the
        // chosen "5".
        QCOMPARE(threads->currentText(), mode == 2 ? QStringLiteral("1") : QStringLiteral("5"));
        QCOMPARE(GetSetting(K::Settings, K::DownloadMode), QString::number(mode));
    }

    void okWithoutADownloadWindowStillStores()
    {
        TempHome home;
        QWidget other;
        other.setObjectName(QStringLiteral("fWebSearch"));
        auto *label = new QLabel(QStringLiteral("unchanged"), &other);
        label->setObjectName(QStringLiteral("Label7"));
        Dialog d;
        d.get<QRadioButton>("Option2")->click();
        d.ok();
        // A window with another name is left alone even though it has a Label7, and OK still
        // stores the mode.
        QCOMPARE(label->text(), QStringLiteral("unchanged"));
        QCOMPARE(GetSetting(K::Settings, K::DownloadMode), QStringLiteral("2"));
    }
};

VELMORA_UI_TEST_MAIN(TestOptions)
#include "tst_options.moc"
