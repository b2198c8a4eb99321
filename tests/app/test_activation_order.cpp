/*
 * Replays scripts of show, activate and destroy steps on named widgets against an ActivationOrder
 * and compares the titles it then lists, first to last, with the expected order. A widget is made
 * at the first step that names it while no widget of that name is alive, so a destroyed name shown
 * again is a new widget.
 */
#include "activation_order.h"

#include <QTest>

#include <map>
#include <memory>

// The list of windows, most recently activated first, that the stacking lists
// at exit are written from.
class TestActivationOrder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void follows_shows_activations_and_destruction_data();
    void follows_shows_activations_and_destruction();
};

void TestActivationOrder::follows_shows_activations_and_destruction_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("order");
    // The expected order lists titles first to last: "b a" means b comes first.
    QTest::newRow("each shown window goes first") << QStringList{"show a", "show b"} << "b a";
    QTest::newRow("showing a listed window again keeps its place")
        << QStringList{"show a", "show b", "show a"} << "b a";
    QTest::newRow("activation moves a window first")
        << QStringList{"show a", "show b", "show c", "activate a"} << "a c b";
    QTest::newRow("activating the first window keeps the order")
        << QStringList{"show a", "show b", "activate b"} << "b a";
    QTest::newRow("an activated window that was never shown is listed")
        << QStringList{"show a", "activate b"} << "b a";
    QTest::newRow("a destroyed window leaves the list")
        << QStringList{"show a", "show b", "show c", "destroy b"} << "c a";
    QTest::newRow("a window shown after a destroyed one is listed")
        << QStringList{"show a", "destroy a", "show b", "show a", "activate b"} << "b a";
}

void TestActivationOrder::follows_shows_activations_and_destruction() {
    QFETCH(QStringList, steps);
    QFETCH(QString, order);
    ActivationOrder activation_order;
    std::map<QString, std::unique_ptr<QWidget>> windows;
    for (const QString& step : steps) {
        const QString verb = step.section(' ', 0, 0);
        const QString name = step.section(' ', 1);
        // operator[] makes an empty slot for a new name; a slot reset by destroy is empty too and
        // gets a fresh widget.
        std::unique_ptr<QWidget>& window = windows[name];
        if (!window) {
            window = std::make_unique<QWidget>();
            window->setWindowTitle(name);
        }
        if (verb == "show")
            activation_order.add(window.get());
        else if (verb == "activate")
            activation_order.bring_to_front(window.get());
        else
            window.reset();
    }
    QStringList titles;
    for (const QPointer<QWidget>& window : activation_order) {
        // Each listed pointer must point at a live widget, so a destroyed window left in the list
        // fails here.
        QVERIFY(window);
        titles.append(window->windowTitle());
    }
    QCOMPARE(titles.join(' '), order);
}

QTEST_MAIN(TestActivationOrder)
#include "test_activation_order.moc"
