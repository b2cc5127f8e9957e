// The real warning box moved clear of a field (offscreen platform). The box is shown
// without its event loop, so no test waits on it.
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QtTest>

#include "ui/QtDialogs.h"

class QtDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void warningBoxLeavesTheFieldInView_data()
    {
        QTest::addColumn<QPoint>("fieldAt");  // in the window
        QTest::addColumn<bool>("coveredAtFirst");  // by the box centred on its window
        // The window at 100, 100 on the 800 x 600 screen: a field in the middle, one low
        // enough that the box must go above it, one at the right edge.
        QTest::newRow("middle") << QPoint(250, 150) << true;
        QTest::newRow("bottom") << QPoint(250, 370) << false;
        QTest::newRow("right edge") << QPoint(490, 40) << false;
    }
    void warningBoxLeavesTheFieldInView()
    {
        QFETCH(QPoint, fieldAt);
        QFETCH(bool, coveredAtFirst);
        QWidget window;
        window.setGeometry(100, 100, 600, 400);
        auto* field = new QLineEdit(&window);
        field->setGeometry(QRect(fieldAt, QSize(100, 24)));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect keepClear(field->mapToGlobal(QPoint(0, 0)), field->size());

        QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"),
                        QStringLiteral("Maximum length of input is 6 characters."), QMessageBox::Ok, &window);
        box.show();  // lays the box out and centres it on its window, as exec() does
        QCOMPARE(box.frameGeometry().intersects(keepClear), coveredAtFirst);
        QtDialogs::MoveClearOf(box, {keepClear.left(), keepClear.top(), keepClear.width(), keepClear.height()});
        QVERIFY2(!box.frameGeometry().intersects(keepClear),
                 qPrintable(QStringLiteral("box %1,%2 %3x%4")
                                .arg(box.frameGeometry().x()).arg(box.frameGeometry().y())
                                .arg(box.frameGeometry().width()).arg(box.frameGeometry().height())));
        QVERIFY(box.screen()->availableGeometry().contains(box.frameGeometry()));
    }
};

QTEST_MAIN(QtDialogsTest)
#include "QtDialogsTest.moc"
